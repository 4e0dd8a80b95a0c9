/*
 * Draws a FastSprite as one node of the widget tree. draw lends the sprite the widget's place,
 * tint, scale and clip rectangle, renders it, then restores its position and colour. The stored
 * size stays unscaled and getSize applies mScale on each call, so a scale that changes over time
 * also changes the area hitTest covers.
 */
#include "ui/ui_sprite.h"

#include "fast_sprite.h"
#include "sprite_manager.h"
#include "ui/ui_manager.h"

#include <algorithm>

namespace ZK {

UISprite::UISprite(const std::string& name, FastSprite* sprite, UIWidget* parent, bool ownsSprite)
    : UIWidget(name, parent), mSprite(sprite), mOwnsSprite(ownsSprite)
{
    setSize(sprite != nullptr ? sprite->getSize() : Vector2(0.0f, 0.0f));
}

UISprite::~UISprite()
{
    // Without a manager instance there is nothing to hand the sprite back to, so the release is
    // skipped.
    if (mOwnsSprite && mSprite != nullptr && SpriteManager<FastSprite>::hasInstance())
        SpriteManager<FastSprite>::getInstance()->release(mSprite);
    mSprite = nullptr;
}

Vector2 UISprite::getSize() const
{
    const Vector2 size = UIWidget::getSize();
    return Vector2(size.x * mScale.x, size.y * mScale.y);
}

void UISprite::draw()
{
    if (mSprite == nullptr)
        return;
    const Color own = mSprite->getColor();
    const Color& tint = getColor();
    const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    // Alpha comes from the widget alone, not from the sprite: tint alpha 0.5 at transparency 0.5
    // draws at 0.25.
    const Color drawn(unit(own.getRedFloat() * tint.getRedFloat()), unit(own.getGreenFloat() * tint.getGreenFloat()),
                      unit(own.getBlueFloat() * tint.getBlueFloat()), unit(tint.getAlpha() * getTransparency()));

    // Set on each draw, off as well as on, so no clip state from an earlier draw carries over.
    mSprite->setClipEnabled(isContentRectSet());
    if (isContentRectSet())
        mSprite->setClipRect(getContentRect());

    // The sprite's own position and colour are put back after the draw, so a
    // tint applies once per frame and never builds up.
    const Vector2 position = mSprite->getPosition();
    mSprite->setColor(drawn);
    mSprite->setPosition(position + getAbsolutePosition());
    mSprite->setScale(mScale);
    mSprite->render();
    mSprite->setPosition(position);
    mSprite->setColor(own);
}

void UISprite::readProperties(LuaScript& script)
{
    UIManager* manager = UIManager::getInstance();
    manager->readWidgetProperties(this, script);
    manager->readSpriteProperties(this, script);
}

} // namespace ZK
