#pragma once
#include <cstddef>

// Under AddressSanitizer the pools that keep released objects for reuse mark
// a released slot unaddressable, so that a stale pointer into it is reported
// as a use-after-poison (the sanitizer cannot see it otherwise: the memory
// stays allocated). Elsewhere these do nothing.
#if defined(__SANITIZE_ADDRESS__)
#define ZK_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZK_POOL_POISON 1
#endif
#endif

#ifdef ZK_POOL_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace ZK {

// Whether released pool slots are poisoned in this build.
#ifdef ZK_POOL_POISON
inline constexpr bool kPoolPoison = true;
#else
inline constexpr bool kPoolPoison = false;
#endif

// Marks a released slot (or a block of them) unaddressable.
inline void poisonSlot([[maybe_unused]] void* slot, [[maybe_unused]] std::size_t size)
{
#ifdef ZK_POOL_POISON
    ASAN_POISON_MEMORY_REGION(slot, size);
#endif
}

// Makes a slot addressable again: before it is handed out, and before the
// pool's own code reads or writes it.
inline void unpoisonSlot([[maybe_unused]] void* slot, [[maybe_unused]] std::size_t size)
{
#ifdef ZK_POOL_POISON
    ASAN_UNPOISON_MEMORY_REGION(slot, size);
#endif
}

// --- Slot layout and quarantine of the sprite and voice pools ---

// The sanitizer marks memory in granules of 8 bytes, and a region whose end
// falls inside a granule leaves that granule open; opening a region that
// starts inside one opens the whole granule, the neighbour's bytes included.
// So in that build a pool slot starts on a granule and spans whole granules:
// T's alignment raised to a granule, its size rounded up to it. Elsewhere
// these are T's own alignment and size.
inline constexpr std::size_t kPoisonGranule = 8;
template <class T>
inline constexpr std::size_t kPoolSlotAlign =
    kPoolPoison && alignof(T) < kPoisonGranule ? kPoisonGranule : alignof(T);
template <class T>
inline constexpr std::size_t kPoolSlotSize = (sizeof(T) + kPoolSlotAlign<T> - 1) / kPoolSlotAlign<T> * kPoolSlotAlign<T>;

// Under AddressSanitizer, the last kHeld slots a pool released, held back in
// release order (still poisoned) before the pool may hand them out again: a
// stale pointer into an object released a little while ago finds its slot
// poisoned however many objects were made since, instead of a live object
// made in its place. Elsewhere it holds nothing, and the pools do not call it.
template <std::size_t kHeld>
class SlotQuarantine
{
public:
    // Holds `slot` back; when the quarantine was full, returns the slot held
    // longest, which leaves it (null otherwise).
    void* hold([[maybe_unused]] void* slot)
    {
#ifdef ZK_POOL_POISON
        void* oldest = nullptr;
        if (mCount == kHeld) {
            oldest = mSlots[mFirst];
            mFirst = (mFirst + 1) % kHeld;
            --mCount;
        }
        mSlots[(mFirst + mCount) % kHeld] = slot;
        ++mCount;
        return oldest;
#else
        return nullptr;
#endif
    }

private:
#ifdef ZK_POOL_POISON
    void* mSlots[kHeld] = {};
    std::size_t mFirst = 0;
    std::size_t mCount = 0;
#endif
};

} // namespace ZK
