/*
 * Supplies hooks that do nothing, so that a derived affector overrides just the ones it needs,
 * together with the random draws that derived affectors and emitter shapes use.
 */
#include "particle_affector.h"

#include "random.h"

namespace ZK {

void ParticleAffector::update(float) {}
void ParticleAffector::initParticle(int) {}
void ParticleAffector::attach(ParticleEmitter*) {}
void ParticleAffector::resize(int) {}
void ParticleAffector::serialize(VisitorArchive&) {}
void ParticleAffector::serialize(XmlIArchive&) {}
void ParticleAffector::serialize(XmlOArchive&) {}

double randomFraction()
{
    return static_cast<double>(ZK::rand()) / static_cast<double>(RANDOM_MAX);
}

float randomBetween(float a, float b)
{
    const double r = ZK::rand();
    // A draw of 0 gives a, and b may lie below a.
    return static_cast<float>(static_cast<double>(a) + r * (static_cast<double>(b) - a) / RANDOM_MAX);
}

std::string ParticleAffector::getClassName() const
{
    return "ParticleAffector";
}

} // namespace ZK
