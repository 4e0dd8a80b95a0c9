/*
 * Pins down how dialog texts are filled from printf-like formats whose arguments carry their own
 * types. A conversion is replaced only when the argument in its place has a fitting type;
 * otherwise it stays in the text as written. The same rules are checked for narrow formats, for
 * UTF-16 ones and for formats looked up by key.
 */
#include "dialogs/dialog_format.h"

#include "ui/text_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DialogFormatTest, ReplacesOnlyConversionsThatFitTheirArguments)
{
    // Arguments pair with conversions by position: in "%n%d" with {1, 2} the unreplaced %n uses up
    // the 1, so %d prints 2.
    struct Case
    {
        const char* format;
        std::vector<DialogFormatArg> args;
        const char* expected;
    } cases[] = {
        {"Score: %s", {"1200"}, "Score: 1200"},
        {"%d/%d", {7}, "7/%d"},
        {"%s", {42}, "%s"},
        {"%n", {42}, "%n"},
        {"%n%d", {1, 2}, "%n2"},
        {"100%%", {}, "100%"},
        {"%%d", {5}, "%d"},
        {"%02d:%02d", {1, 5}, "01:05"},
        {"%i items", {-3}, "-3 items"},
        {"[%-4d][%+d][% d][%5d]", {7, 7, 7, 42}, "[7   ][+7][ 7][   42]"},
        {"%d", {2147483648LL}, "2147483648"},
        {"%.2f s", {1.5}, "1.50 s"},
        {"%f", {0.25f}, "0.250000"},
        {"%.1f", {3}, "%.1f"},
        {"%d", {1.5}, "%d"},
        {"%d", {"12"}, "%d"},
        // A conversion that does not fit still takes its place.
        {"%s of %d", {5, 6}, "%s of 6"},
        // Conversions printf knows but the dialogs do not use stay.
        {"%x %ld %5s %.3d %#d %*d %p %c", {1, 2, "a", 3, 4, 5, 6, 7}, "%x %ld %5s %.3d %#d %*d %p %c"},
        {"%100d|%.100f", {1, 2.0}, "%100d|%.100f"},
        // A '%' that starts no conversion is text and takes no place.
        {"50%! %d", {3}, "50%! 3"},
        {"end %", {1}, "end %"},
        {"%-", {1}, "%-"},
        // Surplus arguments are ignored.
        {"plain", {1, "x", 2.0}, "plain"},
        {"%s%s", {"%d", "%s"}, "%d%s"},
        {"", {}, ""},
    };
    // One loop runs every row, so the message names the format that failed.
    for (const Case& c : cases)
        EXPECT_EQ(formatDialogText(std::string_view(c.format), std::span<const DialogFormatArg>(c.args)), c.expected)
            << "format \"" << c.format << "\"";
}

TEST(DialogFormatTest, WideFormatsKeepTheirTextAndTakeUtf8Arguments)
{
    // The arguments are narrow UTF-8 and must be converted, not widened byte by byte: "Ёж" is four
    // bytes but two UTF-16 units.
    EXPECT_EQ(formatDialogText(u"Очки: %s — %d%%", {"Ёж", 12}), u"Очки: Ёж — 12%");
    EXPECT_EQ(formatDialogText(u"\U0001F600 %d", {3}), u"\U0001F600 3");
}

TEST(DialogFormatTest, LocalizedKeyIsTheFormat)
{
    // The text manager is a process-wide singleton, destroyed at the end so that these keys do not
    // reach other tests.
    ZK::TextManager::createInstance();
    ZK::TextManager::getInstance()->setText("SCORE_TARGET", u"Target: %d points");
    ZK::TextManager::getInstance()->setText("BROKEN", u"%s %n %d");
    EXPECT_EQ(formatLocalizedText("SCORE_TARGET", {1500}), u"Target: 1500 points");
    EXPECT_EQ(formatLocalizedText("BROKEN", {1500}), u"%s %n %d");
    ZK::TextManager::destroyInstance();
}

} // namespace
