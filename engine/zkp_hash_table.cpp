/*
 * Finds a pack entry by name: the hash modulo the slot count gives the home slot, and probing runs
 * on from there, relying on the constructor having ended every stored name with a zero byte.
 */
#include "zkp_hash_table.h"

#include <cstring>

namespace ZK {

std::uint32_t ZKPHashTable::hash(const char* name)
{
    std::uint32_t h = 0;
    for (const char* p = name; *p != '\0'; ++p)
        h = h * 31u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
    return h;
}

std::uint32_t ZKPHashTable::hash(const std::string& name)
{
    return hash(name.c_str());
}

ZKPHashTable::ZKPHashTable(std::vector<ZKPTableEntry> slots) : mSlots(std::move(slots))
{
    for (ZKPTableEntry& slot : mSlots)
        slot.name[ZKPTableEntry::kNameSize - 1] = '\0';
}

const ZKPTableEntry* ZKPHashTable::find(const std::string& name, int* comparisons) const
{
    if (comparisons)
        *comparisons = 0;
    const std::uint32_t count = getCount();
    // A name that does not fit its field (or holds a zero byte) matches no slot.
    if (count == 0 || name.size() >= static_cast<size_t>(ZKPTableEntry::kNameSize) ||
        name.find('\0') != std::string::npos)
        return nullptr;
    // With 10 slots, "ab" hashes to 97 * 31 + 98 = 3105, so its search starts at slot 5.
    std::uint32_t slot = hash(name) % count;
    // An empty slot does not stop a miss early: among 10 slots it costs 11 comparisons.
    for (std::uint64_t i = 0; i <= count; ++i) {
        if (comparisons)
            ++*comparisons;
        if (std::strcmp(mSlots[slot].name, name.c_str()) == 0)
            return &mSlots[slot];
        slot = (slot + 1 == count) ? 0 : slot + 1;
    }
    return nullptr;
}

} // namespace ZK
