/*
 * Keeps the engine's sound resources and voices in two fixed tables guarded by one recursive lock.
 * A load fills a resource entry; createSound builds a voice for it in pool memory, starts it and,
 * for group 0, ranks it among the priority sounds; update() then services the voices and frees
 * those that have ended. Voices point to their resources, so they must go first, both on unload
 * and at shutdown. Private helpers such as createSound and destroySound take no lock and rely on
 * the caller holding it.
 */
#include "sound_system/sound_manager.h"

#include "alloc_operators.h"
#include "log_system.h"
#include "report_assert.h"
#include "sound_system/sound_resource_oal.h"
#include "lua_script_2.h"

#include <algorithm>
#include <new>

namespace ZK {

// slotOf masks with kMaxSounds - 1 (63) and handleOf shifts by kSlotBits (6), so the two constants
// must change together.
static_assert(SoundManager::kMaxSounds == 1u << SoundManager::kSlotBits, "a handle keeps its slot in its low bits");

// Holds the manager's lock for one operation and counts how deeply the owning
// thread holds it, so that loadResource knows whether it may let it go.
class SoundManager::OperationLock
{
public:
    explicit OperationLock(SoundManager* manager) : mManager(manager)
    {
        mManager->mMutex.lock();
        ++mManager->mLockDepth;
    }
    ~OperationLock()
    {
        --mManager->mLockDepth;
        mManager->mMutex.unlock();
    }
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;

    // Lets the lock go for a while when only this operation holds it; returns
    // whether it did (then reacquire() must follow).
    bool releaseIfOutermost()
    {
        // Depth 1 means that no caller further up holds the lock. Through createAndPlay with a
        // name the depth is 2: one unlock would not free the recursive mutex, so the load goes on
        // under it.
        if (mManager->mLockDepth != 1)
            return false;
        // Changed before the unlock, since the depth may be touched only under the mutex.
        --mManager->mLockDepth;
        mManager->mMutex.unlock();
        return true;
    }
    void reacquire()
    {
        mManager->mMutex.lock();
        ++mManager->mLockDepth;
    }

private:
    SoundManager* mManager;
};

SoundManager::SoundManager()
{
    // The mutex must be ready before the first OperationLock uses it.
    mMutex.initialize(1);
    OperationLock lock(this);
    mEnabled = mDevice.open();
}

SoundManager::~SoundManager()
{
    {
        // Voices go before the resources they point to, and the device last, because deleting
        // OpenAL objects needs a current context. The inner block ends first so that the lock is
        // released before the mutex is destroyed.
        OperationLock lock(this);
        for (unsigned slot = 1; slot < kMaxSounds; ++slot)
            if (mSounds[slot] != nullptr)
                destroySound(slot);
        mPrioritySounds.clear();
        for (unsigned id = 1; id < kMaxResources; ++id) {
            delete mResources[id];
            mResources[id] = nullptr;
        }
        mResourceIds.clear();
        mDevice.close();
        mEnabled = false;
    }
    mMutex.destroy();
}

void SoundManager::log(const std::string& message)
{
    LogSystem::getInstance()->log(message, 0);
}

unsigned SoundManager::loadResource(const SoundDescription& description)
{
    OperationLock lock(this);
    if (!mEnabled)
        return 0;
    // A name already known gives 0 and gains no reference; retainResource is the call that adds
    // one.
    if (mResourceIds.count(description.fileName) != 0 || mLoadingNames.count(description.fileName) != 0)
        return 0;

    unsigned id = 0;
    // Searches round the table from the id after the last one given: after 1023 comes 0, which is
    // skipped, and then 1. A freed id is thus usually not reused at once.
    for (unsigned i = 1; i <= kMaxResources; ++i) {
        const unsigned candidate = (mLastResourceId + i) % kMaxResources;
        if (candidate != 0 && mResources[candidate] == nullptr && !mReservedIds[candidate]) {
            id = candidate;
            break;
        }
    }
    if (id == 0)
        return 0;

    // The id and the name stay reserved while the file is read without the lock.
    mReservedIds[id] = true;
    mLoadingNames.insert(description.fileName);
    mLastResourceId = id;
    const bool released = lock.releaseIfOutermost();
    SoundResourceOal* resource = ZK_NEW SoundResourceOal(description);
    if (released)
        lock.reacquire();

    // The lock is held here in either case, so other threads see the reservation end and the
    // resource enter both tables as one step.
    mReservedIds[id] = false;
    mLoadingNames.erase(description.fileName);
    resource->setReferenceCount(1);
    mResources[id] = resource;
    mResourceIds[description.fileName] = id;
    return id;
}

unsigned SoundManager::retainResource(const SoundDescription& description)
{
    OperationLock lock(this);
    if (!mEnabled)
        return 0;
    const auto found = mResourceIds.find(description.fileName);
    if (found == mResourceIds.end())
        return 0;
    SoundResourceOal* resource = mResources[found->second];
    if (resource == nullptr)
        return 0;
    resource->setReferenceCount(resource->getReferenceCount() + 1);
    return found->second;
}

void SoundManager::releaseResource(unsigned id)
{
    OperationLock lock(this);
    SoundResourceOal* resource = liveResource(id);
    if (resource == nullptr)
        return;
    resource->setReferenceCount(resource->getReferenceCount() - 1);
    if (resource->getReferenceCount() > 0)
        return;
    // Voices still using the resource would be left with a dangling pointer, so they are destroyed
    // before it is deleted.
    for (unsigned slot = 1; slot < kMaxSounds; ++slot)
        if (mSounds[slot] != nullptr && mSounds[slot]->getResource() == resource)
            destroySound(slot);
    for (auto it = mResourceIds.begin(); it != mResourceIds.end();) {
        if (it->second == id)
            it = mResourceIds.erase(it);
        else
            ++it;
    }
    delete resource;
    mResources[id] = nullptr;
}

bool SoundManager::loadResourceList(const std::string& resourceId, const std::string& package)
{
    OperationLock lock(this);
    if (!mEnabled)
        return false;
    LuaScript script;
    if (!script.load(resourceId, package))
        return false;
    if (!script.openTable("SoundResources"))
        return false;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!script.openIteratedTable())
            continue;
        SoundDescription description;
        float volume = 1.0f;
        if (script.getFloat("volume", &volume))
            description.volume = volume;
        int group = 0;
        if (script.getInt("group", &group))
            description.group = group;
        // Numbers only: a Lua boolean reads as not looped.
        script.getBool("looped", &description.looped);
        unsigned priority = 0;
        if (script.getUInt("priority", &priority))
            description.priority = priority;
        script.getString("filename", &description.fileName);
        script.closeTable();
        // This method holds the lock, so each file is read under it. A name loaded already is
        // passed over, and the method returns true whatever the single loads give.
        if (!description.fileName.empty())
            loadResource(description);
    }
    script.closeTable();
    return true;
}

