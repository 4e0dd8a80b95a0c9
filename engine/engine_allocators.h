#pragma once
#include "singleton.h"

namespace ZK {

class StackAllocator;
class BuddyAllocator;

// Owns the engine's scratch allocators for loaders' temporary buffers: a
// 512 KB stack allocator and a 2 MB buddy allocator.
class EngineAllocators : public Singleton<EngineAllocators>
{
public:
    static constexpr unsigned kStackSize = 0x80000;

    EngineAllocators() = default;
    ~EngineAllocators() override;

    // Replaces any existing allocators with new ones.
    void initialize();
    StackAllocator* getStackAllocator() const { return mStackAllocator; }
    BuddyAllocator* getBuddyAllocator() const { return mBuddyAllocator; }

private:
    void release();

    StackAllocator* mStackAllocator = nullptr;
    BuddyAllocator* mBuddyAllocator = nullptr;
};

} // namespace ZK
