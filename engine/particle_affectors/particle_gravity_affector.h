#pragma once
#include "particle_affectors/particle_affector.h"
#include "timed_value_interval.h"
#include "vector2.h"

namespace ZK {

// Accelerates every live particle along mDirection by the force curve, read at
// the emitter's time percent.
class ParticleGravityAffector : public ParticleAffector
{
public:
    // The state of one particle slot.
    struct Entry
    {
        float speed = 0.0f;  // along mDirection
    };

    ParticleGravityAffector() = default;
    ParticleGravityAffector(const ParticleGravityAffector&) = default;

    void update(float dt) override;
    void initParticle(int index) override;
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;

    TimedValueInterval<float> mForce{1, 0.0f, 5.0f};  // a constant 2.5
    Vector2 mDirection{0.0f, 1.0f};
    ParticleEntries<Entry> mEntries;

private:
    template <class A>
    void members(A& ar);
};

} // namespace ZK
