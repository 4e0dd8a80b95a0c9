#include "particle_system.h"

#include "alloc_operators.h"
#include "animation.h"
#include "object_factory.h"
#include "particle_affectors/particle_auto_rotate_affector.h"
#include "particle_affectors/particle_graphic_move_affector.h"
#include "particle_affectors/particle_gravity_affector.h"
#include "particle_affectors/particle_gravity_point_affector.h"
#include "particle_affectors/particle_linear_movement_affector.h"
#include "particle_affectors/particle_rotate_affector.h"
#include "particle_affectors/particle_rotate_sprite_affector.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "pool_poison.h"
#include "timer_manager.h"
#include "xml_iarchive.h"

#include <algorithm>

namespace ZK {

namespace {

// A cached effect is not read until it comes out again (the cache's lookups
// go by the name kept in its key and by address), so all of it is poisoned
// under AddressSanitizer meanwhile, and a stale pointer to an effect given
// back is reported. Effects come from the heap, and the size of a class with
// pointers is a multiple of 8, so the whole object covers whole 8-byte
// granules, which is what ASan poisons.
void poisonCached(ParticleFX* fx)
{
    poisonSlot(fx, sizeof(ParticleFX));
}

void unpoisonCached(ParticleFX* fx)
{
    unpoisonSlot(fx, sizeof(ParticleFX));
}

} // namespace

ParticleSystem::ParticleSystem()
{
    mMutex.initialize(1);
    registerFactories();
    mEmitterNames = {"ParticlePointEmitter", "ParticleBoxEmitter", "ParticleQuadEmitter", "ParticleCircleEmitter"};
    mAffectorNames = {"ParticleLinearMovementAffector", "ParticleGraphicMoveAffector", "ParticleGravityAffector",
                      "ParticleGravityPointAffector",   "ParticleRotateAffector",      "ParticleRotateSpriteAffector",
                      "ParticleAutoRotateAffector"};
}

ParticleSystem::~ParticleSystem()
{
    {
        ScopedLock lock(&mMutex);
        for (auto& entry : mReleasedFX) {
            unpoisonCached(entry.second);
            delete entry.second;
        }
        mReleasedFX.clear();
        mReleasedSet.clear();
    }
    {
        ScopedLock lock(&mMutex);
        for (auto& entry : mPrototypes)
            delete entry.second;
        mPrototypes.clear();
    }
    {
        ScopedLock lock(&mMutex);
        // An effect deleted here may not re-enter the list.
        std::vector<ParticleFX*> active;
        active.swap(mActiveFX);
        for (ParticleFX* fx : active)
            delete fx;
        mLayerFX.clear();
    }
    mMutex.destroy();
}

void ParticleSystem::registerFactories()
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    factory->registerCreator<ParticlePointEmitter>("ParticlePointEmitter");
    factory->registerCreator<ParticleBoxEmitter>("ParticleBoxEmitter");
    factory->registerCreator<ParticleQuadEmitter>("ParticleQuadEmitter");
    factory->registerCreator<ParticleCircleEmitter>("ParticleCircleEmitter");
    factory->registerCreator<ParticleLinearMovementAffector>("ParticleLinearMovementAffector");
    factory->registerCreator<ParticleGraphicMoveAffector>("ParticleGraphicMoveAffector");
    factory->registerCreator<ParticleRotateAffector>("ParticleRotateAffector");
    factory->registerCreator<ParticleRotateSpriteAffector>("ParticleRotateSpriteAffector");
    factory->registerCreator<ParticleGravityAffector>("ParticleGravityAffector");
    factory->registerCreator<ParticleGravityPointAffector>("ParticleGravityPointAffector");
    factory->registerCreator<ParticleAutoRotateAffector>("ParticleAutoRotateAffector");
}

