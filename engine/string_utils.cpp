/*
 * Formats text and numbers, and converts between UTF-8 and UTF-16, replacing malformed input
 * instead of failing. Both conversions build the result through an inserter, so the reserved size
 * is only a starting guess.
 */
#include "string_utils.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>

#include <utf8.h>

namespace ZK {

namespace {
constexpr size_t kFormatBufferSize = 1096;
constexpr uint32_t kReplacement = 0xFFFD;
} // namespace

std::string formatString(const char* format, ...)
{
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        return std::string();
    // vsnprintf returns the length the full text needs, not what it wrote: 2000 here means the
    // buffer holds 1095 characters and a terminator.
    const size_t length = static_cast<size_t>(written) < sizeof(buffer) ? static_cast<size_t>(written)
                                                                         : sizeof(buffer) - 1;
    return std::string(buffer, length);
}

std::string toString(int value)
{
    return std::to_string(value);
}

std::string toString(long value)
{
    return std::to_string(value);
}

std::u16string stringToWString(const std::string& text)
{
    std::u16string result;
    result.reserve(text.size());
    // The unchecked converter requires valid UTF-8, so malformed text is first repaired into a
    // copy.
    if (utf8::is_valid(text.begin(), text.end())) {
        utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(result));
    } else {
        std::string repaired;
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired), kReplacement);
        utf8::unchecked::utf8to16(repaired.begin(), repaired.end(), std::back_inserter(result));
    }
    return result;
}

std::string wstringToString(const std::u16string& text)
{
    std::string result;
    result.reserve(text.size());
    auto out = std::back_inserter(result);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600. The extra step of i keeps the low half from being read again as
                // unpaired.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                cp = kReplacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        out = utf8::unchecked::append(cp, out);
    }
    return result;
}

} // namespace ZK
