#pragma once
#include "particle_affectors/particle_affector.h"
#include "vector2.h"

namespace ZK {

// The arc cosine of x clamped to [-1, 1]: pi at -1 and below, 0 at 1 and above.
float safeAcos(float x);

// Turns every particle's sprite along the direction in which it moves, plus
// mDiffAngle degrees.
class ParticleAutoRotateAffector : public ParticleAffector
{
public:
    // The state of one particle slot.
    struct Entry
    {
        Vector2 previousPosition;
    };

    ParticleAutoRotateAffector() = default;
    ParticleAutoRotateAffector(const ParticleAutoRotateAffector&) = default;

    void update(float dt) override;
    void initParticle(int index) override;
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override;
    void serialize(VisitorArchive& ar) override;
    void serialize(XmlIArchive& ar) override;
    void serialize(XmlOArchive& ar) override;
    std::string getClassName() const override;

    float mDiffAngle = 0.0f;
    ParticleEntries<Entry> mEntries;

private:
    template <class A>
    void members(A& ar);
};

} // namespace ZK
