/*
 * Spins the sprites of live particles without moving them. initParticle() gives a new particle a
 * random starting angle and its slot a random coefficient; update() then adds the turn due for dt.
 * The angle velocity is read at the emitter's time percent on every update, so a change in the
 * curve reaches particles already in flight.
 */
#include "particle_affectors/particle_rotate_sprite_affector.h"

#include "particle_emitter.h"
#include "random.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <cmath>

namespace ZK {

void ParticleRotateSpriteAffector::attach(ParticleEmitter* emitter)
{
    mEmitter = emitter;
    mEntries.reset(emitter != nullptr ? emitter->mMaxParticlesCount : 0);
}

void ParticleRotateSpriteAffector::resize(int count)
{
    mEntries.resize(count);
}

void ParticleRotateSpriteAffector::initParticle(int index)
{
    // Writes to the emitter's slot as well as to its own entry, so the index must lie within both
    // arrays.
    if (index < 0 || index >= mEntries.size() || mEmitter == nullptr || index >= mEmitter->mCapacity)
        return;
    Particle& p = mEmitter->mParticles[index];
    // Adds to the angle, which the emitter has just set to 0, so that several affectors can each
    // contribute.
    p.mAngle = p.mAngle + randomBetween(mInitialMinAngle, mInitialMaxAngle);
    mEntries[index].coefficient = randomBetween(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
}

void ParticleRotateSpriteAffector::update(float dt)
{
    forEachLiveParticle(mEmitter, mEntries.size(), [&](int i, Particle& p) {
        const float velocity = mInitialAngleVelocity.getValue(mEmitter->getTimePercent());
        // A velocity of 90 with coefficient 0.5 turns the sprite 45 degrees per second; a negative
        // coefficient reverses it.
        p.mAngle = p.mAngle + velocity * (dt * mEntries[i].coefficient);
    });
}

template <class A>
void ParticleRotateSpriteAffector::members(A& ar)
{
    ar & nvp("mInitialAngleVelocity", &mInitialAngleVelocity) & nvp("mInitialMinAngle", &mInitialMinAngle) & nvp("mInitialMaxAngle", &mInitialMaxAngle) & nvp("mInitialRotateCoeffMin", &mInitialRotateCoeffMin) & nvp("mInitialRotateCoeffMax", &mInitialRotateCoeffMax);
}

void ParticleRotateSpriteAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleRotateSpriteAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleRotateSpriteAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleRotateSpriteAffector::getClassName() const
{
    return "ParticleRotateSpriteAffector";
}

} // namespace ZK
