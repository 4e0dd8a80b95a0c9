/*
 * Lets live particles fall along mDirection with a speed kept per slot. initParticle() zeroes that
 * speed so that a reused slot starts from rest, and update() moves the particle before speeding it
 * up. The force follows the emitter's clock, not the particle's age.
 */
#include "particle_affectors/particle_gravity_affector.h"

#include "particle_emitter.h"
#include "random.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <cmath>

namespace ZK {

void ParticleGravityAffector::attach(ParticleEmitter* emitter)
{
    mEmitter = emitter;
    mEntries.reset(emitter != nullptr ? emitter->mMaxParticlesCount : 0);
}

void ParticleGravityAffector::resize(int count)
{
    mEntries.resize(count);
}

void ParticleGravityAffector::initParticle(int index)
{
    if (index >= 0 && index < mEntries.size())
        mEntries[index].speed = 0.0f;
}

void ParticleGravityAffector::update(float dt)
{
    forEachLiveParticle(mEmitter, mEntries.size(), [&](int i, Particle& p) {
        const float g = mForce.getValue(mEmitter->getTimePercent());
        float& v = mEntries[i].speed;
        // Needs the speed from before this step: with g = 2 and dt = 1, a particle at rest moves 1
        // and reaches speed 2, then moves 3.
        const float d = v * dt + (g * dt * dt) / 2.0f;
        // mDirection is not normalized here, so (0, 2) doubles the distance.
        p.mPosition += mDirection * d;
        v = v + g * dt;
    });
}

template <class A>
void ParticleGravityAffector::members(A& ar)
{
    ar & nvp("mForce", &mForce) & nvp("mDirection", &mDirection);
}

void ParticleGravityAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleGravityAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleGravityAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleGravityAffector::getClassName() const
{
    return "ParticleGravityAffector";
}

} // namespace ZK
