#include "particle_affectors/particle_gravity_point_affector.h"

#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

template <class A>
void ParticleGravityPointAffector::members(A& ar)
{
    ar & nvp("mForce", &mForce) & nvp("mMaxVelocity", &mMaxVelocity);
}

void ParticleGravityPointAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleGravityPointAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleGravityPointAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleGravityPointAffector::getClassName() const
{
    return "ParticleGravityPointAffector";
}

} // namespace ZK
