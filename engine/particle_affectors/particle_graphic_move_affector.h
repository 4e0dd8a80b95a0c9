#pragma once
#include "particle_affectors/particle_affector.h"
#include "timed_value_interval.h"
#include "vector2.h"

namespace ZK {

// Moves every particle with a speed and a heading read from curves over the
// particle's life percent; the heading adds to the particle's angle.
class ParticleGraphicMoveAffector : public ParticleAffector
{
public:
    ParticleGraphicMoveAffector() = default;
    ParticleGraphicMoveAffector(const ParticleGraphicMoveAffector&) = default;

    void update(float dt) override;
    void initParticle(int index) override;
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;

    TimedValueInterval<float> mAngleGraphic;
    TimedValueInterval<float> mVelocityGraphic;

private:
    template <class A>
    void members(A& ar);
};

} // namespace ZK
