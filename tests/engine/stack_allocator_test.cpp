/*
 * Checks a fixed block that is handed out from a moving top, and the object that owns it together
 * with a buddy allocator. alloc reports the top it found as a mark, and restore brings the top
 * back down to such a mark, which frees everything laid above it at once. The last test shares one
 * allocator between two threads: a thread that asks while another holds memory waits for the
 * restore.
 */
#include "stack_allocator.h"

#include "engine_allocators.h"
#include "buddy_allocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

TEST(StackAllocatorTest, AllocatesFromTheTopAndRestoresToAMark)
{
    ZK::StackAllocator stack(0x80000);
    unsigned mark = 99;
    unsigned char* all = static_cast<unsigned char*>(stack.alloc(0x80000, &mark));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(mark, 0u);
    std::memset(all, 0xAB, 0x80000);
    // The thread that already holds the block gets null when it is full; it does not wait.
    EXPECT_EQ(stack.alloc(1), nullptr);
    EXPECT_EQ(stack.getTop(), 0x80000u);
    stack.restore(mark);
    EXPECT_EQ(stack.getTop(), 0u);

    unsigned m1 = 0, m2 = 0, m3 = 0;
    unsigned char* a = static_cast<unsigned char*>(stack.alloc(100, &m1));
    unsigned char* b = static_cast<unsigned char*>(stack.alloc(200, &m2));
    EXPECT_EQ(a, all);
    EXPECT_EQ(b, all + 100);
    EXPECT_EQ(m2, 100u);
    EXPECT_EQ(stack.alloc(0x80000 - 300 + 1), nullptr); // one byte too many changes nothing
    EXPECT_EQ(stack.getTop(), 300u);
    // Exactly the remaining 524288 - 300 = 523988 bytes fit. Restoring m2 (100) then frees both
    // this piece and b.
    EXPECT_NE(stack.alloc(0x80000 - 300, &m3), nullptr);
    stack.restore(m2);
    EXPECT_EQ(stack.getTop(), 100u);
    stack.restore(5000); // above the top: ignored
    EXPECT_EQ(stack.getTop(), 100u);
    stack.restore(m1);
    EXPECT_EQ(stack.alloc(10), all);
}

TEST(EngineAllocatorsTest, InitializeMakesTheTwoAllocators)
{
    ZK::EngineAllocators allocators;
    EXPECT_EQ(allocators.getStackAllocator(), nullptr);
    EXPECT_EQ(allocators.getBuddyAllocator(), nullptr);
    allocators.initialize();
    ASSERT_NE(allocators.getStackAllocator(), nullptr);
    ASSERT_NE(allocators.getBuddyAllocator(), nullptr);
    EXPECT_EQ(allocators.getStackAllocator()->getCapacity(), 0x80000u);
    EXPECT_NE(allocators.getBuddyAllocator()->alloc(0x200000), nullptr);
    allocators.initialize(); // fresh allocators replace the old ones
    EXPECT_NE(allocators.getBuddyAllocator()->alloc(0x200000), nullptr);
    EXPECT_EQ(ZK::EngineAllocators::getInstance(), &allocators);
}

TEST(StackAllocatorConcurrencyTest, AnotherThreadWaitsUntilTheHolderRestores)
{
    ZK::StackAllocator stack(1024);
    unsigned mark = 0;
    unsigned char* mine = static_cast<unsigned char*>(stack.alloc(512, &mark));
    ASSERT_NE(mine, nullptr);
    std::memset(mine, 1, 512);

    // Set before the final restore, so a waiter woken by that restore reads true.
    std::atomic<bool> restored{false};
    std::atomic<bool> gotBlockBeforeRestore{false};
    unsigned char* theirs = nullptr;
    std::thread other([&] {
        // Would fit beside ours, but the block is held: waits for the restore.
        unsigned otherMark = 0;
        theirs = static_cast<unsigned char*>(stack.alloc(256, &otherMark));
        gotBlockBeforeRestore = !restored.load();
        std::memset(theirs, 2, 256);
        stack.restore(otherMark);
    });
    // A late start of the other thread cannot fail the test: it would then simply allocate after
    // the restore.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stack.restore(700); // a mark above the top changes nothing
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(mine[i], 1);
    restored = true;
    stack.restore(mark);
    // The join makes the plain pointer theirs readable here.
    other.join();
    EXPECT_FALSE(gotBlockBeforeRestore.load());
    EXPECT_EQ(theirs, mine); // the whole block was free again
    EXPECT_EQ(stack.getTop(), 0u);
}
