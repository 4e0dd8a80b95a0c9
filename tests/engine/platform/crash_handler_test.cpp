#include "platform/crash_handler.h"
#include "platform/message_box.h"
#include "report_assert.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <functional>
#include <atomic>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct ChildResult
{
    std::string output; // standard output of the child
    int status = 0;
};

// Starts `crash` in a child process whose working folder is `folder`, with
// the crash handler installed and its standard output on `output`'s read
// end; the "Dump" box is answered on standard output, or shown by
// `boxProgram` when one is named.
pid_t startCrashingChild(const std::filesystem::path& folder, const std::function<void()>& crash,
                         const char* boxProgram, int& output)
{
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(90);
        // A box shown from here never reaches a real screen.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (boxProgram != nullptr) {
            ZK::Platform::setCrashBoxProgram(boxProgram);
        } else {
            ZK::Platform::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                const std::string line = "[" + caption + "] " + text + "\n";
                (void)!write(STDOUT_FILENO, line.data(), line.size());
                return caption == "Dump" ? ZK::Platform::MessageBoxResult::Cancel
                                         : ZK::Platform::MessageBoxResult::Ok;
            });
        }
        ZK::Platform::installCrashHandler();
        crash();
        _exit(91);
    }
    close(pipeFds[1]);
    output = pipeFds[0];
    return pid;
}

// How long a crashing child may take to say what a test waits for: far more
// than the slowest case needs under the sanitizers on two busy cores.
constexpr int kChildSeconds = 180;

// Reads the child's output from `fd` into `said` until it holds `until`, or
// with none until the child closes it. Past the deadline the test fails with
// what the child printed and whether it still runs, and the child is killed:
// a crash handler that hangs fails its test instead of holding the suite.
bool readChildOutput(int fd, pid_t pid, std::string& said, const char* until = nullptr)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
    char buffer[512];
    while (until == nullptr || said.find(until) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ADD_FAILURE() << "the crashing child said " << (until != nullptr ? std::string("no \"") + until + "\"" : "no end")
                          << " within " << kChildSeconds << " s; "
                          << (ZKTest::isLive(pid) ? "it still runs (killed now)" : "it has ended")
                          << "; it printed:\n" << said;
            kill(pid, SIGKILL);
            return false;
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return until == nullptr;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// Runs `crash` in such a child to its end.
ChildResult runCrashingChild(const std::filesystem::path& folder, const std::function<void()>& crash,
                             const char* boxProgram = nullptr)
{
    int output = -1;
    const pid_t pid = startCrashingChild(folder, crash, boxProgram, output);
    ChildResult result;
    readChildOutput(output, pid, result.output);
    close(output);
    waitpid(pid, &result.status, 0);
    return result;
}

} // namespace

TEST(CrashHandlerTest, FaultWritesDumpAndEndsBySignal)
{
    struct Case
    {
        int signalNumber;
        const char* code;
    };
    for (const Case& c : {Case{SIGSEGV, "0xC0000005"}, Case{SIGFPE, "0xC0000094"}, Case{SIGABRT, "0x40000015"}}) {
        SCOPED_TRACE(c.signalNumber);
        ZKTest::TempDir dir;
        const ChildResult result = runCrashingChild(dir.path(), [&] { raise(c.signalNumber); });
        ASSERT_TRUE(WIFSIGNALED(result.status));
        EXPECT_EQ(WTERMSIG(result.status), c.signalNumber);
        EXPECT_EQ(result.output.find("ZK dump created.\n"), 0u) << result.output;
        // The box comes last, with the exception code.
        EXPECT_NE(result.output.find("[Dump] Unhandled exception at 0x"), std::string::npos);
        EXPECT_NE(result.output.find(std::string("Exception code ") + "0x00000000" + (c.code + 2)), std::string::npos)
            << result.output;

        const std::string dump = ZKTest::readWholeFile(dir.path() / "ZK.dmp");
        EXPECT_NE(dump.find("Signal: " + std::to_string(c.signalNumber)), std::string::npos);
        EXPECT_NE(dump.find("Fault address: 0x"), std::string::npos);
        EXPECT_NE(dump.find("Registers:"), std::string::npos);
        EXPECT_NE(dump.find("Backtrace:"), std::string::npos);
        EXPECT_NE(dump.find("Modules:"), std::string::npos);
        EXPECT_NE(dump.find("engine_platform_tests"), std::string::npos) << "module map names the program";
    }
}

TEST(CrashHandlerTest, RealBadStoreIsCaught)
{
    ZKTest::TempDir dir;
    const ChildResult result = runCrashingChild(dir.path(), [] {
        volatile uintptr_t where = 0x10;
        *reinterpret_cast<volatile int*>(where) = 1;
    });
    ASSERT_TRUE(WIFSIGNALED(result.status));
    EXPECT_EQ(WTERMSIG(result.status), SIGSEGV);
    EXPECT_NE(result.output.find("ZK dump created.\n"), std::string::npos) << result.output;
    EXPECT_NE(ZKTest::readWholeFile(dir.path() / "ZK.dmp").find("Fault address: 0x0000000000000010"),
              std::string::npos);
}

