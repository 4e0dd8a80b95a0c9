#pragma once
#include "dialogs/dialog_window.h"
#include "dialogs/scroll_bar.h"
#include "singleton.h"

#include <memory>

namespace AE {
class TextSceneNode;
}

class AuthorsWindow;
class FacebookMessageWnd;
class ResetQuestionWindow;

// The options of the main menu ("options_window_ui", "OptionsWindow"): the
// sound and music bars (heard at once), the full-screen and game-cursor
// check boxes, the progress reset behind a held question, the credits.
// "btnAccept" stores the check boxes and saves, "btnClose" puts back the
// volumes of the opening. A layout without a check box opens and saves all
// the same.
//
// The one instance lives from the application's create step to its destroy
// step. It owns the reset question and the credits and releases them when it
// goes. Main thread only.
class OptionsWindow : public DialogWindow,
                      public ZK::Singleton<OptionsWindow>,
                      public DialogWindowListener,
                      public ScrollBarListener
{
public:
    OptionsWindow();
    ~OptionsWindow() override;

    // The check boxes show the profile's flags, the root's marker
    // "ingame_menu" (inGame) or "main_menu" plays, the volumes of this moment
    // are kept and shown by the bars, then the show.
    void open(bool exclusive, bool inGame);
    // The social connection's status dialog in `mode` (0 wait, 1 success,
    // 2 failed, 3 close question, 4 closed), shown over what is on screen.
    void showFacebookMessage(int mode);

    // The bars follow the pointer while the options are shown and the top dialog.
    void update(float dt) override;
    void onScrollBarChanged(ScrollBar* bar, float value) override;
    // The reset question agreed: the progress and the tutorial start over,
    // and the profile is saved.
    void onHidden(DialogWindow* dialog) override;

    ResetQuestionWindow* getResetWindow() const { return mResetWindow; }
    AuthorsWindow* getAuthorsWindow() const { return mAuthorsWindow; }
    FacebookMessageWnd* getSocialMessage() const { return mSocialMessage; }
    ScrollBar* getSoundBar() const { return mVolumes->getSoundBar(); }
    ScrollBar* getMusicBar() const { return mVolumes->getMusicBar(); }

private:
    void onReset();
    void onAccept();
    void onClose();

    std::unique_ptr<VolumeBars> mVolumes;
    FacebookMessageWnd* mSocialMessage = nullptr;
    AuthorsWindow* mAuthorsWindow = nullptr;
    AE::TextSceneNode* mSocialButtonText = nullptr;
    ResetQuestionWindow* mResetWindow = nullptr;
};