void SoundManager::setResourceLooped(unsigned id, bool looped)
{
    // Taken here too: loading jobs and the main thread share the resources.
    OperationLock lock(this);
    if (SoundResourceOal* resource = liveResource(id))
        resource->setLooped(looped);
}

unsigned SoundManager::createAndPlay(unsigned resourceId)
{
    OperationLock lock(this);
    if (!mEnabled)
        return 0;
    // Id 0 is never assigned, so its entry stays null; createSound then logs a warning and returns
    // 0.
    SoundResourceOal* resource = resourceId < kMaxResources ? mResources[resourceId] : nullptr;
    return createSound(resource);
}

unsigned SoundManager::createAndPlay(const std::string& fileName)
{
    OperationLock lock(this);
    if (!mEnabled)
        return 0;
    unsigned id = 0;
    const auto found = mResourceIds.find(fileName);
    if (found != mResourceIds.end())
        id = found->second;
    else
        id = loadResource(SoundDescription(fileName, 0, 1.0f, false, 0));
    return createSound(id != 0 ? mResources[id] : nullptr);
}

unsigned SoundManager::createAndPlay(const char* fileName)
{
    // Building a std::string from a null pointer is undefined, so null is caught here.
    if (fileName == nullptr)
        return 0;
    return createAndPlay(std::string(fileName));
}

unsigned SoundManager::slotOf(unsigned handle) const
{
    // The low six bits give the slot: handle 65 is binary 1000001, so slot 1 and generation 1.
    const unsigned slot = handle & (kMaxSounds - 1);
    // The generation must match too: a freed voice's handle must not reach the
    // voice that took its slot since.
    if (slot == 0 || mSounds[slot] == nullptr || mGenerations[slot] != handle >> kSlotBits)
        return 0;
    return slot;
}

