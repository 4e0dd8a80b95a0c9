/*
 * Carries live particles along straight lines. initParticle() picks a direction and a speed when
 * the emitter fills a slot, and update() just applies them, so a particle in flight is not
 * affected by the emitter's later time percent.
 */
#include "particle_affectors/particle_linear_movement_affector.h"

#include "particle_emitter.h"
#include "random.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <cmath>

namespace ZK {

void ParticleLinearMovementAffector::attach(ParticleEmitter* emitter)
{
    mEmitter = emitter;
    mEntries.reset(emitter != nullptr ? emitter->mMaxParticlesCount : 0);
}

void ParticleLinearMovementAffector::resize(int count)
{
    // Kept slots hold on to their course; added ones have speed 0 until a particle is emitted into
    // them.
    mEntries.resize(count);
}

void ParticleLinearMovementAffector::initParticle(int index)
{
    if (index < 0 || index >= mEntries.size() || mEmitter == nullptr)
        return;
    Entry& e = mEntries[index];
    // The direction is not normalized here, so its length scales the speed: (3, 4) with speed 2
    // covers 10 units per second.
    e.direction = mInitialDirection.getRandom();
    e.speed = mInitialVelocity.getValue(mEmitter->getTimePercent());
}

void ParticleLinearMovementAffector::update(float dt)
{
    forEachLiveParticle(mEmitter, mEntries.size(), [&](int i, Particle& p) {
        const Entry& e = mEntries[i];
        p.mPosition += (e.direction * e.speed) * dt;
    });
}

template <class A>
void ParticleLinearMovementAffector::members(A& ar)
{
    ar & nvp("mInitialDirection", &mInitialDirection) & nvp("mInitialVelocity", &mInitialVelocity);
}

void ParticleLinearMovementAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleLinearMovementAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleLinearMovementAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleLinearMovementAffector::getClassName() const
{
    return "ParticleLinearMovementAffector";
}

} // namespace ZK
