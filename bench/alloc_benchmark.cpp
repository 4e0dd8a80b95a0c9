// The tracked new/delete pair against plain malloc/free, and the buddy
// allocator against malloc for loaders' scratch buffers.
#include "alloc_operators.h"
#include "buddy_allocator.h"
#include "memory_manager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The memory manager counts, as it does in the running game.
struct CountingMemory
{
    CountingMemory() { ZK::MemoryManager::createInstance(); }
};
const CountingMemory gCountingMemory;

void BM_TrackedNewDelete(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        char* p = ZK_NEW char[size];
        benchmark::DoNotOptimize(p);
        delete[] p;
    }
}
BENCHMARK(BM_TrackedNewDelete)->Arg(16)->Arg(64)->Arg(1024);
BENCHMARK(BM_TrackedNewDelete)->Arg(64)->Threads(4);

void BM_MallocFree(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(64)->Arg(1024);
BENCHMARK(BM_MallocFree)->Arg(64)->Threads(4);

void BM_BuddyAllocDealloc(benchmark::State& state)
{
    static ZK::BuddyAllocator buddy;
    const unsigned size = static_cast<unsigned>(state.range(0));
    // Half of the block in use, so the scan passes taken runs first.
    void* held = state.thread_index() == 0 ? buddy.alloc(0x100000) : nullptr;
    for (auto _ : state) {
        void* p = buddy.alloc(size);
        benchmark::DoNotOptimize(p);
        if (p != nullptr)
            buddy.dealloc(p, size);
    }
    if (held != nullptr)
        buddy.dealloc(held, 0x100000);
}
BENCHMARK(BM_BuddyAllocDealloc)->Arg(0x4000)->Arg(0x40000)->Arg(0x100000);

void BM_MallocFreeScratch(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        char* p = static_cast<char*>(std::malloc(size));
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFreeScratch)->Arg(0x4000)->Arg(0x40000)->Arg(0x100000);

} // namespace
