#include "particle_affectors/particle_rotate_affector.h"

#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

template <class A>
void ParticleRotateAffector::members(A& ar)
{
    ar & nvp("mInitialAngleVelocity", &mInitialAngleVelocity) & nvp("mInitialRotateCoeffMin", &mInitialRotateCoeffMin) & nvp("mInitialRotateCoeffMax", &mInitialRotateCoeffMax);
}

void ParticleRotateAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleRotateAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleRotateAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleRotateAffector::getClassName() const
{
    return "ParticleRotateAffector";
}

} // namespace ZK
