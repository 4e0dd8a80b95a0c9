// The tests' waits for the loading jobs (tests/support/loading_jobs.h): one
// deadline a test, shared by all its waits, and a budget a program for the
// tests that gave up. Each runs on a clock of its own that moves with every
// reading, so no test sleeps for minutes. A load still running at its test's
// end ends the program with its report.
#include "job_manager.h"

#include "alloc_operators.h"
#include "application.h"
#include "function.h"
#include "local_reader.h"
#include "report_assert.h"
#include "support/loading_jobs.h"
#include "support/media_root.h"
#include "support/scoped_clock_source.h"
#include "support/temp_dir.h"
#include "timer_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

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

namespace {

// A load that waits for a release its test never gives, looking at its own
// flag every 10 ms until the program ends.
struct NeverReleasedLoad
{
    std::atomic<bool> released{false};
    void work()
    {
        while (!released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

// An object that counts its deletions.
struct CountedObject
{
    explicit CountedObject(int* deletions) : deletions(deletions) {}
    ~CountedObject() { ++*deletions; }
    int* deletions;
};

// The `name`d test case of a GoogleTest report.
pugi::xml_node reportedCase(const pugi::xml_document& report, const char* name)
{
    return report.select_node(("//testcase[@name='" + std::string(name) + "']").c_str()).node();
}

// Whether this program runs as the one a test of this suite started again to
// run the test case `name` in (ZK_LEFT_LOAD_CHILD names it).
bool runsAsChild(const char* name)
{
    const char* child = std::getenv("ZK_LEFT_LOAD_CHILD");
    return child != nullptr && std::string(child) == name;
}

// How the program started again ended: its exit status, what it printed and
// its report.
struct ChildRun
{
    int status = 0;
    std::string printed;
    pugi::xml_document report;
};

// Starts this program again to run the test case `name` of this suite, then
// the one defined after every case that leaves a load (skipped there), with
// its temporary folders made under `temp`; its report and output go to
// `folder`. Waits for its end at most until the test's deadline (a fatal
// failure then, and the program killed), and checks what a program whose
// load was left running at the end of `name` does: it ends with exit status
// 1 and its report, in which `name` failed saying that its load, described
// as `load`, was left running, and the later case was skipped.
void runAgainWithALoadLeft(const char* name, const std::filesystem::path& folder, const std::filesystem::path& temp,
                           const char* load, ChildRun& run)
{
    const std::string report = (folder / "report.xml").string();
    const std::string printed = (folder / "printed.txt").string();
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "GTEST_", 6) != 0 && std::strncmp(*variable, "TMPDIR=", 7) != 0)
            environment.emplace_back(*variable);
    environment.emplace_back(std::string("ZK_LEFT_LOAD_CHILD=") + name);
    environment.emplace_back("TMPDIR=" + temp.string());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=LoadingJobsLeftTest.") + name +
                         ":LoadingJobsLeftTest.ObjectsForTheLoadsAreDeletedWhileNoLoadWasLeft";
    std::string output = "--gtest_output=xml:" + report;
    char* argv[] = {self.data(), filter.data(), output.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);

    const bool ended = ZKTest::waitUntil([&] { return waitpid(child, &run.status, WNOHANG) == child; }, [&] {
        return std::string("the program with the load left running still ran; it printed:\n") +
               ZKTest::readWholeFile(printed);
    });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &run.status, 0);
        return;
    }
    run.printed = ZKTest::readWholeFile(printed);
    const std::string& text = run.printed;
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "; it printed:\n" << text;
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << text;

    ASSERT_TRUE(run.report.load_file(report.c_str())) << "no report; the program printed:\n" << text;
    const pugi::xml_node stuck = reportedCase(run.report, name);
    ASSERT_TRUE(stuck) << text;
    std::string failures;
    for (pugi::xml_node failure : stuck.children("failure"))
        failures += failure.attribute("message").value() + std::string("\n");
    EXPECT_THAT(failures, testing::HasSubstr("still ran at the test's end and is left running")) << text;
    EXPECT_THAT(failures, testing::HasSubstr(load)) << text;
    const pugi::xml_node later = reportedCase(run.report, "ObjectsForTheLoadsAreDeletedWhileNoLoadWasLeft");
    ASSERT_TRUE(later) << text;
    EXPECT_STREQ(later.attribute("result").value(), "skipped") << text;
}