ParticleFX* ParticleSystem::createParticleFX(const std::string& name, bool fatalIfMissing)
{
    {
        ScopedLock lock(&mMutex);
        auto cached = mReleasedFX.find(name);
        if (cached != mReleasedFX.end()) {
            ParticleFX* fx = cached->second;
            mReleasedFX.erase(cached);
            mReleasedSet.erase(fx);
            unpoisonCached(fx);
            mActiveFX.push_back(fx);
            countOut(fx);
            fx->reset();
            startAsCopy(fx);
            return fx;
        }
        auto prototype = mPrototypes.find(name);
        if (prototype != mPrototypes.end())
            return ZK_NEW ParticleFX(*prototype->second);
    }

    // The file is read and parsed without the lock, so that a loading thread
    // does not hold up the main thread's frame.
    ParticleFX* loaded = nullptr;
    {
        XmlIArchive archive(name, "default", fatalIfMissing);
        if (!archive.isLoaded())
            return nullptr;
        archive & nvp("ParticleFX", &loaded);
    }
    if (loaded == nullptr)
        return nullptr;

    ScopedLock lock(&mMutex);
    auto prototype = mPrototypes.find(name);
    if (prototype == mPrototypes.end()) {
        loaded->mName = name;
        loaded->init();
        prototype = mPrototypes.emplace(name, loaded).first;
    } else {
        // Another thread stored this name first: its prototype serves.
        delete loaded;
    }
    return ZK_NEW ParticleFX(*prototype->second);
}

ParticleFX* ParticleSystem::cloneParticleFX(const ParticleFX* source)
{
    if (source == nullptr)
        return nullptr;
    ScopedLock lock(&mMutex);
    ParticleFX* copy = ZK_NEW ParticleFX(*source);
    copy->reset();
    return copy;
}

void ParticleSystem::startAsCopy(ParticleFX* fx) const
{
    // Its last user may have faded it, scaled its emission or moved it, and
    // the layer pass may have stopped its looping and dropped its animation:
    // the next user gets it as a new copy of the prototype would start.
    fx->setEmitCoef(1.0f);
    fx->setAlpha(1.0f);
    auto prototype = mPrototypes.find(fx->mName);
    if (prototype != mPrototypes.end()) {
        const ParticleFX& source = *prototype->second;
        fx->mPosition = source.mPosition;
        const size_t count = std::min(fx->mParticleEmitters.size(), source.mParticleEmitters.size());
        for (size_t i = 0; i < count; ++i)
            fx->mParticleEmitters[i]->mLooped = source.mParticleEmitters[i]->mLooped;
    }
    if (fx->mAnimation == nullptr && !fx->mAnimationFilename.empty())
        fx->loadAnimation();
}

void ParticleSystem::addActiveParticleFX(ParticleFX* fx)
{
    ScopedLock lock(&mMutex);
    if (std::find(mActiveFX.begin(), mActiveFX.end(), fx) == mActiveFX.end()) {
        mActiveFX.push_back(fx);
        countOut(fx);
    }
}

void ParticleSystem::countOut(const ParticleFX* fx)
{
    OutCount& count = mOutCounts[fx->mName];
    ++count.now;
    count.most = std::max(count.most, count.now);
}

void ParticleSystem::countBack(const ParticleFX* fx)
{
    auto it = mOutCounts.find(fx->mName);
    if (it != mOutCounts.end() && it->second.now > 0)
        --it->second.now;
}

bool ParticleSystem::hasLayerEntry(const ParticleFX* fx) const
{
    return std::any_of(mLayerFX.begin(), mLayerFX.end(), [fx](const auto& entry) { return entry.first == fx; });
}

bool ParticleSystem::isCached(const ParticleFX* fx) const
{
    return mReleasedSet.count(fx) != 0;
}

bool ParticleSystem::isPrototype(const ParticleFX* fx) const
{
    return std::any_of(mPrototypes.begin(), mPrototypes.end(), [fx](const auto& entry) { return entry.second == fx; });
}

