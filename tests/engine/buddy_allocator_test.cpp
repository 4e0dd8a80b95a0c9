/*
 * Pins down where the buddy allocator places its runs. A request is rounded up to a power-of-two
 * number of 0x4000-byte units, and its run starts at a multiple of its own length within a block
 * of 128 units. The helpers turn pointers and occupancy into unit numbers, so the tests can check
 * both the place and the extent of a run. Further tests cover reuse after freeing, a block
 * supplied by the caller, and the fatal answer to bad pointers.
 */
#include "buddy_allocator.h"

#include "support/fatal_answer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using ZK::BuddyAllocator;

namespace {

int unitOf(const BuddyAllocator& buddy, void* p)
{
    // The division rounds down, so a pointer inside a unit gives that unit too; base + 0x8000
    // gives 2.
    return static_cast<int>((static_cast<unsigned char*>(p) - static_cast<unsigned char*>(buddy.getUnitAddress(0))) /
                            BuddyAllocator::kUnitSize);
}

int usedUnits(const BuddyAllocator& buddy)
{
    int used = 0;
    // Asks about one unit at a time, so a run of four counts as four.
    for (int i = 0; i < BuddyAllocator::kUnitCount; ++i)
        used += buddy.isFree(i, 1) ? 0 : 1;
    return used;
}

} // namespace

TEST(BuddyAllocatorTest, LevelsFollowTheRequestSize)
{
    struct Case
    {
        unsigned size;
        int level;
    };
    // Level 0 is the whole block and each further level halves it, so level 7 is 0x200000 / 128 =
    // 0x4000. Sizes sit on both sides of a boundary: 0x4000 still fits level 7, while 0x4001 needs
    // level 6. Zero is treated like one byte.
    const Case cases[] = {
        {0, 7}, {1, 7}, {0x4000, 7}, {0x4001, 6}, {0x8000, 6}, {0x8001, 5},
        {0x100000, 1}, {0x100001, 0}, {0x200000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuddyAllocator::getLevel(c.size), c.level) << std::hex << c.size;
        EXPECT_GE(BuddyAllocator::getChunkSize(c.level), c.size);
    }
}

TEST(BuddyAllocatorTest, RequestsTakeTheSmallestAlignedRun)
{
    struct Case
    {
        unsigned size;
        bool occupyUnitZeroFirst;
        int expectedUnit; // -1: refused
        int expectedUnits;
    };
    // With unit 0 taken, 0x10000 needs four units from a multiple of four, so it starts at unit 4
    // and leaves 1 to 3 free. The whole block is refused once one unit is in use, and 0x200001 is
    // refused even when empty.
    const Case cases[] = {
        {1, false, 0, 1},
        {0, false, 0, 1},
        {0x4000, false, 0, 1},
        {0x4001, false, 0, 2},
        {0x4001, true, 2, 2}, // two units aligned to an even unit
        {0x10000, true, 4, 4},
        {0x200000, false, 0, 128},
        {0x200000, true, -1, 0},
        {0x200001, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.size << " occupied " << c.occupyUnitZeroFirst);
        BuddyAllocator buddy;
        int before = 0;
        if (c.occupyUnitZeroFirst) {
            ASSERT_EQ(unitOf(buddy, buddy.alloc(1)), 0);
            before = 1;
        }
        void* p = buddy.alloc(c.size);
        if (c.expectedUnit < 0) {
            EXPECT_EQ(p, nullptr);
            // A refused request must leave no unit marked.
            EXPECT_EQ(usedUnits(buddy), before);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(unitOf(buddy, p), c.expectedUnit);
        EXPECT_EQ(usedUnits(buddy), before + c.expectedUnits);
        EXPECT_FALSE(buddy.isFree(c.expectedUnit, c.expectedUnits));
        // Takes the size as requested, not as rounded: 0x4001 must give back both units.
        buddy.dealloc(p, c.size);
        EXPECT_EQ(usedUnits(buddy), before);
    }
}

TEST(BuddyAllocatorTest, HalvesFillTheBlockAndFreedRunsComeBack)
{
    BuddyAllocator buddy;
    void* first = buddy.alloc(0x100000);
    void* second = buddy.alloc(0x100000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(unitOf(buddy, first), 0);
    // 0x100000 bytes are 64 units, so two halves fill the block and even one byte is then refused.
    EXPECT_EQ(unitOf(buddy, second), 64);
    EXPECT_EQ(buddy.alloc(0x100000), nullptr);
    EXPECT_EQ(buddy.alloc(1), nullptr);

    buddy.dealloc(second, 0x100000);
    EXPECT_EQ(buddy.alloc(0x100000), second);

    // Blocks are usable memory of their full run.
    buddy.dealloc(first, 0x100000);
    unsigned char* small = static_cast<unsigned char*>(buddy.alloc(0x3000));
    ASSERT_EQ(small, first);
    small[0] = 1;
    // Past the 0x3000 bytes requested but inside the unit: the whole run belongs to the caller.
    small[BuddyAllocator::kUnitSize - 1] = 2;
    buddy.dealloc(small, 0x3000);
    EXPECT_EQ(buddy.alloc(0x3000), small);
}

TEST(BuddyAllocatorTest, AnExternalBlockIsUsedAndNotOwned)
{
    // Declared outside the inner scope so that it outlives the allocator using it.
    std::vector<unsigned char> storage(BuddyAllocator::kBlockSize);
    {
        BuddyAllocator buddy(storage.data());
        void* p = buddy.alloc(0x8000);
        EXPECT_EQ(p, storage.data());
        buddy.markUnits(2, 2, true);
        // Units 0 and 1 are allocated and 2 and 3 marked by hand, so the next pair starts at unit
        // 4, which is 4 * 0x4000 = 0x10000.
        EXPECT_EQ(buddy.alloc(0x8000), storage.data() + 0x10000);
    }
    storage[0] = 7; // still ours after the allocator is gone
    EXPECT_EQ(storage[0], 7);
}

TEST(BuddyAllocatorDeathTest, BadPointersAreFatal)
{
    struct Case
    {
        // Bytes from the start of the block, signed so that a case can point before it.
        std::ptrdiff_t offset;
        unsigned size;
    };
    const Case cases[] = {
        {-1, 1},
        {-0x4000, 1},
        {BuddyAllocator::kBlockSize, 1},          // the end of the block
        {BuddyAllocator::kBlockSize + 0x4000, 1}, // beyond it
        {1, 1},                                   // off a unit boundary
        {0x4000 + 0x10, 0x4000},
        {127 * 0x4000, 0x8000},                   // the run would pass the end
        {0x4000, 0x200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " size " << c.size);
        // The statement runs in a child process, which must exit with 255 and print the message.
        // The address is computed as an integer because pointer arithmetic outside the block is
        // undefined.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                BuddyAllocator buddy;
                unsigned char* base = static_cast<unsigned char*>(buddy.getUnitAddress(0));
                buddy.dealloc(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(base) + c.offset), c.size);
            },
            testing::ExitedWithCode(255), "BuddyAllocator::dealloc\\(\\), Bad pointer specified");
    }
}
