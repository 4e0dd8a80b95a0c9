#pragma once
#include "color.h"
#include "particle_emitter.h"
#include "timed_value_interval.h"

#include <string>

namespace ZKTest {

// A curve of one key: the same value everywhere.
template <class T>
void setConstant(ZK::TimedValueInterval<T>& curve, const T& value)
{
    curve.clear();
    curve.mLinesCount = 1;
    curve.addValue(0, 0, value);
    curve.mCacheDirty = true;
}

// What an effect file would give an emitter in a test: constant curves and
// the members that decide emission. Endless and looped unless told.
struct EmitterSetup
{
    float rate = 2.0f;
    float life = 100.0f;
    int maxParticles = 16;
    float emitterLife = -1.0f;
    bool looped = true;
    float delay = 0.0f;
    bool globalCoords = false;
    bool useTails = false;
    float scaleY = 1.0f;
};

template <class E>
E* configure(E* e, const EmitterSetup& s)
{
    setConstant(e->mEmitRate, s.rate);
    setConstant(e->mInitialLifeTime, s.life);
    setConstant(e->mParticleColor, ZK::Color(255, 255, 255, 255));
    setConstant(e->mInitialScaleX, 1.0f);
    setConstant(e->mInitialScaleY, s.scaleY);
    e->mMaxParticlesCount = s.maxParticles;
    e->mEmitterLifeTime = s.emitterLife;
    e->mLooped = s.looped;
    e->mEmitterDelay = s.delay;
    e->mGlobalCoords = s.globalCoords;
    e->mUseTails = s.useTails;
    return e;
}

// An effect file of one endless, looped point emitter: `rate` particles a
// second that live `life` seconds, at most `maxParticles`, white and
// unscaled, drawn with table `table` of the sprite description `sprites`.
inline std::string pointEmitterEffect(int maxParticles, int rate, int life, const std::string& sprites,
                                      const std::string& table)
{
    auto curve = [](const char* name, const std::string& value) {
        return std::string("<") + name + "><mValues sz=\"1\"><e0 sz=\"1\"><e0><time v=\"0\"/>" + value +
               "</e0></e0></mValues><mLinesCount v=\"1\"/></" + name + ">";
    };
    auto number = [](int v) { return "<value v=\"" + std::to_string(v) + "\"/>"; };
    return "<root><ParticleFX><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"" +
           std::to_string(maxParticles) + "\"/>" + curve("mEmitRate", number(rate)) +
           curve("mInitialLifeTime", number(life)) +
           curve("mParticleColor", "<value r=\"255\" g=\"255\" b=\"255\" a=\"255\"/>") +
           curve("mInitialScaleX", number(1)) + curve("mInitialScaleY", number(1)) + "<mSpriteFileName v=\"" +
           sprites + "\"/><mSpriteTableName v=\"" + table +
           "\"/><mEmitterLifeTime v=\"-1\"/><mLooped v=\"1\"/></e0></mParticleEmitters></ParticleFX></root>";
}

} // namespace ZKTest
