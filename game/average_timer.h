#pragma once
#include "timer_manager.h"

// A stopwatch that publishes the average of its samples: each sample adds the
// time since the last start; once the samples add up to more than the period,
// or there are more of them than the limit, their average becomes the
// published one and the sum starts again. The statistics overlay reads the
// published average. Main thread only.
class AverageTimer : public ZK::WTimer
{
public:
    // Restarts the stopwatch.
    void start() { reset(); }
    // Adds the time since the last start as one sample.
    void sample();
    void setPeriod(float seconds) { mPeriod = seconds; }

    // The last published average in seconds (0 before the first).
    float getAverage() const { return mAverage; }

private:
    unsigned mCount = 0;
    float mAverage = 0.0f;
    float mSum = 0.0f;
    float mPeriod = 1.0f;
    unsigned mLimit = 200;
};
