#pragma once
#include "dialogs/dialog_window.h"
#include "facebook/facebook_message.h"

#include <cstdint>
#include <functional>

namespace AE {
class ISceneNode;
}
namespace ZK {
class UIWidget;
}

// The social connection's status ("facebook_message_wnd_ui", table
// "FacebookMessageWnd"): one scene node per mode under the root, of which
// only the current one shows and plays: 0 waiting ("wait_mode"), 1 connected
// ("success_mode"), 2 failed ("failed_mode"), 3 the question whether to log
// out ("close_connection_question"), 4 disconnected ("connection_closed").
// Any of them may be missing. The widget "btn_close" (the close button's
// holder) is hidden while waiting.
//
// It follows the session through the social messages whether shown or not:
// opened gives mode 1, failed mode 2, closed mode 4. "btnClose" closes it
// except while waiting. "btnLogout" shows in modes 1 and 3 only: connected it
// asks the question; on the question the session closes and the social data
// file is written.
//
// The options window owns the one the player sees and shows it over itself;
// the level dialogs each own one they never show. Owners release it.
// Main thread only.
class FacebookMessageWnd : public DialogWindow, public FacebookMessageListener
{
public:
    static constexpr int kWaiting = 0;
    static constexpr int kConnected = 1;
    static constexpr int kFailed = 2;
    static constexpr int kQuestion = 3;
    static constexpr int kClosed = 4;

    FacebookMessageWnd();
    ~FacebookMessageWnd() override;

    // The current mode's node stops and hides, the node of `mode` shows and
    // plays; a mode outside 0..4 keeps the node shown before (and the buttons
    // as they were). The close button hides for mode 0 and shows for 1..4;
    // "btnLogout" shows for modes 1 and 3.
    void setMode(int mode);
    // The last mode set, whatever its value.
    int getMode() const { return mMode; }
    // The node of the current mode, or null.
    AE::ISceneNode* getCurrentNode() const { return mCurrentNode; }

    void onFacebookMessage(const FacebookMessage& message) override;

private:
    void onClose();
    void onLogout();
    AE::ISceneNode* nodeOf(int mode) const;

    AE::ISceneNode* mWaitNode = nullptr;
    AE::ISceneNode* mFailedNode = nullptr;
    AE::ISceneNode* mSuccessNode = nullptr;
    AE::ISceneNode* mQuestionNode = nullptr;
    AE::ISceneNode* mClosedNode = nullptr;
    AE::ISceneNode* mCurrentNode = nullptr;
    ZK::UIWidget* mCloseButton = nullptr;
    int32_t mMode = 0;
};

// The player's connect, as the main menu's social button and the level
// dialogs' "Connect" buttons run it: nothing without the social layer or
// while a session is open (false); otherwise `beforeWaiting` runs (when
// given), the options' connection dialog shows its waiting message, and the
// session opens; its news, delivered before this returns, moves the dialog
// on. True when a session was opened. Main thread only.
bool connectSocialSession(const std::function<void()>& beforeWaiting = {});
