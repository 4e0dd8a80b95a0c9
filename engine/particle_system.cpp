#include "particle_system.h"

#include "object_factory.h"
#include "particle_affectors/particle_auto_rotate_affector.h"
#include "particle_affectors/particle_graphic_move_affector.h"
#include "particle_affectors/particle_gravity_affector.h"
#include "particle_affectors/particle_gravity_point_affector.h"
#include "particle_affectors/particle_linear_movement_affector.h"
#include "particle_affectors/particle_rotate_affector.h"
#include "particle_affectors/particle_rotate_sprite_affector.h"
#include "particle_emitter.h"

namespace ZK {

void ParticleSystem::registerFactories()
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    factory->registerCreator<ParticlePointEmitter>("ParticlePointEmitter");
    factory->registerCreator<ParticleBoxEmitter>("ParticleBoxEmitter");
    factory->registerCreator<ParticleQuadEmitter>("ParticleQuadEmitter");
    factory->registerCreator<ParticleCircleEmitter>("ParticleCircleEmitter");
    factory->registerCreator<ParticleLinearMovementAffector>("ParticleLinearMovementAffector");
    factory->registerCreator<ParticleGraphicMoveAffector>("ParticleGraphicMoveAffector");
    factory->registerCreator<ParticleRotateAffector>("ParticleRotateAffector");
    factory->registerCreator<ParticleRotateSpriteAffector>("ParticleRotateSpriteAffector");
    factory->registerCreator<ParticleGravityAffector>("ParticleGravityAffector");
    factory->registerCreator<ParticleGravityPointAffector>("ParticleGravityPointAffector");
    factory->registerCreator<ParticleAutoRotateAffector>("ParticleAutoRotateAffector");
}

} // namespace ZK