void ParticleSystem::releaseParticleFX(ParticleFX* fx)
{
    ScopedLock lock(&mMutex);
    if (fx == nullptr)
        return;
    // Each of these would give one effect two owners.
    if (isCached(fx) || isPrototype(fx) || hasLayerEntry(fx))
        return;
    auto active = std::find(mActiveFX.begin(), mActiveFX.end(), fx);
    if (active != mActiveFX.end()) {
        mActiveFX.erase(active);
        countBack(fx);
    }
    const size_t cached = mReleasedFX.count(fx->mName);
    // More would never be asked for at once: without this bound every clone
    // given back (clones never come out of the cache) would stay until shutdown.
    auto out = mOutCounts.find(fx->mName);
    const size_t most = out != mOutCounts.end() ? out->second.most : 0;
    if (cached >= std::max<size_t>(most, 1) || (mCacheLimit >= 0 && cached >= static_cast<size_t>(mCacheLimit))) {
        delete fx;
        return;
    }
    // A multimap inserts after the equal keys already there.
    mReleasedFX.emplace(fx->mName, fx);
    mReleasedSet.insert(fx);
    poisonCached(fx);
}

void ParticleSystem::update()
{
    ScopedLock lock(&mMutex);
    const float dt = TimerManager::getInstance()->getFrameTime();
    updateLayers(dt);
    if (!mUpdateEnabled)
        return;
    for (size_t i = 0; i < mActiveFX.size();) {
        ParticleFX* fx = mActiveFX[i];
        // Layer entries are the layer pass's: it updates and gives them back.
        if (hasLayerEntry(fx)) {
            ++i;
            continue;
        }
        fx->update(dt);
        if (fx->isFinished() && fx->mDestroyIfDead) {
            mActiveFX.erase(mActiveFX.begin() + static_cast<std::ptrdiff_t>(i));
            countBack(fx);
            delete fx;
            continue;
        }
        ++i;
    }
}

void ParticleSystem::updateLayers(float dt)
{
    ScopedLock lock(&mMutex);
    for (size_t i = 0; i < mLayerFX.size();) {
        ParticleFX* fx = mLayerFX[i].first;
        // Automatic update leaves layer entries to this pass, so it always
        // updates them: once a frame either way.
        fx->update(dt);
        if (fx->mAnimation != nullptr && fx->mAnimation->isFinished())
            fx->setLooped(false);
        if (fx->isFinished()) {
            delete fx->mAnimation;
            fx->mAnimation = nullptr;
            mLayerFX.erase(mLayerFX.begin() + static_cast<std::ptrdiff_t>(i));
            releaseParticleFX(fx);
            continue;
        }
        ++i;
    }
}

void ParticleSystem::addToLayer(ParticleFX* fx, int layer)
{
    ScopedLock lock(&mMutex);
    if (fx == nullptr || hasLayerEntry(fx))
        return;
    mLayerFX.emplace_back(fx, layer);
}

void ParticleSystem::renderLayer(int layer, float alpha)
{
    ScopedLock lock(&mMutex);
    for (auto& entry : mLayerFX) {
        if (entry.second == layer)
            entry.first->setAlpha(alpha)->render();
    }
}

size_t ParticleSystem::getActiveCount() const
{
    ScopedLock lock(&mMutex);
    return mActiveFX.size();
}

size_t ParticleSystem::getReleasedCount() const
{
    ScopedLock lock(&mMutex);
    return mReleasedFX.size();
}

size_t ParticleSystem::getReleasedCount(const std::string& name) const
{
    ScopedLock lock(&mMutex);
    return mReleasedFX.count(name);
}

size_t ParticleSystem::getLayerCount() const
{
    ScopedLock lock(&mMutex);
    return mLayerFX.size();
}

bool ParticleSystem::isActive(const ParticleFX* fx) const
{
    ScopedLock lock(&mMutex);
    return std::find(mActiveFX.begin(), mActiveFX.end(), fx) != mActiveFX.end();
}

const ParticleFX* ParticleSystem::getPrototype(const std::string& name) const
{
    ScopedLock lock(&mMutex);
    auto it = mPrototypes.find(name);
    return it != mPrototypes.end() ? it->second : nullptr;
}

} // namespace ZK
