#pragma once
// Waiting for the loading jobs, each on a thread of its own, and for other
// threads of the game: every wait of a test ends at one deadline of wall time
// that starts with the test (a count of frames or polls beside them is one
// too, and a short one on a busy machine). The first wait that gives up fails
// the test fatally with what the caller says the game was doing; every later
// wait of the same test gives up at once, so a stuck load costs its test the
// bound once, not once a wait.
//
// A load still running at its test's end is left running
// (endLoadingJobs): its thread is never joined, and the fixture keeps
// everything the load may use (ForJobs). The test fails, the program's later
// tests are skipped, and the program ends with exit status 1 as soon as its
// report is written, without the static objects' destructors and the leak
// check (tests/support/listeners/test_deadline.cpp).
#include "job_manager.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace ZKTest {

// The bounds, all of them here. A healthy test never meets them: the longest
// cases outside the long suites (the level replays drawn by GL, the falling
// targets' level) take 35 s of wall time in the plain build and 40 to 71 s
// under AddressSanitizer on a machine as loaded as two tests to a core, their
// programs about 4 minutes; the play-through takes up to 7 minutes under the
// sanitizers beside the other tests (docs/performance.md).
//
// A test's bound, from its start, when ctest runs a program's tests in one
// entry of 40 minutes: six times the longest case under the sanitizers.
inline constexpr std::chrono::seconds kTestBound{420};
// The bound of a test of `-DZK_TEST_ENTRIES=case`, under ctest's 5 minutes a
// case, with a minute left for the failure's message, the tear-down, the leak
// check and the report (ctest tells the case by ZK_TEST_ENTRY=case).
inline constexpr std::chrono::seconds kCaseBound{240};
// The bound of a suite with a ctest entry of its own and 30 minutes
// (ZK_TEST_LONG_ENTRY in tests/CMakeLists.txt: the play-through), with 5
// minutes left for the rest of its entry.
inline constexpr std::chrono::seconds kLongTestBound{1500};
// What all the tests of one program may lose to waits that gave up: the first
// such test has its whole bound, the later ones together what is left of
// this, and once it is spent every wait of the program that would wait gives
// up at once. Two stuck tests' whole bounds and a little: with the program's
// own quarter of an hour at most under the sanitizers on a busy machine, a
// program with any number of tests whose waits give up still ends inside
// ctest's 40 minutes and writes its report. A test whose load still runs at
// its end is the program's last (endLoadingJobs).
inline constexpr std::chrono::seconds kStuckBudget{900};

// The deadline of the running test, shared by all its waits. The program's
// one (current()) is started at each test's start by a listener linked into
// every test program (tests/support/listeners/test_deadline.cpp); used from
// the test's own thread only.
class TestDeadline
{
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // Started as for a test of kTestBound now; `now` reads the time (the
    // steady clock, or a test's own).
    explicit TestDeadline(Now now = Clock::now);

    // The one every wait uses; replaced for its life by a ScopedTestDeadline.
    static TestDeadline& current();

    // A test starts: its waits end `bound` from now, or earlier once a test
    // of the program gave up, at what is left of kStuckBudget.
    void startTest(std::chrono::seconds bound);
    // True while the running test's waits may go on: its deadline has not
    // passed and none of them gave up. The first call that finds the deadline
    // passed fails the test fatally, saying how long the test had and
    // `what()` (what the game was doing), and charges the test's time to the
    // program's budget; later calls of the test are false at once and report
    // nothing more.
    bool keepWaiting(const std::function<std::string()>& what);
    // Whether a wait of the running test gave up (the test has failed then).
    bool gaveUp() const { return mGaveUp; }
    // How long the running test's waits have, from its start.
    std::chrono::seconds bound() const { return mBound; }
    // When they end. A wait on another thread (a loading job's) reads it on
    // the test's thread before that thread starts, and ends then too.
    Clock::time_point at() const { return mStart + mBound; }

private:
    Now mNow;
    Clock::time_point mStart;
    std::chrono::seconds mBound;
    bool mClipped = false;
    bool mGaveUp = false;
    // What the program's tests lost to waits that gave up; none gave up while
    // it is zero.
    Clock::duration mLost{0};
};

