/*
 * Runs a pool of particle slots: it emits into free ones, ages the live ones and draws them
 * through one shared sprite, plainly or as tails. init() has to come first, since it allocates the
 * slots, makes the sprite, attaches the affectors and ends in reset(). After that, update()
 * advances the clock, emits what is due, ages the particles and lets the affectors move them. Dead
 * slots are chained through mNextFree from mFreeHead, so emission finds one without a search. The
 * shape emitters at the end differ in where they place a new particle and in the members they
 * serialize.
 */
#include "particle_emitter.h"

#include "alloc_operators.h"
#include "float_to_int.h"
#include "object_factory.h"
#include "particle_affectors/particle_affector.h"
#include "particle_fx.h"
#include "random.h"
#include "report_assert.h"
#include "sprite_manager.h"
#include "string_utils.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <algorithm>
#include <cmath>

namespace ZK {

namespace {

float cosOf(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

float sinOf(float radians)
{
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

} // namespace

ParticleEmitter::ParticleEmitter() = default;

// Copies the settings and clones the sprite and affectors, but takes over no particles. mCapacity
// is filled in although no slots are allocated here, so init() must run before the copy is updated
// or drawn. mOwner, mAlpha and mEmitCoef are not copied.
ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : mMinParticlesCount(other.mMinParticlesCount)
    , mMaxParticlesCount(other.mMaxParticlesCount)
    , mPosition(other.mPosition)
    , mSpriteFileName(other.mSpriteFileName)
    , mSpriteTableName(other.mSpriteTableName)
    , mEmitterLifeTime(other.mEmitterLifeTime)
    , mLooped(other.mLooped)
    , mEmitterDelay(other.mEmitterDelay)
    , mBlendMode(other.mBlendMode)
    , mGlobalCoords(other.mGlobalCoords)
    , mUseTails(other.mUseTails)
    , mTailSettings(other.mTailSettings)
    , mCapacity(other.mMaxParticlesCount)
    , mTime(other.mTime)
{
    mEmitRate = other.mEmitRate;
    mInitialLifeTime = other.mInitialLifeTime;
    mParticleColor = other.mParticleColor;
    mInitialScaleX = other.mInitialScaleX;
    mInitialScaleY = other.mInitialScaleY;
    if (other.mSprite != nullptr)
        mSprite = SpriteManager<Sprite>::getInstance()->clone(*other.mSprite);
    mParticleAffectors.reserve(other.mParticleAffectors.size());
    for (const ParticleAffector* affector : other.mParticleAffectors) {
        // A null entry yields null and is dropped. The copy's mEmitter still points to the source
        // emitter until init() attaches it to this one.
        if (ParticleAffector* copy = ObjectFactory::getInstance()->clone(affector))
            mParticleAffectors.push_back(copy);
    }
}

ParticleEmitter::~ParticleEmitter()
{
    for (ParticleAffector*& affector : mParticleAffectors) {
        delete affector;
        affector = nullptr;
    }
    mParticleAffectors.clear();
    // Must come before the slots are freed, since the tails are reached through them.
    deleteTails();
    delete[] mParticles;
    mParticles = nullptr;
    // The sprite goes back to the manager that made it, unless the manager
    // has already freed it with everything else it held.
    if (mSprite != nullptr && SpriteManager<Sprite>::hasInstance())
        SpriteManager<Sprite>::getInstance()->release(mSprite);
    mSprite = nullptr;
}

// The emitter owns the tails, not the slots: resizeParticles() copies slots and frees the old
// array while the tails live on. The null test covers a copied emitter, which has a capacity but
// no slots before init().
void ParticleEmitter::deleteTails()
{
    for (int i = 0; i < mCapacity && mParticles != nullptr; ++i) {
        delete mParticles[i].mTail;
        mParticles[i].mTail = nullptr;
    }
}

// Can be called again, since tails and slots from an earlier call are freed first. The order
// matters: the sprite must exist before reset() hands it to new tails, and the slots before
// reset() clears them.
void ParticleEmitter::init()
{
    if (mMaxParticlesCount < 0 || mMaxParticlesCount > kMaxParticlesLimit) {
        const std::string effect = mOwner != nullptr ? mOwner->mName : std::string();
        ZK_FATAL(formatString("Particle effect '%s': mMaxParticlesCount %d is outside 0..%d", effect.c_str(),
                              mMaxParticlesCount, kMaxParticlesLimit));
    }
    if (mParticles != nullptr) {
        deleteTails();
        delete[] mParticles;
        mParticles = nullptr;
    }
    mCapacity = mMaxParticlesCount;
    if (mCapacity > 0)
        mParticles = ZK_NEW Particle[static_cast<size_t>(mCapacity)];
    initSprite();
    for (ParticleAffector* affector : mParticleAffectors)
        affector->attach(this);
    reset();
}

void ParticleEmitter::reset()
{
    mTime = 0.0f;
    mEmitAccumulator = 0.0f;
    // Sets the texture size and origin in mTailSettings before any tail is given those settings.
    resetSprite();
    if (mUseTails) {
        for (int i = 0; i < mCapacity; ++i) {
            if (mParticles[i].mTail != nullptr)
                mParticles[i].mTail->reset();
        }
    }
    for (int i = 0; i < mCapacity; ++i)
        mParticles[i].reset();
    // Follows the slot resets because it links just the slots marked dead.
    rebuildFreeList();
    if (mUseTails) {
        mTailSettings.mRingSize = TailSettings::ringSizeFor(mTailSettings.mMaxSegments);
        for (int i = 0; i < mCapacity; ++i) {
            if (mParticles[i].mTail == nullptr) {
                // Tails outlive a reset, so one is made just where a slot has none. It receives
                // the address of this emitter's mTailSettings.
                mParticles[i].mTail = ZK_NEW Tail();
                mParticles[i].mTail->init(mSprite, &mTailSettings);
            }
        }
    } else {
        deleteTails();
    }
    mAliveCount = 0;
    // A step of zero ages nothing, but it applies a changed mMaxParticlesCount and records
    // mAppliedMaxSegments.
    updateParticles(0.0f);
}

void ParticleEmitter::rebuildFreeList()
{
    mFreeHead = -1;
    // Going downwards puts the lowest index at the head: with slots 0 and 2 of three dead, the
    // chain runs 0, 2, -1.
    for (int i = mCapacity - 1; i >= 0; --i) {
        if (mParticles[i].mDead) {
            mParticles[i].mNextFree = mFreeHead;
            mFreeHead = i;
        }
    }
}

void ParticleEmitter::rebuildTails()
{
    mTailSettings.mRingSize = TailSettings::ringSizeFor(mTailSettings.mMaxSegments);
    // Slots added by a resize have no trail until the next reset.
    for (int i = 0; i < mCapacity; ++i) {
        if (mParticles[i].mTail != nullptr)
            mParticles[i].mTail->init(mSprite, &mTailSettings);
    }
}

// Brings the slot array to a changed mMaxParticlesCount in mid-run. Particles in the slots that
// remain live on; those beyond the new count vanish with their tails.
void ParticleEmitter::resizeParticles()
{
    if (mMaxParticlesCount < 0) {
        // A negative count is refused by going back to the current size.
        mMaxParticlesCount = mCapacity;
        return;
    }
    if (mMaxParticlesCount > kMaxParticlesLimit) {
        const std::string effect = mOwner != nullptr ? mOwner->mName : std::string();
        ZK_FATAL(formatString("Particle effect '%s': mMaxParticlesCount %d is outside 0..%d", effect.c_str(),
                              mMaxParticlesCount, kMaxParticlesLimit));
    }
    const int count = mMaxParticlesCount;
    Particle* slots = count > 0 ? ZK_NEW Particle[static_cast<size_t>(count)] : nullptr;
    const int kept = std::min(mCapacity, count);
    for (int i = 0; i < kept; ++i)
        slots[i] = mParticles[i];
    // Only the slots that fall away lose their tails. The kept slots took their mTail pointers
    // along into the new array, so freeing those would leave them dangling.
    for (int i = kept; i < mCapacity; ++i)
        delete mParticles[i].mTail;
    delete[] mParticles;
    mParticles = slots;
    mCapacity = count;
    for (ParticleAffector* affector : mParticleAffectors)
        affector->resize(count);
    // The copied mNextFree links may lead past the new end, and added slots are in no chain yet.
    rebuildFreeList();
}

bool ParticleEmitter::isFinished() const
{
    // A looped emitter never finishes; any other must reach its lifetime and then wait for its
    // last particle to die.
    if (mLooped || mEmitterLifeTime > mTime)
        return false;
    for (int i = 0; i < mCapacity; ++i) {
        if (!mParticles[i].mDead)
            return false;
    }
    return true;
}

// The position on the emitter's curves: 1 second into a lifetime of 4 gives 25. Without a positive
// lifetime it counts 10 per second, so it reaches 100 after ten seconds and goes on rising.
int ParticleEmitter::getTimePercent() const
{
    if (mEmitterLifeTime > 0.0f)
        return saturatingInt(mTime * 100.0f / mEmitterLifeTime);
    return saturatingInt(mTime * 10.0f);
}

Vector2 ParticleEmitter::getWorldPosition() const
{
    return mOwner != nullptr ? mOwner->mPosition + mPosition : mPosition;
}

void ParticleEmitter::update(float dt)
{
    mTime += dt;
    // A new loop starts at 0, not at the overshoot, so a positive mEmitterDelay is waited out
    // again in every loop.
    if (mEmitterLifeTime > 0.0f && mLooped && mTime > mEmitterLifeTime)
        mTime = 0.0f;
    const bool ownerFinished = mOwner != nullptr && mOwner->isFinished();
    if (!ownerFinished && mEmitterDelay < mTime && (mLooped || mTime < mEmitterLifeTime))
        emitParticles(dt);
    // Emission comes first, so a new particle is aged and moved by the full dt in the update that
    // created it.
    updateParticles(dt);
    for (ParticleAffector* affector : mParticleAffectors)
        affector->update(dt);
}

// Adds dt to a time debt and pays it off one interval per particle. At a rate of 10 the interval
// is 0.1, so a dt of 0.25 emits two particles and carries 0.05 over to the next call.
void ParticleEmitter::emitParticles(float dt)
{
    // A negative lifetime has no end, so a looped emitter keeps emitting; a lifetime of 0 emits
    // nothing.
    if (mEmitterLifeTime >= 0.0f && mTime >= mEmitterLifeTime)
        return;
    mEmitAccumulator += dt;
    const float rate = mEmitRate.getValue(getTimePercent()) * mEmitCoef;
    // A rate of 0 or less gets an interval so long that nothing falls due.
    const float interval = rate > 0.0f ? 1.0f / rate : 1e11f;
    while (interval < mEmitAccumulator) {
        // mAliveCount dates from the last updateParticles() and does not grow in this loop; a
        // burst that fills the pool is stopped by the empty free list below. Dropping the debt
        // avoids a burst once slots come free.
        if (mAliveCount >= mMaxParticlesCount) {
            mEmitAccumulator = 0.0f;
            return;
        }
        if (mFreeHead == -1) {
            // Every slot is taken: what is still owed is used up at once, whole
            // intervals dropped together, as many as one-by-one subtraction
            // would drop (that would never end once the accumulator dwarfs
            // the interval).
            if (!(interval > 0.0f)) {
                // An infinite rate makes the interval 0, for which std::fmod would return NaN.
                mEmitAccumulator = 0.0f;
                return;
            }
            const float rest = std::fmod(mEmitAccumulator, interval);
            // The loop stops when the debt equals the interval, so a remainder of 0 stands for one
            // whole interval: a debt of 1 at interval 0.25 ends at 0.25.
            mEmitAccumulator = rest > 0.0f ? rest : interval;
            return;
        }
        const int i = mFreeHead;
        // The link must be read before initParticle() overwrites it with -1.
        mFreeHead = mParticles[i].mNextFree;
        initParticle(i);
        initParticlePosition(i);
        for (ParticleAffector* affector : mParticleAffectors)
            affector->initParticle(i);
        // A global particle gets the world position once and no longer follows the emitter; a
        // local one has it added whenever it is drawn.
        if (mGlobalCoords)
            mParticles[i].mPosition += getWorldPosition();
        mEmitAccumulator -= interval;
    }
}

void ParticleEmitter::initParticle(int index)
{
    Particle& p = mParticles[index];
    p.mDead = false;
    // With mAge at 0 this is the whole life. updateParticles() relies on the sum of the two
    // staying constant.
    p.mLife = mInitialLifeTime.getValue(getTimePercent());
    p.mAge = 0.0f;
    p.mColor = mParticleColor.getValue(0);
    p.mScale = Vector2(mInitialScaleX.getValue(0), mInitialScaleY.getValue(0));
    p.mPosition = mPosition;
    p.mAngle = 0.0f;
    p.mNextFree = -1;
    // The tail stays with its slot from one particle to the next, so it is reset for the new one.
    if (mUseTails && p.mTail != nullptr)
        p.mTail->reset();
}

// Ages the live particles, sets their colour and scale for the share of life used, and returns
// dead slots to the free list. It also recounts mAliveCount from scratch, which emitParticles()
// tests next time.
void ParticleEmitter::updateParticles(float dt)
{
    // Applied before the loop, so that slots and affector entries have the same size again when
    // update() goes on to the affectors.
    if (mCapacity != mMaxParticlesCount)
        resizeParticles();
    if (mAppliedMaxSegments != mTailSettings.mMaxSegments && mUseTails)
        rebuildTails();
    mAliveCount = 0;
    // Tails store world points, so a local particle's position needs the emitter's added; a global
    // one has it already.
    const Vector2 world = mGlobalCoords ? Vector2() : getWorldPosition();
    for (int i = 0; i < mCapacity; ++i) {
        Particle& p = mParticles[i];
        if (p.mDead)
            continue;
        p.mAge += dt;
        p.mLife -= dt;
        const double sum = static_cast<double>(p.mAge) + static_cast<double>(p.mLife);
        // Age 1 with 3 left gives 0.25, so the curves are read at 25. The test for 0 guards the
        // division for a particle without any life.
        const float t = sum == 0.0 ? 0.0f : static_cast<float>(p.mAge / sum);
        const int percent = saturatingInt(t * 100.0f);
        p.mColor = mParticleColor.getLineValue(0, percent);
        p.mScale = Vector2(mInitialScaleX.getLineValue(0, percent), mInitialScaleY.getLineValue(0, percent));
        if (p.mLife <= 0.0f) {
            // Pushed on the front of the chain, so the slot that died last is the first to be
            // reused.
            p.mNextFree = mFreeHead;
            mFreeHead = i;
            p.mDead = true;
        }
        if (mUseTails && p.mTail != nullptr) {
            p.mTail->setHeadWidth(p.mScale.y * mTailSettings.mTexSize.y);
            p.mTail->update(dt, mGlobalCoords ? p.mPosition : world + p.mPosition);
        }
        if (!p.mDead)
            ++mAliveCount;
    }
    // Recorded so that one change of mMaxSegments rebuilds the tails once, not on every update.
    mAppliedMaxSegments = mTailSettings.mMaxSegments;
}

// Leaves the particle at mPosition, where initParticle() put it; the shapes override this.
void ParticleEmitter::initParticlePosition(int)
{
}

void ParticleEmitter::initSprite()
{
    // A sprite that is already there, such as one cloned by the copy constructor, is kept. Both
    // names are needed to make one.
    if (mSprite != nullptr || mSpriteFileName.empty() || mSpriteTableName.empty())
        return;
    mSprite = SpriteManager<Sprite>::getInstance()->create(mSpriteFileName, mSpriteTableName, "default");
}

void ParticleEmitter::resetSprite()
{
    if (mSprite == nullptr)
        return;
    mSprite->resetVertexPositions();
    // Tails take their texture area from the sprite's first source rectangle; its height also
    // scales the head width in updateParticles().
    if (mUseTails) {
        const Rect r = mSprite->getSrcRect(0);
        mTailSettings.mTexSize = Vector2(r.right - r.left, r.bottom - r.top);
        mTailSettings.mTexOrigin = Vector2(r.left, r.top);
    }
}

// Draws live slots in index order, so a higher slot covers a lower one. The sprite is shared, so
// everything it needs is set again for each particle.
void ParticleEmitter::render(const Vector2& effectPosition)
{
    if (mSprite == nullptr)
        return;
    const Vector2 offset = effectPosition + mPosition;
    const Vector2& size = mSprite->getSize();
    for (int i = 0; i < mCapacity; ++i) {
        const Particle& p = mParticles[i];
        if (p.mDead)
            continue;
        // Held to 0..255: a multiplier above 1 (or below 0) must not wrap.
        const int alpha = std::clamp(
            saturatingInt(static_cast<float>(p.mColor.getAlphaByte()) / 255.0f * 255.0f * mAlpha), 0, 255);
        // A particle alpha of 200 with mAlpha at 0.5 is drawn at 100.
        const Color colour(p.mColor.getRed(), p.mColor.getGreen(), p.mColor.getBlue(), alpha);
        mSprite->setBlendMode(mBlendMode).setColor(colour);
        if (mUseTails) {
            // The trail's corners are world points: the sprite draws them
            // untransformed, or the ribbon would be shifted by the particle's
            // point and turned by its angle.
            if (p.mTail == nullptr)
                continue;
            mSprite->setRotCenter(Vector2()).setPos(Vector2()).setScale(Vector2(1.0f, 1.0f)).setAngle(0.0f);
            p.mTail->mSprite = mSprite;
            p.mTail->render();
            continue;
        }
        const Vector2 point = mGlobalCoords ? p.mPosition : offset + p.mPosition;
        // Half the scaled size, so the sprite's middle lands on the point: size 32 at scale 2
        // gives 32, and a point at 100 puts the sprite's position at 68.
        const Vector2 centre = p.mScale * 0.5f * size;
        mSprite->setRotCenter(centre).setPos(point - centre).setScale(p.mScale).setAngle(p.mAngle);
        mSprite->render();
    }
}

std::string ParticleEmitter::getClassName() const
{
    return "ParticleEmitter";
}

// One list serves all three archives, so reading and writing agree on names and order. The tail
// settings are listed beside the emitter's own members, not as a nested object.
template <class A>
void ParticleEmitter::members(A& ar)
{
    ar & nvp("mMinParticlesCount", &mMinParticlesCount) & nvp("mMaxParticlesCount", &mMaxParticlesCount) &
        nvp("mPosition", &mPosition) & nvp("mEmitRate", &mEmitRate) & nvp("mSpriteFileName", &mSpriteFileName) &
        nvp("mSpriteTableName", &mSpriteTableName) & nvp("mInitialLifeTime", &mInitialLifeTime) &
        nvp("mParticleColor", &mParticleColor) & nvp("mInitialScaleX", &mInitialScaleX) &
        nvp("mInitialScaleY", &mInitialScaleY) & nvp("mParticleAffectors", &mParticleAffectors) &
        nvp("mEmitterLifeTime", &mEmitterLifeTime) & nvp("mLooped", &mLooped) &
        nvp("mEmitterDelay", &mEmitterDelay) & nvp("mBlendMode", &mBlendMode) &
        nvp("mGlobalCoords", &mGlobalCoords) & nvp("mUseTails", &mUseTails) &
        nvp("mHeadSizeTex", &mTailSettings.mHeadSizeTex) & nvp("mMaxSegments", &mTailSettings.mMaxSegments) &
        nvp("mFadeSpeed", &mTailSettings.mFadeSpeed) & nvp("mMinDistSegments", &mTailSettings.mMinDistSegments) &
        nvp("mHeadSize", &mTailSettings.mHeadSize);
}

void ParticleEmitter::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleEmitter::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleEmitter::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticlePointEmitter::getClassName() const
{
    return "ParticlePointEmitter";
}

void ParticlePointEmitter::initParticlePosition(int index)
{
    // Replaces the mPosition set by initParticle(), because render() and getWorldPosition()
    // already add it.
    mParticles[index].mPosition = Vector2();
}

// The shapes hand their own members to the archive first, then the emitter's.

template <class A>
void ParticleBoxEmitter::own(A& ar)
{
    ar & nvp("mRect", &mRect) & nvp("mRectAngle", &mRectAngle);
    members(ar);
}

void ParticleBoxEmitter::serialize(VisitorArchive& ar)
{
    own(ar);
}

void ParticleBoxEmitter::serialize(XmlIArchive& ar)
{
    own(ar);
}

void ParticleBoxEmitter::serialize(XmlOArchive& ar)
{
    own(ar);
}

std::string ParticleBoxEmitter::getClassName() const
{
    return "ParticleBoxEmitter";
}

// A point of the rectangle, turned about the emitter's origin.
void ParticleBoxEmitter::initParticlePosition(int index)
{
    const float angle = mRectAngle * DEG_TO_RAD;
    const float c = cosOf(angle);
    const float s = sinOf(angle);
    // The rectangle need not be centred on the origin. The point is picked upright and then
    // turned, so with mRectAngle at 90 the point (2, 0) lands at (0, 2).
    const float x = static_cast<float>(mRect.left + (mRect.right - mRect.left) * randomFraction());
    const float y = static_cast<float>(mRect.top + (mRect.bottom - mRect.top) * randomFraction());
    mParticles[index].mPosition = Vector2(c * x - s * y, s * x + c * y);
}

template <class A>
void ParticleQuadEmitter::own(A& ar)
{
    ar & nvp("mPointLeftTop", &mPointLeftTop) & nvp("mPointLeftBottom", &mPointLeftBottom) &
        nvp("mPointRightTop", &mPointRightTop) & nvp("mPointRightBottom", &mPointRightBottom);
    members(ar);
}

void ParticleQuadEmitter::serialize(VisitorArchive& ar)
{
    own(ar);
}

void ParticleQuadEmitter::serialize(XmlIArchive& ar)
{
    own(ar);
}

void ParticleQuadEmitter::serialize(XmlOArchive& ar)
{
    own(ar);
}

std::string ParticleQuadEmitter::getClassName() const
{
    return "ParticleQuadEmitter";
}

// The crossing of the line between equal fractions b of the left and right
// edges with the line between equal fractions a of the bottom and top edges.
// Where those lines are parallel (corners on one line, four equal corners)
// the point is LB + (RB - LB) a + (LT - LB) b, which is the same point for
// every rectangle.
void ParticleQuadEmitter::initParticlePosition(int index)
{
    const float a = static_cast<float>(randomFraction());
    const float b = static_cast<float>(randomFraction());
    const Vector2& lt = mPointLeftTop;
    const Vector2& lb = mPointLeftBottom;
    const Vector2& rt = mPointRightTop;
    const Vector2& rb = mPointRightBottom;
    // For corners lb (0, 0), rb (4, 0), lt (0, 2), rt (4, 2) with a = 0.25 and b = 0.5, d1 is (4,
    // 0), d2 is (0, 2), the denominator is -8 and k is 0.5, which gives the point (1, 1).
    const Vector2 p1 = lb + (lt - lb) * b;
    const Vector2 p2 = rb + (rt - rb) * b;
    const Vector2 p3 = lt + (rt - lt) * a;
    const Vector2 p4 = lb + (rb - lb) * a;
    const Vector2 d1 = p2 - p1;
    const Vector2 d2 = p3 - p4;
    const float denominator = d1.y * d2.x - d1.x * d2.y;
    const float k = (d1.x * (p4.y - p1.y) - d1.y * (p4.x - p1.x)) / denominator;
    // Lines closer to parallel than about 1e-6 radians count as parallel.
    const float limit = 1e-6f * d1.length() * d2.length();
    Vector2 position = p4 + d2 * k;
    // Written as a negated comparison so that a NaN denominator also takes the fallback. A k
    // divided by zero is harmless, since the position built from it is replaced here.
    if (!(std::fabs(denominator) > limit) || !std::isfinite(position.x) || !std::isfinite(position.y))
        position = lb + (rb - lb) * a + (lt - lb) * b;
    mParticles[index].mPosition = position;
}

template <class A>
void ParticleCircleEmitter::own(A& ar)
{
    ar & nvp("mRadius", &mRadius);
    members(ar);
}

void ParticleCircleEmitter::serialize(VisitorArchive& ar)
{
    own(ar);
}

void ParticleCircleEmitter::serialize(XmlIArchive& ar)
{
    own(ar);
}

void ParticleCircleEmitter::serialize(XmlOArchive& ar)
{
    own(ar);
}

std::string ParticleCircleEmitter::getClassName() const
{
    return "ParticleCircleEmitter";
}

// Angle and radius uniform: the particles crowd toward the centre.
void ParticleCircleEmitter::initParticlePosition(int index)
{
    const float theta = static_cast<float>(randomFraction() * TWO_PI);
    // Half of the particles fall within half the radius, which is a quarter of the area. A uniform
    // spread would need the square root of the fraction.
    const float rho = static_cast<float>(randomFraction() * mRadius);
    mParticles[index].mPosition = Vector2(cosOf(theta) * rho, sinOf(theta) * rho);
}

} // namespace ZK
