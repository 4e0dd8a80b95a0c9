/*
 * Builds zip archives in memory, byte by byte, from entries the caller can alter first. An entry
 * is made either stored or deflated, with its checksum and sizes filled in; buildZip then writes
 * those fields as they stand, without comparing them with the data, so an altered entry reaches
 * the archive as altered.
 */
#include "support/zip_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace ZKTest {

namespace {

std::string le16(std::uint16_t v)
{
    // Low byte first, whatever the host's byte order: 0x0201 becomes 01 02.
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
}

std::string le32(std::uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

} // namespace

RawZipEntry storedEntry(const std::string& name, const std::string& bytes)
{
    const auto size = static_cast<std::uint32_t>(bytes.size());
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    return {name, 0, bytes, crc, size, size};
}

RawZipEntry deflatedEntry(const std::string& name, const std::string& bytes)
{
    z_stream stream{};
    // Negative window bits give raw deflate data with no zlib header or trailer, the form zip
    // entries hold.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Room for the worst case, so that a single Z_FINISH call can end the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // The checksum and uncompressed size describe the original bytes, so only the remaining fields
    // are replaced.
    RawZipEntry entry = storedEntry(name, bytes);
    entry.method = 8;
    entry.data = out;
    entry.compressedSize = static_cast<std::uint32_t>(out.size());
    return entry;
}

std::string buildZip(const std::vector<RawZipEntry>& entries)
{
    std::string zip;
    std::string directory;
    for (const RawZipEntry& e : entries) {
        // These fields stand in the same order in the local header and the directory record. Time
        // and date are constants, so equal entries give equal archives.
        const std::string common = le16(e.method) + le16(0) + le16(0x21) + le32(e.crc) + le32(e.compressedSize) +
                                   le32(e.uncompressedSize) + le16(static_cast<std::uint16_t>(e.name.size())) +
                                   le16(0);
        // Built before the local header is appended, while zip.size() is still the offset where
        // that header will start: 0 for the first entry.
        directory += le32(0x02014b50) + le16(20) + le16(20) + le16(0) + common + le16(0) + le16(0) + le16(0) +
                     le32(0) + le32(static_cast<std::uint32_t>(zip.size())) + e.name;
        zip += le32(0x04034b50) + le16(20) + le16(0) + common + e.name + e.data;
    }
    const auto count = static_cast<std::uint16_t>(entries.size());
    // Taken before the directory is appended, as the end record must point to its start.
    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    zip += le32(0x06054b50) + le16(0) + le16(0) + le16(count) + le16(count) +
           le32(static_cast<std::uint32_t>(directory.size())) + le32(directoryOffset) + le16(0);
    return zip;
}

} // namespace ZKTest
