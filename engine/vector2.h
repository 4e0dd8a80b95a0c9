#pragma once
#include <cmath>

// Two 32-bit ints: window sizes, pixel and mouse positions.
struct Point
{
    int x = 0;
    int y = 0;

    Point() = default;
    Point(int px, int py) : x(px), y(py) {}

    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point& other) const { return x != other.x || y != other.y; }
};

namespace ZK {

// The angle constants, all derived from the float pi 3.1415927 in double
// precision and rounded to float.
inline constexpr float PI = 3.1415927f;
inline constexpr float TWO_PI = static_cast<float>(static_cast<double>(PI) * 2.0);
inline constexpr float HALF_PI = static_cast<float>(static_cast<double>(PI) * 0.5);
inline constexpr float DEG_TO_RAD = static_cast<float>(static_cast<double>(PI) / 180.0);
inline constexpr float RAD_TO_DEG = static_cast<float>(180.0 / static_cast<double>(PI));

// The engine's 2-D float vector: positions, sizes, scales and velocities.
class Vector2
{
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float px, float py) : x(px), y(py) {}

    void set(float px, float py)
    {
        x = px;
        y = py;
    }

    Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(float s) const { return Vector2(x / s, y / s); }
    // Component-wise product.
    Vector2 operator*(const Vector2& o) const { return Vector2(x * o.x, y * o.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }

    Vector2& operator+=(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }

    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }

    // Writes (-x, -y).
    void negate()
    {
        x = -x;
        y = -y;
    }

    float length() const
    {
        const float sum = static_cast<float>(static_cast<double>(x) * x + static_cast<double>(y) * y);
        return std::sqrt(sum);
    }

    float distance(const Vector2& other) const
    {
        const float dx = x - other.x;
        const float dy = y - other.y;
        return Vector2(dx, dy).length();
    }

    float dot(const Vector2& o) const
    {
        return static_cast<float>(static_cast<double>(x) * o.x + static_cast<double>(y) * o.y);
    }

    // The signed angle in radians from this vector to b.
    float angleTo(const Vector2& b) const { return std::atan2(x * b.y - b.x * y, x * b.x + y * b.y); }

    // Turns the vector in place by angleDegrees about (centerX, centerY); a
    // positive angle turns +x towards +y (clockwise on a y-down screen).
    Vector2& rotate(float angleDegrees, float centerX, float centerY)
    {
        const float a = angleDegrees * DEG_TO_RAD;
        const double c = static_cast<float>(std::cos(static_cast<double>(a)));
        const double s = static_cast<float>(std::sin(static_cast<double>(a)));
        const double dx = static_cast<float>(x - centerX);
        const double dy = static_cast<float>(y - centerY);
        x = static_cast<float>(c * dx - s * dy + centerX);
        y = static_cast<float>(s * dx + c * dy + centerY);
        return *this;
    }

    // A copy turned by angleDegrees about pivot; this vector is unchanged.
    Vector2 getRotated(float angleDegrees, const Vector2& pivot) const
    {
        Vector2 result(*this);
        result.rotate(angleDegrees, pivot.x, pivot.y);
        return result;
    }

    // Scales to length 1; a zero vector stays (0, 0).
    Vector2& normalize()
    {
        const float len = length();
        if (len > 0.0f) {
            const float inv = 1.0f / len;
            x *= inv;
            y *= inv;
        }
        return *this;
    }

    // Both components truncated toward zero.
    Point toInt() const { return Point(static_cast<int>(x), static_cast<int>(y)); }
};

// a * (1 - t) + b * t.
inline Vector2 lerp(const Vector2& a, const Vector2& b, float t)
{
    return (a * (1.0f - t)) + (b * t);
}

} // namespace ZK
