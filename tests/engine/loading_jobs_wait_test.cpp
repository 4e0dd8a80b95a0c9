// The tests' waits for the loading jobs (tests/support/loading_jobs.h): one
// deadline a test, shared by all its waits, and a budget a program for the
// tests that gave up. Each runs on a clock of its own that moves with every
// reading, so no test sleeps for minutes.
#include "job_manager.h"

#include "alloc_operators.h"
#include "function.h"
#include "support/loading_jobs.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::seconds;
using TimePoint = ZKTest::TestDeadline::Clock::time_point;

// A clock that moves `step` at each reading.
struct SteppedClock
{
    explicit SteppedClock(seconds step) : step(step) {}
    ZKTest::TestDeadline::Now reader()
    {
        return [this] {
            ++readings;
            now += step;
            return now;
        };
    }
    seconds step;
    TimePoint now{};
    int readings = 0;
};

// A load that never ends until the test lets it.
struct StuckLoad
{
    std::atomic<bool> released{false};
    void work()
    {
        while (!released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// What a test reported while `run` ran, into `reported` and not into the
// real test's results.
template <class Run>
void reportInto(testing::TestPartResultArray* reported, Run run)
{
    testing::ScopedFakeTestPartResultReporter intercept(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, reported);
    run();
}

} // namespace

// A first wait ends well inside the test's bound; a stuck load met next gives
// up at the test's deadline (not a bound after its own start), failing the
// test fatally with what the game was doing; a wait after it in the same test
// does not wait at all.
TEST(LoadingJobsWaitTest, AStuckLoadGivesUpAtTheTestsDeadlineOnceAndLaterWaitsDoNotWait)
{
    SteppedClock clock(seconds(1));
    ZKTest::TestDeadline deadline(clock.reader());
    ZKTest::ScopedTestDeadline current(deadline);
    deadline.startTest(ZKTest::kTestBound);
    const TimePoint start = clock.now;

    ZK::JobManager jobs;
    StuckLoad load;
    jobs.addJob(ZK_NEW ZK::Function<StuckLoad>(&load, &StuckLoad::work))->start();

    bool firstWait = false, stuckWait = true, laterWait = true;
    TimePoint gaveUpAt{};
    int readingsAtGiveUp = 0;
    testing::TestPartResultArray reported;
    reportInto(&reported, [&] {
        firstWait = ZKTest::waitUntil([&] { return clock.now >= start + ZKTest::kTestBound - seconds(40); },
                                      [] { return std::string("the first wait"); });
        stuckWait = ZKTest::waitForLoadingJobs(jobs, [] { return std::string("the game: state Map (loading)"); });
        gaveUpAt = clock.now;
        readingsAtGiveUp = clock.readings;
        laterWait = ZKTest::waitForLoadingJobs(jobs, [] { return std::string("the later wait"); });
    });
    load.released = true;
    jobs.clear();

    EXPECT_TRUE(firstWait);
    EXPECT_FALSE(stuckWait);
    EXPECT_FALSE(laterWait);
    EXPECT_TRUE(deadline.gaveUp());
    EXPECT_EQ(gaveUpAt - start, ZKTest::kTestBound) << "given up at the first reading past the test's deadline";
    EXPECT_EQ(clock.readings, readingsAtGiveUp) << "the later wait read the clock: it waited";
    ASSERT_EQ(reported.size(), 1) << "one failure for the test, from the wait that gave up";
    const testing::TestPartResult& failure = reported.GetTestPartResult(0);
    EXPECT_TRUE(failure.fatally_failed());
    EXPECT_THAT(failure.message(), testing::HasSubstr("the game: state Map (loading)"));
    EXPECT_THAT(failure.message(),
                testing::HasSubstr(std::to_string(ZKTest::kTestBound.count()) + " s from its start"));

    // The next test waits afresh.
    deadline.startTest(ZKTest::kTestBound);
    EXPECT_FALSE(deadline.gaveUp());
    EXPECT_TRUE(ZKTest::waitForLoadingJobs(jobs));
}

// Once a test of the program gave up, the later tests share what is left of
// kStuckBudget, the first stuck one having had its whole bound: a program
// with any number of stuck tests ends. Tests that do not give up cost the
// budget nothing.
TEST(LoadingJobsWaitTest, TestsAfterOneThatGaveUpShareWhatIsLeftOfTheProgramsBudget)
{
    const seconds test = ZKTest::kTestBound;
    const seconds longTest = ZKTest::kLongTestBound;
    const seconds budget = ZKTest::kStuckBudget;
    // The table's third stuck test has what is left after two, the fourth
    // none.
    static_assert(ZKTest::kStuckBudget > 2 * ZKTest::kTestBound && ZKTest::kStuckBudget < 3 * ZKTest::kTestBound);
    struct Test
    {
        seconds bound;
        bool stuck;
        seconds expected;
    };
    struct Case
    {
        const char* name;
        std::vector<Test> tests;
    } cases[] = {
        {"stuck tests one after the other",
         {{test, false, test}, {test, true, test}, {test, false, std::min(test, budget - test)},
          {test, true, std::min(test, budget - test)}, {test, true, std::max(budget - 2 * test, seconds(0))},
          {test, true, seconds(0)}, {longTest, true, seconds(0)}}},
        {"a long test stuck first",
         {{longTest, true, longTest}, {test, true, seconds(0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteppedClock clock(seconds(1));
        ZKTest::TestDeadline deadline(clock.reader());
        ZKTest::ScopedTestDeadline current(deadline);
        bool anyGaveUp = false;
        for (size_t i = 0; i < c.tests.size(); ++i) {
            SCOPED_TRACE("test " + std::to_string(i));
            const Test& t = c.tests[i];
            deadline.startTest(t.bound);
            const TimePoint start = clock.now;
            EXPECT_EQ(deadline.bound(), t.expected);
            if (!t.stuck)
                continue;
            testing::TestPartResultArray reported;
            reportInto(&reported, [&] {
                while (ZKTest::keepWaiting([] { return std::string("the stuck load"); })) {
                }
            });
            EXPECT_EQ(clock.now - start, std::max(t.expected, seconds(1))) << "given up at the deadline";
            ASSERT_EQ(reported.size(), 1);
            EXPECT_THAT(reported.GetTestPartResult(0).message(), testing::HasSubstr("the stuck load"));
            if (anyGaveUp && t.expected < t.bound)
                EXPECT_THAT(reported.GetTestPartResult(0).message(),
                            testing::HasSubstr("earlier tests of this program gave up"));
            anyGaveUp = true;
        }
    }
}
