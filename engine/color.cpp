/*
 * Colour arithmetic done on channel bytes: each operator passes a small function to perChannel,
 * which applies it to the four channels, alpha included, and keeps the low 8 bits of each result.
 */
#include "color.h"

#include <cmath>

namespace ZK {

namespace {

template <class Op>
Color perChannel(const Color& a, const Color& b, Op op)
{
    return Color(static_cast<unsigned char>(op(a.getRed(), b.getRed())),
                 static_cast<unsigned char>(op(a.getGreen(), b.getGreen())),
                 static_cast<unsigned char>(op(a.getBlue(), b.getBlue())),
                 static_cast<unsigned char>(op(a.getAlphaByte(), b.getAlphaByte())));
}

} // namespace

unsigned char Color::floatToByte(float f)
{
    const float scaled = f * 255.0f;
    // A finite f can still overflow to infinity when scaled, and then gives 0 as well.
    if (!std::isfinite(scaled))
        return 0;
    // The low 8 bits of the truncated integer, for any magnitude.
    double t = std::fmod(std::trunc(static_cast<double>(scaled)), 256.0);
    // fmod keeps the sign: -0.5 scales to -127.5, truncates to -127 and becomes 129.
    if (t < 0)
        t += 256.0;
    return static_cast<unsigned char>(t);
}

Color Color::operator*(const Color& o) const
{
    return perChannel(*this, o, [](unsigned a, unsigned b) { return (a * b) >> 8; });
}

Color Color::operator+(const Color& o) const
{
    return perChannel(*this, o, [](unsigned a, unsigned b) { return a + b; });
}

Color Color::operator-(const Color& o) const
{
    // Unsigned wrap-around: 10 - 20 ends as 246.
    return perChannel(*this, o, [](unsigned a, unsigned b) { return a - b; });
}

Color Color::operator/(const Color& o) const
{
    return perChannel(*this, o, [](unsigned a, unsigned b) { return b == 0 ? 255u : a / b; });
}

} // namespace ZK
