#pragma once
#include "particle_affectors/particle_affector.h"
#include "timed_value_interval.h"
#include "vector2.h"

namespace ZK {

// Spins every particle's sprite: a random starting angle, then the angle
// velocity curve (degrees per second) scaled by a random coefficient.
class ParticleRotateSpriteAffector : public ParticleAffector
{
public:
    // The state of one particle slot.
    struct Entry
    {
        float coefficient = 1.0f;
    };

    ParticleRotateSpriteAffector() = default;
    ParticleRotateSpriteAffector(const ParticleRotateSpriteAffector&) = default;

    void update(float dt) override;
    void initParticle(int index) override;
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;

    TimedValueInterval<float> mInitialAngleVelocity;
    float mInitialMinAngle = 0.0f;
    float mInitialMaxAngle = 0.0f;
    float mInitialRotateCoeffMin = 0.0f;
    float mInitialRotateCoeffMax = 0.0f;
    ParticleEntries<Entry> mEntries;

private:
    template <class A>
    void members(A& ar);
};

} // namespace ZK
