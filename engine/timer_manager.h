#pragma once
#include "singleton.h"

#include <cstdint>

namespace ZK {

// The high-resolution counter behind the engine's clocks: a monotonic tick
// count and the ticks per second. Tests may put their own counter in place
// (nullptr puts the monotonic clock back).
using TickSource = int64_t (*)();
int64_t getClockTicks();
int64_t getClockFrequency();
void setClockSource(TickSource source, int64_t frequency);

// The frame clock: measures the time between two frame updates and hands out
// a step capped at 0.1 s. Updated on the main thread only.
class TimerManager : public Singleton<TimerManager>
{
public:
    TimerManager();

    void update();
    // The last frame step in seconds, never more than 0.1.
    float getFrameTime() const { return mFrameTime < 0.1f ? mFrameTime : 0.1f; }
    // The raw counter now.
    int64_t getTicks() const { return getClockTicks(); }

private:
    float mFrameTime = 0.0f;
    int64_t mFrequency = 0;
    int64_t mLastTicks = 0;
};

// A stopwatch.
class WTimer
{
public:
    WTimer() { reset(); }
    virtual ~WTimer() = default;

    void reset();
    // Seconds since the last reset.
    float getElapsed() const;

private:
    int64_t mStartTicks = 0;
    int64_t mFrequency = 1;
};

} // namespace ZK
