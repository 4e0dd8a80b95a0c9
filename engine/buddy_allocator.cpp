/*
 * Hands out runs of units from one block and tracks them in a map with one byte per unit. A
 * request's size alone fixes its run length, and dealloc works the length out again from the size
 * it is given, so no header is stored with the memory. The public methods that touch the map take
 * the mutex and leave the work to the Locked helpers, which expect it to be held already.
 */
#include "buddy_allocator.h"

#include "alloc_operators.h"
#include "report_assert.h"

#include <cstdint>
#include <cstring>

namespace ZK {

namespace {
constexpr unsigned char kUsed = 0xFF;
constexpr unsigned char kFree = 0;
} // namespace

BuddyAllocator::BuddyAllocator(void* externalBlock)
{
    if (externalBlock != nullptr) {
        mBlock = static_cast<unsigned char*>(externalBlock);
    } else {
        mBlock = ZK_NEW unsigned char[kBlockSize];
        mOwnsBlock = true;
    }
    std::memset(mUseMap, kFree, sizeof(mUseMap));
}

BuddyAllocator::~BuddyAllocator()
{
    if (mOwnsBlock)
        delete[] mBlock;
}

// Halves the chunk while the half still holds the request. 20000 bytes stop at level 6 (32768),
// since 16384 is too small, which makes 128 >> 6 = 2 units. Size 0 gives level 7, one unit.
int BuddyAllocator::getLevel(unsigned size)
{
    int level = 0;
    while (getChunkSize(level) > kUnitSize && getChunkSize(level) / 2 >= size)
        ++level;
    return level;
}

void* BuddyAllocator::alloc(unsigned size)
{
    // getLevel answers 0 for an oversized request too, so without this test it would get the whole
    // block.
    if (size > kBlockSize)
        return nullptr;
    const int count = kUnitCount >> getLevel(size);
    std::lock_guard<std::mutex> lock(mMutex);
    if (count == 1) {
        // One unit: the first free byte of the map.
        const void* unit = std::memchr(mUseMap, kFree, sizeof(mUseMap));
        if (unit == nullptr)
            return nullptr;
        const int start = static_cast<int>(static_cast<const unsigned char*>(unit) - mUseMap);
        mUseMap[start] = kUsed;
        return getUnitAddress(start);
    }
    // Stepping by the run length keeps runs aligned; as a power of two it divides 128, so the last
    // run ends exactly at the block's end.
    for (int start = 0; start < kUnitCount; start += count) {
        if (isFreeLocked(start, count)) {
            markUnitsLocked(start, count, true);
            return getUnitAddress(start);
        }
    }
    return nullptr;
}

void BuddyAllocator::dealloc(void* p, unsigned size)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(mBlock);
    const int count = (getChunkSize(getLevel(size)) / kUnitSize);
    // The test against base comes first, so the subtractions after it cannot wrap.
    bool bad = address < base || address - base >= kBlockSize || (address - base) % kUnitSize != 0;
    const int first = bad ? 0 : static_cast<int>((address - base) / kUnitSize);
    bad = bad || first + count > kUnitCount;
    if (bad)
        ZK_FATAL("BuddyAllocator::dealloc(), Bad pointer specified");
    std::lock_guard<std::mutex> lock(mMutex);
    markUnitsLocked(first, count, false);
}

bool BuddyAllocator::isFree(int first, int count) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return isFreeLocked(first, count);
}

void BuddyAllocator::markUnits(int first, int count, bool used)
{
    std::lock_guard<std::mutex> lock(mMutex);
    markUnitsLocked(first, count, used);
}

bool BuddyAllocator::isFreeLocked(int first, int count) const
{
    if (first < 0 || count < 0 || first + count > kUnitCount)
        return false;
    int i = first;
    // Eight entries at a time while they last.
    for (; i + 8 <= first + count; i += 8) {
        // Copied rather than read through a cast pointer, as the map has no alignment promise.
        // Comparing with 0 works because kFree is 0.
        uint64_t word;
        std::memcpy(&word, mUseMap + i, sizeof(word));
        if (word != 0)
            return false;
    }
    for (; i < first + count; ++i) {
        if (mUseMap[i] != kFree)
            return false;
    }
    return true;
}

void BuddyAllocator::markUnitsLocked(int first, int count, bool used)
{
    // A range outside the map is ignored, not cut to fit.
    if (first < 0 || count < 0 || first + count > kUnitCount)
        return;
    std::memset(mUseMap + first, used ? kUsed : kFree, static_cast<size_t>(count));
}

} // namespace ZK
