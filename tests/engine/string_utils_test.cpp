/*
 * Checks printf-style formatting with a length limit, integers turned into decimal text, and
 * conversion between UTF-8 and UTF-16 in both directions, including text that is not valid in
 * either.
 */
#include "string_utils.h"

#include <gtest/gtest.h>

#include <climits>

TEST(StringUtilsTest, FormatStringCutsLongResults)
{
    EXPECT_EQ(ZK::formatString("%i", 7), "7");
    EXPECT_EQ(ZK::formatString("FPS %f", 10.0), "FPS 10.000000");
    EXPECT_EQ(ZK::formatString("%s", ""), "");

    struct Case
    {
        size_t length;
        size_t expected;
    };
    // The limit is 1095 characters: 1095 pass whole, 1096 lose the last one, and what remains is
    // the start of the text.
    for (const Case& c : {Case{1094, 1094}, Case{1095, 1095}, Case{1096, 1095}, Case{2000, 1095}}) {
        const std::string text(c.length, 'x');
        const std::string result = ZK::formatString("%s", text.c_str());
        EXPECT_EQ(result.size(), c.expected) << c.length;
        EXPECT_EQ(result, text.substr(0, c.expected));
    }
}

TEST(StringUtilsTest, ToStringIsPlainDecimal)
{
    EXPECT_EQ(ZK::toString(-40), "-40");
    EXPECT_EQ(ZK::toString(0), "0");
    EXPECT_EQ(ZK::toString(1234567), "1234567");
    // INT_MIN has no positive counterpart in int, so its sign cannot simply be stripped by
    // negating it.
    EXPECT_EQ(ZK::toString(INT_MIN), "-2147483648");
    EXPECT_EQ(ZK::toString(9000000000L), "9000000000");
}

TEST(StringUtilsTest, NarrowAndWideConversions)
{
    struct Case
    {
        std::string narrow;
        std::u16string wide;
    };
    // The last pair has a zero inside, hence the explicit length 3; a conversion that stopped at
    // the zero would return only "a".
    const Case cases[] = {
        {"", u""},
        {"Loading...", u"Loading..."},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // outside the basic plane: a surrogate pair
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZK::stringToWString(c.narrow), c.wide);
        EXPECT_EQ(ZK::wstringToString(c.wide), c.narrow);
    }
}

TEST(StringUtilsTest, MalformedTextBecomesReplacementCharacters)
{
    // The literal is split because \xFF would otherwise take the b as another hex digit.
    EXPECT_EQ(ZK::stringToWString("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(ZK::stringToWString("\xE2\x82"), u"\uFFFD"); // cut sequence
    // A high surrogate without its low half and a low one on its own: each becomes U+FFFD, which
    // is EF BF BD in UTF-8.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
    EXPECT_EQ(ZK::wstringToString(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}
