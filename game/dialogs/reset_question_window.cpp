#include "dialogs/reset_question_window.h"

#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_nodes.h"
#include "function.h"
#include "input_manager_sdl.h"
#include "timer_manager.h"

#include <algorithm>
#include <string>

namespace {

// The hold lasts until this many whole seconds have passed since the press.
constexpr int64_t kHoldSeconds = 3;

} // namespace

ResetQuestionWindow::ResetQuestionWindow() : DialogWindow("reset_question_window_ui", "ResetQuestionWindow", "gui")
{
    mAcceptNode = getRoot() != nullptr ? getRoot()->findChild("btnAccept") : nullptr;
    mTimerText = findNode<AE::TextSceneNode>(getRoot(), "#timer");
    bindButton<DialogWindow>("btnReject", this, &DialogWindow::hide);
}

void ResetQuestionWindow::show(bool exclusive)
{
    setResult(kKeep);
    mHolding = false;
    DialogWindow::show(exclusive);
    if (mTimerText != nullptr)
        mTimerText->setVisible(false);
}

int64_t ResetQuestionWindow::clockSeconds()
{
    const int64_t frequency = ZK::getClockFrequency();
    return frequency > 0 ? ZK::getClockTicks() / frequency : 0;
}

void ResetQuestionWindow::showCount(int64_t count)
{
    if (mTimerText == nullptr)
        return;
    mTimerText->setVisible(true);
    mTimerText->setLocaleEnabled(false);
    mTimerText->setText(std::to_string(count));
}

void ResetQuestionWindow::update(float dt)
{
    (void)dt;
    // The hold answers as the buttons do: not while the question opens, so
    // a press on its accept button during the fade-in starts no count.
    if (mState != kShown || !ZK::InputManager::hasInstance())
        return;
    const ZK::MouseInput& mouse = ZK::InputManager::getInstance()->getMouseInput();
    // A press or release is judged where it was made.
    const Point at = mouse.getLeftButtonPosition();
    if (mouse.isLeftButtonPressed() && mAcceptNode != nullptr && mAcceptNode->hitTest(at.x, at.y, true)) {
        mHolding = true;
        // On the monotonic clock: a change of the calendar clock during the
        // hold must neither reset the progress early nor hold it for ever.
        mHoldStart = clockSeconds();
        showCount(kHoldSeconds);
        return;
    }
    if (!mHolding)
        return;
    if (mouse.isLeftButtonReleased()) {
        if (mTimerText != nullptr)
            mTimerText->setVisible(false);
        mHolding = false;
        return;
    }
    const int64_t elapsed = clockSeconds() - mHoldStart;
    showCount(std::max<int64_t>(kHoldSeconds - elapsed, 0));
    if (elapsed > kHoldSeconds - 1) {
        setResult(kReset);
        hide();
    }
}
