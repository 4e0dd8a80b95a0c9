#pragma once
#include "vector2.h"

#include <string>
#include <vector>

namespace ZK {

class Animation;
class ParticleEmitter;
class VisitorArchive;
class XmlIArchive;
class XmlOArchive;

// One particle effect: emitters drawn at one position, with an optional
// key-frame animation of that position. Effects are read from particle-effect
// files ("root" > "ParticleFX") and handed out as copies by the particle system.
class ParticleFX
{
public:
    // An effect with the defaults below, not registered anywhere.
    ParticleFX();
    // Copies register with the particle system; they come with it.
    ParticleFX(const ParticleFX&) = delete;
    ParticleFX& operator=(const ParticleFX&) = delete;

    // Sets every emitter's owner link to this effect and initialises it.
    virtual void init();
    virtual void serialize(VisitorArchive& ar);
    virtual void serialize(XmlIArchive& ar);
    virtual void serialize(XmlOArchive& ar);
    // Deletes every emitter.
    virtual ~ParticleFX();

    // The position animation has finished, or every emitter has (each one is
    // asked). An effect without emitters is finished.
    bool isFinished() const;

    Vector2 mPosition;
    bool mDestroyIfDead = false;
    std::string mAnimationFilename;
    bool mAnimationFinished = false;
    bool mLoopedAnimation = true;
    std::string mName;  // resource id of the file the effect came from
    bool mPlaying = true;
    std::vector<ParticleEmitter*> mParticleEmitters;  // owned
    Animation* mAnimation = nullptr;  // owned; made from mAnimationFilename

private:
    template <class A>
    void members(A& ar);
};

} // namespace ZK
