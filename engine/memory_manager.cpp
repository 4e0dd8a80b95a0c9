/*
 * Keeps running totals of heap use in relaxed atomic counters. An allocation adds to the calling
 * thread's slot, a free subtracts only what Alloc::takeCountedSize reports for this manager's
 * generation, and the getters sum the slots on demand. Texture bytes are asked of TextureManager
 * instead.
 */
#include "memory_manager.h"

#include "alloc_operators.h"
#include "log_system.h"
#include "string_utils.h"
#include "texture_manager.h"

namespace ZK {

namespace {
std::atomic<uint32_t> gLastGeneration{0};
} // namespace

MemoryManager::MemoryManager()
{
    // fetch_add returns the old value, hence the + 1: the first manager gets generation 1.
    uint32_t generation = gLastGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
    if (generation == 0) // after a wrap, 0 still means "not counted"
        generation = gLastGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
    mGeneration = generation;
    // Published last, with release order, so a thread that gets the pointer from getActive() also
    // sees mGeneration set.
    sActive.store(this, std::memory_order_release);
}

MemoryManager::~MemoryManager()
{
    MemoryManager* self = this;
    // Clears the pointer only while it still names this manager; a later one that replaced it
    // stays active.
    sActive.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool MemoryManager::isEnabled()
{
    return getActive() != nullptr;
}

MemoryManager::Slot& MemoryManager::slotOf(Slot* slots)
{
    static std::atomic<unsigned> nextSlot{0};
    // Slots go round robin by first use: the 17th thread gets 16 % 16 = 0 and shares the first
    // one's slot.
    thread_local const unsigned index = nextSlot.fetch_add(1, std::memory_order_relaxed) % kSlotCount;
    return slots[index];
}

void MemoryManager::trackAllocation(void*, std::size_t size, const char*, int)
{
    Slot& slot = slotOf(mSlots);
    slot.ramBytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    slot.allocations.fetch_add(1, std::memory_order_relaxed);
}

void MemoryManager::untrackAllocation(void* p)
{
    std::size_t size = 0;
    // A slot may go negative: 100 bytes allocated on one thread and freed on another leave +100
    // and -100, which sum to 0.
    if (Alloc::takeCountedSize(p, mGeneration, &size))
        slotOf(mSlots).ramBytes.fetch_sub(static_cast<int64_t>(size), std::memory_order_relaxed);
}

std::size_t MemoryManager::getRamBytes() const
{
    int64_t total = 0;
    for (const Slot& slot : mSlots)
        total += slot.ramBytes.load(std::memory_order_relaxed);
    // Slots are read one by one while others change them, so a passing negative sum must not
    // become a huge unsigned size.
    return total > 0 ? static_cast<std::size_t>(total) : 0;
}

unsigned MemoryManager::getAllocationCount() const
{
    unsigned total = 0;
    for (const Slot& slot : mSlots)
        total += slot.allocations.load(std::memory_order_relaxed);
    return total;
}

std::size_t MemoryManager::getVideoMemory() const
{
    return TextureManager::hasInstance() ? TextureManager::getInstance()->getTotalBytes() : 0;
}

void MemoryManager::printStatistics()
{
    logMessage("***** MEMORY MANAGED STATISTICS *****");
    logMessage("*************** BEGIN **************\n");
    logMessage(formatString("Allocated on RAM: %i kbytes", static_cast<int>(getRamBytes() / 1024)));
    logMessage(formatString("Allocated on VRAM: %i kbytes", static_cast<int>(getVideoMemory() / 1024)));
    logMessage(formatString("Total allocated on RAM and VRAM: %i kbytes", static_cast<int>(getTotalMemory() / 1024)));
    logMessage(formatString("Total allocations: %i", static_cast<int>(getAllocationCount())));
    logMessage(formatString("Available RAM: %i", 0));
    logMessage("*************** END ****************\n");
    logMessage("*******************************\n");
}

} // namespace ZK
