#pragma once
#include <cstdint>

namespace ZK {

// The engine's clock (getClockTicks) in milliseconds, wrapping at 2^32: the
// time stamps of the presses and of the frames the player saw are taken on
// it, so a test's counter moves them with its frames. Compare two of them by
// their signed difference.
uint32_t getClockMilliseconds();

} // namespace ZK
