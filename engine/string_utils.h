#pragma once
#include <string>

namespace ZK {

// printf-style formatting through a buffer of 1096 bytes: a result of 1096
// characters or more is cut to its first 1095.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Decimal text of a number, with a leading minus when negative.
std::string toString(int value);
std::string toString(long value);

// Narrow text is UTF-8, wide text UTF-16. The whole string is converted,
// embedded nulls included; malformed input (a bad UTF-8 sequence, an unpaired
// surrogate) comes out as U+FFFD.
std::u16string stringToWString(const std::string& text);
std::string wstringToString(const std::u16string& text);

} // namespace ZK
