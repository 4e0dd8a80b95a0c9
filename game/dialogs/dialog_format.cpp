/*
 * Replaces printf-style conversions in localised text with typed arguments. The main loop copies
 * plain text and hands each '%' to parseConversion, which splits it into parts; substitute then
 * checks these against the argument at that place. Numbers are printed through a format rebuilt
 * from the checked parts, so the localised text itself does not reach snprintf. The UTF-16 and
 * initializer-list overloads all end in the one loop.
 */
#include "dialogs/dialog_format.h"

#include "string_utils.h"
#include "ui/text_manager.h"

#include <cstdio>
#include <cstring>

namespace {

// Two digits cap a width or precision at 99, which bounds how much padding a text can ask for.
constexpr size_t kMaxFieldDigits = 2;

// One "%..." conversion as it stands in the format.
struct Conversion
{
    // The views point into the format and copy nothing, so a Conversion must not outlive that
    // text.
    std::string_view flags;
    std::string_view width;
    // Tells "%.f" from "%f", as the precision is empty in both.
    bool hasPrecision = false;
    std::string_view precision;
    std::string_view length;
    char letter = 0;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the conversion that starts after a '%' at `pos`. Returns the position
// after it, or 0 when the text there is no conversion (then the '%' is text).
size_t parseConversion(std::string_view format, size_t pos, Conversion& out)
{
    // The parts are read in printf's fixed order: flags, width, precision, length, letter.
    // "-08.3f" gives the flags "-0", the width "8", the precision "3" and the letter 'f'.
    size_t i = pos;
    const size_t start = i;
    while (i < format.size() && std::strchr("-+ 0#'", format[i]) != nullptr)
        ++i;
    out.flags = format.substr(start, i - start);
    const size_t widthStart = i;
    if (i < format.size() && format[i] == '*')
        ++i;
    else
        while (i < format.size() && isDigit(format[i]))
            ++i;
    out.width = format.substr(widthStart, i - widthStart);
    if (i < format.size() && format[i] == '.') {
        out.hasPrecision = true;
        ++i;
        const size_t precisionStart = i;
        if (i < format.size() && format[i] == '*')
            ++i;
        else
            while (i < format.size() && isDigit(format[i]))
                ++i;
        out.precision = format.substr(precisionStart, i - precisionStart);
    }
    // Length letters are read only so that "%ld" counts as one whole conversion; substitute then
    // leaves it as written.
    const size_t lengthStart = i;
    while (i < format.size() && std::strchr("hlLqjzt", format[i]) != nullptr)
        ++i;
    out.length = format.substr(lengthStart, i - lengthStart);
    // 0 is free to mean failure, since a success returns a position past the letter. A space is a
    // flag, so "50% sure" holds the conversion "% s", which takes an argument's place; a literal
    // percent sign is best written "%%".
    if (i >= format.size() || std::strchr("diouxXeEfFgGaAcspnCS", format[i]) == nullptr)
        return 0;
    out.letter = format[i];
    return i + 1;
}

// Flags and a width a number may carry: "-+ 0" only, at most two digits.
bool numberFieldFits(const Conversion& c)
{
    if (c.flags.find_first_not_of("-+ 0") != std::string_view::npos)
        return false;
    return c.width.size() <= kMaxFieldDigits && c.width.find('*') == std::string_view::npos;
}

std::string printNumber(const std::string& conversion, long long integer, double number, bool isInteger)
{
    // The first call only measures. The second writes into a buffer with one more byte for the
    // terminator, which the resize then cuts off.
    const int needed = isInteger ? std::snprintf(nullptr, 0, conversion.c_str(), integer)
                                 : std::snprintf(nullptr, 0, conversion.c_str(), number);
    // A negative count is an encoding error and gives an empty text.
    if (needed <= 0)
        return std::string();
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    if (isInteger)
        std::snprintf(out.data(), out.size(), conversion.c_str(), integer);
    else
        std::snprintf(out.data(), out.size(), conversion.c_str(), number);
    out.resize(static_cast<size_t>(needed));
    return out;
}

// The replacement of the conversion for its argument, or false when it does
// not fit and stays as written.
bool substitute(const Conversion& c, const DialogFormatArg& arg, std::string& out)
{
    if (!c.length.empty())
        return false;
    switch (c.letter) {
    case 'd':
    case 'i':
        if (arg.kind() != DialogFormatArg::Kind::Integer || c.hasPrecision || !numberFieldFits(c))
            return false;
        // The argument is a long long, so the letter becomes "lld": "%02d" with 5 is printed
        // through "%02lld" as "05".
        out += printNumber("%" + std::string(c.flags) + std::string(c.width) + "lld", arg.integer(), 0.0, true);
        return true;
    case 'f':
        if (arg.kind() != DialogFormatArg::Kind::Number || !numberFieldFits(c))
            return false;
        // The precision is held to the same two digits as the width, and '*' is refused because it
        // would make snprintf read an argument that is not passed.
        if (c.hasPrecision && (c.precision.size() > kMaxFieldDigits || c.precision.find('*') != std::string_view::npos))
            return false;
        out += printNumber("%" + std::string(c.flags) + std::string(c.width) + (c.hasPrecision ? "." : "") +
                               std::string(c.precision) + "f",
                           0, arg.number(), false);
        return true;
    case 's':
        if (arg.kind() != DialogFormatArg::Kind::Text || !c.flags.empty() || !c.width.empty() || c.hasPrecision)
            return false;
        out += arg.text();
        return true;
    default:
        return false;
    }
}

} // namespace

std::string formatDialogText(std::string_view format, std::span<const DialogFormatArg> args)
{
    std::string out;
    out.reserve(format.size());
    size_t place = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        // Tested before parsing, so "%%" uses up no argument.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        Conversion conversion;
        const size_t end = parseConversion(format, i + 1, conversion);
        // Only the '%' is copied, and reading goes on with the character after it, as for a '%' at
        // the very end of the text.
        if (end == 0) {
            out += '%';
            ++i;
            continue;
        }
        // Each conversion takes its place, fitting or not, so the arguments
        // after a wrong one still meet the conversions written for them.
        const size_t argIndex = place++;
        // With the arguments 3 and 7, "%s %d" becomes "%s 7": the text conversion does not fit the
        // integer 3 and stays, and 7 still meets "%d".
        if (argIndex >= args.size() || !substitute(conversion, args[argIndex], out))
            out.append(format.substr(i, end - i));
        i = end;
    }
    return out;
}

std::string formatDialogText(std::string_view format, std::initializer_list<DialogFormatArg> args)
{
    // The list's array lives until the call ends, so the span over it stays valid throughout.
    return formatDialogText(format, std::span<const DialogFormatArg>(args.begin(), args.size()));
}

std::u16string formatDialogText(const std::u16string& format, std::span<const DialogFormatArg> args)
{
    // Works in UTF-8 and converts back; the temporary text behind the view lasts until the whole
    // expression is done.
    return ZK::stringToWString(formatDialogText(std::string_view(ZK::wstringToString(format)), args));
}

std::u16string formatDialogText(const std::u16string& format, std::initializer_list<DialogFormatArg> args)
{
    return formatDialogText(format, std::span<const DialogFormatArg>(args.begin(), args.size()));
}

std::u16string formatLocalizedText(const std::string& key, std::initializer_list<DialogFormatArg> args)
{
    // The text manager must exist before this is called.
    return formatDialogText(ZK::TextManager::getInstance()->getText(key), args);
}
