#pragma once
#include "dialogs/dialog_window.h"
#include "dialogs/scroll_bar.h"

class ConfirmWindow;
class HelpWindow;

// The menu inside a level ("ingame_menu_ui", "InGameMenu"): the player goes
// on with the level, opens the help pages or, after confirming, leaves the
// level for the map. The main mode creates it, listens to it and opens it from
// the level's menu button; result 0 means leave the level, 1 go on. Its sound
// and music bars change the volumes at once; "btnAccept" keeps them and saves,
// "btnClose" puts back those of the opening.
//
// It owns the exit question and the help pages and releases them when it
// goes. Main thread only.
class IngameMenuWindow : public DialogWindow, public ScrollBarListener, public DialogWindowListener
{
public:
    static constexpr int kGoToMap = 0;
    static constexpr int kResume = 1;

    IngameMenuWindow();
    ~IngameMenuWindow() override;

    // Result 1, the volumes of this moment kept to put back on close and
    // shown by the bars, then an exclusive show.
    void open();
    // The bars follow the pointer while the menu is shown and the top dialog.
    void update(float dt) override;
    void onScrollBarChanged(ScrollBar* bar, float value) override;

    // Told by the exit question as it begins to close: accepted, the menu
    // takes result 0 and leaves the screen at once beneath it, so that it is
    // not seen again on the way to the map; rejected, the menu stays open.
    void onHiding(DialogWindow* dialog) override;
    // Told by the exit question once it is gone: accepted, the menu is
    // hidden too and its listeners hear of it.
    void onHidden(DialogWindow* dialog) override;

    ConfirmWindow* getConfirmWindow() const { return mConfirmWindow; }
    HelpWindow* getHelpWindow() const { return mHelpWindow; }
    ScrollBar* getSoundBar() const { return mVolumes->getSoundBar(); }
    ScrollBar* getMusicBar() const { return mVolumes->getMusicBar(); }

private:
    void onAccept();
    void onClose();
    void onMap();
    void onHelp();

    std::unique_ptr<VolumeBars> mVolumes;
    ConfirmWindow* mConfirmWindow = nullptr;
    HelpWindow* mHelpWindow = nullptr;
};
