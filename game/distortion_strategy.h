#pragma once
#include "vector2.h"

namespace ZK {
class Sprite;
}

// A running screen distortion of the field: a shock ring or a glow centred
// on a point, drawn into the render system's distortion target until its
// time runs out. The field renderer keeps the list and ages the items.
struct DistortionItem
{
    ZK::Vector2 position;  // centre, in field pixels
    ZK::Vector2 scale;
    float duration = 0.0f;  // seconds
    float timeLeft = 0.0f;  // seconds; starts at the duration
    int kind = 0;  // 0: explosion ring, 1: torch glow
};

// How one kind of distortion item grows and is drawn: a normal-map sprite
// of "normalmaps_sprites" scaled by the item and centred on it, whose
// opacity says how strongly the picture under it is bent. The field renderer
// owns one strategy of each kind and calls it from the main thread; the
// sprite is the sprite manager's, given back by the destructor.
class DistortionStrategy
{
public:
    DistortionStrategy() = default;
    virtual ~DistortionStrategy();
    DistortionStrategy(const DistortionStrategy&) = delete;
    DistortionStrategy& operator=(const DistortionStrategy&) = delete;

    // Makes the strategy's sprite (a missing file or table is a fatal error).
    virtual void initialize() = 0;
    // Grows the item by dt seconds.
    virtual void update(DistortionItem& item, float dt) = 0;
    // Draws the item, its opacity scaled by `alpha`.
    virtual void draw(const DistortionItem& item, float alpha);

    ZK::Sprite* getSprite() const { return mSprite; }

protected:
    void loadSprite(const char* table);
    // The item's share of the full strength at its age.
    virtual float opacity(const DistortionItem& item) const = 0;

    ZK::Sprite* mSprite = nullptr;
};

// Kind 0: a ring that grows fast ("explosion_normalmap") and fades out over
// its duration.
class DistortionFromExplosionStrategy : public DistortionStrategy
{
public:
    void initialize() override;
    void update(DistortionItem& item, float dt) override;

protected:
    float opacity(const DistortionItem& item) const override;
};

// Kind 1: a glow that grows slowly ("fire_normalmap"), fades in over its
// first second and out over its duration.
class DistortionFromTorchStrategy : public DistortionStrategy
{
public:
    void initialize() override;
    void update(DistortionItem& item, float dt) override;

protected:
    float opacity(const DistortionItem& item) const override;
};
