#pragma once
#include <cstdint>
#include <string>

namespace ZK {

// The few operating-system questions the content readers ask about a path.

// True when `path` names a regular file (after following links). Folders,
// devices and pipes are not content: reading them has no size or may block.
bool isRegularFile(const std::string& path);

// The size in bytes of the regular file at `path`, or -1.
std::int64_t getRegularFileSize(const std::string& path);

// A file descriptor opened for reading only, or -1.
int openForReading(const std::string& path);
void closeDescriptor(int descriptor);
// Reads up to `count` bytes at `offset` without moving any shared position
// (safe from several threads at once). The bytes read, 0 at the end, -1 on error.
std::int64_t readAt(int descriptor, void* buffer, std::int64_t count, std::int64_t offset);

} // namespace ZK
