#pragma once
#include <climits>
#include <cmath>

namespace ZK {

// v truncated toward zero, held to the int range (NaN gives 0): a plain cast
// of a value outside the range is undefined.
inline int saturatingInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

} // namespace ZK
