/*
 * Turns a swappable tick counter into milliseconds, frame steps and stopwatch times. The source
 * and its frequency sit in atomics, so a replacement counter serves later readings.
 * TimerManager::update measures from one call to the next, WTimer from its last reset.
 */
#include "timer_manager.h"

#include "platform/timing.h"
#include "press_clock.h"

#include <atomic>

namespace ZK {

namespace {

int64_t monotonicTicks()
{
    return static_cast<int64_t>(Platform::getPerformanceCounter());
}

std::atomic<TickSource> gTickSource{&monotonicTicks};
std::atomic<int64_t> gFrequency{static_cast<int64_t>(Platform::getPerformanceFrequency())};

} // namespace

int64_t getClockTicks()
{
    return gTickSource.load(std::memory_order_acquire)();
}

int64_t getClockFrequency()
{
    return gFrequency.load(std::memory_order_acquire);
}

uint32_t getClockMilliseconds()
{
    const int64_t ticks = getClockTicks();
    const int64_t frequency = getClockFrequency();
    // Whole seconds apart first: ticks times a thousand would overflow.
    const int64_t milliseconds = (ticks / frequency) * 1000 + (ticks % frequency) * 1000 / frequency;
    // Wraps to 0 after 2^32 milliseconds, about 49.7 days, so across the wrap only differences
    // taken in uint32_t hold.
    return static_cast<uint32_t>(static_cast<uint64_t>(milliseconds));
}

void setClockSource(TickSource source, int64_t frequency)
{
    if (source == nullptr || frequency <= 0) {
        source = &monotonicTicks;
        frequency = static_cast<int64_t>(Platform::getPerformanceFrequency());
    }
    // The frequency goes first: whoever loads the new source then also finds its frequency. That
    // is why getClockMilliseconds takes the ticks before the frequency.
    gFrequency.store(frequency, std::memory_order_release);
    gTickSource.store(source, std::memory_order_release);
}

// The clock is monotonic and the same on every processor, so the main thread
// is not pinned to one processor.
TimerManager::TimerManager() : mFrequency(getClockFrequency()), mLastTicks(getClockTicks())
{
}

void TimerManager::update()
{
    const int64_t now = getClockTicks();
    const long double step = static_cast<long double>(now - mLastTicks) / static_cast<long double>(mFrequency);
    // A counter that went back gives a step of 0, not a negative one.
    mFrameTime = step < 0 ? 0.0f : static_cast<float>(step);
    mLastTicks = now;
}

void WTimer::reset()
{
    mFrequency = getClockFrequency();
    mStartTicks = getClockTicks();
}

float WTimer::getElapsed() const
{
    const float ticks = static_cast<float>(getClockTicks() - mStartTicks);
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(mFrequency));
}

} // namespace ZK
