/*
 * Turns the mouse state of each frame into the button's regular, select and pressed states,
 * playing a scene marker at each change. A release over the pressed button is passed to the panel
 * as a click. The enabled flag is kept apart from the state and stops update altogether.
 */
#include "game_helpers/bonuses/bonus_button.h"

#include "animationeditor/scenenode.h"
#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "input_manager_sdl.h"
#include "ui/ui_manager.h"

BonusButton::BonusButton(AE::ISceneNode* root, BonusGoldHelper* panel) : mRoot(root), mPanel(panel)
{
    reset();
}

void BonusButton::enter(int state, const char* marker)
{
    mState = state;
    if (mRoot != nullptr)
        mRoot->playMarkerIfExists(marker, true);
}

void BonusButton::reset()
{
    enter(kRegular, "regular");
    setEnabled(true);
}

void BonusButton::setEnabled(bool enabled)
{
    // mState is left as it was; reset is what also returns it to regular.
    mEnabled = enabled;
    if (mRoot != nullptr)
        mRoot->playMarkerIfExists(enabled ? "enable" : "disable", true);
}

void BonusButton::update()
{
    if (!mEnabled || mRoot == nullptr || !ZK::InputManager::hasInstance())
        return;
    // A drag begun on a black bar of the screen fit presses no booster.
    if (ZK::isLeftHoldFromBar())
        return;
    const ZK::MouseInput& mouse = ZK::InputManager::getInstance()->getMouseInput();
    // A press or release is judged where it was made.
    const Point at = mouse.getLeftButtonPosition();
    const bool released = mouse.isLeftButtonReleased();
    if (mRoot->hitTest(at.x, at.y, false)) {
        // The tests run in sequence, so one frame can take the button from regular through select
        // to pressed.
        if (mState == kRegular)
            enter(kSelect, "regular>select");
        if (mState == kSelect && mouse.isLeftButtonDown())
            enter(kPressed, "select>pressed");
        if (mState == kPressed && released) {
            // The state is back at regular before the panel is told, so a change the panel makes
            // to the button is not overwritten here.
            enter(kRegular, "pressed>regular");
            if (mPanel != nullptr)
                mPanel->onButtonClicked(this);
        }
        return;
    }
    if (mState == kSelect && !mouse.isLeftButtonDown())
        enter(kRegular, "select>regular");
    else if (mState == kPressed && released)
        enter(kRegular, "pressed>regular");
}
