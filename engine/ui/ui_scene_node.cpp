/*
 * Ties a node subtree of a scene to a widget, so that the widget's state, visibility, transparency
 * and position reach the animation. Ownership, fixed at construction, picks the path in each
 * frame: an owned tree is moved, advanced and rendered here, while a borrowed one only has its
 * colour and transforms refreshed.
 */
#include "ui/ui_scene_node.h"

#include "animationeditor/scenenode.h"

#include <algorithm>

namespace ZK {

UISceneNode::UISceneNode(const std::string& name, AE::ISceneNode* node, UIWidget* parent, bool ownsNode)
    : UIWidget(name, parent), mNode(node), mOwnsNode(ownsNode)
{
    setSize(node != nullptr ? node->getBoundingSize() : Vector2(0.0f, 0.0f));
    if (node != nullptr)
        node->play(true);
}

UISceneNode::~UISceneNode()
{
    if (mOwnsNode)
        delete mNode;
    mNode = nullptr;
}

bool UISceneNode::hitTest(const Vector2& point)
{
    if (mNode == nullptr || !mNode->isVisible())
        return false;
    if (isContentRectSet()) {
        const Rect& r = getContentRect();
        if (point.x < r.left || point.x > r.right || point.y < r.top || point.y > r.bottom)
            return false;
    }
    return mNode->hitTest(static_cast<int>(point.x), static_cast<int>(point.y), false);
}

void UISceneNode::setVisible(bool visible)
{
    UIWidget::setVisible(visible);
    if (mNode != nullptr)
        mNode->setVisible(visible);
}

void UISceneNode::draw()
{
    if (mNode != nullptr && mOwnsNode)
        mNode->renderTree();
}

void UISceneNode::update(float dt)
{
    if (mNode == nullptr)
        return;
    const Color own = mNode->getColor();
    // Clamping keeps the cast within a byte; a transparency of 0.5 gives 127.5, stored as 127.
    const float alpha = std::clamp(getTransparency(), 0.0f, 1.0f) * 255.0f;
    mNode->setColor(Color(own.getRed(), own.getGreen(), own.getBlue(), static_cast<unsigned char>(alpha)));
    if (mOwnsNode) {
        mNode->setPosition(getAbsolutePosition());
        mNode->update(dt);
        return;
    }
    // The owning scene advances the animation; here only the transforms and
    // colours follow the widget's offset, and the node keeps its position.
    const Vector2 position = mNode->getPosition();
    // With the node at x 10 and an offset of 5, transforms are computed at 15 and x returns to 10;
    // otherwise the offset would add up every frame.
    mNode->setPosition(position + getOffset());
    mNode->update(0.0f);
    mNode->setPosition(position);
}

void UISceneNode::onStateChanged(UIState* state)
{
    if (state == nullptr || mNode == nullptr)
        return;
    // The other states' markers stop first, so a state without a marker of its own still ends
    // them.
    for (const auto& entry : getStates())
        mNode->stopMarker(entry.first, true);
    mNode->playMarkerIfExists(state->getName(), true);
}

void UISceneNode::setScale(float x, float y)
{
    if (mNode == nullptr)
        return;
    mNode->setScaleX(x);
    mNode->setScaleY(y);
}

} // namespace ZK
