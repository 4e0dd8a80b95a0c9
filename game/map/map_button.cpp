/*
 * Turns the pointer's position and the left button into a small state machine that moves at most
 * one step per update. update() picks the transition, and setState() records it and plays the
 * matching marker on the scene node, if there is one.
 */
#include "map/map_button.h"

#include "animationeditor/scenenode.h"
#include "dialogs/dialog_window_manager.h"
#include "input_manager_sdl.h"

#include <cmath>
#include <string>

MapButton::MapButton(AE::ISceneNode* node, MapButtonListener* listener) : mNode(node), mListener(listener)
{
    if (mNode != nullptr)
        mNode->playMarkerIfExists(stateName(kRegular), true);
}

const char* MapButton::stateName(int state)
{
    switch (state) {
    case kRegular:
        return "regular";
    case kSelected:
        return "selected";
    case kPressed:
        return "pressed";
    default:
        return "";
    }
}

void MapButton::setState(int state)
{
    if (state == mState)
        return;
    // The marker name needs the old state, so it is built before mState changes.
    const std::string marker = std::string(stateName(mState)) + ">" + stateName(state);
    mState = state;
    if (mNode != nullptr)
        mNode->playMarkerIfExists(marker, true);
}

void MapButton::update(const ZK::Vector2& mapPoint)
{
    if (mNode == nullptr || !ZK::InputManager::hasInstance())
        return;
    if (DialogWindowManager::hasInstance() && DialogWindowManager::getInstance()->hasShownWindows())
        return;
    const ZK::MouseInput& mouse = ZK::InputManager::getInstance()->getMouseInput();
    // Flooring before the cast keeps negative points in their own unit: -0.5 becomes -1, where the
    // cast alone would give 0.
    const bool over =
        mNode->isVisible() && mNode->hitTest(static_cast<int>(std::floor(mapPoint.x)),
                                             static_cast<int>(std::floor(mapPoint.y)), false);
    switch (mState) {
    case kRegular:
        if (over)
            setState(kSelected);
        break;
    case kSelected:
        if (!over)
            setState(kRegular);
        else if (mouse.isLeftButtonPressed())
            setState(kPressed);
        break;
    case kPressed:
        if (!over) {
            // Leaving while pressed drops the press, so a release outside is no click.
            setState(kRegular);
        } else if (mouse.isLeftButtonReleased()) {
            // The button is selected again before the listener runs, so a callback that reads
            // getState() sees the finished state.
            setState(kSelected);
            if (mListener != nullptr)
                mListener->onMapButton(this);
        }
        break;
    default:
        setState(kRegular);
        break;
    }
}
