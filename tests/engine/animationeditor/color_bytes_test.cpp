// The direct colour-channel conversion must give exactly what ZK::Color's own
// float constructor gives, for every kind of float.
#include "animationeditor/color_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

TEST(ColorBytesTest, ChannelsMatchTheColourConstructor)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The list mixes ordinary values with edge cases: scaled by 255, 8421504 gives 2147483520,
    // which still fits a 32-bit int, while 8421505 gives 2147483775, which does not.
    const float values[] = {0.0f,
                            -0.0f,
                            1.0f,
                            0.5f,
                            0.999f,
                            1.0039216f,
                            2.0f,
                            -0.5f,
                            -1.0f,
                            -2.75f,
                            255.9f,
                            1e7f,
                            8421504.0f,
                            8421505.0f,
                            -8421505.0f,
                            1e10f,
                            -1e10f,
                            3.3e38f,
                            -3.3e38f,
                            std::numeric_limits<float>::denorm_min(),
                            inf,
                            -inf,
                            std::numeric_limits<float>::quiet_NaN()};
    for (float v : values) {
        // Bytes are compared rather than floats, so the NaN entry can match too, although a NaN
        // never equals itself.
        EXPECT_EQ(AE::colorChannelByte(v), ZK::Color::floatToByte(v)) << v;
        // v fills the first and third channels beside fixed values in the other two, and the
        // packed colours are compared whole, so a channel that spilled into its neighbour would
        // show.
        EXPECT_EQ(AE::colorFromFloats(v, 0.25f, v, 1.0f).getValue(), ZK::Color(v, 0.25f, v, 1.0f).getValue()) << v;
    }
}

} // namespace
