#pragma once
#include "mutex.h"
#include "singleton.h"

#include <atomic>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ZK {

class ParticleFX;

// The engine service that owns every particle effect. It reads an effect file
// the first time its name is asked for, keeps that effect as the name's
// prototype and hands out copies; effects given back wait in a cache under
// their name and come out again, reset. Every frame it can update every
// effect that is out (automatic update), and it keeps fire-and-forget effects
// by layer, which it updates, gives back once finished and draws by layer.
//
// One recursive mutex guards the containers; createParticleFX gives it up
// while it reads a new file. Lock order: this system, then the sprite
// manager, then the file system.
class ParticleSystem : public Singleton<ParticleSystem>
{
public:
    // Registers the particle classes; the object factory must exist.
    ParticleSystem();
    // Deletes the cached effects, the prototypes, then the effects that are out.
    ~ParticleSystem() override;

    // An effect of that name, ready to use: the earliest released one
    // (reset, and set up as a new copy of the prototype would start), else a
    // copy of the prototype, else one read from the file in the package
    // "default". Null only when the file is missing and
    // fatalIfMissing is false (the next call tries again).
    ParticleFX* createParticleFX(const std::string& name, bool fatalIfMissing);
    // A new copy of any effect, reset and out.
    ParticleFX* cloneParticleFX(const ParticleFX* source);
    // Gives an effect back to the cache of its name. The cache keeps no more
    // effects of one name than were ever out at once (at least one): one
    // given back beyond that is deleted, so clones given back all session
    // long do not pile up. Null, an effect already cached, a prototype and
    // an effect that still has a layer entry are left alone. Under
    // AddressSanitizer a cached effect is poisoned until it comes out again,
    // so a stale pointer that touches it is reported.
    void releaseParticleFX(ParticleFX* fx);
    // Puts an effect among those that are out unless it is there.
    void addActiveParticleFX(ParticleFX* fx);
    // Once per frame: the layer pass, then (with automatic update) every
    // effect out of a layer, deleting finished ones that ask for it.
    void update();
    // Updates the layer entries, stops the looping of those whose animation
    // ended and gives back the finished.
    void updateLayers(float dt);
    // Appends a layer entry; an effect already in a layer is ignored.
    void addToLayer(ParticleFX* fx, int layer);
    // Draws the entries of one layer in the order they were added, at alpha.
    void renderLayer(int layer, float alpha);
    void setUpdateEnabled(bool enabled) { mUpdateEnabled = enabled; }
    bool isUpdateEnabled() const { return mUpdateEnabled; }

    // Registers the four emitter shapes and the seven affectors under their
    // class names, so that effect files can name them.
    static void registerFactories();

    // Read-only views for tests and tools.
    size_t getActiveCount() const;
    size_t getReleasedCount() const;
    size_t getReleasedCount(const std::string& name) const;
    size_t getLayerCount() const;
    bool isActive(const ParticleFX* fx) const;
    const ParticleFX* getPrototype(const std::string& name) const;

    std::vector<std::string> mEmitterNames;
    std::vector<std::string> mAffectorNames;

private:
    bool hasLayerEntry(const ParticleFX* fx) const;
    bool isCached(const ParticleFX* fx) const;
    bool isPrototype(const ParticleFX* fx) const;
    // Puts back what a new copy of the prototype starts with: emission
    // coefficient and alpha 1, the prototype's position and looping, the
    // position animation.
    void startAsCopy(ParticleFX* fx) const;
    // Bookkeeping of the effects of each name that are out.
    void countOut(const ParticleFX* fx);
    void countBack(const ParticleFX* fx);

    struct OutCount
    {
        size_t now = 0;   // effects of the name in mActiveFX
        size_t most = 0;  // the most there ever were at once
    };

    std::multimap<std::string, ParticleFX*> mReleasedFX;  // owned
    // The effects in mReleasedFX, so that giving one back is not a walk over
    // the whole cache (a chain of explosions gives back thousands a second).
    std::unordered_set<const ParticleFX*> mReleasedSet;
    std::vector<ParticleFX*> mActiveFX;                   // owned
    std::map<std::string, ParticleFX*> mPrototypes;       // owned
    std::vector<std::pair<ParticleFX*, int>> mLayerFX;
    std::atomic<bool> mUpdateEnabled{true};
    int mCacheLimit = -1;
    std::map<std::string, OutCount> mOutCounts;
    mutable Mutex mMutex;
};

} // namespace ZK
