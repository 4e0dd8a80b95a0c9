#pragma once
#include "mutex.h"
#include "pool_allocator.h"
#include "singleton.h"
#include "sound_system/sound_device_oal.h"
#include "sound_system/sound_oal.h"

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ZK {

class SoundResourceOal;

} // namespace ZK

// How a sound resource plays: its file (a resource id of package "default",
// also the name the resource is known by), its group (0 sound effects, 1 music,
// 2 a group whose volume follows the music option), its own volume factor,
// whether it loops, and its priority among the sound effects.
struct SoundDescription
{
    std::string fileName;
    int group = 0;
    float volume = 1.0f;
    bool looped = false;
    unsigned priority = 0;

    SoundDescription() = default;
    SoundDescription(const std::string& fileName, int group, float volume, bool looped, unsigned priority)
        : fileName(fileName), group(group), volume(volume), looped(looped), priority(priority)
    {
    }
};

namespace ZK {

// The one interface of the game and the engine to sound. Resources (Ogg Vorbis
// files) are known by ids 1 to 1023; 0 means none. Voices live in slots 1 to
// 63 and are known by handles: the slot in the low six bits and the slot's
// generation above them, so the first voices get 1, 2, 3, ... and a handle
// whose voice was freed names no voice, even when a later voice took its
// slot. 0 means no voice. At most five sound effects (group 0) sound at once, ranked by priority;
// every voice is scaled by its group's volume and everything is silent while the
// application is inactive. Without a sound device every call does nothing and
// returns 0, 1 or false.
//
// Every operation holds the manager's recursive lock; loadResource lets it go
// while it reads the sound file, unless the caller already held it.
class SoundManager : public Singleton<SoundManager>
{
public:
    static constexpr unsigned kMaxSounds = 64;
    static constexpr unsigned kSlotBits = 6;
    // Handles stay within a positive int, as holders keep them.
    static constexpr unsigned kGenerations = 1u << (31 - kSlotBits);
    static constexpr unsigned kMaxResources = 1024;
    static constexpr std::size_t kMaxPrioritySounds = 5;
    static constexpr int kGroupCount = 3;
    // A voice is never freed by the first updates after its start.
    static constexpr int kMinimumAge = 6;
    static constexpr int kMaximumAge = 10;

    SoundManager();
    ~SoundManager() override;

    bool isEnabled() const { return mEnabled; }

    // Resources.
    // Loads a sound not loaded yet: its id with a reference count of 1, or 0 when
    // the name is loaded (or being loaded) already or every id is taken.
    unsigned loadResource(const SoundDescription& description);
    // The id of the loaded resource of description.fileName with one more
    // reference, or 0 when it is not loaded.
    unsigned retainResource(const SoundDescription& description);
    // One reference less; the last one unloads the resource and ends its voices.
    void releaseResource(unsigned id);
    // Loads every sound of the "SoundResources" table of a Lua file.
    bool loadResourceList(const std::string& resourceId, const std::string& package);
    // Voices started later loop (or not); running voices follow at their next refill.
    void setResourceLooped(unsigned id, bool looped);

    // Voices.
    // Starts a voice of the resource: its handle, or 0 when none was started.
    // A handle is not given out again while its slot has generations left
    // (2^25 voices in one slot).
    unsigned createAndPlay(unsigned resourceId);
    // Same by sound name, loading the name on first use (group 0, volume 1, not
    // looped, priority 0; the reference is kept).
    unsigned createAndPlay(const std::string& fileName);
    // The same; a null name plays nothing and returns 0.
    unsigned createAndPlay(const char* fileName);
    // Calls with a handle whose voice was freed answer as for no voice.
    // 0 when the handle names a voice, which stops at once; 1 otherwise.
    int stop(unsigned handle);
    // Sets the voice's own volume factor: 0, or 1 for a handle naming no voice.
    int setVolume(unsigned handle, float volume);
    bool isPlaying(unsigned handle);
    void stopAll();

    // Volumes.
    void setGroupVolume(int group, float volume);
    void setSoundVolume(float volume);
    void setMusicVolume(float volume);
    float getGroupVolume(int group);
    // 1 while the application is active, 0 otherwise.
    float getMasterVolume();

    // Once a frame: listener gain, stream refills, and freeing of finished voices.
    void update();
    // Re-applies the listener gain and every voice's gain after the
    // application was activated or deactivated.
    void refreshListener();

    // For tests and diagnostics, under the caller's care: the voice of a handle
    // and the resource of an id (null when none), valid until the next call
    // that may free them.
    SoundOal* findSound(unsigned handle);
    SoundResourceOal* findResource(unsigned id);
    std::size_t getPrioritySoundCount();
    // The handles of the voices alive, in slot order.
    std::vector<unsigned> getSoundHandles();

private:
    class OperationLock;

    // The slot of the voice a handle names, 0 when it names none (0, a freed
    // voice, an empty slot).
    unsigned slotOf(unsigned handle) const;
    unsigned handleOf(unsigned slot) const;
    // The voice of a handle / the resource of an id while the manager is
    // enabled; null for 0, an id out of range, an empty slot or a freed voice.
    SoundOal* liveSound(unsigned handle) const;
    SoundResourceOal* liveResource(unsigned id) const;
    unsigned createSound(SoundResourceOal* resource);
    void addToPriorityList(SoundOal* sound);
    void removeFromPriorityList(SoundOal* sound);
    void destroySound(unsigned slot);
    void applyAllVolumes();
    static float priorityScore(const SoundOal* sound);

    void log(const std::string& message);

    PoolAllocator<SoundOal> mSoundPool;
    SoundDeviceOal mDevice;
    bool mEnabled = false;
    std::array<SoundOal*, kMaxSounds> mSounds{};
    // Per slot, the generation of the voice in it or of the next one.
    std::array<unsigned, kMaxSounds> mGenerations{};
    std::array<SoundResourceOal*, kMaxResources> mResources{};
    // Ids chosen by loads that are still reading their file.
    std::array<bool, kMaxResources> mReservedIds{};
    unsigned mLastSlot = 0;
    unsigned mLastResourceId = 0;
    std::map<std::string, unsigned> mResourceIds;
    // Names of the loads that are still reading their file.
    std::set<std::string> mLoadingNames;
    std::vector<SoundOal*> mPrioritySounds;
    float mGroupVolumes[kGroupCount] = {1.0f, 1.0f, 1.0f};
    Mutex mMutex;
    // How deeply the owning thread holds mMutex (changed only under it).
    int mLockDepth = 0;
};

} // namespace ZK
