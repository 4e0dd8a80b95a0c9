/*
 * Derives tick count, performance counter and their frequency from one monotonic nanosecond clock,
 * and sleeps through signal interruptions.
 */
#include "timing.h"

#include <cerrno>
#include <ctime>

namespace ZK::Platform {

namespace {
uint64_t monotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<uint64_t>(ts.tv_nsec);
}
} // namespace

uint32_t getTickCount()
{
    return static_cast<uint32_t>(monotonicNanoseconds() / 1000000ULL);
}

void sleepMilliseconds(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // 1500 ms becomes 1 s and 500000000 ns.
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the remaining time back into ts, so the loop sleeps just the
    // rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

uint64_t getPerformanceCounter()
{
    return monotonicNanoseconds();
}

uint64_t getPerformanceFrequency()
{
    return 1000000000ULL;
}

} // namespace ZK::Platform
