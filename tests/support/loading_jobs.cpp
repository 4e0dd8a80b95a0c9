/*
 * Holds the program-wide state behind the tests' waits: a pointer to the deadline in force and a
 * flag that a load was left running. The first wait to give up in a test adds that test's elapsed
 * time to mLost, which startTest takes off later bounds. Nothing here clears the flag, so once it
 * is set endLoadingJobs returns false without touching the jobs.
 */
#include "support/loading_jobs.h"

#include <gtest/gtest.h>

namespace ZKTest {

namespace {

bool gJobLeft = false;

TestDeadline*& currentDeadline()
{
    static TestDeadline programs;
    static TestDeadline* current = &programs;
    return current;
}

long long wholeSeconds(TestDeadline::Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

} // namespace

// mNow is declared before mStart, so it is already set when mStart calls it.
TestDeadline::TestDeadline(Now now)
    : mNow(std::move(now)), mStart(mNow()), mBound(kTestBound)
{
}

TestDeadline& TestDeadline::current()
{
    return *currentDeadline();
}

void TestDeadline::startTest(std::chrono::seconds bound)
{
    mStart = mNow();
    mBound = bound;
    mClipped = false;
    mGaveUp = false;
    // With bounds of 420 s, one stuck test leaves 900 - 420 = 480 s and the next keeps its 420;
    // after two, 60 s are left and the bound is clipped to 60.
    if (mLost > Clock::duration::zero()) {
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(kStuckBudget - mLost);
        if (left < bound) {
            mBound = std::max(left, std::chrono::seconds(0));
            mClipped = true;
        }
    }
}

bool TestDeadline::keepWaiting(const std::function<std::string()>& what)
{
    if (mGaveUp)
        return false;
    const Clock::time_point now = mNow();
    if (now < mStart + mBound)
        return true;
    // Set before what() runs, so a wait made inside it returns at once.
    mGaveUp = true;
    mLost += now - mStart;
    const std::string why =
        mClipped ? "what was left of the program's " + std::to_string(kStuckBudget.count()) +
                       " s for tests whose waits gave up, " + std::to_string(mBound.count()) +
                       " s: earlier tests of this program gave up waiting"
                 : std::to_string(mBound.count()) + " s from its start";
    const std::string message = "gave up waiting " + std::to_string(wholeSeconds(now - mStart)) +
                                " s into the test, at its deadline (" + why + "; tests/support/loading_jobs.h); " +
                                (what ? what() : std::string("(nothing said what it waited for)"));
    // FAIL() returns from the enclosing function without a value, so it needs a void lambda here.
    [&] { FAIL() << message; }();
    return false;
}

bool endLoadingJobs(ZK::JobManager& jobs, const std::function<std::string()>& what)
{
    if (!gJobLeft && waitForLoadingJobs(jobs, what)) {
        jobs.clear();
        return true;
    }
    if (gJobLeft)
        return false;
    gJobLeft = true;
    ADD_FAILURE() << "a loading job still ran at the test's end and is left running, with everything it may use; "
                     "the program's later tests are skipped and it ends once its report is written "
                     "(tests/support/loading_jobs.h): "
                  << (what ? what() : std::to_string(jobs.getJobCount()) + " loading job(s) not ended");
    return false;
}

bool jobLeftRunning()
{
    return gJobLeft;
}

ScopedTestDeadline::ScopedTestDeadline(TestDeadline& deadline) : mOld(currentDeadline())
{
    currentDeadline() = &deadline;
}

ScopedTestDeadline::~ScopedTestDeadline()
{
    currentDeadline() = mOld;
}

} // namespace ZKTest
