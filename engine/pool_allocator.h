#pragma once
#include "alloc_operators.h"
#include "pool_poison.h"

#include <cstdint>
#include <cstring>

namespace ZK {

// A fixed block of 64 slots for objects of type T, allocated once. The free
// slots form a list threaded through the slots themselves: the first 32-bit
// word of a free slot holds the index of the next free slot, -1 ending the
// list. get() hands out raw memory (the caller constructs in place); put()
// takes a slot back (the caller has destroyed the object). The pool neither
// constructs nor destroys objects. Under AddressSanitizer a free slot is
// poisoned whole, its link included: only get() and put() open it; and put()
// appends the slot at the tail of the list instead of its head, so that every
// other free slot is handed out before it: a stale pointer into it stays
// reported for as long as the pool can go without it.
template <class T>
class PoolAllocator
{
public:
    static constexpr int kSlotCount = 64;

    PoolAllocator()
    {
        static_assert(sizeof(T) >= sizeof(std::int32_t), "a slot must hold the free-list link");
        mSlots = ZK_NEW Slot[kSlotCount];
        for (int i = 0; i < kSlotCount; ++i)
            setLink(i, i + 1 < kSlotCount ? i + 1 : -1);
        mHead = 0;
#ifdef ZK_POOL_POISON
        mTail = kSlotCount - 1;
#endif
        mFreeCount = kSlotCount;
        poisonSlot(mSlots, sizeof(Slot) * kSlotCount);
    }
    ~PoolAllocator()
    {
        // The block goes back to the heap as it was given.
        unpoisonSlot(mSlots, sizeof(Slot) * kSlotCount);
        delete[] mSlots;
    }

    PoolAllocator(const PoolAllocator&) = delete;
    PoolAllocator& operator=(const PoolAllocator&) = delete;

    // The head slot of the free list, or null when every slot is taken.
    void* get()
    {
        if (mHead < 0)
            return nullptr;
        const int index = mHead;
        // Only the object's own bytes (the link is among them): a write past
        // its end into the slot's rounding is reported too.
        unpoisonSlot(mSlots[index].bytes, sizeof(T));
        mHead = link(index);
#ifdef ZK_POOL_POISON
        if (mHead < 0)
            mTail = -1;
#endif
        --mFreeCount;
        return mSlots[index].bytes;
    }

    // Puts a slot of this pool back on the free list (at its head; at its
    // tail under AddressSanitizer); a pointer that is not a slot of this pool
    // is ignored.
    void put(void* slot)
    {
        const int index = indexOf(slot);
        if (index < 0)
            return;
        // A slot put back twice is already poisoned: writing its link is reported.
#ifdef ZK_POOL_POISON
        setLink(index, -1);
        poisonSlot(mSlots[index].bytes, sizeof(Slot));
        if (mTail < 0) {
            mHead = index;
        } else {
            unpoisonSlot(mSlots[mTail].bytes, sizeof(std::int32_t));
            setLink(mTail, index);
            poisonSlot(mSlots[mTail].bytes, sizeof(Slot));
        }
        mTail = index;
#else
        setLink(index, mHead);
        mHead = index;
#endif
        ++mFreeCount;
    }

    int getFreeCount() const { return mFreeCount; }

private:
    // Under AddressSanitizer a slot spans whole granules (pool_poison.h).
    struct alignas(kPoolSlotAlign<T>) Slot
    {
        unsigned char bytes[sizeof(T)];
    };

    int indexOf(const void* slot) const
    {
        const auto* p = static_cast<const unsigned char*>(slot);
        const auto* first = reinterpret_cast<const unsigned char*>(mSlots);
        if (p < first || p >= first + sizeof(Slot) * kSlotCount)
            return -1;
        const std::size_t offset = static_cast<std::size_t>(p - first);
        if (offset % sizeof(Slot) != 0)
            return -1;
        return static_cast<int>(offset / sizeof(Slot));
    }
    std::int32_t link(int index) const
    {
        std::int32_t next;
        std::memcpy(&next, mSlots[index].bytes, sizeof(next));
        return next;
    }
    void setLink(int index, std::int32_t next) { std::memcpy(mSlots[index].bytes, &next, sizeof(next)); }

    Slot* mSlots = nullptr;
    int mHead = -1;
#ifdef ZK_POOL_POISON
    int mTail = -1;
#endif
    int mFreeCount = 0;
};

} // namespace ZK
