#include "particle_fx.h"

#include "particle_emitter.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

ParticleFX::ParticleFX() = default;

ParticleFX::~ParticleFX()
{
    for (ParticleEmitter* emitter : mParticleEmitters)
        delete emitter;
    mParticleEmitters.clear();
}

void ParticleFX::init()
{
    for (ParticleEmitter* emitter : mParticleEmitters) {
        emitter->mOwner = this;
        emitter->init();
    }
}

bool ParticleFX::isFinished() const
{
    bool finished = true;
    for (const ParticleEmitter* emitter : mParticleEmitters)
        finished = emitter->isFinished() && finished;
    return mAnimationFinished || finished;
}

template <class A>
void ParticleFX::members(A& ar)
{
    ar & nvp("mPosition", &mPosition) & nvp("mParticleEmitters", &mParticleEmitters) &
        nvp("mDestroyIfDead", &mDestroyIfDead) & nvp("mAnimationFilename", &mAnimationFilename) &
        nvp("mLoopedAnimation", &mLoopedAnimation);
}

void ParticleFX::serialize(VisitorArchive& ar)
{
    members(ar);
}

void ParticleFX::serialize(XmlIArchive& ar)
{
    members(ar);
}

void ParticleFX::serialize(XmlOArchive& ar)
{
    members(ar);
}

} // namespace ZK
