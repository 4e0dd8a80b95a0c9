#pragma once
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace ZK {

// One slot of the pack archive's table, exactly as stored on disk (136 bytes,
// little-endian): a zero-terminated name of at most 127 bytes, the absolute
// offset of the data and its size.
struct ZKPTableEntry
{
    static constexpr int kNameSize = 128;
    char name[kNameSize];
    std::uint32_t offset;
    std::uint32_t size;
};
static_assert(sizeof(ZKPTableEntry) == 136, "pack table entries are 136 bytes");
static_assert(std::endian::native == std::endian::little, "the pack table is read straight into memory");

// The pack's table: stored already laid out as an open-addressing hash table,
// each name in the first free slot at or after its home slot (linear probing
// with wrap-around).
class ZKPHashTable
{
public:
    // h = h * 31 + byte (the byte read as a signed 8-bit value), in 32-bit
    // wrap-around arithmetic, over the bytes before the terminating zero.
    static std::uint32_t hash(const char* name);
    static std::uint32_t hash(const std::string& name);

    // Takes `count` slots read from disk (count >= 1). Every name is cut at its
    // last byte so that no name runs past its field.
    explicit ZKPHashTable(std::vector<ZKPTableEntry> slots);

    std::uint32_t getCount() const { return static_cast<std::uint32_t>(mSlots.size()); }
    const ZKPTableEntry& getSlot(std::uint32_t index) const { return mSlots[index]; }

    // The slot whose name equals `name`, or null. Starts at the home slot and
    // gives up after count + 1 comparisons. `comparisons`, when given, receives
    // the number of names compared.
    const ZKPTableEntry* find(const std::string& name, int* comparisons = nullptr) const;

private:
    std::vector<ZKPTableEntry> mSlots;
};

} // namespace ZK
