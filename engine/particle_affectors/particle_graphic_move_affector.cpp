/*
 * Moves live particles by a step whose speed and heading come from two curves, read at the share
 * of its life that a particle has used. It keeps no state per slot, so there is nothing to size or
 * seed, and update() takes its slot count from the emitter.
 */
#include "particle_affectors/particle_graphic_move_affector.h"

#include "particle_emitter.h"
#include "random.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <cmath>

namespace ZK {

void ParticleGraphicMoveAffector::attach(ParticleEmitter* emitter)
{
    mEmitter = emitter;
}

void ParticleGraphicMoveAffector::resize(int) {}

void ParticleGraphicMoveAffector::initParticle(int) {}

void ParticleGraphicMoveAffector::update(float dt)
{
    const int count = mEmitter != nullptr ? mEmitter->mMaxParticlesCount : 0;
    forEachLiveParticle(mEmitter, count, [&](int, Particle& p) {
        const double span = static_cast<double>(p.mAge) + p.mLife;
        // The emitter adds to mAge what it takes from mLife, so their sum stays the full life: age
        // 1 with 3 left gives 25.
        const int t = span > 0.0 ? static_cast<int>(100.0 * p.mAge / span) : 0;
        const float v = mVelocityGraphic.getValue(t) * dt;
        // Below 100 percent this heading serves the current step alone; p.mAngle keeps its value,
        // so the curve does not pile up over updates.
        const float beta = mAngleGraphic.getValue(t) + p.mAngle;
        if (t > 99.9)
            p.mAngle = beta;
        p.mPosition += Vector2(v, 0.0f).getRotated(beta, Vector2());
    });
}

template <class A>
void ParticleGraphicMoveAffector::members(A& ar)
{
    ar & nvp("mAngleGraphic", &mAngleGraphic) & nvp("mVelocityGraphic", &mVelocityGraphic);
}

void ParticleGraphicMoveAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleGraphicMoveAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleGraphicMoveAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleGraphicMoveAffector::getClassName() const
{
    return "ParticleGraphicMoveAffector";
}

} // namespace ZK
