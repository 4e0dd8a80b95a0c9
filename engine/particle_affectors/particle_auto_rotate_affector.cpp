/*
 * Turns a particle to face the way it has moved since the last update, by comparing its position
 * with one remembered per slot. attach() sizes the slots, initParticle() stores a first position,
 * and update() measures, turns and stores again. It sets the angle outright, so what affectors
 * earlier in the list did to the angle is lost whenever the particle has moved.
 */
#include "particle_affectors/particle_auto_rotate_affector.h"

#include "particle_emitter.h"
#include "random.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <cmath>

namespace ZK {

float safeAcos(float x)
{
    // Rounding can push a quotient such as d.x / len slightly past 1, where std::acos gives NaN.
    if (x <= -1.0f)
        return PI;
    if (x >= 1.0f)
        return 0.0f;
    return static_cast<float>(std::acos(static_cast<double>(x)));
}

void ParticleAutoRotateAffector::attach(ParticleEmitter* emitter)
{
    mEmitter = emitter;
    mEntries.reset(emitter != nullptr ? emitter->mMaxParticlesCount : 0);
}

void ParticleAutoRotateAffector::resize(int count)
{
    mEntries.resize(count);
}

void ParticleAutoRotateAffector::initParticle(int index)
{
    if (index < 0 || index >= mEntries.size() || mEmitter == nullptr || index >= mEmitter->mCapacity)
        return;
    mEntries[index].previousPosition = mEmitter->mParticles[index].mPosition;
}

void ParticleAutoRotateAffector::update(float)
{
    forEachLiveParticle(mEmitter, mEntries.size(), [&](int i, Particle& p) {
        Vector2& previous = mEntries[i].previousPosition;
        const Vector2 d = p.mPosition - previous;
        const float len = d.length();
        // A particle that has hardly moved keeps its angle, and the division by len stays clear of
        // zero.
        if (static_cast<double>(len) > static_cast<double>(0.0005f)) {
            // The arc cosine covers 0 to 180 degrees, so a negative d.y mirrors it: d = (0, -2)
            // gives 90, then 270.
            float alpha = safeAcos(d.x / len) * RAD_TO_DEG;
            if (d.y < 0.0f)
                alpha = 360.0f - alpha;
            p.mAngle = alpha + mDiffAngle;
        }
        previous = p.mPosition;
    });
}

template <class A>
void ParticleAutoRotateAffector::members(A& ar)
{
    ar & nvp("mDiffAngle", &mDiffAngle);
}

void ParticleAutoRotateAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleAutoRotateAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleAutoRotateAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleAutoRotateAffector::getClassName() const
{
    return "ParticleAutoRotateAffector";
}

} // namespace ZK
