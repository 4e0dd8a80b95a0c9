#include "particle_emitter.h"

#include "object_factory.h"
#include "particle_affectors/particle_affector.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

ParticleEmitter::ParticleEmitter() = default;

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
    // The copy's sprite comes from the sprite manager when the copy is
    // initialised (the manager's clone of the source's sprite is not wired yet).
    mParticleAffectors.reserve(other.mParticleAffectors.size());
    for (const ParticleAffector* affector : other.mParticleAffectors) {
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
    delete[] mParticles;
    mParticles = nullptr;
}

void ParticleEmitter::init()
{
    // Slots, sprite, affector binding and reset come with the emitter's run-time behaviour.
}

void ParticleEmitter::initParticlePosition(int)
{
}

void ParticleEmitter::resizeParticles()
{
    // Applying a changed mMaxParticlesCount comes with the run-time behaviour.
}

std::string ParticleEmitter::getClassName() const
{
    return "ParticleEmitter";
}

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

} // namespace ZK
