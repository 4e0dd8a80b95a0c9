/*
 * Hands out bytes of one fixed block by moving a top index under a mutex, and lets one thread own
 * the block from its first non-empty allocation until it restores to that point.
 */
#include "stack_allocator.h"

#include "alloc_operators.h"

namespace ZK {

StackAllocator::StackAllocator(unsigned capacity) : mBlock(ZK_NEW unsigned char[capacity]), mCapacity(capacity)
{
}

StackAllocator::~StackAllocator()
{
    delete[] mBlock;
}

void* StackAllocator::alloc(unsigned size, unsigned* oldTop)
{
    std::unique_lock<std::mutex> lock(mMutex);
    const std::thread::id self = std::this_thread::get_id();
    mReleased.wait(lock, [&] { return !mHeld || mHolder == self; });
    // Subtracting cannot wrap, since mTop never exceeds the capacity, whereas mTop + size could
    // overflow.
    if (mCapacity - mTop < size)
        return nullptr;
    // A zero-byte request protects nothing and does not take the block.
    if (!mHeld && size > 0) {
        mHeld = true;
        mHolder = self;
        mHoldBase = mTop;
    }
    if (oldTop != nullptr)
        *oldTop = mTop;
    void* p = mBlock + mTop;
    mTop += size;
    return p;
}

void StackAllocator::restore(unsigned mark)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mark > mTop)
        return;
    if (mHeld && mHolder != std::this_thread::get_id())
        return;
    mTop = mark;
    // A mark above the base frees bytes but keeps the block held; reaching the base wakes the
    // waiting threads.
    if (mHeld && mTop <= mHoldBase) {
        mHeld = false;
        mReleased.notify_all();
    }
}

unsigned StackAllocator::getTop() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mTop;
}

} // namespace ZK