unsigned SoundManager::handleOf(unsigned slot) const
{
    return mGenerations[slot] << kSlotBits | slot;
}

SoundOal* SoundManager::liveSound(unsigned handle) const
{
    // slotOf gives 0 for a dead handle, and slot 0 is never filled, so the lookup ends in null.
    return mEnabled ? mSounds[slotOf(handle)] : nullptr;
}

SoundResourceOal* SoundManager::liveResource(unsigned id) const
{
    return mEnabled && id != 0 && id < kMaxResources ? mResources[id] : nullptr;
}

// The volume is the voice's own factor, which addToPriorityList rewrites by rank, so a score
// changes as the voice moves in the list.
float SoundManager::priorityScore(const SoundOal* sound)
{
    return sound->getVolume() * static_cast<float>(sound->getResource()->getPriority());
}

unsigned SoundManager::createSound(SoundResourceOal* resource)
{
    if (resource == nullptr) {
        log("WARNING: SoundManager::createSound Bad sound resource ptr!");
        return 0;
    }
    if (resource->getGroup() == 0 && mPrioritySounds.size() >= kMaxPrioritySounds) {
        // The list is kept sorted, so back() is taken as the weakest. With the fifth factor 0.2 as
        // its volume and priority 10 it scores 2: a new sound of priority 3 and volume 1 scores 3
        // and gets in, while one of priority 2 ties and is refused.
        const float score = static_cast<float>(resource->getPriority()) * resource->getVolume();
        if (!(score > priorityScore(mPrioritySounds.back()))) {
            log("ERROR: SoundManager::createSound Sound can not be queued");
            return 0;
        }
    }
    unsigned slot = 0;
    for (unsigned i = 1; i <= kMaxSounds; ++i) {
        const unsigned candidate = (mLastSlot + i) % kMaxSounds;
        if (candidate != 0 && mSounds[candidate] == nullptr) {
            slot = candidate;
            break;
        }
    }
    if (slot == 0) {
        log("ERROR: SoundManager::createSound Can't play sound");
        return 0;
    }
    void* memory = mSoundPool.get();
    if (memory == nullptr)
        ZK_FATAL("Failed to allocate Sound object on pool");
    // The object is built in pool memory, so destroySound must call the destructor itself and hand
    // the block back to the pool.
    SoundOal* sound = new (memory) SoundOal(resource);
    mSounds[slot] = sound;
    sound->play();
    mLastSlot = slot;
    if (resource->getGroup() == 0)
        addToPriorityList(sound);
    return handleOf(slot);
}

void SoundManager::addToPriorityList(SoundOal* sound)
{
    removeFromPriorityList(sound);
    // Put in front before a stable sort, the newest voice comes first among equal scores.
    mPrioritySounds.insert(mPrioritySounds.begin(), sound);
    std::stable_sort(mPrioritySounds.begin(), mPrioritySounds.end(),
                     [](const SoundOal* a, const SoundOal* b) { return priorityScore(a) > priorityScore(b); });
    while (mPrioritySounds.size() > kMaxPrioritySounds) {
        SoundOal* last = mPrioritySounds.back();
        // A voice pushed out gives up its source but keeps its slot; update() frees it later, once
        // it no longer plays.
        last->setVolume(0.0f);
        last->releaseSource();
        mPrioritySounds.pop_back();
    }
    static const float kFactors[kMaxPrioritySounds] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
    // The rank sets the volume: three voices get 1.0, 0.8 and 0.6. This replaces a factor given
    // earlier through setVolume.
    for (std::size_t i = 0; i < mPrioritySounds.size(); ++i)
        mPrioritySounds[i]->setVolume(kFactors[i]);
}

void SoundManager::removeFromPriorityList(SoundOal* sound)
{
    mPrioritySounds.erase(std::remove(mPrioritySounds.begin(), mPrioritySounds.end(), sound), mPrioritySounds.end());
}

void SoundManager::destroySound(unsigned slot)
{
    SoundOal* sound = mSounds[slot];
    if (sound == nullptr)
        return;
    // The list holds plain pointers, so the voice must leave it before it is destroyed.
    removeFromPriorityList(sound);
    sound->~SoundOal();
    mSoundPool.put(sound);
    mSounds[slot] = nullptr;
    // The next voice of this slot gets a number of its own.
    mGenerations[slot] = (mGenerations[slot] + 1) % kGenerations;
}

