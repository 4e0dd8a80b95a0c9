/*
 * Draws live particles towards a point stored in their slot, with a speed that builds up from
 * zero. attach() sizes the slots, initParticle() fixes the point and clears the speed, and
 * update() finds the direction anew from the current position before it moves the particle and
 * raises the speed.
 */
#include "particle_affectors/particle_gravity_point_affector.h"

#include "particle_emitter.h"
#include "random.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <cmath>

namespace ZK {

void ParticleGravityPointAffector::attach(ParticleEmitter* emitter)
{
    mEmitter = emitter;
    mEntries.reset(emitter != nullptr ? emitter->mMaxParticlesCount : 0);
}

void ParticleGravityPointAffector::resize(int count)
{
    mEntries.resize(count);
}

void ParticleGravityPointAffector::initParticle(int index)
{
    if (index < 0 || index >= mEntries.size())
        return;
    Entry& e = mEntries[index];
    e.speed = 0.0f;
    // Under global coordinates the point stays where the emitter was at emission, even if the
    // effect moves on; local positions are measured from the emitter, so there it is the origin.
    e.point = mEmitter != nullptr && mEmitter->mGlobalCoords ? mEmitter->getWorldPosition() : Vector2();
}

void ParticleGravityPointAffector::update(float dt)
{
    forEachLiveParticle(mEmitter, mEntries.size(), [&](int i, Particle& p) {
        Entry& e = mEntries[i];
        Vector2 s = e.point - p.mPosition;
        s.normalize();
        // Separate statements fix the order of the two draws, which would be unspecified among the
        // arguments of one call.
        const int r1 = ZK::rand();
        const int r2 = ZK::rand();
        Vector2 q(static_cast<float>(2.0 * r1 / RANDOM_MAX - 1.0), static_cast<float>(2.0 * r2 / RANDOM_MAX - 1.0));
        q.normalize();
        const float weight = s.length();
        // q fills what s lacks of length 1: next to nothing once s is normalized, everything
        // should s be zero.
        Vector2 direction = s * weight + q * (1.0f - weight);
        direction.normalize();
        const float g = mForce.getValue(mEmitter->getTimePercent());
        p.mPosition += direction * (e.speed * dt + (g * dt * dt) / 2.0f);
        e.speed = e.speed + g * dt;
    });
}

template <class A>
void ParticleGravityPointAffector::members(A& ar)
{
    ar & nvp("mForce", &mForce) & nvp("mMaxVelocity", &mMaxVelocity);
}

void ParticleGravityPointAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleGravityPointAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleGravityPointAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleGravityPointAffector::getClassName() const
{
    return "ParticleGravityPointAffector";
}

} // namespace ZK
