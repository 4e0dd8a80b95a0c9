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
    // A new effect from the source: its emitters cloned through the object
    // factory, its position, destroy flag, name, animation file and loop flag;
    // then init, and registration with the particle system as an effect that
    // is out (when the system exists).
    ParticleFX(const ParticleFX& source);
    ParticleFX& operator=(const ParticleFX&) = delete;

    // Loads the position animation, then sets every emitter's owner link to
    // this effect and initialises it.
    virtual void init();
    virtual void serialize(VisitorArchive& ar);
    virtual void serialize(XmlIArchive& ar);
    virtual void serialize(XmlOArchive& ar);
    // Deletes every emitter and the animation.
    virtual ~ParticleFX();

    // (Re)creates mAnimation from mAnimationFilename, "pos" bound to
    // mPosition; none when the name is empty or the resource cannot be read.
    void loadAnimation();
    // Advances the animation and every emitter by dt, or by 0 while paused.
    void update(float dt);
    // Draws every emitter at mPosition.
    void render();
    // Restarts: animation time 0, emitters reset, playing, animation not finished.
    void reset();
    ParticleFX* setPosition(const Vector2& position);
    ParticleFX* setPlaying(bool playing);
    ParticleFX* setAlpha(float alpha);
    void setEmitCoef(float coefficient);
    void setLooped(bool looped);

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
