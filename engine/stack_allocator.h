#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ZK {

// A fixed block handed out from the bottom up: alloc() takes bytes from the
// top and gives the old top as the mark; restore(mark) releases everything
// allocated after the mark (last in, first out).
//
// Loaders call it from loading threads and the main thread. Between its first
// allocation and the restore that brings the top back down, the block belongs
// to one thread: another thread's alloc() waits until then, so the marks of
// two threads never interleave.
class StackAllocator
{
public:
    explicit StackAllocator(unsigned capacity);
    ~StackAllocator();
    StackAllocator(const StackAllocator&) = delete;
    StackAllocator& operator=(const StackAllocator&) = delete;

    // Null (and nothing changes) when fewer than size bytes are free.
    void* alloc(unsigned size, unsigned* oldTop = nullptr);
    // Sets the top back to the mark. Ignored when the mark lies above the top
    // or another thread holds the block.
    void restore(unsigned mark);

    unsigned getCapacity() const { return mCapacity; }
    unsigned getTop() const;

private:
    unsigned char* mBlock = nullptr;
    unsigned mCapacity = 0;
    unsigned mTop = 0;

    mutable std::mutex mMutex;
    std::condition_variable mReleased;
    bool mHeld = false;
    std::thread::id mHolder;
    unsigned mHoldBase = 0; // the top when the holder's first allocation was made
};

} // namespace ZK
