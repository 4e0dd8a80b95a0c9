#include "particle_affectors/particle_gravity_affector.h"

#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

template <class A>
void ParticleGravityAffector::members(A& ar)
{
    ar & nvp("mForce", &mForce) & nvp("mDirection", &mDirection);
}

void ParticleGravityAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleGravityAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleGravityAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleGravityAffector::getClassName() const
{
    return "ParticleGravityAffector";
}

} // namespace ZK
