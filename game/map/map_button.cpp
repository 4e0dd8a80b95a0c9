#include "map/map_button.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "dialogs/dialog_window_manager.h"
#include "input_manager_sdl.h"
#include "modes/main_mode.h"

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
    const bool over = MapPointer::contains(mNode, mapPoint);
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
            setState(kRegular);
        } else if (mouse.isLeftButtonReleased()) {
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

namespace MapPointer {

namespace {

// The node's own drawing and its shown descendants. The scene's hit test
// counts hidden children too, so a hidden friends' roller above a button
// would take clicks meant for the map.
bool shownHit(AE::ISceneNode* node, int x, int y)
{
    if (!node->isVisible())
        return false;
    if (auto* sprite = dynamic_cast<AE::SpriteSceneNode*>(node)) {
        if (sprite->getScaleX() < 0.0001f || sprite->getScaleY() < 0.0001f)
            return false;
        const ZK::Vector2 size = sprite->getSize();
        const Matrix3& world = sprite->getWorldMatrix();
        const ZK::Vector2 st = ZK::basisCoordinates(
            world.getRow0() * size.x, world.getRow1() * size.y,
            ZK::Vector2(static_cast<float>(x), static_cast<float>(y)) - world.getTranslation());
        if (st.x >= 0.0f && st.x <= 1.0f && st.y >= 0.0f && st.y <= 1.0f)
            return true;
    } else if (node->getChildrenCount() == 0) {
        return node->hitTest(x, y, false);
    }
    for (int i = 0; i < node->getChildrenCount(); ++i)
        if (shownHit(node->getChild(i), x, y))
            return true;
    return false;
}

} // namespace

bool contains(AE::ISceneNode* node, const ZK::Vector2& point)
{
    return node != nullptr &&
           shownHit(node, static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)));
}

namespace {

bool closed(const MapPartRecord& record)
{
    return record.part == nullptr || record.part->isLocked();
}

// Whether level `index` of the record's part exists and is passed.
bool passed(const MapPartRecord& record, int index)
{
    return record.part != nullptr && index >= 0 && index < record.part->getLevelCount() &&
           record.part->getLevel(index)->isPassed();
}

} // namespace

AE::ISceneNode* updateHover(const std::vector<MapPartRecord>& records, AE::ISceneNode* hovered,
                            const ZK::Vector2& point)
{
    if (hovered != nullptr) {
        if (contains(hovered, point))
            return hovered;
        hovered->stopAllMarkers(true, false);
        hovered->playMarkerIfExists("onRegular", true);
        return nullptr;
    }
    for (const MapPartRecord& record : records) {
        if (closed(record))
            break;
        for (std::size_t k = 0; k < record.buttons.size(); ++k) {
            // A level whose previous level is not passed shows no hover.
            if (k > 0 && !passed(record, static_cast<int>(k) - 1))
                break;
            AE::ISceneNode* button = record.buttons[k];
            if (contains(button, point)) {
                button->stopAllMarkers(true, false);
                button->playMarkerIfExists("onSelect", true);
                return button;
            }
        }
    }
    return nullptr;
}

Click findClick(const std::vector<MapPartRecord>& records, const ZK::Vector2& point, int currentLevelIndex)
{
    Click click;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const MapPartRecord& record = records[i];
        const bool isClosed = closed(record);
        if (isClosed && i > 0 && records[i - 1].part != nullptr && records[i - 1].part->isCompleted() &&
            contains(record.blocker, point)) {
            click.kind = Click::kBlocker;
            click.record = static_cast<int>(i);
            click.allowed = true;
            return click;
        }
        for (std::size_t k = 0; k < record.buttons.size(); ++k) {
            AE::ISceneNode* button = record.buttons[k];
            if (button == nullptr)
                continue;
            click.record = static_cast<int>(i);
            click.level = static_cast<int>(k);
            click.button = button;
            AE::ISceneNode* roller = button->findChild("#roller");
            if (contains(roller, point)) {
                click.kind = Click::kRoller;
                // A roller still fading in does not open yet.
                click.allowed = roller->getEffectiveColor().getAlphaByte() >= 200;
                return click;
            }
            if (contains(button, point)) {
                click.kind = Click::kLevel;
                click.allowed = passed(record, static_cast<int>(k)) ||
                                (static_cast<int>(k) <= currentLevelIndex && !isClosed);
                return click;
            }
        }
        if (isClosed)
            break;
    }
    return Click();
}

} // namespace MapPointer
