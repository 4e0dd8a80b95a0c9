#include "particle_affector.h"

namespace ZK {

void ParticleAffector::update(float) {}
void ParticleAffector::initParticle(int) {}
void ParticleAffector::attach(ParticleEmitter*) {}
void ParticleAffector::resize(int) {}
void ParticleAffector::serialize(VisitorArchive&) {}
void ParticleAffector::serialize(XmlIArchive&) {}
void ParticleAffector::serialize(XmlOArchive&) {}

std::string ParticleAffector::getClassName() const
{
    return "ParticleAffector";
}

} // namespace ZK
