/*
 * Creates and deletes the two scratch allocators; initialize and the destructor share release,
 * which nulls both pointers and so may run again at no harm.
 */
#include "engine_allocators.h"

#include "alloc_operators.h"
#include "buddy_allocator.h"
#include "stack_allocator.h"

namespace ZK {

EngineAllocators::~EngineAllocators()
{
    release();
}

void EngineAllocators::initialize()
{
    release();
    mStackAllocator = ZK_NEW StackAllocator(kStackSize);
    mBuddyAllocator = ZK_NEW BuddyAllocator(nullptr);
}

void EngineAllocators::release()
{
    delete mStackAllocator;
    mStackAllocator = nullptr;
    delete mBuddyAllocator;
    mBuddyAllocator = nullptr;
}

} // namespace ZK
