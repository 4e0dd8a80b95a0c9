/*
 * Lays out a pack archive in memory as a header, a hash table of fixed-size slots and the entries'
 * data, then optionally writes those bytes to a file. The table's and the data's positions both
 * follow from the sizes and the slot count, so a change to either moves everything behind it.
 */
#include "support/zkp_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace ZKTest {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kSlotSize = 136;
constexpr std::size_t kNameSize = 128;

// Multiplies by 31 and adds, wrapping modulo 2^32: "ab" gives 97 * 31 + 98 = 3105. Going through
// signed char makes bytes above 0x7F count as negative on every platform.
std::uint32_t hashName(const std::string& name)
{
    std::uint32_t h = 0;
    for (char c : name)
        h = h * 31u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return h;
}

void putWord(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::uint32_t zkpHomeSlot(const std::string& name, std::uint32_t slotCount)
{
    return hashName(name) % slotCount;
}

std::string buildZkpArchive(const std::vector<PackEntry>& entries, std::uint32_t slotCount)
{
    if (slotCount == 0)
        slotCount = static_cast<std::uint32_t>(entries.size());
    // Also what lets the probing loop below end: with a slot for each entry, a free one is left to
    // find.
    if (slotCount < entries.size())
        throw std::invalid_argument("more entries than slots");
    std::size_t total = kHeaderSize + kSlotSize * slotCount;
    for (const PackEntry& entry : entries)
        total += entry.data.size();
    std::string bytes(total, '\0');
    putWord(bytes, 8, slotCount);

    std::vector<bool> used(slotCount, false);
    std::size_t dataOffset = kHeaderSize + kSlotSize * slotCount;
    for (const PackEntry& entry : entries) {
        // A name takes at most 127 of its 128 bytes, so a zero always ends it.
        if (entry.name.size() >= kNameSize)
            throw std::invalid_argument("name too long for a pack slot");
        std::uint32_t slot = zkpHomeSlot(entry.name, slotCount);
        while (used[slot])
            slot = (slot + 1) % slotCount;
        used[slot] = true;
        const std::size_t at = kHeaderSize + kSlotSize * slot;
        std::memcpy(&bytes[at], entry.name.data(), entry.name.size());
        putWord(bytes, at + kNameSize, static_cast<std::uint32_t>(dataOffset));
        putWord(bytes, at + kNameSize + 4, static_cast<std::uint32_t>(entry.data.size()));
        std::memcpy(&bytes[dataOffset], entry.data.data(), entry.data.size());
        dataOffset += entry.data.size();
    }
    return bytes;
}

void writeZkpArchive(const std::string& path, const std::vector<PackEntry>& entries, std::uint32_t slotCount)
{
    const std::string bytes = buildZkpArchive(entries, slotCount);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace ZKTest