// A fault the processor raised shows its address in the box and the dump. A
// signal sent by a process holds the sender's process and user ids where a
// fault's address would be: it shows no address (zero), and the dump names
// the sender.
TEST(CrashHandlerTest, OnlyARaisedFaultHasAnAddressAndASentSignalNamesItsSender)
{
    enum class Sender { None, ThisTest, TheChild };
    struct Case
    {
        const char* what;
        int signalNumber;
        // Sends the signal to the waiting child `pid` from this process; none:
        // the child's own doing.
        std::function<void(pid_t pid)> send;
        std::function<void()> crash;
        const char* address;
        Sender sender;
    } cases[] = {
        {"a store at 0x10", SIGSEGV, nullptr,
         [] {
             volatile uintptr_t where = 0x10;
             *reinterpret_cast<volatile int*>(where) = 1;
         },
         "0000000000000010", Sender::None},
        {"kill from another process", SIGSEGV, [](pid_t pid) { kill(pid, SIGSEGV); }, nullptr, "0000000000000000",
         Sender::ThisTest},
        {"sigqueue from another process", SIGBUS,
         [](pid_t pid) { sigqueue(pid, SIGBUS, sigval{.sival_int = 0x517}); }, nullptr, "0000000000000000",
         Sender::ThisTest},
        {"tgkill from another process", SIGFPE,
         [](pid_t pid) { syscall(SYS_tgkill, pid, pid, SIGFPE); }, nullptr, "0000000000000000", Sender::ThisTest},
        {"raise in the process", SIGILL, nullptr, [] { raise(SIGILL); }, "0000000000000000", Sender::TheChild},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTest::TempDir dir;
        const std::function<void()> waitForTheSignal = [] {
            (void)!write(STDOUT_FILENO, "waiting\n", 8);
            for (;;)
                pause();
        };
        int output = -1;
        const pid_t pid = startCrashingChild(dir.path(), c.send ? waitForTheSignal : c.crash, nullptr, output);
        std::string said;
        if (c.send) {
            // The handler is installed once the child says it waits.
            ASSERT_TRUE(readChildOutput(output, pid, said, "waiting\n"));
            c.send(pid);
        }
        readChildOutput(output, pid, said);
        close(output);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << said;
        EXPECT_EQ(WTERMSIG(status), c.signalNumber);

        EXPECT_NE(said.find(std::string("[Dump] Unhandled exception at 0x") + c.address + ". Exception code 0x"),
                  std::string::npos)
            << said;
        const std::string dump = ZKTest::readWholeFile(dir.path() / "ZK.dmp");
        std::string expected = std::string("\nFault address: 0x") + c.address + "\n";
        if (c.sender != Sender::None)
            expected += "Sent by process " + std::to_string(c.sender == Sender::ThisTest ? getpid() : pid) +
                        " (user " + std::to_string(getuid()) + ")\n";
        expected += "Process: " + std::to_string(pid) + "\n\nRegisters:\n";
        EXPECT_NE(dump.find(expected), std::string::npos) << dump.substr(0, 300);
        EXPECT_EQ(dump.find("Sent by") != std::string::npos, c.sender != Sender::None);
        EXPECT_EQ(dump.rfind("ZK crash dump 1\n\nSignal: " + std::to_string(c.signalNumber) + " (", 0), 0u);
    }
}

TEST(CrashHandlerTest, FatalErrorWithOkReachesTheHandlerAsBreakpoint)
{
    ZKTest::TempDir dir;
    const ChildResult result = runCrashingChild(dir.path(), [] { ZK_FATAL("broken state"); });
    ASSERT_TRUE(WIFSIGNALED(result.status));
    EXPECT_EQ(WTERMSIG(result.status), SIGTRAP);
    const std::size_t box = result.output.find("[An error was occured] Name:\n  ZK\n\nDescription:\n  broken state");
    const std::size_t created = result.output.find("ZK dump created.\n");
    const std::size_t dump = result.output.find("Exception code 0x0000000080000003");
    EXPECT_NE(box, std::string::npos) << result.output;
    EXPECT_LT(box, created);
    EXPECT_LT(created, dump);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ZK.dmp"));
}

TEST(CrashHandlerTest, UnwritableDumpIsReportedAndBoxStillShown)
{
    ZKTest::TempDir dir;
    // A folder named "ZK.dmp" cannot be opened as the dump file.
    std::filesystem::create_directory(dir.path() / "ZK.dmp");
    const ChildResult result = runCrashingChild(dir.path(), [] { raise(SIGSEGV); });
    ASSERT_TRUE(WIFSIGNALED(result.status));
    EXPECT_EQ(result.output.find("CreateFile failed. Error: " + std::to_string(EISDIR) + " \n"), 0u)
        << result.output;
    EXPECT_NE(result.output.find("[Dump] Unhandled exception"), std::string::npos);
}

