#pragma once
#include "singleton.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ZK {

// Counts what the tracked new allocates once it exists: the bytes allocated
// now and the number of allocations since its creation. Created by the
// program entry after the devices; never deleted while the game runs.
class MemoryManager : public Singleton<MemoryManager>
{
public:
    MemoryManager();
    ~MemoryManager() override;

    // The manager exists and counts.
    static bool isEnabled();
    // The manager that counts now, null when there is none.
    static MemoryManager* getActive() { return sActive.load(std::memory_order_acquire); }

    void trackAllocation(void* p, std::size_t size, const char* file, int line);
    // Takes a block's size off the bytes allocated now; a block this manager
    // never counted (allocated before it existed) changes nothing.
    void untrackAllocation(void* p);

    std::size_t getRamBytes() const;
    unsigned getAllocationCount() const;
    // Bytes held by textures: the texture manager's total while it exists.
    std::size_t getVideoMemory() const;
    std::size_t getTotalMemory() const { return getRamBytes() + getVideoMemory(); }

    void printStatistics();
    // The leak report at exit; writes nothing.
    void dumpLeaks() {}

    // Tells the blocks this manager counted from those of an earlier one.
    uint32_t getGeneration() const { return mGeneration; }

private:
    static inline std::atomic<MemoryManager*> sActive{nullptr};

    // The counters are spread over cache lines so that threads allocating at
    // once do not contend for one; each thread adds into its own slot (a block
    // freed on another thread is taken off there) and the totals are the sums.
    static constexpr int kSlotCount = 16;
    struct alignas(64) Slot
    {
        std::atomic<int64_t> ramBytes{0};
        std::atomic<uint32_t> allocations{0};
    };
    static Slot& slotOf(Slot* slots);

    Slot mSlots[kSlotCount];
    uint32_t mGeneration = 0;
};

} // namespace ZK
