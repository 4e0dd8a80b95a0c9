#pragma once
#include "color.h"

#include <cstdint>

namespace AE {

// The channel byte ZK::Color makes of a float: the low 8 bits of f * 255
// truncated. Products in [0, 2^31) take the direct way; the rest (negative,
// huge, infinite, not a number) go through ZK::Color::floatToByte.
inline unsigned char colorChannelByte(float f)
{
    const float scaled = f * 255.0f;
    if (scaled >= 0.0f && scaled < 2147483648.0f)
        return static_cast<unsigned char>(static_cast<uint32_t>(scaled) & 0xFFu);
    return ZK::Color::floatToByte(f);
}

// ZK::Color(r, g, b, a), channel by channel as above.
inline ZK::Color colorFromFloats(float r, float g, float b, float a)
{
    ZK::Color color;
    color.setBytes(colorChannelByte(r), colorChannelByte(g), colorChannelByte(b), colorChannelByte(a));
    return color;
}

} // namespace AE
