/*
 * Checks the byte and allocation counters of the memory manager together with the ZK_NEW and
 * delete operators that feed them. An allocation is counted when it goes through ZK_NEW while a
 * manager exists; its delete takes the bytes off again but leaves the allocation count alone.
 * Blocks the current manager does not know pass through without changing the totals. Later tests
 * cover the operators without a manager and the fatal exit when memory cannot be had.
 */
#include "memory_manager.h"

#include "alloc_operators.h"
#include "support/fatal_answer.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Blob
{
    char bytes[40];
};

// The alignment pads the 200 bytes to a sizeof of 256, the next multiple of 128.
struct alignas(128) WideBlob
{
    char bytes[200];
};

// Each test gets its own manager and leaves none behind.
class MemoryManagerTest : public testing::Test
{
protected:
    void TearDown() override
    {
        ZK::MemoryManager::destroyInstance();
    }
};

} // namespace

TEST_F(MemoryManagerTest, CountsBytesNowAndAllocationsEver)
{
    EXPECT_FALSE(ZK::MemoryManager::isEnabled());
    ZK::MemoryManager::createInstance();
    ZK::MemoryManager* memory = ZK::MemoryManager::getInstance();
    EXPECT_TRUE(ZK::MemoryManager::isEnabled());
    EXPECT_EQ(memory->getRamBytes(), 0u);
    EXPECT_EQ(memory->getAllocationCount(), 0u);

    Blob* a = ZK_NEW Blob();
    char* b = ZK_NEW char[100];
    // The requested sizes are counted, 40 + 100 = 140, with nothing added for bookkeeping or
    // alignment.
    EXPECT_EQ(memory->getRamBytes(), sizeof(Blob) + 100);
    EXPECT_EQ(memory->getAllocationCount(), 2u);

    delete a;
    EXPECT_EQ(memory->getRamBytes(), 100u);
    Blob* c = ZK_NEW Blob();
    EXPECT_EQ(memory->getAllocationCount(), 3u); // never decreases
    delete[] b;
    delete c;
    EXPECT_EQ(memory->getRamBytes(), 0u);
    EXPECT_EQ(memory->getAllocationCount(), 3u);

    WideBlob* wide = ZK_NEW WideBlob();
    EXPECT_EQ(memory->getRamBytes(), sizeof(WideBlob));
    delete wide;
    EXPECT_EQ(memory->getRamBytes(), 0u);
    EXPECT_EQ(memory->getAllocationCount(), 4u);

    // The plain new of the standard containers is not counted.
    std::vector<int> plain(1000, 1);
    std::string text(500, 'x');
    EXPECT_EQ(memory->getRamBytes(), 0u);
    EXPECT_EQ(memory->getAllocationCount(), 4u);
}

TEST_F(MemoryManagerTest, BlocksItNeverCountedLeaveTheTotalsAlone)
{
    Blob* before = ZK_NEW Blob();
    std::unique_ptr<int> plain(new int(5));
    ZK::MemoryManager::createInstance();
    ZK::MemoryManager* memory = ZK::MemoryManager::getInstance();
    Blob* during = ZK_NEW Blob();
    // This block predates the manager. Subtracting its 40 bytes anyway would cancel out the block
    // that was counted and leave 0.
    delete before;
    plain.reset();
    memory->untrackAllocation(nullptr);
    EXPECT_EQ(memory->getRamBytes(), sizeof(Blob));

    // A block counted by an earlier manager is unknown to a later one.
    ZK::MemoryManager::destroyInstance();
    EXPECT_FALSE(ZK::MemoryManager::isEnabled());
    ZK::MemoryManager::createInstance();
    memory = ZK::MemoryManager::getInstance();
    Blob* counted = ZK_NEW Blob();
    // Both blobs have the same size, so the total stays at 40 only if the block is recognised by
    // its address and not by its size.
    delete during;
    EXPECT_EQ(memory->getRamBytes(), sizeof(Blob));
    // Untracking twice takes the block off once.
    memory->untrackAllocation(counted);
    memory->untrackAllocation(counted);
    EXPECT_EQ(memory->getRamBytes(), 0u);
    // Untracking changes the books but frees nothing, so the block still needs its delete, which
    // must not subtract a second time.
    delete counted;
    EXPECT_EQ(memory->getRamBytes(), 0u);
}