int SoundManager::stop(unsigned handle)
{
    OperationLock lock(this);
    SoundOal* sound = liveSound(handle);
    if (sound == nullptr)
        return 1;
    sound->stop();
    return 0;
}

int SoundManager::setVolume(unsigned handle, float volume)
{
    OperationLock lock(this);
    SoundOal* sound = liveSound(handle);
    if (sound == nullptr)
        return 1;
    sound->setVolume(volume);
    return 0;
}

bool SoundManager::isPlaying(unsigned handle)
{
    OperationLock lock(this);
    SoundOal* sound = liveSound(handle);
    return sound != nullptr && sound->isPlaying();
}

void SoundManager::stopAll()
{
    OperationLock lock(this);
    if (!mEnabled)
        return;
    for (unsigned slot = 1; slot < kMaxSounds; ++slot)
        if (mSounds[slot] != nullptr)
            mSounds[slot]->stop();
}

// Setting the volume a voice already has makes it apply its gain again under the current group
// volume and application state. The caller holds the lock.
void SoundManager::applyAllVolumes()
{
    for (unsigned slot = 1; slot < kMaxSounds; ++slot)
        if (mSounds[slot] != nullptr)
            mSounds[slot]->setVolume(mSounds[slot]->getVolume());
}

void SoundManager::setGroupVolume(int group, float volume)
{
    OperationLock lock(this);
    if (!mEnabled)
        return;
    if (group >= 0 && group < kGroupCount)
        mGroupVolumes[group] = volume;
    applyAllVolumes();
}

void SoundManager::setSoundVolume(float volume)
{
    setGroupVolume(0, volume);
}

void SoundManager::setMusicVolume(float volume)
{
    setGroupVolume(1, volume);
}

float SoundManager::getGroupVolume(int group)
{
    OperationLock lock(this);
    if (!mEnabled)
        return 0.0f;
    if (group >= 0 && group < kGroupCount)
        return mGroupVolumes[group];
    return 1.0f;
}

float SoundManager::getMasterVolume()
{
    OperationLock lock(this);
    if (!mEnabled)
        return 0.0f;
    return isApplicationActive() ? 1.0f : 0.0f;
}

void SoundManager::update()
{
    OperationLock lock(this);
    if (!mEnabled)
        return;
    mDevice.updateListenerGain();
    for (unsigned slot = 1; slot < kMaxSounds; ++slot) {
        SoundOal* sound = mSounds[slot];
        if (sound == nullptr)
            continue;
        // A voice whose age is below 6 is kept even when it does not report playing. The age stops
        // at 10, which is past that limit, so the counter cannot overflow.
        if (sound->getAge() < kMinimumAge || sound->isPlaying()) {
            sound->update();
            sound->setAge(std::min(sound->getAge() + 1, kMaximumAge));
        } else {
            destroySound(slot);
        }
    }
}

void SoundManager::refreshListener()
{
    OperationLock lock(this);
    if (!mEnabled)
        return;
    mDevice.updateListenerGain();
    // Voices started while the application was inactive got gain 0: give every
    // voice the gain of the new state.
    applyAllVolumes();
}

SoundOal* SoundManager::findSound(unsigned handle)
{
    OperationLock lock(this);
    // Unlike liveSound, this does not look at mEnabled; a dead handle still gives null through
    // slot 0.
    return mSounds[slotOf(handle)];
}

SoundResourceOal* SoundManager::findResource(unsigned id)
{
    OperationLock lock(this);
    return id < kMaxResources ? mResources[id] : nullptr;
}

std::size_t SoundManager::getPrioritySoundCount()
{
    OperationLock lock(this);
    return mPrioritySounds.size();
}

std::vector<unsigned> SoundManager::getSoundHandles()
{
    OperationLock lock(this);
    // The list is a snapshot: a later update() may free some of these voices, and their handles
    // then name none.
    std::vector<unsigned> handles;
    for (unsigned slot = 1; slot < kMaxSounds; ++slot)
        if (mSounds[slot] != nullptr)
            handles.push_back(handleOf(slot));
    return handles;
}

} // namespace ZK
