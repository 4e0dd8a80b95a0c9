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
// poisoned whole, its link included: only get() and put() open it.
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
        unpoisonSlot(mSlots[index].bytes, sizeof(Slot));
        mHead = link(index);
        --mFreeCount;
        return mSlots[index].bytes;
    }

    // Pushes a slot of this pool back at the head of the free list; a pointer
    // that is not a slot of this pool is ignored.
    void put(void* slot)
    {
        const int index = indexOf(slot);
        if (index < 0)
            return;
        // A slot put back twice is already poisoned: writing its link is reported.
        setLink(index, mHead);
        poisonSlot(mSlots[index].bytes, sizeof(Slot));
        mHead = index;
        ++mFreeCount;
    }

    int getFreeCount() const { return mFreeCount; }

private:
    struct alignas(T) Slot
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
    int mFreeCount = 0;
};

} // namespace ZK
