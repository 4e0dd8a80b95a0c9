#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ZKTest {

// One entry of a zip package written byte by byte, so that its records can
// claim sizes its data does not have. The local header and the central
// directory record carry the same sizes, as minizip checks that they agree.
struct RawZipEntry
{
    std::string name;
    std::uint16_t method; // 0 stored, 8 deflated
    std::string data;     // the bytes as the archive holds them
    std::uint32_t crc;
    std::uint32_t compressedSize;
    std::uint32_t uncompressedSize;
};

// An honest entry holding `bytes` as they are, or deflated.
RawZipEntry storedEntry(const std::string& name, const std::string& bytes);
RawZipEntry deflatedEntry(const std::string& name, const std::string& bytes);

// The package: each entry's local header and data, the central directory,
// its end record.
std::string buildZip(const std::vector<RawZipEntry>& entries);

} // namespace ZKTest
