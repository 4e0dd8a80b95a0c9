/*
 * Applies arithmetic to each edge separately; nothing orders the edges, so right may lie below
 * left.
 */
#pragma once

namespace ZK {

// A rectangle as four floats: left, top, right, bottom.
struct Rect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float l, float t, float r, float b)
        : left(l)
        , top(t)
        , right(r)
        , bottom(b)
    {
    }

    // Scales about the origin, so the position moves too: (1, 2, 3, 4) * 2 gives (2, 4, 6, 8).
    constexpr Rect operator*(float s) const { return Rect(left * s, top * s, right * s, bottom * s); }
    constexpr Rect operator+(const Rect& o) const
    {
        return Rect(left + o.left, top + o.top, right + o.right, bottom + o.bottom);
    }
    constexpr Rect operator-(const Rect& o) const
    {
        return Rect(left - o.left, top - o.top, right - o.right, bottom - o.bottom);
    }
    // Exact float comparison, without tolerance.
    constexpr bool operator==(const Rect& o) const = default;
};

} // namespace ZK
