#pragma once
#include "color.h"
#include "particle_emitter.h"
#include "timed_value_interval.h"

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

} // namespace ZKTest
