#pragma once
#include <cstdint>

namespace ZK::Platform {

// Milliseconds on a monotonic clock (wraps after about 49 days, like a tick count).
uint32_t getTickCount();

// Sleeps whole milliseconds; 0 or less returns at once.
void sleepMilliseconds(int milliseconds);

// A monotonic high-resolution counter and its ticks per second.
uint64_t getPerformanceCounter();
uint64_t getPerformanceFrequency();

} // namespace ZK::Platform
