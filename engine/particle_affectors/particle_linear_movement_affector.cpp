#include "particle_affectors/particle_linear_movement_affector.h"

#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

template <class A>
void ParticleLinearMovementAffector::members(A& ar)
{
    ar & nvp("mInitialDirection", &mInitialDirection) & nvp("mInitialVelocity", &mInitialVelocity);
}

void ParticleLinearMovementAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleLinearMovementAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleLinearMovementAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleLinearMovementAffector::getClassName() const
{
    return "ParticleLinearMovementAffector";
}

} // namespace ZK
