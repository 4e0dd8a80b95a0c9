#pragma once
#include "particle_affectors/particle_affector.h"
#include "timed_value_interval.h"
#include "vector2.h"

namespace ZK {

// Swings every particle's position about a centre at an angle velocity (radians
// per second) read at emission, scaled by a random coefficient.
class ParticleRotateAffector : public ParticleAffector
{
public:
    // The state of one particle slot.
    struct Entry
    {
        float angleVelocity = 0.0f;  // radians per second
        Vector2 center;
        float coefficient = 1.0f;
    };

    ParticleRotateAffector() = default;
    ParticleRotateAffector(const ParticleRotateAffector&) = default;

    void update(float dt) override;
    void initParticle(int index) override;
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;

    TimedValueInterval<float> mInitialAngleVelocity;
    float mInitialRotateCoeffMin = 0.0f;
    float mInitialRotateCoeffMax = 0.0f;
    ParticleEntries<Entry> mEntries;

private:
    template <class A>
    void members(A& ar);
};

} // namespace ZK
