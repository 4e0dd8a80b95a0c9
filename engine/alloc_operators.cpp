#include "alloc_operators.h"

#include "log_system.h"
#include "memory_manager.h"
#include "pool_poison.h"
#include "report_assert.h"
#include "string_utils.h"

#include <cstdlib>
#include <new>

namespace {

constexpr uint32_t kBlockMagic = 0x5A4B4D42u;
// A block of an over-aligned type: the alignment lies in the word before the
// header, and the malloc'd block starts that many bytes before the object.
constexpr uint32_t kAlignedBlockMagic = 0x5A4B4D41u;
constexpr std::size_t kHeaderAlignment = 16;

// In front of every block of the engine's operators; 16 bytes, so blocks keep
// malloc's alignment.
struct BlockHeader
{
    std::size_t size;
    uint32_t generation; // the memory manager that counted the block, 0 for none
    uint32_t magic;
};
static_assert(sizeof(BlockHeader) == 16, "the header must keep malloc's 16-byte alignment");

BlockHeader* headerOf(void* p)
{
    return static_cast<BlockHeader*>(p) - 1;
}

void* allocateBlock(std::size_t size, uint32_t generation, std::size_t alignment = kHeaderAlignment)
{
    if (alignment <= kHeaderAlignment) {
        if (size > static_cast<std::size_t>(-1) - sizeof(BlockHeader))
            return nullptr;
        BlockHeader* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
        if (header == nullptr)
            return nullptr;
        header->size = size;
        header->generation = generation;
        header->magic = kBlockMagic;
        return header + 1;
    }
    // alignment is a power of two above 16: the object starts one alignment
    // into a block aligned likewise, leaving room for the header and the word.
    const std::size_t limit = static_cast<std::size_t>(-1) - 2 * alignment;
    if (size > limit)
        return nullptr;
    const std::size_t total = (alignment + size + alignment - 1) & ~(alignment - 1);
    unsigned char* base = static_cast<unsigned char*>(std::aligned_alloc(alignment, total));
    if (base == nullptr)
        return nullptr;
    unsigned char* p = base + alignment;
    BlockHeader* header = reinterpret_cast<BlockHeader*>(p) - 1;
    header->size = size;
    header->generation = generation;
    header->magic = kAlignedBlockMagic;
    reinterpret_cast<std::size_t*>(header)[-1] = alignment;
    return p;
}

void freeBlock(void* p) noexcept
{
    if (p == nullptr)
        return;
    BlockHeader* header = headerOf(p);
    const uint32_t magic = header->magic;
    if (magic != kBlockMagic && magic != kAlignedBlockMagic) {
        // Not one of ours (memory from malloc handed to delete): free it as it is.
        std::free(p);
        return;
    }
    if (header->generation != 0) {
        if (ZK::MemoryManager* manager = ZK::MemoryManager::getActive())
            manager->untrackAllocation(p);
    }
    header->magic = 0;
    if (magic == kBlockMagic)
        std::free(header);
    else
        std::free(static_cast<unsigned char*>(p) - reinterpret_cast<std::size_t*>(header)[-1]);
}

void* allocatePlain(std::size_t size, std::size_t alignment = kHeaderAlignment)
{
    for (;;) {
        if (void* p = allocateBlock(size, 0, alignment))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateTracked(std::size_t size, const char* file, int line, std::size_t alignment = kHeaderAlignment)
{
    ZK::MemoryManager* manager = ZK::MemoryManager::getActive();
    const uint32_t generation = manager != nullptr ? manager->getGeneration() : 0;
    void* p = allocateBlock(size, generation, alignment);
    if (p == nullptr) {
        if (manager != nullptr)
            manager->printStatistics();
        ZK::logMessage(ZK::formatString("Failed to allocate %i", static_cast<int>(size)));
        ZK_FATAL("");
    }
    if (manager != nullptr)
        manager->trackAllocation(p, size, file, line);
    return p;
}

} // namespace

namespace ZK::Alloc {

bool takeCountedSize(void* p, uint32_t generation, std::size_t* size)
{
    if (p == nullptr || generation == 0)
        return false;
    BlockHeader* header = headerOf(p);
    if ((header->magic != kBlockMagic && header->magic != kAlignedBlockMagic) || header->generation != generation)
        return false;
    header->generation = 0;
    if (size != nullptr)
        *size = header->size;
    return true;
}

} // namespace ZK::Alloc

void* operator new(std::size_t size, const char* file, int line)
{
    return allocateTracked(size, file, line);
}

void* operator new[](std::size_t size, const char* file, int line)
{
    return allocateTracked(size, file, line);
}

// Called only when a constructor run by ZK_NEW throws.
void operator delete(void* p, const char*, int) noexcept
{
    freeBlock(p);
}

void operator delete[](void* p, const char*, int) noexcept
{
    freeBlock(p);
}

// The plain global operators, replaced as one family with the tracked ones.
void* operator new(std::size_t size)
{
    return allocatePlain(size);
}

void* operator new[](std::size_t size)
{
    return allocatePlain(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocatePlain(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocatePlain(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept
{
    freeBlock(p);
}

void operator delete[](void* p) noexcept
{
    freeBlock(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    freeBlock(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    freeBlock(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    freeBlock(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    freeBlock(p);
}

// Over-aligned types, tracked and plain.
void* operator new(std::size_t size, std::align_val_t alignment, const char* file, int line)
{
    return allocateTracked(size, file, line, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const char* file, int line)
{
    return allocateTracked(size, file, line, static_cast<std::size_t>(alignment));
}

void operator delete(void* p, std::align_val_t, const char*, int) noexcept
{
    freeBlock(p);
}

void operator delete[](void* p, std::align_val_t, const char*, int) noexcept
{
    freeBlock(p);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocatePlain(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocatePlain(size, static_cast<std::size_t>(alignment));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return allocatePlain(size, static_cast<std::size_t>(alignment));
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return allocatePlain(size, static_cast<std::size_t>(alignment));
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p, std::align_val_t) noexcept
{
    freeBlock(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    freeBlock(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    freeBlock(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    freeBlock(p);
}

void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    freeBlock(p);
}

void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    freeBlock(p);
}

#ifdef ZK_POOL_POISON
// The pools keep what they hold for reuse poisoned (a cached particle effect
// with the names it owns, a released slot waiting to be handed out again):
// the leak checker must count a pointer found there as a reference, or what
// such an object owns reads as leaked while the pool still holds it.
extern "C" const char* __lsan_default_options()
{
    return "use_poisoned=1";
}
#endif
