#pragma once
#include <cstdint>
#include <string>

namespace ZK {

// Numbers in content and save files are always written with a decimal point
// and read the same way, whatever numeric locale the process runs under.

// strtod in the "C" locale: leading blanks, sign, decimal or exponent form;
// reads as far as the text parses, no digits give 0.
double parseDouble(const char* text);
// strtol in base 10 in the "C" locale, clamped to the 32-bit range.
int32_t parseInt32(const char* text);
// strtoul in base 10 in the "C" locale as a 32-bit unsigned value: a value
// beyond the 32-bit range gives 0xFFFFFFFF, a leading minus negates modulo 2^32.
uint32_t parseUInt32(const char* text);

// "%f" of the value (six decimals) with a decimal point.
std::string formatFloat(double value);
// "%i" / "%li" of the value.
std::string formatInt(long long value);

} // namespace ZK

namespace ZK {
// The boolean reading of content text: true when the first character is
// '1', 't', 'T', 'y' or 'Y'.
inline bool parseBoolText(const char* text)
{
    if (text == nullptr)
        return false;
    char c = text[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}
} // namespace ZK
