#pragma once
#include "dialogs/dialog_window.h"
#include "dialogs/scroll_bar.h"

#include <memory>

class AuthorsWindow;
class HelpWindow;

// The menu of the episode map ("map_menu_ui", "MapMenu"): back to the map
// ("btnAccept" keeps the volumes and saves, "btnClose" puts back those of
// the opening, both result 1), to the main menu ("btnMainMenu": the volumes
// put back, result 0), the help pages or the credits over it. Its sound and
// music bars change the volumes at once. The map creates it at each load,
// listens to it and releases it when it unloads.
//
// It owns the help pages and the credits and releases them when it goes.
// Main thread only.
class MapMenuWindow : public DialogWindow, public ScrollBarListener
{
public:
    static constexpr int kMainMenu = 0;
    static constexpr int kBackToMap = 1;

    MapMenuWindow();
    ~MapMenuWindow() override;

    // The volumes of this moment kept and shown by the bars, then an
    // exclusive show; the result is left as it is.
    void open();
    // The bars follow the pointer while the menu is shown and the top dialog.
    void update(float dt) override;
    void onScrollBarChanged(ScrollBar* bar, float value) override;

    HelpWindow* getHelpWindow() const { return mHelpWindow; }
    AuthorsWindow* getAuthorsWindow() const { return mAuthorsWindow; }
    ScrollBar* getSoundBar() const { return mVolumes->getSoundBar(); }
    ScrollBar* getMusicBar() const { return mVolumes->getMusicBar(); }

private:
    void onAccept();
    void onClose();
    void onMainMenu();
    void onHelp();
    void onAuthors();

    std::unique_ptr<VolumeBars> mVolumes;
    HelpWindow* mHelpWindow = nullptr;
    AuthorsWindow* mAuthorsWindow = nullptr;
};
