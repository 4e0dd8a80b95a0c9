#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ZKTest {

struct PackEntry
{
    std::string name; // the path as the file system looks it up, e.g. "/a.lua"
    std::string data;
};

// The home slot of a name in a table of `slotCount` slots.
std::uint32_t zkpHomeSlot(const std::string& name, std::uint32_t slotCount);

// Builds a pack archive: the header (0, 0, slot count), the table with each
// name in the first free slot at or after its home slot (linear probing with
// wrap-around), then the entries' data in the given order. `slotCount` 0 means
// one slot per entry.
std::string buildZkpArchive(const std::vector<PackEntry>& entries, std::uint32_t slotCount = 0);

// The same bytes written to `path`.
void writeZkpArchive(const std::string& path, const std::vector<PackEntry>& entries, std::uint32_t slotCount = 0);

} // namespace ZKTest
