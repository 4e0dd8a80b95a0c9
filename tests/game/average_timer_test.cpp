#include "average_timer.h"

#include "timer_manager.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A clock in microseconds that moves only when the test moves it.
int64_t sMicroseconds = 0;
int64_t heldClock()
{
    return sMicroseconds;
}

// Samples of a fixed length, each measured from a fresh start: the average
// is published by the sample that takes the sum past the period (0.33 s), or
// by the one that takes the count past 200, and stays until the next.
TEST(AverageTimerTest, PublishesWhenTheSumPassesThePeriodOrTheCountTheLimit)
{
    ZK::setClockSource(heldClock, 1000000);
    struct Case
    {
        int64_t sampleMicroseconds;
        int publishedAt;
        float average;
    } cases[] = {
        {100000, 4, 0.1f},  // 0.3 s after three samples is not past 0.33 s
        {200000, 2, 0.2f},
        {500000, 1, 0.5f},
        {10, 201, 0.00001f}, // tiny samples: the count decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleMicroseconds);
        AverageTimer timer;
        timer.setPeriod(0.33f);
        for (int n = 1; n <= c.publishedAt; ++n) {
            timer.start();
            sMicroseconds += c.sampleMicroseconds;
            timer.sample();
            if (n < c.publishedAt) {
                ASSERT_EQ(timer.getAverage(), 0.0f) << "sample " << n;
            }
        }
        EXPECT_NEAR(timer.getAverage(), c.average, c.average * 1e-3f);
        // The sum starts again: the next publication needs as many samples.
        for (int n = 1; n < c.publishedAt; ++n) {
            timer.start();
            sMicroseconds += c.sampleMicroseconds;
            timer.sample();
        }
        EXPECT_NEAR(timer.getAverage(), c.average, c.average * 1e-3f) << "kept until the next publication";
    }
    ZK::setClockSource(nullptr, 0);
}

// A sample measures from the last start, not from the last sample.
TEST(AverageTimerTest, SampleMeasuresFromTheLastStart)
{
    ZK::setClockSource(heldClock, 1000000);
    AverageTimer timer;
    timer.setPeriod(0.0f);
    sMicroseconds += 400000;
    timer.start();
    sMicroseconds += 50000;
    timer.sample();
    EXPECT_NEAR(timer.getAverage(), 0.05f, 1e-6f);
    ZK::setClockSource(nullptr, 0);
}

} // namespace
