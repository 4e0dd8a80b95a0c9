#include "number_text.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <locale.h>

namespace ZK {

namespace {

// One "C" locale object for the whole process, made on first use and kept
// until exit; the *_l conversions take it explicitly, so no thread's or the
// process's own locale setting is touched.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

double parseDouble(const char* text)
{
    if (text == nullptr)
        return 0.0;
    return strtod_l(text, nullptr, cLocale());
}

int32_t parseInt32(const char* text)
{
    if (text == nullptr)
        return 0;
    long value = strtol_l(text, nullptr, 10, cLocale());
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t parseUInt32(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // The magnitude as an unsigned 32-bit strtoul would see it.
    errno = 0;
    unsigned long long magnitude = strtoull_l(p, nullptr, 10, cLocale());
    if (*p == '-' || *p == '+')
        magnitude = 0; // a second sign is not a number
    if (errno == ERANGE || magnitude > UINT32_MAX)
        return UINT32_MAX;
    uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

std::string formatFloat(double value)
{
    char buffer[400];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    return std::string(buffer, result.ptr);
}

std::string formatInt(long long value)
{
    char buffer[32];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

} // namespace ZK
