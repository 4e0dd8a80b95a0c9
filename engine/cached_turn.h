#pragma once
#include "vector2.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace ZK {

// The cosine and sine of an angle in degrees, kept while the angle stays:
// most sprites keep their angle while they move.
struct CachedTurn
{
    float angle = 0.0f;
    float cos = 1.0f;
    float sin = 0.0f;
    bool known = false;

    void update(float degrees)
    {
        if (known && std::bit_cast<std::uint32_t>(angle) == std::bit_cast<std::uint32_t>(degrees))
            return;
        const float a = degrees * DEG_TO_RAD;
        cos = std::cos(a);
        sin = std::sin(a);
        angle = degrees;
        known = true;
    }
};

} // namespace ZK
