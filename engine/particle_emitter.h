#pragma once
#include "color.h"
#include "rect.h"
#include "tail.h"
#include "timed_value_interval.h"
#include "vector2.h"

#include <string>
#include <vector>

namespace ZK {

class ParticleAffector;
class ParticleFX;
class Sprite;
class VisitorArchive;
class XmlIArchive;
class XmlOArchive;

// One particle slot of an emitter.
struct Particle
{
    // Back to a free slot: dead, at (0, 0), no angle, life or age, scale
    // (1, 1), end of the free list. The colour and the trail stay.
    void reset()
    {
        mDead = true;
        mPosition = Vector2();
        mAngle = 0.0f;
        mLife = 0.0f;
        mAge = 0.0f;
        mScale = Vector2(1.0f, 1.0f);
        mNextFree = -1;
    }

    bool mDead = true;
    Vector2 mPosition;       // relative to the emitter, or world under mGlobalCoords
    float mAngle = 0.0f;     // degrees
    float mLife = 0.0f;      // seconds left
    float mAge = 0.0f;       // seconds since emission
    Color mColor;
    Vector2 mScale{1.0f, 1.0f};
    Tail* mTail = nullptr;   // owned by the emitter
    int mNextFree = -1;      // -1 ends the free list
};

// The source of the particles of one effect: emission over its own time,
// particle life, colour and scale from value curves, affectors that move and
// turn the particles, one shared sprite. The shapes below decide where a
// particle is born.
class ParticleEmitter
{
public:
    ParticleEmitter();
    // Copies every persistent member (curves as deep copies), the time and the
    // trail settings; the affectors are cloned through the object factory and
    // the sprite through the sprite manager. The copy has no slots and no
    // owner until its effect sets the owner and calls init; its emission
    // coefficient and alpha start at 1.
    ParticleEmitter(const ParticleEmitter& other);
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    // Deletes the affectors and the slots; the sprite belongs to the sprite manager.
    virtual ~ParticleEmitter();

    // Allocates the slots, makes the sprite (none without both sprite names),
    // binds the affectors and resets. A slot count below 0 or above
    // kMaxParticlesLimit is a fatal error naming the effect.
    virtual void init();
    virtual void serialize(VisitorArchive& ar);
    virtual void serialize(XmlIArchive& ar);
    virtual void serialize(XmlOArchive& ar);
    virtual std::string getClassName() const;
    // Writes the birth position of the particle in a slot; the plain emitter
    // leaves it where it is.
    virtual void initParticlePosition(int index);
    // Brings the slots to a changed mMaxParticlesCount, keeping the particles
    // of the common slots.
    virtual void resizeParticles();

    // Time, looping, emission, ageing, affectors.
    void update(float dt);
    // Draws the live particles with the one sprite; the effect passes its position.
    void render(const Vector2& effectPosition);
    // Starts over with no particles.
    void reset();
    // Not looped, the life time has passed and no particle is alive.
    bool isFinished() const;
    // The emitter's time as a percentage of its life (time x 10 when endless).
    int getTimePercent() const;
    // The owner's position plus the emitter's.
    Vector2 getWorldPosition() const;
    void setEmitCoef(float coef) { mEmitCoef = coef; }
    void setAlpha(float alpha) { mAlpha = alpha; }

    // The owed emission of dt seconds: pops free slots, revives and places them.
    void emitParticles(float dt);
    // Ages every live particle, reads its colour and scale, frees the dead,
    // feeds the trails.
    void updateParticles(float dt);
    // Revives a slot as a new particle at the emitter's position.
    void initParticle(int index);
    // Chains the dead slots into the free list, lowest index first.
    void rebuildFreeList();
    // Rebuilds every trail for a changed mMaxSegments.
    void rebuildTails();

    // The most particle slots an emitter may have.
    static constexpr int kMaxParticlesLimit = 1000000;

    // Persistent members, in file order (the five trail settings live in
    // mTailSettings).
    int mMinParticlesCount = 0;
    int mMaxParticlesCount = 0;
    Vector2 mPosition;
    TimedValueInterval<float> mEmitRate;
    std::string mSpriteFileName;
    std::string mSpriteTableName;
    TimedValueInterval<float> mInitialLifeTime;
    TimedValueInterval<Color> mParticleColor;
    TimedValueInterval<float> mInitialScaleX;
    TimedValueInterval<float> mInitialScaleY;
    std::vector<ParticleAffector*> mParticleAffectors;
    float mEmitterLifeTime = 0.0f;
    bool mLooped = false;
    float mEmitterDelay = 0.0f;
    int mBlendMode = 0;
    bool mGlobalCoords = false;
    bool mUseTails = false;
    TailSettings mTailSettings;

    // Run-time members.
    Particle* mParticles = nullptr;
    int mCapacity = 0;
    int mAliveCount = 0;
    int mFreeHead = -1;
    float mEmitAccumulator = 0.0f;
    float mTime = 0.0f;
    float mEmitCoef = 1.0f;
    float mAlpha = 1.0f;
    Sprite* mSprite = nullptr;
    ParticleFX* mOwner = nullptr;
    int mAppliedMaxSegments = 0;

protected:
    template <class A>
    void members(A& ar);

private:
    void deleteTails();
    // The sprite from the sprite manager when the emitter has none yet.
    void initSprite();
    // Lays the sprite's mesh out afresh; with trails, reads the texture
    // size and origin of its first source rectangle.
    void resetSprite();
};

// Every particle starts at the emitter's origin.
class ParticlePointEmitter : public ParticleEmitter
{
public:
    ParticlePointEmitter() = default;
    ParticlePointEmitter(const ParticlePointEmitter&) = default;
    std::string getClassName() const override;
    void initParticlePosition(int index) override;
};

// Anywhere in mRect, turned by mRectAngle degrees about the emitter's origin.
class ParticleBoxEmitter : public ParticleEmitter
{
public:
    ParticleBoxEmitter() = default;
    ParticleBoxEmitter(const ParticleBoxEmitter&) = default;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;
    void initParticlePosition(int index) override;

    Rect mRect;
    float mRectAngle = 0.0f;

private:
    template <class A>
    void own(A& ar);
};

// Anywhere in the four-cornered area.
class ParticleQuadEmitter : public ParticleEmitter
{
public:
    ParticleQuadEmitter() = default;
    ParticleQuadEmitter(const ParticleQuadEmitter&) = default;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;
    void initParticlePosition(int index) override;

    Vector2 mPointLeftTop;
    Vector2 mPointLeftBottom;
    Vector2 mPointRightTop;
    Vector2 mPointRightBottom;

private:
    template <class A>
    void own(A& ar);
};

// Anywhere in the disc of mRadius about the emitter's origin.
class ParticleCircleEmitter : public ParticleEmitter
{
public:
    ParticleCircleEmitter() = default;
    ParticleCircleEmitter(const ParticleCircleEmitter&) = default;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;
    void initParticlePosition(int index) override;

    float mRadius = 0.0f;

private:
    template <class A>
    void own(A& ar);
};

} // namespace ZK
