/*
 * Runs several loader jobs at once against the shared buddy allocator, the shared stack allocator
 * and tracked new, then checks that no memory was mixed up or lost. Each loader fills its blocks
 * with its own byte and looks for that byte again before giving them back, so an overlap between
 * two loaders shows up as a wrong value. The memory manager must be created before the first
 * tracked allocation and destroyed after the last tracked object is gone.
 */
#include "alloc_operators.h"
#include "buddy_allocator.h"
#include "engine_allocators.h"
#include "function.h"
#include "job_manager.h"
#include "memory_manager.h"
#include "random.h"
#include "stack_allocator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// One loader's work: scratch buffers from both allocators and tracked objects,
// each filled with the loader's own byte and checked before it is given back.
struct LoaderWork
{
    int id = 0;
    int iterations = 0;
    unsigned trackedAllocations = 0;
    int buddyBlocks = 0;
    bool corrupted = false;

    // Samples every 61st byte and then the last one, which keeps large blocks cheap to check while
    // still covering the end. An empty block counts as filled.
    static bool filledWith(const unsigned char* p, size_t size, unsigned char value)
    {
        for (size_t i = 0; i < size; i += 61) {
            if (p[i] != value)
                return false;
        }
        return size == 0 || p[size - 1] == value;
    }

    void run()
    {
        ZK::srand(static_cast<unsigned>(id));
        // Adding 1 keeps the tag away from 0, so zeroed memory cannot pass for a loader's own
        // data.
        const unsigned char tag = static_cast<unsigned char>(id + 1);
        ZK::EngineAllocators* allocators = ZK::EngineAllocators::getInstance();
        for (int i = 0; i < iterations; ++i) {
            const unsigned size = 1 + static_cast<unsigned>(ZK::rand()) * 8; // up to 256 KB
            unsigned char* scratch = static_cast<unsigned char*>(allocators->getBuddyAllocator()->alloc(size));
            // The buddy allocator may run out while other loaders hold blocks, so null is accepted
            // here, whereas null from the stack allocator below marks the run as failed.
            if (scratch != nullptr) {
                ++buddyBlocks;
                std::memset(scratch, tag, size);
            }

            unsigned outer = 0, inner = 0;
            const unsigned stackSize = 1 + static_cast<unsigned>(ZK::rand()) * 4;
            unsigned char* a = static_cast<unsigned char*>(allocators->getStackAllocator()->alloc(stackSize, &outer));
            unsigned char* b = static_cast<unsigned char*>(allocators->getStackAllocator()->alloc(stackSize, &inner));
            if (a == nullptr || b == nullptr) {
                corrupted = true;
                return;
            }
            std::memset(a, tag, stackSize);
            std::memset(b, tag, stackSize);

            char* object = ZK_NEW char[1 + ZK::rand() % 300];
            std::vector<int>* list = ZK_NEW std::vector<int>(10, id);
            // Two, not three: the vector object is tracked, but its element buffer comes from the
            // standard allocator.
            trackedAllocations += 2;
            // Gives other loaders a chance to write while this one still holds all its blocks.
            std::this_thread::yield();

            corrupted |= !filledWith(a, stackSize, tag) || !filledWith(b, stackSize, tag);
            // Markers are restored in the reverse order of the allocations.
            allocators->getStackAllocator()->restore(inner);
            allocators->getStackAllocator()->restore(outer);
            if (scratch != nullptr) {
                corrupted |= !filledWith(scratch, size, tag);
                allocators->getBuddyAllocator()->dealloc(scratch, size);
            }
            corrupted |= (*list)[9] != id;
            delete list;
            delete[] object;
        }
    }
};

} // namespace

TEST(AllocatorsConcurrencyTest, LoadingJobsShareAllocatorsAndTrackedNew)
{
    ZK::MemoryManager::createInstance();
    ZK::MemoryManager* memory = ZK::MemoryManager::getInstance();
    ZK::EngineAllocators* allocators = ZK_NEW ZK::EngineAllocators();
    allocators->initialize();
    ZK::JobManager* jobs = ZK_NEW ZK::JobManager();

    constexpr int kLoaders = 6;
    // Sized once and not resized later, because the jobs keep pointers to the elements.
    std::vector<LoaderWork> work(kLoaders);
    std::vector<ZK::Job*> started;
    for (int i = 0; i < kLoaders; ++i) {
        work[i].id = i;
        work[i].iterations = 300;
        started.push_back(jobs->addJob(ZK_NEW ZK::Function<LoaderWork>(&work[i], &LoaderWork::run)));
    }
    // Taken after the jobs are allocated and before they start, so only the loaders' own work can
    // change the figures.
    const std::size_t ramBefore = memory->getRamBytes();
    const unsigned countBefore = memory->getAllocationCount();

    for (ZK::Job* job : started)
        job->start();
    for (ZK::Job* job : started) {
        // The results are plain fields, so they are read only after every job has stopped.
        while (job->isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    unsigned tracked = 0;
    for (const LoaderWork& w : work) {
        EXPECT_FALSE(w.corrupted) << "loader " << w.id;
        EXPECT_GT(w.buddyBlocks, 0) << "loader " << w.id;
        tracked += w.trackedAllocations;
    }
    EXPECT_EQ(memory->getRamBytes(), ramBefore);
    // Deleting does not lower this count, so it grows by exactly the number of tracked
    // allocations.
    EXPECT_EQ(memory->getAllocationCount(), countBefore + tracked);
    EXPECT_EQ(allocators->getStackAllocator()->getTop(), 0u);
    EXPECT_TRUE(allocators->getBuddyAllocator()->isFree(0, ZK::BuddyAllocator::kUnitCount));

    EXPECT_EQ(jobs->update(), 0);
    delete jobs;
    delete allocators;
    EXPECT_EQ(memory->getRamBytes(), 0u);
    ZK::MemoryManager::destroyInstance();
}
