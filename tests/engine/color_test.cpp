/*
 * Pins down how channel values become one 32-bit number and come back, and how channels behave
 * under arithmetic. Alpha sits in the top byte, then red, green and blue. Each channel is worked
 * out alone: sums, differences and oversized inputs wrap modulo 256 without touching a neighbour.
 */
#include "color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ZK::Color;

TEST(ColorTest, FloatChannelsAreScaledTruncatedAndWrapped)
{
    struct Case
    {
        float in;
        unsigned char out;
    };
    // Inputs are multiplied by 255, truncated and wrapped: 2.0 gives 510 and so 254, -1.0 gives
    // -255 and so 1. NaN, infinity and 1e30 have no usable integer value and must give 0.
    const Case cases[] = {
        {1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {2.0f, 254}, {0.999f, 254}, {-1.0f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 0}, {1e30f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Color::floatToByte(c.in), c.out);
        EXPECT_EQ(Color(c.in).getRed(), c.out);
    }
    EXPECT_EQ(Color(1.0f, 1.0f, 1.0f, 1.0f).getValue(), 0xFFFFFFFFu);
    const Color c(1.0f, 0.5f, 0.0f, 0.25f);
    EXPECT_EQ(c.getValue(), 0x3FFF7F00u);
    Color d;
    d.setFloats(1.0f, 0.5f, 0.0f, 0.25f);
    EXPECT_EQ(d, c);
}

TEST(ColorTest, BytesPackAsArgbAndGettersReadThemBack)
{
    const Color c(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(c.getValue(), 0x78123456u);
    EXPECT_EQ(c.getRed(), 0x12);
    EXPECT_EQ(c.getGreen(), 0x34);
    EXPECT_EQ(c.getBlue(), 0x56);
    EXPECT_EQ(c.getAlphaByte(), 0x78);
    EXPECT_EQ(Color(300, 0, 0, 0).getRed(), 300 % 256);
    EXPECT_EQ(Color(static_cast<unsigned char>(9)).getValue(), 0x09090909u);
    EXPECT_EQ(Color().getValue(), 0u);
    EXPECT_EQ(Color::fromValue(0xA1B2C3D4u).getRed(), 0xB2);

    // A float getter converted back gives the same bytes, for every byte.
    for (int v = 0; v < 256; ++v) {
        const Color original(v, 255 - v, v, 255 - v);
        const Color back(original.getRedFloat(), original.getGreenFloat(), original.getBlueFloat(),
                         original.getAlpha());
        ASSERT_EQ(back, original) << v;
    }
}

TEST(ColorTest, ChannelArithmetic)
{
    const Color white(255, 255, 255, 255);
    // A product keeps only its high byte: 255 * 255 = 65025, and 65025 / 256 truncates to 254, so
    // multiplying by white darkens slightly.
    EXPECT_EQ((white * white).getValue(), 0xFEFEFEFEu);
    EXPECT_EQ((Color(128, 64, 0, 255) * Color(128, 255, 9, 2)), Color(64, 63, 0, 1));

    EXPECT_EQ(Color(250, 250, 250, 250) + Color(10, 10, 10, 10), Color(4, 4, 4, 4));
    // Red is 5 - 10 = -5, which wraps to 251.
    EXPECT_EQ(Color(5, 10, 0, 1) - Color(10, 5, 1, 1), Color(251, 5, 255, 0));
    EXPECT_EQ(Color(200, 9, 7, 255) / Color(2, 3, 8, 255), Color(100, 3, 0, 1));
    // A zero channel in the divisor gives 255 and no fault.
    EXPECT_EQ(Color(200, 0, 7, 1) / Color(0, 0, 1, 1), Color(255, 255, 7, 1));

    Color c(1, 2, 3, 4);
    c += Color(1, 1, 1, 1);
    EXPECT_EQ(c, Color(2, 3, 4, 5));
    c -= Color(2, 2, 2, 2);
    EXPECT_EQ(c, Color(0, 1, 2, 3));
    c *= Color(255, 255, 255, 255);
    EXPECT_EQ(c, Color(0, 0, 1, 2));
    // Red is 0 / 0 here, and the zero divisor still decides the answer: 255.
    c /= Color(0, 1, 1, 2);
    EXPECT_EQ(c, Color(255, 0, 1, 1));
}
