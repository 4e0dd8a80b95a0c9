#pragma once
#include <string>

namespace ZK {

// printf-style formatting into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string toString(int value);

} // namespace ZK
