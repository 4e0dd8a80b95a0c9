// Arbitrary formats with arbitrary arguments through the dialogs' formatter:
// it reads only the arguments it is given (an exact-size vector, so
// AddressSanitizer sees any read past them), text without a '%' comes back
// unchanged, the wide path gives the narrow path's result for UTF-8 formats,
// and the result never grows beyond what the conversions can produce.
//
// Input: a count byte (0..7 arguments), then per argument a kind byte and its
// value (8 bytes of integer or double, or a length byte and that many bytes of
// text), then the format.
#include "dialogs/dialog_format.h"
#include "string_utils.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <utf8.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    size_t pos = 0;
    const size_t count = data[pos++] % 8;
    std::vector<DialogFormatArg> args;
    size_t textBytes = 0;
    for (size_t i = 0; i < count; ++i) {
        if (pos >= size)
            return 0;
        const int kind = data[pos++] % 3;
        if (kind == 2) {
            if (pos >= size)
                return 0;
            const size_t length = data[pos++];
            if (size - pos < length)
                return 0;
            args.emplace_back(std::string(reinterpret_cast<const char*>(data + pos), length));
            textBytes += length;
            pos += length;
            continue;
        }
        if (size - pos < 8)
            return 0;
        if (kind == 0) {
            long long value;
            std::memcpy(&value, data + pos, sizeof value);
            args.emplace_back(value);
        } else {
            double value;
            std::memcpy(&value, data + pos, sizeof value);
            args.emplace_back(value);
        }
        pos += 8;
    }
    const std::string format(reinterpret_cast<const char*>(data + pos), size - pos);
    const std::string out = formatDialogText(std::string_view(format), std::span<const DialogFormatArg>(args));

    if (format.find('%') == std::string::npos && out != format)
        __builtin_trap();
    // A float of 1e308 with a precision of 99 is the longest a conversion
    // can give (well under 512 bytes).
    if (out.size() > format.size() + textBytes + args.size() * 512)
        __builtin_trap();
    if (utf8::is_valid(format.begin(), format.end())) {
        bool textsValid = true;
        for (const DialogFormatArg& arg : args)
            if (arg.kind() == DialogFormatArg::Kind::Text && !utf8::is_valid(arg.text().begin(), arg.text().end()))
                textsValid = false;
        const std::u16string wide = formatDialogText(ZK::stringToWString(format), std::span<const DialogFormatArg>(args));
        if (textsValid && wide != ZK::stringToWString(out))
            __builtin_trap();
    }
    return 0;
}
