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

} // namespace ZK