TEST_F(MemoryManagerTest, TotalIsRamPlusTheTextureBytes)
{
    ZK::MemoryManager::createInstance();
    ZK::MemoryManager* memory = ZK::MemoryManager::getInstance();
    std::unique_ptr<char[]> block(ZK_NEW char[4096]);
    EXPECT_EQ(memory->getVideoMemory(), 0u);
    EXPECT_EQ(memory->getTotalMemory(), 4096u);
    {
        ZK::TextureManager textures;
        textures.createTexture(ZK::Platform::PixelFormat::RGBA8, 16, 8, std::vector<unsigned char>(16 * 8 * 4, 0xFF),
                               "probe", "default");
        const std::size_t videoBytes = textures.getTotalBytes();
        EXPECT_GT(videoBytes, 0u);
        EXPECT_EQ(memory->getVideoMemory(), videoBytes);
        // RAM is read again instead of assuming 4096, because the texture manager may have made
        // counted allocations of its own.
        EXPECT_EQ(memory->getTotalMemory(), memory->getRamBytes() + videoBytes);
    }
    // The texture manager is gone by now, and its bytes have to go with it.
    EXPECT_EQ(memory->getVideoMemory(), 0u);
    memory->printStatistics(); // log only
    memory->dumpLeaks();
}

TEST(AllocOperatorsTest, EveryDeleteFormFreesEveryNewForm)
{
    // Under AddressSanitizer any mismatch between the two families would be
    // reported here.
    delete ZK_NEW Blob();
    delete[] ZK_NEW Blob[3];
    delete new Blob();
    delete[] new Blob[2];
    ::operator delete[](ZK_NEW char[7], 7);
    void* nothrowBlock = ::operator new(16, std::nothrow);
    ASSERT_NE(nothrowBlock, nullptr);
    ::operator delete(nothrowBlock, std::nothrow);
    // Over-aligned types get their alignment from every form.
    WideBlob* wide = ZK_NEW WideBlob();
    WideBlob* wideArray = new WideBlob[3];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 128, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wideArray) % 128, 0u);
    // Touches the last byte of the block, so a sanitizer would report one that was allocated too
    // short.
    wide->bytes[199] = 1;
    wideArray[2].bytes[199] = 1;
    delete wide;
    delete[] wideArray;
    // Blocks keep malloc's 16-byte alignment.
    for (int size : {1, 8, 24, 100, 4096}) {
        char* p = ZK_NEW char[size];
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
        delete[] p;
    }
}

TEST(MemoryManagerDeathTest, FailedAllocationIsFatalWithOrWithoutTheManager)
{
    // The threadsafe style runs the test program anew for the child process, which therefore reads
    // the ASAN_OPTIONS set below at its start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sanitizer's allocator must answer a huge request with null as malloc does.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Appended to the existing options so that those stay in effect.
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":allocator_may_return_null=1").c_str(), 1);

    for (bool withManager : {false, true}) {
        // Adding even a small header to SIZE_MAX would wrap around to a tiny size that malloc
        // could satisfy; half of it is too large without wrapping.
        for (std::size_t size : {SIZE_MAX / 2, SIZE_MAX}) {
            SCOPED_TRACE(testing::Message() << "manager " << withManager << " size " << size);
            // The block runs in the child, so a manager created there does not reach this process.
            // The volatile pointer keeps the unused allocation from being optimised away. If the
            // operator did return, the print would show it and the expected exit code 255 would
            // not come.
            EXPECT_EXIT(
                {
                    ZKTest::answerFatalWithCancel();
                    if (withManager)
                        ZK::MemoryManager::createInstance();
                    void* volatile p = operator new[](size, __FILE__, __LINE__);
                    fprintf(stderr, "returned %p\n", p);
                },
                testing::ExitedWithCode(255), "File:\n  .*alloc_operators\\.cpp");
        }
    }
}
