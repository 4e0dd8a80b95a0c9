#pragma once
#include "particle_affectors/particle_affector.h"
#include "timed_value_interval.h"
#include "value_range.h"
#include "vector2.h"

namespace ZK {

// Moves every particle in a straight line: a direction drawn from
// mInitialDirection and a speed from mInitialVelocity, both fixed at emission.
class ParticleLinearMovementAffector : public ParticleAffector
{
public:
    // The state of one particle slot.
    struct Entry
    {
        Vector2 direction;
        float speed = 0.0f;
    };

    ParticleLinearMovementAffector() = default;
    ParticleLinearMovementAffector(const ParticleLinearMovementAffector&) = default;

    void update(float dt) override;
    void initParticle(int index) override;
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;

    ValueRange<Vector2> mInitialDirection;
    TimedValueInterval<float> mInitialVelocity;
    ParticleEntries<Entry> mEntries;

private:
    template <class A>
    void members(A& ar);
};

} // namespace ZK
