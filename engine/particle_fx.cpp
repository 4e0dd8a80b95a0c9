/*
 * Runs one effect as a set of emitters that share a position, which a key-frame animation may
 * move. Copying is how a loaded effect becomes a usable one: the copy clones the emitters, runs
 * init and then registers with the particle system. After that, update moves the position and
 * steps the emitters, render draws them there, and isFinished tells the system when the effect can
 * go.
 */
#include "particle_fx.h"

#include "animation.h"
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_system.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

ParticleFX::ParticleFX() = default;

ParticleFX::ParticleFX(const ParticleFX& source)
{
    mParticleEmitters.reserve(source.mParticleEmitters.size());
    for (const ParticleEmitter* emitter : source.mParticleEmitters) {
        if (ParticleEmitter* copy = ObjectFactory::getInstance()->clone(emitter)) {
            // An emitter whose clone comes back null is left out, so a copy can hold fewer
            // emitters than its source.
            copy->mOwner = this;
            mParticleEmitters.push_back(copy);
        }
    }
    mPosition = source.mPosition;
    mDestroyIfDead = source.mDestroyIfDead;
    mName = source.mName;
    // Without these a copy could never play the animation its file names.
    mAnimationFilename = source.mAnimationFilename;
    mLoopedAnimation = source.mLoopedAnimation;
    init();
    // Comes last because the system counts effects by mName, which must be set by now.
    if (ParticleSystem::hasInstance())
        ParticleSystem::getInstance()->addActiveParticleFX(this);
}

ParticleFX::~ParticleFX()
{
    for (ParticleEmitter* emitter : mParticleEmitters)
        delete emitter;
    mParticleEmitters.clear();
    delete mAnimation;
    mAnimation = nullptr;
}

void ParticleFX::loadAnimation()
{
    delete mAnimation;
    mAnimation = nullptr;
    if (mAnimationFilename.empty())
        return;
    mAnimation = ZK_NEW Animation();
    // The animation writes through this address, so each effect loads its own instead of sharing
    // the source's.
    mAnimation->addParameter("pos", &mPosition, true);
    if (!mAnimation->load(mAnimationFilename, "", "default")) {
        delete mAnimation;
        mAnimation = nullptr;
    }
}

void ParticleFX::update(float dt)
{
    const float step = mPlaying ? dt : 0.0f;
    if (mAnimation != nullptr) {
        mAnimation->setLoop(mLoopedAnimation);
        mAnimation->update(step);
    }
    // Emitters step after the animation, so an owner position they read is this frame's.
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->update(step);
    if (mAnimation != nullptr)
        mAnimationFinished = mAnimation->isFinished();
}

void ParticleFX::render()
{
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->render(mPosition);
}

void ParticleFX::reset()
{
    if (mAnimation != nullptr)
        mAnimation->setTime(0.0f);
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->reset();
    // Position, alpha, emission coefficient and looping stay as the last user left them; the
    // particle system restores those itself on reuse.
    mPlaying = true;
    // A restarted effect is not finished until its animation ends again.
    mAnimationFinished = false;
}

ParticleFX* ParticleFX::setPosition(const Vector2& position)
{
    mPosition = position;
    return this;
}

ParticleFX* ParticleFX::setPlaying(bool playing)
{
    mPlaying = playing;
    return this;
}

ParticleFX* ParticleFX::setAlpha(float alpha)
{
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->setAlpha(alpha);
    return this;
}

void ParticleFX::setEmitCoef(float coefficient)
{
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->setEmitCoef(coefficient);
}

void ParticleFX::setLooped(bool looped)
{
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->mLooped = looped;
}

void ParticleFX::init()
{
    loadAnimation();
    for (ParticleEmitter* emitter : mParticleEmitters) {
        // The owner goes in first because the emitter's init names the effect in its fatal error.
        emitter->mOwner = this;
        emitter->init();
    }
}

bool ParticleFX::isFinished() const
{
    bool finished = true;
    for (const ParticleEmitter* emitter : mParticleEmitters)
        finished = emitter->isFinished() && finished;
    // A finished animation is enough: with it done and two emitters still showing particles, the
    // result is true.
    return mAnimationFinished || finished;
}

// One list serves reading and writing, so both keep the same names and order. mName is not in it;
// the particle system sets it after loading.
template <class A>
void ParticleFX::members(A& ar)
{
    ar & nvp("mPosition", &mPosition) & nvp("mParticleEmitters", &mParticleEmitters) &
        nvp("mDestroyIfDead", &mDestroyIfDead) & nvp("mAnimationFilename", &mAnimationFilename) &
        nvp("mLoopedAnimation", &mLoopedAnimation);
}

void ParticleFX::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleFX::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleFX::serialize(XmlOArchive& ar)
{
    members(ar);
}

} // namespace ZK
