/*
 * Fixes how numbers are read from and written to text, whatever locale the process uses. Parsing
 * takes the longest valid prefix and gives 0 when there is none.
 */
#include "number_text.h"

#include "support/decimal_comma_locale.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(NumberTextTest, ParsingFollowsTheCLibraryRulesInTheCLocale)
{
    struct IntCase
    {
        const char* text;
        int32_t value;
    };
    // Values out of range are clamped, so 4294967295 becomes 2147483647 instead of wrapping to -1.
    // Parsing is decimal: "0x10" stops at the x and gives 0.
    for (IntCase c : {IntCase{"12.7", 12}, {" 7", 7}, {"-3", -3}, {"0x10", 0}, {"abc", 0}, {"", 0},
                      {"2147483648", 2147483647}, {"-2147483649", INT32_MIN}, {"4294967295", 2147483647}}) {
        EXPECT_EQ(ZK::parseInt32(c.text), c.value) << c.text;
    }
    struct UIntCase
    {
        const char* text;
        uint32_t value;
    };
    // A minus sign is accepted and wraps modulo 2^32, so "-1" gives 4294967295, while 4294967296
    // is clamped to the maximum.
    for (UIntCase c : {UIntCase{"300", 300u}, {"4294967295", 4294967295u}, {"4294967296", 4294967295u},
                       {"-1", 4294967295u}, {" +8", 8u}, {"x", 0u}, {"--1", 0u}}) {
        EXPECT_EQ(ZK::parseUInt32(c.text), c.value) << c.text;
    }
    EXPECT_DOUBLE_EQ(ZK::parseDouble("1e-3"), 0.001);
    EXPECT_DOUBLE_EQ(ZK::parseDouble("1,5"), 1.0);
    EXPECT_DOUBLE_EQ(ZK::parseDouble("  -2.25abc"), -2.25);
    EXPECT_EQ(ZK::parseDouble(nullptr), 0.0);
    EXPECT_EQ(ZK::parseInt32(nullptr), 0);
}

TEST(NumberTextTest, FormattingMatchesPrintf)
{
    for (double value : {0.0, 1.5, -0.25, 0.0000004, 123456.789, 1e20, -3.0000005}) {
        // Ample for %f, which needs up to 309 digits before the point for the largest double.
        char expected[512];
        std::snprintf(expected, sizeof(expected), "%f", value);
        EXPECT_EQ(ZK::formatFloat(value), expected);
    }
    EXPECT_EQ(ZK::formatInt(-42), "-42");
    EXPECT_EQ(ZK::formatInt(2147483648LL), "2147483648");
}

TEST(NumberTextTest, ADecimalCommaLocaleChangesNothing)
{
    ZKTest::DecimalCommaLocale german;
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (tools/install-deps.sh generates it)";
    EXPECT_EQ(ZK::parseDouble("0.5"), 0.5);
    // The comma ends the number even in this locale, leaving just the 0.
    EXPECT_EQ(ZK::parseDouble("0,5"), 0.0);
    EXPECT_EQ(ZK::formatFloat(0.5), "0.500000");
}

} // namespace