// Makes `deadline` the current one for its life (the tests of the waits).
class ScopedTestDeadline
{
public:
    explicit ScopedTestDeadline(TestDeadline& deadline);
    ~ScopedTestDeadline();
    ScopedTestDeadline(const ScopedTestDeadline&) = delete;
    ScopedTestDeadline& operator=(const ScopedTestDeadline&) = delete;

private:
    TestDeadline* mOld;
};

// Whether the running test may wait on: false once one of its waits gave up
// (it failed then) or its deadline passed (it fails now, with `what()`). A
// helper that runs frames or waits in series stops when this is false.
inline bool keepWaiting(const std::function<std::string()>& what)
{
    return TestDeadline::current().keepWaiting(what);
}
// When the running test's waits end (TestDeadline::at()).
inline TestDeadline::Clock::time_point testDeadline()
{
    return TestDeadline::current().at();
}
// Whether a wait of the running test gave up; a helper that waits in series
// does nothing more then.
inline bool waitsGaveUp()
{
    return TestDeadline::current().gaveUp();
}

// Polls `done` every millisecond until it holds (true), at most until the
// running test's deadline (false, the test failed with `what()`).
template <class Done>
bool waitUntil(Done done, const std::function<std::string()>& what)
{
    while (!done()) {
        if (!keepWaiting(what))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits until every job of `jobs` has ended (update() deletes the ended
// ones), at most until the running test's deadline; false when one still
// runs then, the test failed with `what()` (or the count of jobs not ended).
inline bool waitForLoadingJobs(ZK::JobManager& jobs, const std::function<std::string()>& what = {})
{
    return waitUntil([&] { return jobs.update() == 0; },
                     [&] { return what ? what() : std::to_string(jobs.getJobCount()) + " loading job(s) not ended"; });
}

// Ends the loading jobs of `jobs` at a test's end, before its fixture's
// objects go: waits for them until the test's deadline (waitForLoadingJobs,
// at once when a wait of the test gave up), then deletes them; true. False
// when one still runs then, or when a job was left before: the job is left
// running, its thread never joined and `jobs` never emptied, and the caller
// deletes nothing the job may use (not `jobs` either: its destructor joins),
// as its objects held in ForJobs do by themselves. The test fails, saying
// `what()`; GoogleTest skips the program's later tests, which would make
// anew the singletons the job still uses, and the program ends once its
// report is written (tests/support/listeners/test_deadline.cpp).
bool endLoadingJobs(ZK::JobManager& jobs, const std::function<std::string()>& what = {});
// Whether a loading job was left running at the end of its test.
bool jobLeftRunning();

// Deletes an object of a fixture that a loading job may use, unless a job was
// left running (endLoadingJobs): the object is kept for the job then, to the
// program's end.
struct DeleteUnlessJobLeft
{
    DeleteUnlessJobLeft() = default;
    // From a std::unique_ptr's deleter, so a std::make_unique may be assigned.
    template <class T>
    DeleteUnlessJobLeft(std::default_delete<T>)
    {
    }
    template <class T>
    void operator()(T* object) const
    {
        if (!jobLeftRunning())
            delete object;
    }
};
// A fixture's object that a loading job may use.
template <class T>
using ForJobs = std::unique_ptr<T, DeleteUnlessJobLeft>;
template <class T, class... Args>
ForJobs<T> makeForJobs(Args&&... args)
{
    return ForJobs<T>(new T(std::forward<Args>(args)...));
}

// Runs `undo` as it goes: a fixture's way back from a change to the
// program's state that its loads may rely on (a clock, a singleton), held in
// ForJobs so that a load left running keeps the change.
class ScopedUndo
{
public:
    explicit ScopedUndo(std::function<void()> undo) : mUndo(std::move(undo)) {}
    ~ScopedUndo()
    {
        if (mUndo)
            mUndo();
    }
    ScopedUndo(const ScopedUndo&) = delete;
    ScopedUndo& operator=(const ScopedUndo&) = delete;

private:
    std::function<void()> mUndo;
};

} // namespace ZKTest
