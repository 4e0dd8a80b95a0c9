#include "particle_affectors/particle_graphic_move_affector.h"

#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

template <class A>
void ParticleGraphicMoveAffector::members(A& ar)
{
    ar & nvp("mAngleGraphic", &mAngleGraphic) & nvp("mVelocityGraphic", &mVelocityGraphic);
}

void ParticleGraphicMoveAffector::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleGraphicMoveAffector::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleGraphicMoveAffector::serialize(XmlOArchive& ar)
{
    members(ar);
}

std::string ParticleGraphicMoveAffector::getClassName() const
{
    return "ParticleGraphicMoveAffector";
}

} // namespace ZK
