#pragma once
#include "particle_affectors/particle_affector.h"
#include "timed_value_interval.h"
#include "vector2.h"

namespace ZK {

// Pulls every particle towards the point where it was born (the emitter's
// origin, or its world position under global coordinates).
class ParticleGravityPointAffector : public ParticleAffector
{
public:
    // The state of one particle slot.
    struct Entry
    {
        float speed = 0.0f;
        Vector2 point;
    };

    ParticleGravityPointAffector() = default;
    ParticleGravityPointAffector(const ParticleGravityPointAffector&) = default;

    void update(float dt) override;
    void initParticle(int index) override;
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;

    TimedValueInterval<float> mForce;
    float mMaxVelocity = 0.0f;  // read, written and copied; the motion does not use it
    ParticleEntries<Entry> mEntries;

private:
    template <class A>
    void members(A& ar);
};

} // namespace ZK
