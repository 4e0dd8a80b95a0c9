#include "particle_affectors/particle_rotate_sprite_affector.h"

#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

template <class A>
void ParticleRotateSpriteAffector::members(A& ar)
{
    ar & nvp("mInitialAngleVelocity", &mInitialAngleVelocity) & nvp("mInitialMinAngle", &mInitialMinAngle) & nvp("mInitialMaxAngle", &mInitialMaxAngle) & nvp("mInitialRotateCoeffMin", &mInitialRotateCoeffMin) & nvp("mInitialRotateCoeffMax", &mInitialRotateCoeffMax);
}

void ParticleRotateSpriteAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleRotateSpriteAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleRotateSpriteAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleRotateSpriteAffector::getClassName() const
{
    return "ParticleRotateSpriteAffector";
}

} // namespace ZK
