#include "distortion_strategy.h"

#include "color.h"
#include "sprite_manager.h"

#include <algorithm>

namespace {

// Growth of the item's scale per second, on both axes.
constexpr float kExplosionGrowth = 4.0f;
constexpr float kTorchGrowth = 0.25f;

} // namespace

DistortionStrategy::~DistortionStrategy()
{
    if (mSprite != nullptr && ZK::SpriteManager<ZK::Sprite>::hasInstance())
        ZK::SpriteManager<ZK::Sprite>::getInstance()->destroy(mSprite);
}

void DistortionStrategy::loadSprite(const char* table)
{
    mSprite = ZK::SpriteManager<ZK::Sprite>::getInstance()->create("normalmaps_sprites", table, "default");
}

void DistortionStrategy::draw(const DistortionItem& item, float alpha)
{
    const ZK::Vector2 size = mSprite->getSize();
    const ZK::Vector2 position(item.position.x - item.scale.x * size.x / 2.0f,
                               item.position.y - item.scale.y * size.y / 2.0f);
    mSprite->setScale(item.scale);
    mSprite->setPos(position);
    mSprite->setColor(ZK::Color(1.0f, 1.0f, 1.0f, alpha * opacity(item)));
    mSprite->render();
}

void DistortionFromExplosionStrategy::initialize()
{
    loadSprite("explosion_normalmap");
}

void DistortionFromExplosionStrategy::update(DistortionItem& item, float dt)
{
    item.scale.x += kExplosionGrowth * dt;
    item.scale.y += kExplosionGrowth * dt;
}

float DistortionFromExplosionStrategy::opacity(const DistortionItem& item) const
{
    // An item without a duration has nothing left to show (and no ratio to take).
    if (item.duration <= 0.0f)
        return 0.0f;
    return item.timeLeft / item.duration;
}

void DistortionFromTorchStrategy::initialize()
{
    loadSprite("fire_normalmap");
}

void DistortionFromTorchStrategy::update(DistortionItem& item, float dt)
{
    item.scale.x += kTorchGrowth * dt;
    item.scale.y += kTorchGrowth * dt;
}

float DistortionFromTorchStrategy::opacity(const DistortionItem& item) const
{
    // An item without a duration has nothing left to show (and no ratio to take).
    if (item.duration <= 0.0f)
        return 0.0f;
    return std::min(1.0f, item.duration - item.timeLeft) * item.timeLeft / item.duration;
}
