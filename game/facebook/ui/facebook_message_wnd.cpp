/*
 * Shows the state of the social connection by switching between scene nodes. Session messages and
 * the two buttons all end in setMode, which swaps the visible node and adjusts the buttons. The
 * dispatcher delivers synchronously, so opening or closing a session changes the mode before that
 * call returns. Whoever wants the waiting message seen must therefore set it before touching the
 * session, as onLogout and connectSocialSession do.
 */
#include "facebook/ui/facebook_message_wnd.h"

#include "animationeditor/scenenode.h"
#include "dialogs/dialog_nodes.h"
#include "dialogs/options_window.h"
#include "facebook/facebook_data_saver.h"
#include "facebook/facebook_integration.h"
#include "ui/ui_widget.h"

namespace {

bool shows(const AE::ISceneNode* node)
{
    return node != nullptr && node->isVisible();
}

} // namespace

FacebookMessageWnd::FacebookMessageWnd()
    : DialogWindow("facebook_message_wnd_ui", "FacebookMessageWnd", "gui"), FacebookMessageListener(true)
{
    if (AE::ISceneNode* root = getRoot()) {
        mWaitNode = root->findChild("wait_mode");
        mFailedNode = root->findChild("failed_mode");
        mSuccessNode = root->findChild("success_mode");
        mQuestionNode = root->findChild("close_connection_question");
        mClosedNode = root->findChild("connection_closed");
    }
    // No node is current until the first setMode, although getMode already reads 0.
    for (AE::ISceneNode* node : {mWaitNode, mFailedNode, mSuccessNode, mQuestionNode, mClosedNode})
        if (node != nullptr)
            node->setVisible(false);
    mCloseButton = getWidget() != nullptr ? getWidget()->findChild("btn_close") : nullptr;
    bindButton("btnClose", this, &FacebookMessageWnd::onClose);
    bindButton("btnLogout", this, &FacebookMessageWnd::onLogout);
}

FacebookMessageWnd::~FacebookMessageWnd() = default;

AE::ISceneNode* FacebookMessageWnd::nodeOf(int mode) const
{
    switch (mode) {
    case kWaiting:
        return mWaitNode;
    case kConnected:
        return mSuccessNode;
    case kFailed:
        return mFailedNode;
    case kQuestion:
        return mQuestionNode;
    case kClosed:
        return mClosedNode;
    default:
        // setMode(7) gets back the node it has just stopped and hidden, and so shows it and plays
        // it from there.
        return mCurrentNode;
    }
}

void FacebookMessageWnd::setMode(int mode)
{
    if (mCurrentNode != nullptr) {
        mCurrentNode->stop(true);
        mCurrentNode->setVisible(false);
    }
    mMode = mode;
    // Null when the layout lacks the mode's node; then nothing shows, but the buttons still follow
    // the mode.
    mCurrentNode = nodeOf(mode);
    if (mCloseButton != nullptr && mode >= kWaiting && mode <= kClosed)
        mCloseButton->setVisible(mode != kWaiting);
    // "Log out" shows only where it acts: a button that does nothing stood
    // under the waiting, failed and logged-out messages.
    if (mode >= kWaiting && mode <= kClosed)
        setWidgetVisible(getWidget(), "btnLogout", mode == kConnected || mode == kQuestion);
    if (mCurrentNode != nullptr) {
        mCurrentNode->setVisible(true);
        mCurrentNode->play(true);
    }
}

void FacebookMessageWnd::onFacebookMessage(const FacebookMessage& message)
{
    switch (message.type) {
    case 1:
        setMode(kConnected);
        break;
    case 3:
        setMode(kFailed);
        break;
    case 2:
        setMode(kClosed);
        break;
    default:
        break;
    }
}

void FacebookMessageWnd::onClose()
{
    // Tests the visible node and not mMode, so a layout without a waiting node can be closed in
    // mode 0 as well.
    if (shows(mWaitNode))
        return;
    hide();
}

void FacebookMessageWnd::onLogout()
{
    // Connected, "Log out" asks first: nothing else leads to the question, so
    // the session could not be closed at all.
    if (shows(mSuccessNode) && mQuestionNode != nullptr) {
        setMode(kQuestion);
        return;
    }
    // Also ends here when connected but without a question node: the session then stays open.
    if (!shows(mQuestionNode))
        return;
    // Has to come before closeSession, whose message 2 sets the closed mode inside the call; set
    // afterwards, waiting would replace it and block the close button.
    setMode(kWaiting);
    // The session's closed message switches this dialog to mode 4.
    if (FacebookIntegration::hasInstance())
        FacebookIntegration::getInstance()->closeSession();
    if (FacebookDataSaver::hasInstance())
        FacebookDataSaver::getInstance()->save();
}

bool connectSocialSession(const std::function<void()>& beforeWaiting)
{
    if (!FacebookIntegration::hasInstance() || FacebookIntegration::getInstance()->isSessionOpen())
        return false;
    // Calling an empty std::function would throw, and the default argument is an empty one.
    if (beforeWaiting)
        beforeWaiting();
    // The waiting message, which the session's news replaces.
    if (OptionsWindow::hasInstance())
        OptionsWindow::getInstance()->showFacebookMessage(0);
    // Message 1 is posted inside this call, so the waiting message must already be up; shown
    // later, it would cover the connected one.
    FacebookIntegration::getInstance()->openSession();
    return true;
}
