/*
 * Swings the positions of live particles around a centre and leaves their sprite angles alone.
 * initParticle() fixes the angle velocity, centre and coefficient for a slot, and update() turns
 * the current position by the small angle due for dt. Since each turn starts from the position as
 * it stands, the swing combines with movement from other affectors.
 */
#include "particle_affectors/particle_rotate_affector.h"

#include "particle_emitter.h"
#include "random.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <cmath>

namespace ZK {

void ParticleRotateAffector::attach(ParticleEmitter* emitter)
{
    mEmitter = emitter;
    mEntries.reset(emitter != nullptr ? emitter->mMaxParticlesCount : 0);
}

void ParticleRotateAffector::resize(int count)
{
    mEntries.resize(count);
}

void ParticleRotateAffector::initParticle(int index)
{
    if (index < 0 || index >= mEntries.size() || mEmitter == nullptr)
        return;
    Entry& e = mEntries[index];
    e.angleVelocity = mInitialAngleVelocity.getValue(mEmitter->getTimePercent());
    // Taken once, so a global particle goes on circling this place when the effect moves away.
    e.center = mEmitter->getWorldPosition();
    // Both limits default to 0, which gives a coefficient of 0 and no swing until they are set.
    e.coefficient = randomBetween(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
}

void ParticleRotateAffector::update(float dt)
{
    forEachLiveParticle(mEmitter, mEntries.size(), [&](int i, Particle& p) {
        const Entry& e = mEntries[i];
        const float a = e.angleVelocity * dt * e.coefficient;
        const float c = static_cast<float>(std::cos(static_cast<double>(a)));
        const float s = static_cast<float>(std::sin(static_cast<double>(a)));
        if (mEmitter->mGlobalCoords) {
            // d is a copy because both new coordinates need the old ones; a quarter turn takes d =
            // (1, 0) to (0, 1).
            const Vector2 d = p.mPosition - e.center;
            p.mPosition = e.center + Vector2(d.x * c - d.y * s, d.x * s + d.y * c);
        } else {
            // Local positions are measured from the emitter, so the origin is the centre and
            // e.center is not needed.
            const Vector2 d = p.mPosition;
            p.mPosition = Vector2(d.x * c - d.y * s, d.x * s + d.y * c);
        }
    });
}

template <class A>
void ParticleRotateAffector::members(A& ar)
{
    ar & nvp("mInitialAngleVelocity", &mInitialAngleVelocity) & nvp("mInitialRotateCoeffMin", &mInitialRotateCoeffMin) & nvp("mInitialRotateCoeffMax", &mInitialRotateCoeffMax);
}

void ParticleRotateAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleRotateAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleRotateAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleRotateAffector::getClassName() const
{
    return "ParticleRotateAffector";
}

} // namespace ZK
