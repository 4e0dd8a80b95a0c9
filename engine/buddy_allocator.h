#pragma once
#include <mutex>

namespace ZK {

// A 2 MB block of 128 units of 16 KB. A request takes an aligned run of
// 128 >> level units, the smallest that holds it, found first-fit. Safe to
// use from several threads at once.
class BuddyAllocator
{
public:
    static constexpr unsigned kBlockSize = 0x200000;
    static constexpr unsigned kUnitSize = 0x4000;
    static constexpr int kUnitCount = 128;
    static constexpr int kLevelCount = 8;

    // With a block given, uses it (kBlockSize bytes) without owning it; with
    // null, allocates and owns one.
    explicit BuddyAllocator(void* externalBlock = nullptr);
    ~BuddyAllocator();
    BuddyAllocator(const BuddyAllocator&) = delete;
    BuddyAllocator& operator=(const BuddyAllocator&) = delete;

    // Null when size exceeds the block or no fitting run is free.
    void* alloc(unsigned size);
    // size must be the size given to alloc. A pointer outside the block, off a
    // unit boundary or whose run would pass the block's end is a fatal error.
    void dealloc(void* p, unsigned size);

    static int getLevel(unsigned size);
    static unsigned getChunkSize(int level) { return kBlockSize >> level; }
    bool isFree(int first, int count) const;
    void markUnits(int first, int count, bool used);
    void* getUnitAddress(int index) const { return mBlock + static_cast<unsigned>(index) * kUnitSize; }

private:
    bool isFreeLocked(int first, int count) const;
    void markUnitsLocked(int first, int count, bool used);

    unsigned char* mBlock = nullptr;
    bool mOwnsBlock = false;
    unsigned char mUseMap[kUnitCount] = {};
    mutable std::mutex mMutex;
};

} // namespace ZK
