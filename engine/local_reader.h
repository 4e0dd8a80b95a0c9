#pragma once
#include "file_system.h"

#include <cstdint>
#include <fstream>

namespace ZK {

// A loose file read through a binary input stream; also the stream under the
// pack archive.
class LocalFile : public File
{
public:
    LocalFile() = default;
    ~LocalFile() override;

    // Opens a regular file for binary reading and measures its size.
    bool open(const std::string& path) override;
    // The bytes actually read (0 at the end of the file).
    int read(void* buffer, int count) override;
    int close() override;
    int getSize() override;
    int tell() override;
    // The size is the file's own length.
    bool hasCheckedSize() override { return true; }
    // Absolute position from the start. Returns 0.
    int seek(int position);

    // The same with 64-bit positions (the pack archive addresses up to 4 GB).
    bool isOpen() const { return mStream.is_open(); }
    std::int64_t getSize64() const { return mSize; }
    void seek64(std::int64_t position);
    // Reads up to `count` bytes at the current position; -1 when the stream fails.
    std::int64_t read64(void* buffer, std::int64_t count);

private:
    std::ifstream mStream;
    std::int64_t mSize = 0;
};

// Loose files of the content folder: the media root joined with the listed
// path, else the path as it is.
class LocalReader : public FileReader
{
public:
    File* open(const std::string& path) override;
};

} // namespace ZK