constexpr const char* kReadingCase = "ALoadLeftRunningReadsItsMediaCopyDataFolderAndClockUntilTheProgramEnds";

// The clock of the load that reads its folders: it stands still.
constexpr int64_t kHeldTicks = 4242;
int64_t heldTicks()
{
    return kHeldTicks;
}

// Rounds of reads the load below has made.
std::atomic<int> gReadingRounds{0};

// A load as a game's reads its content, its saves and the clock, round after
// round until the program ends: a file of the media root (a copy of the
// content), a save file of the data folder XDG_DATA_HOME names, and the
// clock the test put in place. A read that fails is a fatal error, as the
// game's loads make it.
struct FolderReadingLoad
{
    void work()
    {
        for (;;) {
            ZK::LocalFile content;
            ZK_ASSERT(content.open(mediaRoot + "config.lua"), "the load's media copy is gone: " + mediaRoot);
            const char* home = std::getenv("XDG_DATA_HOME");
            ZK::LocalFile save;
            ZK_ASSERT(home != nullptr && save.open(std::string(home) + "/saved.txt"),
                      "the load's data folder is gone: " + std::string(home != nullptr ? home : "(none)"));
            ZK_ASSERT(ZK::getClockTicks() == kHeldTicks, "the load's clock was put back");
            ++gReadingRounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

// Polls `done` every millisecond for at most a minute of wall time; a child
// program's waits, which have no test's deadline to keep.
template <class Done>
bool withinAMinute(Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// In the program that runs the case of the reading load: the program's end,
// after every test (the skipped ones too) and before its report, waits until
// the load has read its folders twice more, so that anything the end of its
// test or the tests after it took from the load is missed then.
class ReadsAsTheProgramEnds : public testing::Environment
{
public:
    void TearDown() override
    {
        const int before = gReadingRounds.load();
        if (withinAMinute([before] { return gReadingRounds.load() >= before + 2; }))
            std::fprintf(stderr, "The load left running read its folders twice more as the program ended.\n");
        else
            std::fprintf(stderr, "The load left running made no more reads as the program ended.\n");
    }
};

const bool gReadsAsTheProgramEnds = [] {
    if (runsAsChild(kReadingCase))
        testing::AddGlobalTestEnvironment(new ReadsAsTheProgramEnds);
    return true;
}();

} // namespace

// A program whose load is still running at its test's end leaves it running
// and ends with its report: the test fails saying what was stuck, the later
// tests are skipped, and the program ends with status 1 once the report is
// written, without the exit's destructors, one of which (the job manager
// that lasts to the program's end) would wait for the load for ever. The
// program is this one, started again with this test and a later one, in
// which this test makes the stuck load.
TEST(LoadingJobsLeftTest, AProgramWhoseLoadIsStuckEndsWithItsReportAndSkipsItsLaterTests)
{
    if (runsAsChild(test_info_->name())) {
        // The test's deadline has passed at the first look.
        SteppedClock clock(ZKTest::kTestBound);
        ZKTest::TestDeadline deadline(clock.reader());
        ZKTest::ScopedTestDeadline current(deadline);
        static ZK::JobManager jobs;
        ZKTest::ForJobs<NeverReleasedLoad> load = ZKTest::makeForJobs<NeverReleasedLoad>();
        jobs.addJob(ZK_NEW ZK::Function<NeverReleasedLoad>(load.get(), &NeverReleasedLoad::work))->start();
        EXPECT_FALSE(ZKTest::endLoadingJobs(jobs, [] { return std::string("the child's never released load"); }));
        EXPECT_TRUE(ZKTest::jobLeftRunning());
        return;
    }

    ZKTest::TempDir folder;
    ChildRun run;
    runAgainWithALoadLeft(test_info_->name(), folder.path(), folder.path(), "the child's never released load", run);
}

// A load left running keeps everything it reads, as a fixture holds it, up
// to the program's last instruction: the copy of the content its media root
// names, the data folder of its test (tests/support/listeners/
// fresh_data_home.cpp), XDG_DATA_HOME naming it, and its clock; neither the
// end of its test nor the tests skipped after it nor the program's end take
// them, and the program still ends with status 1 and its report. Its
// temporary folders go once it has ended. Whatever was taken would make the
// load's next read a fatal error, which ends the program with another status
// (255 or 133), and often before its report; its end waits for the load to
// read twice more.
TEST(LoadingJobsLeftTest, ALoadLeftRunningReadsItsMediaCopyDataFolderAndClockUntilTheProgramEnds)
{
    ASSERT_STREQ(test_info_->name(), kReadingCase);
    if (runsAsChild(test_info_->name())) {
        SteppedClock clock(ZKTest::kTestBound);
        ZKTest::TestDeadline deadline(clock.reader());
        ZKTest::ScopedTestDeadline current(deadline);
        // As the fixtures hold them (the upright copy of the shipped content).
        ZKTest::ForJobs<ZKTest::TempDir> copy = ZKTest::makeForJobs<ZKTest::TempDir>();
        const std::string media = ZKTest::writeUprightMedia(*copy, ZK_MEDIA_DIR);
        ASSERT_FALSE(media.empty());
        ZKTest::ForJobs<ZKTest::MediaRootOverride> root = ZKTest::makeForJobs<ZKTest::MediaRootOverride>(media);
        ZKTest::ForJobs<ZKTest::ScopedClockSource> ticks =
            ZKTest::makeForJobs<ZKTest::ScopedClockSource>(heldTicks, 1000);
        const char* home = std::getenv("XDG_DATA_HOME");
        ASSERT_NE(home, nullptr);
        std::ofstream(std::string(home) + "/saved.txt") << "a save";
        static ZK::JobManager jobs;
        static FolderReadingLoad load;
        jobs.addJob(ZK_NEW ZK::Function<FolderReadingLoad>(&load, &FolderReadingLoad::work))->start();
        ASSERT_TRUE(withinAMinute([] { return gReadingRounds.load() > 0; })) << "the load never read its folders";
        EXPECT_FALSE(ZKTest::endLoadingJobs(jobs, [] { return std::string("the child's load reading its folders"); }));
        return;
    }

    ZKTest::TempDir folder;
    const std::filesystem::path temp = folder.path() / "temp";
    std::filesystem::create_directory(temp);
    ChildRun run;
    ASSERT_NO_FATAL_FAILURE(
        runAgainWithALoadLeft(test_info_->name(), folder.path(), temp, "the child's load reading its folders", run));
    EXPECT_THAT(run.printed, testing::HasSubstr("read its folders twice more as the program ended")) << run.printed;
    EXPECT_THAT(run.printed, testing::Not(testing::HasSubstr("Assert occured"))) << run.printed;
    const auto left = [&temp] {
        std::string names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(temp, ec))
            names += entry.path().filename().string() + " ";
        return names;
    };
    ZKTest::waitUntil([&] { return left().empty(); },
                      [&] { return "the program's temporary folders stayed after its end: " + left(); });
}

// While no load was left running, the loads end and are deleted at the
// test's end, and the objects held for them go as any others: reset,
// replaced (from a std::make_unique) or with their owner.
TEST(LoadingJobsLeftTest, ObjectsForTheLoadsAreDeletedWhileNoLoadWasLeft)
{
    ASSERT_FALSE(ZKTest::jobLeftRunning());
    int deletions = 0;
    {
        ZKTest::ForJobs<CountedObject> held = ZKTest::makeForJobs<CountedObject>(&deletions);
        held = std::make_unique<CountedObject>(&deletions);
        EXPECT_EQ(deletions, 1);
        held.reset();
        EXPECT_EQ(deletions, 2);
        held = ZKTest::makeForJobs<CountedObject>(&deletions);
    }
    EXPECT_EQ(deletions, 3);

    ZK::JobManager jobs;
    NeverReleasedLoad load;
    load.released = true;
    jobs.addJob(ZK_NEW ZK::Function<NeverReleasedLoad>(&load, &NeverReleasedLoad::work))->start();
    EXPECT_TRUE(ZKTest::endLoadingJobs(jobs));
    EXPECT_EQ(jobs.getJobCount(), 0);
    EXPECT_FALSE(ZKTest::jobLeftRunning());
}