TEST(FatalErrorDeathTest, CancelEndsWithExitCode255AndNoDump)
{
    ZKTest::TempDir dir;
    const ChildResult result = runCrashingChild(dir.path(), [] {
        ZK::Platform::setMessageBoxHook([](const std::string& text, const std::string&) {
            (void)!write(STDOUT_FILENO, text.data(), text.size());
            return ZK::Platform::MessageBoxResult::Cancel;
        });
        ZK::reportAssert("ZK", "gone", "engine/thing.h", 40);
    });
    ASSERT_TRUE(WIFEXITED(result.status));
    EXPECT_EQ(WEXITSTATUS(result.status), 255);
    EXPECT_EQ(result.output, "Name:\n  ZK\n\nDescription:\n  gone\n\nFile:\n  engine/thing.h\n\nLine:\n  40");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ZK.dmp"));
}

// The "Dump" box stays as long as it is read: the watchdog that looks at it
// every 5 s leaves a box that waits for its answer, and the process ends by
// the crash's signal once it is answered. A box that hangs before it shows
// (on a lock the crash left taken, whether the lock waits in the kernel or
// spins) is ended by the watchdog, by the same signal.
TEST(CrashHandlerTest, TheDumpBoxStaysUntilAnsweredUnlessItHangs)
{
    struct Case
    {
        const char* what;
        std::function<void()> box;
        const char* after;
    } cases[] = {
        {"read for 12 s, then answered", [] { std::this_thread::sleep_for(std::chrono::seconds(12)); }, "answered\n"},
        {"hung on a taken lock",
         [] {
             static std::mutex taken;
             taken.lock();
             taken.lock();
         },
         "The Dump box hangs: the process ends.\n"},
        // As the address sanitizer's allocator waits for a lock that a
        // thread stopped by the crash holds.
        {"spinning on a taken lock",
         [] {
             static std::atomic_flag taken;
             taken.test_and_set();
             while (taken.test_and_set())
                 sched_yield();
         },
         "The Dump box hangs: the process ends.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTest::TempDir dir;
        const ChildResult result = runCrashingChild(dir.path(), [&] {
            // The watchdog runs on another thread of the process, as the
            // game always has some. The crash comes once that thread waits:
            // one stopped while it still starts may hold the allocator's
            // lock, and the box shown from here would then hang.
            std::atomic<bool> waits{false};
            std::thread([&waits] {
                waits.store(true);
                for (;;)
                    pause();
            }).detach();
            while (!waits.load())
                std::this_thread::yield();
            ZK::Platform::setMessageBoxHook([&](const std::string&, const std::string&) {
                c.box();
                (void)!write(STDOUT_FILENO, "answered\n", 9);
                return ZK::Platform::MessageBoxResult::Ok;
            });
            raise(SIGSEGV);
        });
        ASSERT_TRUE(WIFSIGNALED(result.status));
        EXPECT_EQ(WTERMSIG(result.status), SIGSEGV);
        EXPECT_EQ(result.output, std::string("ZK dump created.\n") + c.after);
    }
}

namespace {

// What a box program says on the descriptor it is given after the text.
enum class BoxSays
{
    Shows,
    Nothing,
    // That its box shows, while the crashed process's waiting thread is held
    // in its SIGUSR1 handler (holdPastTheBound) until past the bound.
    ShowsWhileTheProcessIsHeld,
};

// A box program standing in for the game's: it says on standard output what
// it was given (its pid first, in `folder`/box.pid), says on the descriptor
// it is given after the text what `says` tells, and answers after `seconds`.
// The shell becomes the wait itself: a sleep of its own would outlive a box
// killed with its crashed process and hold the test's output open (ctest
// waited for it the whole `seconds`).
std::string writeBoxProgram(const ZKTest::TempDir& dir, int seconds, BoxSays says = BoxSays::Shows)
{
    const std::string path = (dir.path() / "box.sh").string();
    const std::string held = (dir.path() / "held").string();
    const std::string said = (dir.path() / "said").string();
    std::string saying;
    if (says == BoxSays::Shows)
        saying = "printf s >&\"$4\"\n";
    if (says == BoxSays::ShowsWhileTheProcessIsHeld)
        saying = "kill -USR1 $PPID\nwhile [ ! -e \"" + held + "\" ]; do sleep 0.01; done\nprintf s >&\"$4\"\n: > \"" +
                 said + "\"\n";
    dir.write("box.sh", "#!/bin/sh\necho $$ > \"" + (dir.path() / "box.pid").string() +
                            "\"\nprintf '[%s|%s|%s]\\n' \"$1\" \"$2\" \"$3\"\n" + saying + "exec sleep " +
                            std::to_string(seconds) + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// The bound of a box that says it shows while its crashed process is held.
constexpr long kHeldBoundMilliseconds = 1000;

// The crashed process's SIGUSR1, from a box program that says its box shows
// meanwhile: the thread that waits for the box is held (in its working
// folder, "held" says so) until the box has said it ("said") and the bound
// has passed, as a busy machine may hold it off the processor.
void holdPastTheBound(int)
{
    close(open("held", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHeldBoundMilliseconds);
    while (access("said", F_OK) != 0 || std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

// The box is shown by a program started afresh, which the crash's locks
// cannot reach: it gets the caption and text, the crashed process waits for
// its answer however long it is read (no watchdog ends it), then ends by the
// crash's signal. A program that cannot be started leaves the box to the
// crashed process, which still ends by the signal.
TEST(CrashHandlerTest, TheDumpBoxIsShownByAFreshProgramAndAnsweredThere)
{
    struct Case
    {
        const char* what;
        bool programExists;
        int readSeconds;
    } cases[] = {{"answered at once", true, 0}, {"read for 7 s", true, 7}, {"no program", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTest::TempDir dir;
        const std::string program = c.programExists ? writeBoxProgram(dir, c.readSeconds)
                                                    : (dir.path() / "missing").string();
        const auto begin = std::chrono::steady_clock::now();
        const ChildResult result = runCrashingChild(
            dir.path(),
            [] {
                // A lock held by the crashed thread, as the allocator's may be.
                static std::mutex taken;
                taken.lock();
                raise(SIGSEGV);
            },
            program.c_str());
        ASSERT_TRUE(WIFSIGNALED(result.status)) << result.output;
        EXPECT_EQ(WTERMSIG(result.status), SIGSEGV);
        EXPECT_EQ(result.output.find("ZK dump created.\n"), 0u) << result.output;
        EXPECT_EQ(result.output.find("hangs"), std::string::npos) << result.output;
        const bool shownThere = result.output.find("[--zk-crash-box|Dump|Unhandled exception at 0x") != std::string::npos;
        EXPECT_EQ(shownThere, c.programExists) << result.output;
        if (c.programExists) {
            EXPECT_NE(result.output.find(". Exception code 0x00000000C0000005]"), std::string::npos) << result.output;
            EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::seconds(c.readSeconds));
        }
    }
}

// The crashed process waits a bounded time only for a box that has not said
// it shows (a box program held off the processor, a display that takes no
// window): it then kills the box program and ends by the crash's signal. A
// box that says it shows is waited for however long it is read, past the
// bound, also when it said so while the crashed process was held until past
// the bound; one that ends without a word (no display: its text went to
// standard error) ends the wait at once.
TEST(CrashHandlerTest, ABoxThatDoesNotShowInTimeIsGivenUpAndOneThatShowsIsReadAtLength)
{
    struct Case
    {
        const char* what;
        BoxSays says;
        int readSeconds;
        long boundMilliseconds;
        bool givenUp;
    } cases[] = {
        {"never says it shows", BoxSays::Nothing, 120, 1000, true},
        {"ends without saying it shows", BoxSays::Nothing, 0, 120000, false},
        // The box program's start (a shell's) takes far less than the bound,
        // however busy the machine.
        {"says it shows and is read past the bound", BoxSays::Shows, 13, 10000, false},
        // The word waits in the pipe as the held thread looks again; the box
        // is still up then (read for 5 s).
        {"says it shows while the process is held past the bound", BoxSays::ShowsWhileTheProcessIsHeld, 5,
         kHeldBoundMilliseconds, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTest::TempDir dir;
        const std::string program = writeBoxProgram(dir, c.readSeconds, c.says);
        const auto begin = std::chrono::steady_clock::now();
        const ChildResult result = runCrashingChild(
            dir.path(),
            [&c] {
                ZK::Platform::setCrashBoxShowMilliseconds(c.boundMilliseconds);
                if (c.says == BoxSays::ShowsWhileTheProcessIsHeld)
                    signal(SIGUSR1, &holdPastTheBound);
                raise(SIGSEGV);
            },
            program.c_str());
        ASSERT_TRUE(WIFSIGNALED(result.status)) << result.output;
        EXPECT_EQ(WTERMSIG(result.status), SIGSEGV);
        EXPECT_EQ(result.output.find("ZK dump created.\n"), 0u) << result.output;
        const bool givenUp = result.output.find("The Dump box did not show: the process ends.\n") != std::string::npos;
        EXPECT_EQ(givenUp, c.givenUp) << result.output;
        if (!c.givenUp) {
            EXPECT_NE(result.output.find("[--zk-crash-box|Dump|Unhandled exception at 0x"), std::string::npos)
                << result.output;
            EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::seconds(c.readSeconds));
        }
        // A box program given up is gone with the game (it may have been
        // killed before it wrote its pid).
        const std::string boxPid = ZKTest::readWholeFile(dir.path() / "box.pid");
        if (!boxPid.empty())
            EXPECT_FALSE(ZKTest::isLive(static_cast<pid_t>(std::stol(boxPid)))) << "the box program is gone";
    }
}

namespace {

// Processes that keep every core busy, ended (by their ids) with the object.
class BusyCores
{
public:
    explicit BusyCores(long perCore)
    {
        // The cores this process may run on (a run pinned to two of eight
        // loads those two only).
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const long usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
        const long count = perCore * std::max(1L, usable);
        for (long i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            }
            if (pid > 0)
                mPids.push_back(pid);
        }
    }
    ~BusyCores()
    {
        for (const pid_t pid : mPids)
            kill(pid, SIGKILL);
        for (const pid_t pid : mPids)
            waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<pid_t> mPids;
};

long monotonicMs()
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
}

// Shared between the test and its crashing child.
struct FrameRecord
{
    std::atomic<long> frames{0};
    std::atomic<int> go{0};
    std::atomic<long> lastFrameMs{0};
    std::atomic<long> crashMs{0};
};

} // namespace

// A crash on a thread the system gives the least time (a driver's background
// thread runs at the lowest priority) stops the game at once, on a machine
// whose cores are all busy: the main thread plays no frame after it, and the
// box comes as soon as for a crash of the main thread, not once that thread
// has had the time to write the dump and start the box program (which would
// run at its priority too). The dump and the box's answer are as for any
// crash.
TEST(CrashHandlerTest, ACrashOnALowestPriorityThreadStopsTheGameAtOnceAndShowsTheBoxSoon)
{
    struct Case
    {
        const char* what;
        int policy;
        int nice;
    } cases[] = {{"idle scheduling", SCHED_IDLE, 0}, {"batch scheduling at nice 19", SCHED_BATCH, 19}};
    const BusyCores load(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTest::TempDir dir;
        const std::string program = writeBoxProgram(dir, 1);
        void* shared = mmap(nullptr, sizeof(FrameRecord), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED);
        FrameRecord* record = new (shared) FrameRecord;
        int output = -1;
        const pid_t pid = startCrashingChild(
            dir.path(),
            [record, &c] {
                std::thread([record, &c] {
                    const sched_param none{};
                    pthread_setschedparam(pthread_self(), c.policy, &none);
                    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), c.nice);
                    while (record->go.load() == 0) {
                    }
                    record->crashMs.store(monotonicMs());
                    volatile uintptr_t where = 0x10;
                    *reinterpret_cast<volatile int*>(where) = 1;
                }).detach();
                // The game's frames.
                for (;;) {
                    record->lastFrameMs.store(monotonicMs());
                    record->frames.fetch_add(1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            },
            program.c_str(), output);
        // The crash comes once the game plays.
        for (const long until = monotonicMs() + 60000; record->frames.load() < 5 && monotonicMs() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        record->go.store(1);

        // The box program's line says the box is up.
        std::string said;
        readChildOutput(output, pid, said, "|Dump|");
        const long boxMs = monotonicMs();
        const long framesAtBox = record->frames.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long framesLater = record->frames.load();
        readChildOutput(output, pid, said);
        close(output);
        int status = 0;
        waitpid(pid, &status, 0);

        ASSERT_NE(said.find("[--zk-crash-box|Dump|Unhandled exception at 0x0000000000000010."), std::string::npos)
            << said;
        EXPECT_EQ(said.find("ZK dump created.\n"), 0u) << said;
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        EXPECT_NE(ZKTest::readWholeFile(dir.path() / "ZK.dmp").find("Fault address: 0x0000000000000010"),
                  std::string::npos);
        // Where the crashed thread itself writes the dump and starts the box
        // program, the game plays on until the box is up and beyond (7 to 14 s
        // on eight busy cores): the frames must have stopped before the box
        // shows. A busy machine may hold the crashed thread for seconds
        // before its first step (up to 4 s seen under the address sanitizer,
        // more on two busy cores), and the box program needs the time to
        // start: the bounds leave both and still catch a game that plays on.
        EXPECT_EQ(framesLater, framesAtBox) << "the game stands still while its box is up";
        EXPECT_LT(record->lastFrameMs.load() - record->crashMs.load(), 15000)
            << "milliseconds from the crash to the game's last frame";
        EXPECT_LT(boxMs - record->crashMs.load(), 15000) << "milliseconds from the crash to the box";
        record->~FrameRecord();
        munmap(shared, sizeof(FrameRecord));
    }
}

namespace {

// A task's scheduling as /proc shows it: its processors (Cpus_allowed_list),
// policy and nice value.
struct TaskScheduling
{
    std::vector<int> processors;
    int policy = -1;
    int nice = 0;
};

std::string describe(const TaskScheduling& s)
{
    std::string text = "processors";
    for (const int processor : s.processors)
        text += " " + std::to_string(processor);
    return text + ", policy " + std::to_string(s.policy) + ", nice " + std::to_string(s.nice);
}

// "0-3,6" as 0 1 2 3 6.
std::vector<int> parseProcessorList(const std::string& list)
{
    std::vector<int> processors;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t used = 0;
        const int first = std::stoi(list.substr(at), &used);
        at += used;
        int last = first;
        if (at < list.size() && list[at] == '-') {
            last = std::stoi(list.substr(at + 1), &used);
            at += 1 + used;
        }
        for (int processor = first; processor <= last; ++processor)
            processors.push_back(processor);
        if (at < list.size() && list[at] == ',')
            ++at;
        else
            break;
    }
    return processors;
}

// The scheduling of the task whose /proc folder is `folder`; none when it is gone.
std::optional<TaskScheduling> readTaskScheduling(const std::string& folder)
{
    TaskScheduling s;
    std::ifstream status(folder + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Cpus_allowed_list:", 0) == 0)
            s.processors = parseProcessorList(line.substr(line.find_first_not_of(" \t", 18)));
    std::ifstream statFile(folder + "/stat");
    std::string stat;
    if (s.processors.empty() || !std::getline(statFile, stat))
        return std::nullopt;
    // The fields after the name in parentheses, from the third (the state):
    // the nice value is the 19th, the policy the 41st.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> field{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    if (field.size() < 39)
        return std::nullopt;
    s.nice = std::stoi(field[19 - 3]);
    s.policy = std::stoi(field[41 - 3]);
    return s;
}

// Whether the scheduling `got` is `wanted`: all of it where the process may
// raise a lowered thread again, else its processors only.
bool sameScheduling(const TaskScheduling& got, const TaskScheduling& wanted, bool mayRaise)
{
    return got.processors == wanted.processors && (!mayRaise || (got.policy == wanted.policy && got.nice == wanted.nice));
}

// Whether this process may raise a thread's scheduling again once it is
// lowered (CAP_SYS_NICE, or an RLIMIT_NICE that lets it): an unprivileged
// one may not, and gets its processors back only.
bool mayRaiseSchedulingAgain()
{
    const int policy = sched_getscheduler(0);
    sched_param parameters{};
    sched_getparam(0, &parameters);
    const int nice = getpriority(PRIO_PROCESS, 0);
    const pid_t pid = fork();
    if (pid == 0) {
        const sched_param none{};
        const bool lowered = setpriority(PRIO_PROCESS, 0, 19) == 0 && sched_setscheduler(0, SCHED_IDLE, &none) == 0;
        const bool raised = sched_setscheduler(0, policy, &parameters) == 0 && setpriority(PRIO_PROCESS, 0, nice) == 0;
        _exit(lowered && raised ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Pins the calling thread to `processor`, with `policy` at nice `nice`.
void narrowThisThread(int processor, int policy, int nice)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    sched_setaffinity(0, sizeof one, &one);
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
    const sched_param none{};
    pthread_setschedparam(pthread_self(), policy, &none);
}

// Makes "ZK.dmp" in `dir` a pipe of one page, open here to read (the
// descriptor): the crash handler's thread holds in its write of the dump
// once the pipe is full, until the pipe is read.
int makeDumpAPipe(const ZKTest::TempDir& dir)
{
    const std::string path = (dir.path() / "ZK.dmp").string();
    if (mkfifo(path.c_str(), 0644) != 0)
        return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        fcntl(fd, F_SETPIPE_SZ, 4096);
    return fd;
}

// The /proc folder of the thread of `pid` that writes the dump into the
// pipe `dump` (makeDumpAPipe), once it holds in its write; empty when no
// thread is seen there before the dump ends or the child's time runs out.
std::string dumpWriter(pid_t pid, int dump)
{
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
         std::chrono::steady_clock::now() < until;) {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            std::ifstream call(task.path() / "syscall");
            long number = -1;
            if (call >> number && (number == SYS_write || number == SYS_writev))
                return task.path().string();
        }
        pollfd ended{dump, POLLIN, 0};
        if (error || (poll(&ended, 1, 0) == 1 && (ended.revents & POLLHUP) != 0))
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

// Reads the pipe `fd` to its end (its writer closes it), or until the
// child's time runs out.
std::string readPipeToItsEnd(int fd)
{
    std::string text;
    char buffer[4096];
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd readable{fd, POLLIN, 0};
        const int ready = left > 0 ? poll(&readable, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        const ssize_t got = ready > 0 ? read(fd, buffer, sizeof buffer) : 0;
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

// A crash is handled with the processors, scheduling policy and nice value
// the process had when it installed its handler, not with those of the
// crashed thread: a graphics driver pins the main thread to one processor at
// a time while it loads, a driver's worker runs at the lowest priority, and
// the dump and the box program's start, done with them, showed the box
// seconds late on a busy machine. The thread that writes the dump has them
// back (the crashed thread from its first step, the main thread as it takes
// the crash over), the box program runs with them, and the thread that waits
// for the box has them. (A process that may not raise a lowered thread again
// gets the processors back only.)
TEST(CrashHandlerTest, TheCrashIsHandledWithTheProcessSchedulingNotTheCrashedThreads)
{
    struct Case
    {
        const char* what;
        bool onMainThread;
        int policy;
        int nice;
    } cases[] = {
        {"the main thread crashes, at idle scheduling", true, SCHED_IDLE, 0},
        {"another thread crashes and the main thread takes over, both at batch scheduling at nice 19", false,
         SCHED_BATCH, 19},
    };
    const std::optional<TaskScheduling> before = readTaskScheduling("/proc/self/task/" + std::to_string(syscall(SYS_gettid)));
    ASSERT_TRUE(before.has_value());
    // The crashed threads' one processor: one of this process's, the last.
    const int processor = before->processors.back();
    const bool severalProcessors = before->processors.size() > 1;
    const bool mayRaise = mayRaiseSchedulingAgain();
    if (!severalProcessors && !mayRaise)
        GTEST_SKIP() << "This process may run on one processor only and may not raise a lowered thread again: a "
                        "crashed thread's scheduling cannot differ from the process's.";
    if (!severalProcessors)
        std::printf("This process may run on one processor only: only the policy and the nice value are checked.\n");
    if (!mayRaise)
        std::printf("This process may not raise a lowered thread again: only the processors are checked.\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTest::TempDir dir;
        const std::string program = writeBoxProgram(dir, 120);
        const int dump = makeDumpAPipe(dir);
        ASSERT_GE(dump, 0) << std::strerror(errno);
        int output = -1;
        const pid_t pid = startCrashingChild(
            dir.path(),
            [&c, processor] {
                narrowThisThread(processor, c.policy, c.nice);
                if (!c.onMainThread) {
                    std::thread([&c, processor] {
                        narrowThisThread(processor, c.policy, c.nice);
                        volatile uintptr_t where = 0x10;
                        *reinterpret_cast<volatile int*>(where) = 1;
                    }).detach();
                    for (;;)
                        pause();
                }
                volatile uintptr_t where = 0x10;
                *reinterpret_cast<volatile int*>(where) = 1;
            },
            program.c_str(), output);
        const std::string writer = dumpWriter(pid, dump);
        const std::optional<TaskScheduling> dumping =
            writer.empty() ? std::nullopt : readTaskScheduling(writer);
        // Given up: the child goes, and with it the dump's end and its output's.
        const bool runsWithoutDump = writer.empty() && ZKTest::isLive(pid);
        if (writer.empty())
            kill(pid, SIGKILL);
        const std::string dumpText = readPipeToItsEnd(dump);
        close(dump);
        // The box program's line says it runs: its pid is written by then.
        std::string said;
        const bool boxRuns = readChildOutput(output, pid, said, "|Dump|");
        const std::string boxPidLine = ZKTest::readWholeFile(dir.path() / "box.pid");
        const pid_t boxPid = boxPidLine.empty() ? 0 : static_cast<pid_t>(std::stol(boxPidLine));
        std::optional<TaskScheduling> box;
        if (boxRuns && boxPid > 0)
            box = readTaskScheduling("/proc/" + std::to_string(boxPid));
        // The thread that wrote the dump waits for the box (the main one,
        // unless it did not take the crash over in time).
        std::optional<TaskScheduling> waits;
        if (boxRuns && !writer.empty())
            waits = readTaskScheduling(writer);
        // Answered: the box program is ended, and the game with it.
        if (boxPid > 0)
            kill(boxPid, SIGKILL);
        readChildOutput(output, pid, said);
        close(output);
        int status = 0;
        waitpid(pid, &status, 0);

        ASSERT_TRUE(dumping.has_value()) << "no thread was seen writing the dump; the child "
                                         << (runsWithoutDump ? "still ran (killed then)" : "had ended")
                                         << "; it printed:\n" << said;
        EXPECT_TRUE(sameScheduling(*dumping, *before, mayRaise))
            << "the dump is written with " << describe(*dumping) << ", the process had " << describe(*before);
        EXPECT_EQ(dumpText.rfind("ZK crash dump 1\n", 0), 0u) << dumpText.substr(0, 300);
        ASSERT_TRUE(boxRuns) << said;
        ASSERT_TRUE(box.has_value()) << said;
        EXPECT_TRUE(sameScheduling(*box, *before, mayRaise))
            << "the box program runs with " << describe(*box) << ", the process had " << describe(*before);
        ASSERT_TRUE(waits.has_value()) << said;
        EXPECT_TRUE(sameScheduling(*waits, *before, mayRaise))
            << "the crashed process waits with " << describe(*waits) << ", it had " << describe(*before);
        ASSERT_TRUE(WIFSIGNALED(status)) << said;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        EXPECT_EQ(said.find("ZK dump created.\n"), 0u) << said;
    }
}

// A crashed process that is killed while its box is up takes the box along.
TEST(CrashHandlerTest, TheBoxProgramGoesWithTheCrashedProcess)
{
    ZKTest::TempDir dir;
    const std::string program = writeBoxProgram(dir, 120);
    int output = -1;
    const pid_t pid = startCrashingChild(dir.path(), [] { raise(SIGSEGV); }, program.c_str(), output);
    // The box program's first line says it runs.
    std::string said;
    readChildOutput(output, pid, said, "]");
    const std::string boxPid = ZKTest::readWholeFile(dir.path() / "box.pid");
    ASSERT_FALSE(boxPid.empty()) << said;
    const pid_t box = static_cast<pid_t>(std::stol(boxPid));
    EXPECT_EQ(kill(box, 0), 0) << "the box is up";
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(output);
    // The box program's parent is gone: it is killed, then reaped by init.
    // A busy machine may take seconds over it: two minutes at most.
    bool gone = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!gone && std::chrono::steady_clock::now() < end) {
        std::ifstream stat("/proc/" + std::to_string(box) + "/stat");
        std::string line;
        gone = !std::getline(stat, line) || line.find(") Z") != std::string::npos;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone) << "the box went with the crashed process";
}

namespace {

// Whether a top-level window named `title` is viewable on `display`.
bool hasViewableWindow(const std::string& display, const std::string& title)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool found = false;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        const int count = tree != nullptr ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t* windows = tree != nullptr ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < count && !found; ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, windows[i]), nullptr);
            xcb_get_property_reply_t* name = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, windows[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr);
            found = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE && name != nullptr &&
                    std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                static_cast<std::size_t>(xcb_get_property_value_length(name))) == title;
            std::free(attributes);
            std::free(name);
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return found;
}

} // namespace

// The box program says that its box shows, on the descriptor named after
// the text, once the box's window is viewable on the display (the crashed
// process then waits for its answer however long). Without a display to
// watch it says so at once, as it cannot tell (a box of another window
// system may show), and ends with Cancel.
TEST(CrashHandlerTest, TheBoxProgramSaysItsBoxShowsOnceItsWindowIsViewable)
{
    const ZKTest::VirtualDisplay screen("1024x768x24");
    ASSERT_FALSE(screen.name().empty()) << screen.failure();
    struct Case
    {
        const char* what;
        bool onDisplay;
    } cases[] = {{"on an X display", true}, {"without a display", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int shown[2];
        ASSERT_EQ(pipe(shown), 0);
        fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(shown[0]);
            // Its text on standard error (without a display) is not the test's.
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, STDERR_FILENO);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            if (c.onDisplay)
                setenv("DISPLAY", screen.name().c_str(), 1);
            else
                unsetenv("DISPLAY");
            std::string fd = std::to_string(shown[1]);
            char program[] = "game";
            char word[] = "--zk-crash-box";
            char caption[] = "Dump";
            char text[] = "Unhandled exception at 0x10";
            char* argv[] = {program, word, caption, text, fd.data(), nullptr};
            _exit(ZK::Platform::runCrashBoxIfAsked(5, argv));
        }
        close(shown[1]);
        pollfd readable{shown[0], POLLIN, 0};
        char byte = 0;
        const bool said = poll(&readable, 1, kChildSeconds * 1000) == 1 && read(shown[0], &byte, 1) == 1;
        const bool viewable = said && hasViewableWindow(screen.name(), "Dump");
        const bool runs = ZKTest::isLive(pid);
        close(shown[0]);
        if (c.onDisplay)
            kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(said) << "the box program said its box shows; " << (runs ? "it still runs" : "it has ended");
        if (c.onDisplay) {
            EXPECT_TRUE(viewable) << "the box's window is viewable once it says so";
            EXPECT_TRUE(runs) << "the box waits for its answer";
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1) << "no display: Cancel";
        }
    }
}

// The box program's side: started with the handler's arguments it shows the
// box with that caption and text and ends with the answer; any other command
// line is the program's own.
TEST(CrashHandlerTest, TheBoxProgramShowsTheBoxItIsGivenAndEndsWithTheAnswer)
{
    std::string shown;
    ZK::Platform::MessageBoxResult answer = ZK::Platform::MessageBoxResult::Ok;
    ZK::Platform::setMessageBoxHook([&](const std::string& text, const std::string& caption) {
        shown = caption + ": " + text;
        return answer;
    });
    char program[] = "game";
    char word[] = "--zk-crash-box";
    char caption[] = "Dump";
    char text[] = "Unhandled exception at 0x10";
    char* box[] = {program, word, caption, text, nullptr};
    EXPECT_EQ(ZK::Platform::runCrashBoxIfAsked(4, box), 0);
    EXPECT_EQ(shown, "Dump: Unhandled exception at 0x10");
    answer = ZK::Platform::MessageBoxResult::Cancel;
    EXPECT_EQ(ZK::Platform::runCrashBoxIfAsked(4, box), 1);
    shown.clear();
    char* plain[] = {program, nullptr};
    EXPECT_EQ(ZK::Platform::runCrashBoxIfAsked(1, plain), -1);
    EXPECT_TRUE(shown.empty());
    ZK::Platform::setMessageBoxHook(nullptr);
    ZK::Platform::setCrashBoxProgram("");
}
