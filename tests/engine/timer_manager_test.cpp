/*
 * Drives the frame timer and the elapsed-time timer from a fake counter that the tests move by
 * hand, so the expected times are known. A last test reads real time instead.
 */
#include "timer_manager.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

int64_t gFakeTicks = 0;
int64_t fakeTicks()
{
    return gFakeTicks;
}

// A fake counter with 1000 ticks per second for the test's lifetime.
class FakeClock : public testing::Test
{
protected:
    void SetUp() override
    {
        gFakeTicks = 5000;
        ZK::setClockSource(&fakeTicks, 1000);
    }
    // Without this, WTimerRealClockTest could read the fake counter, which stands still during its
    // sleep.
    void TearDown() override { ZK::setClockSource(nullptr, 0); }
};

using TimerManagerTest = FakeClock;
using WTimerTest = FakeClock;

} // namespace

TEST_F(TimerManagerTest, FrameStepIsCappedAndNeverNegative)
{
    ZK::TimerManager timers;
    EXPECT_EQ(timers.getFrameTime(), 0.0f); // before the first update

    struct Case
    {
        int64_t advance;
        float expected;
    };
    // At 1000 ticks per second, 250 ticks would be 0.25 s but are capped at 0.1. After the step
    // back by 40, 33 ticks give 0.033, so measuring resumes from the lowered counter.
    const Case cases[] = {
        {16, 0.016f}, {250, 0.1f}, {100, 0.1f}, {99, 0.099f}, {0, 0.0f}, {-40, 0.0f}, {33, 0.033f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advance);
        gFakeTicks += c.advance;
        timers.update();
        EXPECT_NEAR(timers.getFrameTime(), c.expected, 1e-6f);
        EXPECT_GE(timers.getFrameTime(), 0.0f);
    }
    EXPECT_EQ(timers.getTicks(), gFakeTicks);
}

TEST_F(WTimerTest, ElapsedFollowsTheCounterSinceReset)
{
    ZK::WTimer timer;
    EXPECT_EQ(timer.getElapsed(), 0.0f);
    gFakeTicks += 1500;
    EXPECT_FLOAT_EQ(timer.getElapsed(), 1.5f);
    timer.reset();
    gFakeTicks += 250;
    EXPECT_FLOAT_EQ(timer.getElapsed(), 0.25f);
}

TEST(WTimerRealClockTest, ElapsedFollowsRealTime)
{
    ZK::WTimer timer;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const float elapsed = timer.getElapsed();
    // The bounds leave slack for clock granularity below and a busy machine above.
    EXPECT_GE(elapsed, 0.029f);
    EXPECT_LT(elapsed, 5.0f);
}
