#pragma once
#include "alloc_operators.h"

#include <algorithm>
#include <string>

namespace ZK {

class ParticleEmitter;
class VisitorArchive;
class XmlIArchive;
class XmlOArchive;

// Acts on the particles of the emitter it is attached to. The plain affector
// (an entry of a file without a class name) does nothing at all.
class ParticleAffector
{
public:
    ParticleAffector() = default;
    ParticleAffector(const ParticleAffector& other) = default;
    ParticleAffector& operator=(const ParticleAffector&) = delete;
    virtual ~ParticleAffector() = default;

    // Moves or turns the emitter's live particles.
    virtual void update(float dt);
    // Prepares a particle just emitted into a slot.
    virtual void initParticle(int index);
    // Binds to the emitter and sizes the per-slot state by its particle count.
    virtual void attach(ParticleEmitter* emitter);
    // Resizes the per-slot state, keeping the common part.
    virtual void resize(int count);
    virtual void serialize(VisitorArchive& ar);
    virtual void serialize(XmlIArchive& ar);
    virtual void serialize(XmlOArchive& ar);
    virtual std::string getClassName() const;

    ParticleEmitter* mEmitter = nullptr;  // not owned
};

// The per-slot state of an affector: one Entry per particle slot of its
// emitter. A copy starts empty (it is sized when the copy is attached).
template <class Entry>
class ParticleEntries
{
public:
    ParticleEntries() = default;
    ParticleEntries(const ParticleEntries&) {}
    ParticleEntries& operator=(const ParticleEntries&) = delete;
    ~ParticleEntries() { delete[] mEntries; }

    // count entries; the first min(old, count) keep their state, the others
    // start from a default Entry. A count of 0 or less frees them all.
    void resize(int count)
    {
        Entry* entries = count > 0 ? ZK_NEW Entry[static_cast<size_t>(count)] : nullptr;
        for (int i = 0; i < std::min(mCount, count); ++i)
            entries[i] = mEntries[i];
        delete[] mEntries;
        mEntries = entries;
        mCount = count > 0 ? count : 0;
    }

    // count entries, every one at its starting value.
    void reset(int count)
    {
        delete[] mEntries;
        mEntries = nullptr;
        mCount = 0;
        resize(count);
    }

    int size() const { return mCount; }
    Entry& operator[](int index) { return mEntries[index]; }
    const Entry& operator[](int index) const { return mEntries[index]; }

private:
    Entry* mEntries = nullptr;
    int mCount = 0;
};

// A fraction r / 32767 of one draw from the engine's random source, in
// double precision: both 0 and 1 occur.
double randomFraction();

// a + r * (b - a) / 32767 of one draw, in double precision, stored as a float.
float randomBetween(float a, float b);

// Calls f(index, particle) for every live slot of the emitter below count,
// in index order.
template <class F>
void forEachLiveParticle(ParticleEmitter* emitter, int count, F&& f);

} // namespace ZK

#include "particle_emitter.h"

template <class F>
void ZK::forEachLiveParticle(ParticleEmitter* emitter, int count, F&& f)
{
    if (emitter == nullptr || emitter->mParticles == nullptr)
        return;
    const int n = std::min(count, emitter->mCapacity);
    for (int i = 0; i < n; ++i) {
        Particle& p = emitter->mParticles[i];
        if (!p.mDead)
            f(i, p);
    }
}
