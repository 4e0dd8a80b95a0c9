#pragma once
#include <concepts>
#include <cstdint>

namespace ZK {

// One packed 32-bit colour: alpha in bits 24-31, red 16-23, green 8-15,
// blue 0-7. Key records and byte streams store it as that value.
class Color
{
public:
    // Transparent black.
    constexpr Color() = default;

    // Each channel is the float times 255, truncated toward zero, with its low
    // 8 bits kept: 1.0 gives 255, 0.5 gives 127, 2.0 gives 254.
    Color(float r, float g, float b, float a) { setFloats(r, g, b, a); }
    // The same with one value for all four channels.
    explicit Color(float v) { setFloats(v, v, v, v); }

    // Four bytes (any integer type; each taken modulo 256).
    template <std::integral R, std::integral G, std::integral B, std::integral A>
    constexpr Color(R r, G g, B b, A a)
    {
        setBytes(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                 static_cast<unsigned char>(a));
    }
    // All four channels equal to v.
    explicit constexpr Color(unsigned char v) { setBytes(v, v, v, v); }

    void setFloats(float r, float g, float b, float a)
    {
        setBytes(floatToByte(r), floatToByte(g), floatToByte(b), floatToByte(a));
    }
    constexpr void setBytes(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    {
        mValue = (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
                 (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
    }

    // The packed value.
    constexpr uint32_t getValue() const { return mValue; }
    constexpr void setValue(uint32_t value) { mValue = value; }
    static constexpr Color fromValue(uint32_t value)
    {
        Color c;
        c.mValue = value;
        return c;
    }

    constexpr unsigned char getRed() const { return static_cast<unsigned char>(mValue >> 16); }
    constexpr unsigned char getGreen() const { return static_cast<unsigned char>(mValue >> 8); }
    constexpr unsigned char getBlue() const { return static_cast<unsigned char>(mValue); }
    constexpr unsigned char getAlphaByte() const { return static_cast<unsigned char>(mValue >> 24); }

    // The channel byte divided by 255.
    float getRedFloat() const { return getRed() / 255.0f; }
    float getGreenFloat() const { return getGreen() / 255.0f; }
    float getBlueFloat() const { return getBlue() / 255.0f; }
    float getAlpha() const { return getAlphaByte() / 255.0f; }

    // Per channel (a * b) >> 8, so white times white gives 254.
    Color operator*(const Color& o) const;
    // Per channel sum and difference, modulo 256.
    Color operator+(const Color& o) const;
    Color operator-(const Color& o) const;
    // Per channel integer division, truncated. A zero channel in the divisor
    // gives 255 in that channel.
    Color operator/(const Color& o) const;

    Color& operator*=(const Color& o) { return *this = *this * o; }
    Color& operator+=(const Color& o) { return *this = *this + o; }
    Color& operator-=(const Color& o) { return *this = *this - o; }
    Color& operator/=(const Color& o) { return *this = *this / o; }

    constexpr bool operator==(const Color& o) const { return mValue == o.mValue; }
    constexpr bool operator!=(const Color& o) const { return mValue != o.mValue; }

    // f * 255 truncated toward zero, its low 8 bits; NaN and infinities give 0.
    static unsigned char floatToByte(float f);

private:
    uint32_t mValue = 0;
};

} // namespace ZK
