#include "particle_affectors/particle_auto_rotate_affector.h"

#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

template <class A>
void ParticleAutoRotateAffector::members(A& ar)
{
    ar & nvp("mDiffAngle", &mDiffAngle);
}

void ParticleAutoRotateAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleAutoRotateAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleAutoRotateAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleAutoRotateAffector::getClassName() const
{
    return "ParticleAutoRotateAffector";
}

} // namespace ZK
