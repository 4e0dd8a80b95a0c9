#include "crash_handler.h"

#include "message_box.h"
#include "single_instance.h"


#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace ZK::Platform {

// The address sanitizer unpoisons the stacks before each call that does not
// return; on the signal stack it asks the C library for the thread's stack,
// which for the main thread reads /proc/self/maps through the allocator. A
// lock the crash left taken (the main thread stopped inside the allocator)
// would then hold the handler forever: the functions of the crash's path
// that end in such a call go without that instrumentation.
#define ZK_CRASH_PATH __attribute__((no_sanitize("address")))

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr std::size_t kAltStackSize = 256 * 1024;
alignas(16) char gAltStack[kAltStackSize];
volatile sig_atomic_t gInstalled = 0;
// Set by the first thread that takes a crash signal, to its thread id.
std::atomic<long> gHandlingThread{0};
static_assert(std::atomic<long>::is_always_lock_free);
// The crash being handled and the thread that shows its "Dump" box.
volatile sig_atomic_t gCrashSignal = 0;
volatile sig_atomic_t gBoxThread = 0;
// What the crashed thread saw, kept for the thread that writes the dump and
// shows the box (the main thread, where it takes over). The signal, its
// information and the context are filled in before gCrashKept is set, the
// backtrace before gCrashFramesKept; the context lies on the crashed thread's
// stack, which stays while that thread stands still in the handler.
constexpr int kMaxFrames = 64;
siginfo_t gCrashInfo;
bool gCrashHasInfo = false;
const void* gCrashContext = nullptr;
void* gCrashFrames[kMaxFrames];
int gCrashFrameCount = 0;
std::atomic<int> gCrashKept{0};
std::atomic<int> gCrashFramesKept{0};
// The one thread that writes the dump and shows the box.
std::atomic<long> gCrashWorker{0};
static_assert(std::atomic<int>::is_always_lock_free);
// How long a crashed thread waits for the main thread to take its crash over
// before it does the work itself (the main thread blocks the signal), and how
// long the main thread, having taken it over, waits for the crashed thread's
// backtrace.
constexpr long kTakeOverMilliseconds = 2000;
// How often the box's watchdog looks at it.
constexpr unsigned kBoxWatchSeconds = 5;
// Looks in a row at which the box's side is seen running and never waiting
// for a call: a box shows within that time and then waits for its answer,
// while a lock that spins (yielding between its tries, as the address
// sanitizer's allocator does) keeps its thread running for good.
constexpr int kBoxRunningWatches = 4;
volatile sig_atomic_t gBoxRunningWatches = 0;
// The word on the command line that starts a program as the crash's box.
constexpr char kBoxArgument[] = "--zk-crash-box";
// The program that shows the box, started anew: empty until the program's
// main has said it can (runCrashBoxIfAsked).
char gBoxProgram[4096] = {};
// What a box program that could not be started ends with.
constexpr int kBoxNotStarted = 127;
// The descriptor on which the box program says that its box shows (a byte),
// named to it as the argument after the text.
constexpr int kBoxShownFd = 3;
// How long the crashed process waits for its box to show before it gives the
// box up and ends: the box program's start, its connection to the display and
// the mapping of its window take a few seconds on a busy machine (8 s the
// slowest seen, when it still ran pinned to the crashed thread's one
// processor), and the bound leaves more than twice that. A box that shows is
// waited for however long it is read.
constexpr long kBoxShowMilliseconds = 20000;
long gBoxShowMilliseconds = kBoxShowMilliseconds;

// The processors, scheduling policy and nice value the process runs with as
// the handler is installed. The thread that handles a crash takes them back
// before anything else, and the box program inherits them: the crash may come
// while the crashed thread has narrowed its own (a graphics driver pins the
// thread that loads it to one processor at a time, a driver's worker runs at
// the lowest priority), and the backtrace, the dump and the box program's
// start, run with them, showed the box seconds late on a busy machine, or not
// at all.
struct KeptScheduling
{
    bool hasProcessors = false;
    cpu_set_t processors;
    bool hasPolicy = false;
    int policy = SCHED_OTHER;
    sched_param parameters{};
    bool hasNice = false;
    int nice = 0;
};
KeptScheduling gKeptScheduling;

void keepScheduling()
{
    KeptScheduling& kept = gKeptScheduling;
    CPU_ZERO(&kept.processors);
    kept.hasProcessors = sched_getaffinity(0, sizeof kept.processors, &kept.processors) == 0;
    kept.policy = sched_getscheduler(0);
    kept.hasPolicy = kept.policy >= 0 && sched_getparam(0, &kept.parameters) == 0;
    errno = 0;
    kept.nice = getpriority(PRIO_PROCESS, 0);
    kept.hasNice = errno == 0;
}

// Gives the calling thread the kept scheduling, by bare system calls (safe in
// the signal handler). The policy goes first: leaving the idle policy needs
// the right to the nice value the thread has then. What the system does not
// let an unprivileged process raise again (the nice value, the policy, under
// RLIMIT_NICE) stays as it is; the processors are always given back.
void takeKeptScheduling()
{
    const KeptScheduling& kept = gKeptScheduling;
    if (kept.hasPolicy)
        syscall(SYS_sched_setscheduler, 0, kept.policy, &kept.parameters);
    if (kept.hasNice)
        syscall(SYS_setpriority, PRIO_PROCESS, 0, kept.nice);
    if (kept.hasProcessors)
        syscall(SYS_sched_setaffinity, 0, sizeof kept.processors, &kept.processors);
}

// Text built without allocation, for use inside the signal handler.
class SafeText
{
public:
    void add(const char* text)
    {
        while (*text != '\0' && mLength < sizeof(mBuffer) - 1)
            mBuffer[mLength++] = *text++;
        mBuffer[mLength] = '\0';
    }
    void addUnsigned(unsigned long long value)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        char out[24];
        for (int i = 0; i < count; ++i)
            out[i] = digits[count - 1 - i];
        out[count] = '\0';
        add(out);
    }
    void addSigned(long long value)
    {
        if (value < 0) {
            add("-");
            addUnsigned(0ULL - static_cast<unsigned long long>(value));
        } else {
            addUnsigned(static_cast<unsigned long long>(value));
        }
    }
    // Fixed-width upper-case hex, as "%0*X" / "%p" would print it.
    void addHex(unsigned long long value, int width)
    {
        static const char kDigits[] = "0123456789ABCDEF";
        char out[17];
        for (int i = width - 1; i >= 0; --i) {
            out[i] = kDigits[value & 0xF];
            value >>= 4;
        }
        out[width] = '\0';
        add(out);
    }
    void addPointer(const void* p) { addHex(reinterpret_cast<uintptr_t>(p), sizeof(void*) * 2); }
    const char* c_str() const { return mBuffer; }
    std::size_t size() const { return mLength; }
    void clear()
    {
        mLength = 0;
        mBuffer[0] = '\0';
    }

private:
    char mBuffer[1024] = {};
    std::size_t mLength = 0;
};

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeText(int fd, const SafeText& text)
{
    return writeAll(fd, text.c_str(), text.size());
}

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal";
    }
}

bool writeRegisters(int fd, const void* context)
{
    SafeText text;
    text.add("Registers:\n");
    if (context == nullptr) {
        text.add("  (none)\n");
        return writeText(fd, text);
    }
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } kRegs[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
                 {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"R8", REG_R8},   {"R9", REG_R9},
                 {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14},
                 {"R15", REG_R15}, {"RIP", REG_RIP}, {"EFL", REG_EFL}};
    int column = 0;
    for (const auto& reg : kRegs) {
        text.add(reg.name);
        text.add(": ");
        text.addHex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[reg.index]), 16);
        text.add(++column % 3 == 0 ? "\n" : " ");
    }
    if (column % 3 != 0)
        text.add("\n");
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        text.add("X");
        text.addUnsigned(static_cast<unsigned long long>(i));
        text.add(": ");
        text.addHex(uc->uc_mcontext.regs[i], 16);
        text.add((i + 1) % 3 == 0 ? "\n" : " ");
        if (text.size() > 900) {
            if (!writeText(fd, text))
                return false;
            text.clear();
        }
    }
    text.add("\nSP: ");
    text.addHex(uc->uc_mcontext.sp, 16);
    text.add(" PC: ");
    text.addHex(uc->uc_mcontext.pc, 16);
    text.add("\n");
#else
    (void)uc;
    text.add("  (not recorded on this processor)\n");
#endif
    return writeText(fd, text);
}

// Copies /proc/self/maps: every mapped module with its address range.
bool writeModuleMap(int fd)
{
    SafeText title;
    title.add("\nModules:\n");
    if (!writeText(fd, title))
        return false;
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return true;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(maps, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (!writeAll(fd, buffer, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    close(maps);
    return ok;
}

// Whether the processor raised the signal at a fault of this process: only
// then does the signal's information hold the fault's address. A signal sent
// by a process (kill, sigqueue, tgkill, raise) holds the sender's process id
// and user id in the same storage instead.
bool isRaisedFault(int signalNumber, const siginfo_t* info)
{
    if (info == nullptr || info->si_code <= 0)
        return false;
    return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGILL || signalNumber == SIGFPE ||
           signalNumber == SIGTRAP;
}

// Whether a process sent the signal, and its information names that process.
bool isSentByProcess(const siginfo_t* info)
{
    return info != nullptr && (info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL);
}

// The address of the fault; zero for a signal the processor did not raise.
const void* faultAddress(int signalNumber, const siginfo_t* info)
{
    return isRaisedFault(signalNumber, info) ? info->si_addr : nullptr;
}

// The backtrace is the crashed thread's own, taken there (`frames`).
bool writeDump(int fd, int signalNumber, const siginfo_t* info, const void* context, void* const* frames,
               int frameCount)
{
    SafeText text;
    text.add("ZK crash dump 1\n\nSignal: ");
    text.addSigned(signalNumber);
    text.add(" (");
    text.add(signalName(signalNumber));
    text.add(")\nSignal code: ");
    text.addSigned(info != nullptr ? info->si_code : 0);
    text.add("\nException code: 0x");
    text.addHex(crashExceptionCode(signalNumber), 8);
    text.add("\nFault address: 0x");
    text.addPointer(faultAddress(signalNumber, info));
    if (isSentByProcess(info)) {
        text.add("\nSent by process ");
        text.addSigned(info->si_pid);
        text.add(" (user ");
        text.addUnsigned(info->si_uid);
        text.add(")");
    }
    text.add("\nProcess: ");
    text.addSigned(getpid());
    text.add("\n\n");
    if (!writeText(fd, text) || !writeRegisters(fd, context))
        return false;

    text.clear();
    text.add("\nBacktrace:\n");
    if (frameCount <= 0)
        text.add("(not taken: the crashed thread did not run in time)\n");
    if (!writeText(fd, text))
        return false;
    backtrace_symbols_fd(frames, frameCount, fd);
    return writeModuleMap(fd);
}

void printLine(const SafeText& text)
{
    writeText(STDOUT_FILENO, text);
}

// Ends the process by the crash's signal, with its default action.
[[noreturn]] ZK_CRASH_PATH void endByCrashSignal(int signalNumber)
{
    signal(signalNumber, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signalNumber);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

// Reads a small file of /proc into `buffer` (terminated); false when it cannot.
bool readProcFile(const SafeText& path, char* buffer, std::size_t size)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t length = 0;
    ssize_t got;
    while (length < size - 1 && (got = read(fd, buffer + length, size - 1 - length)) > 0)
        length += static_cast<std::size_t>(got);
    buffer[length] = '\0';
    close(fd);
    return length > 0;
}

enum class TaskState
{
    Waits,  // in a call of its own (the box's wait for the window system's events)
    Runs,   // running, or ready to run
    Locked, // in a lock's wait, or gone
};

// What the task whose /proc folder is `folder` does. A lock the crash left
// taken (the allocator's, halfway through an allocation) holds a task in a
// futex wait for good.
TaskState taskState(const SafeText& folder)
{
    SafeText path = folder;
    path.add("/syscall");
    char line[64];
    if (!readProcFile(path, line, sizeof line))
        return TaskState::Locked;
    // "running" (also a task ready to run, and one that yields), or "-1 ..."
    // for a task blocked outside a call (a page being read in).
    if (line[0] == 'r' || line[0] == '-')
        return TaskState::Runs;
    if (line[0] < '0' || line[0] > '9')
        return TaskState::Locked;
    long number = 0;
    for (const char* c = line; *c >= '0' && *c <= '9'; ++c)
        number = number * 10 + (*c - '0');
    return number == SYS_futex ? TaskState::Locked : TaskState::Waits;
}

// What the "Dump" box's side does: the window system shows it from a child
// process of the box's thread, or from the thread itself, and either waits
// for the user's answer. After the answer, the box's thread may still hang
// on a lock of the display that the crash left taken.
TaskState boxState()
{
    SafeText thread;
    thread.add("/proc/self/task/");
    thread.addSigned(gBoxThread);
    SafeText childrenPath = thread;
    childrenPath.add("/children");
    // Without a child (none yet, or the window system shows the box from the
    // thread itself) the thread is what waits.
    char children[256];
    if (!readProcFile(childrenPath, children, sizeof children))
        return taskState(thread);
    TaskState state = TaskState::Locked;
    for (const char* c = children; *c != '\0';) {
        long pid = 0;
        while (*c >= '0' && *c <= '9')
            pid = pid * 10 + (*c++ - '0');
        while (*c == ' ' || *c == '\n')
            ++c;
        if (pid <= 0)
            continue;
        SafeText child;
        child.add("/proc/");
        child.addSigned(pid);
        const TaskState childState = taskState(child);
        if (childState == TaskState::Waits)
            return childState;
        if (childState == TaskState::Runs)
            state = childState;
    }
    return state;
}

// Whether the box is up or on its way: its side waits for a call, or has
// not run for long without one.
bool boxMovesOn()
{
    switch (boxState()) {
    case TaskState::Waits:
        gBoxRunningWatches = 0;
        return true;
    case TaskState::Runs:
        gBoxRunningWatches = gBoxRunningWatches + 1;
        return gBoxRunningWatches < kBoxRunningWatches;
    case TaskState::Locked:
        break;
    }
    return false;
}

// The box's watchdog: a box that waits for its answer may stay up as long as
// the user reads it; one that cannot be shown ends the process.
ZK_CRASH_PATH void watchBox(int)
{
    const int saved = errno;
    if (boxMovesOn()) {
        alarm(kBoxWatchSeconds);
        errno = saved;
        return;
    }
    SafeText line;
    line.add("The Dump box hangs: the process ends.\n");
    printLine(line);
    endByCrashSignal(gCrashSignal);
}

// Holds the calling thread for good: a thread of the crashed game has
// nothing more to do while the crash's box is up, and the process ends by
// the crash's signal once the box is answered.
[[noreturn]] void standStill()
{
    for (;;)
        pause();
}

// Stops every other thread of the process: each takes the crash's signal
// and stands still in the handler (the main thread takes the crash over
// there, see crashHandler). A process-wide signal (kill -SEGV) may reach any
// thread; the main thread would otherwise go on with the game, and its
// window, shown meanwhile, takes the keyboard from the box. A thread that
// blocks the signal now stands still once it lets it in.
void stopOtherThreads(int signalNumber)
{
    const int folder = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const long self = syscall(SYS_gettid);
    const long process = getpid();
    alignas(8) char entries[4096];
    for (;;) {
        const long got = syscall(SYS_getdents64, folder, entries, sizeof entries);
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            long thread = 0;
            const char* c = entry->d_name;
            for (; *c >= '0' && *c <= '9'; ++c)
                thread = thread * 10 + (*c - '0');
            if (*c == '\0' && thread > 0 && thread != self)
                syscall(SYS_tgkill, process, thread, signalNumber);
        }
    }
    close(folder);
}

long monotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void pauseMilliseconds(long milliseconds)
{
    const timespec pauseTime{0, milliseconds * 1000 * 1000};
    nanosleep(&pauseTime, nullptr);
}

enum class PipeSaid
{
    Byte,    // a byte came
    End,     // every writing end is closed
    Nothing, // the deadline passed first
};

// Reads one byte from `fd`, waiting until the monotonic `deadline` at most.
// Past the deadline it still looks once, without waiting: a byte that came
// while this thread was held off the processor counts.
PipeSaid readByteBy(int fd, long deadline, char& byte)
{
    for (;;) {
        const long left = deadline - monotonicMilliseconds();
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left <= 0 ? 0 : left < 1000 ? left : 1000));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            if (left <= 0)
                return PipeSaid::Nothing;
            continue;
        }
        const ssize_t got = read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        return got == 1 ? PipeSaid::Byte : PipeSaid::End;
    }
}

// Whether the process `pid` has ended (it is not reaped).
bool hasEnded(long pid)
{
    siginfo_t ended{};
    if (syscall(SYS_waitid, P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT, nullptr) != 0)
        return errno != EINTR;
    return ended.si_pid == pid;
}

// Waits until the box program `pid` says on `shown` that its box shows, or
// ends; false when the monotonic `deadline` passes first. A word said by the
// deadline counts, however late this thread looks.
bool waitForBoxShown(long pid, int shown, long deadline)
{
    bool pipeOpen = true;
    while (!hasEnded(pid)) {
        const long left = deadline - monotonicMilliseconds();
        if (left <= 0 && !pipeOpen)
            return false;
        // A slice at a time: a program that ends without a word (no display
        // to show its box) is seen between them.
        const long slice = left <= 0 ? 0 : left < 100 ? left : 100;
        if (!pipeOpen) {
            pauseMilliseconds(slice);
            continue;
        }
        char byte = 0;
        switch (readByteBy(shown, monotonicMilliseconds() + slice, byte)) {
        case PipeSaid::Byte: return true;
        case PipeSaid::End: pipeOpen = false; break;
        case PipeSaid::Nothing:
            if (left <= 0)
                return false;
            break;
        }
    }
    return true;
}

// Closes every descriptor from `first` on but `kept`.
void closeDescriptorsFrom(int first, int kept)
{
#ifdef SYS_close_range
    if (kept > first)
        syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(kept - 1), 0U);
    syscall(SYS_close_range, static_cast<unsigned>(kept >= first ? kept + 1 : first), ~0U, 0U);
#else
    (void)first;
    (void)kept;
#endif
}

// Shows the "Dump" box from a fresh start of the box program, which shares
// nothing with this process: a lock the crash left taken (the allocator's,
// the window system's, the loader's) cannot hold it. Waits for its answer,
// or for its word that no display could show it; a box that has not said
// it shows within gBoxShowMilliseconds is killed and the process ends by the
// crash's signal. False when the program could not be started, and the box
// is still to be shown.
ZK_CRASH_PATH bool showBoxFromFreshProgram(const char* caption, const char* text)
{
    if (gBoxProgram[0] == '\0')
        return false;
    char shownArgument[] = {static_cast<char>('0' + kBoxShownFd), '\0'};
    char* const argv[] = {gBoxProgram, const_cast<char*>(kBoxArgument), const_cast<char*>(caption),
                          const_cast<char*>(text), shownArgument, nullptr};
    const pid_t parent = getpid();
    // Closed by the program's start: its end without a byte says the box
    // program runs.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0)
        return false;
    // A byte on it says the box shows.
    int shown[2];
    if (pipe2(shown, O_CLOEXEC) != 0) {
        close(started[0]);
        close(started[1]);
        return false;
    }
    // A bare fork: the C library's fork runs handlers and takes the
    // allocator's locks, which the crash may hold.
    const long pid = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (pid < 0) {
        for (const int fd : {started[0], started[1], shown[0], shown[1]})
            close(fd);
        return false;
    }
    if (pid == 0) {
        close(started[0]);
        close(shown[0]);
        // The box goes with this process, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(kBoxNotStarted);
        // The handler's blocked signals would pass on to the new program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The shown pipe at its number, kept through the program's start;
        // the start pipe anywhere else.
        int startedEnd = started[1];
        if (startedEnd == kBoxShownFd)
            startedEnd = fcntl(startedEnd, F_DUPFD_CLOEXEC, kBoxShownFd + 1);
        if (shown[1] == kBoxShownFd)
            fcntl(kBoxShownFd, F_SETFD, 0);
        else
            dup2(shown[1], kBoxShownFd);
        // Every other descriptor goes; the program's start closes the start
        // pipe and keeps the shown one.
        closeDescriptorsFrom(kBoxShownFd + 1, startedEnd);
        execve(gBoxProgram, argv, environ);
        (void)!write(startedEnd, "x", 1);
        _exit(kBoxNotStarted);
    }
    close(started[1]);
    close(shown[1]);
    const long deadline = monotonicMilliseconds() + gBoxShowMilliseconds;
    char failed = 0;
    const PipeSaid start = readByteBy(started[0], deadline, failed);
    close(started[0]);
    // The box is on its way: a thread made since the crash stands still too.
    if (start == PipeSaid::End)
        stopOtherThreads(gCrashSignal);
    // While the box is up, a quit signal ends the game as the box's Cancel.
    noteBoxShownElsewhere(true);
    const bool givenUp = start == PipeSaid::Nothing ||
                         (start == PipeSaid::End && !waitForBoxShown(pid, shown[0], deadline));
    close(shown[0]);
    if (givenUp) {
        SafeText line;
        line.add("The Dump box did not show: the process ends.\n");
        printLine(line);
        kill(static_cast<pid_t>(pid), SIGKILL);
    }
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(static_cast<pid_t>(pid), &status, 0);
    } while (waited < 0 && errno == EINTR);
    noteBoxShownElsewhere(false);
    if (givenUp)
        endByCrashSignal(gCrashSignal);
    return waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != kBoxNotStarted;
}

// The box shown from this process, as best it can: not safe inside a signal
// handler. A watchdog looks at it every few seconds and ends the process
// should it hang before it shows; a box that is up stays until answered.
void showBoxHere(int signalNumber, const char* caption, const char* text)
{
    gCrashSignal = signalNumber;
    gBoxThread = static_cast<sig_atomic_t>(syscall(SYS_gettid));
    gBoxRunningWatches = 0;
    // The watchdog looks at this thread from another one of the process (the
    // game always has more): here it would see only itself running.
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarmOnly, nullptr);
    struct sigaction watchdog{};
    watchdog.sa_handler = &watchBox;
    sigemptyset(&watchdog.sa_mask);
    watchdog.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &watchdog, nullptr);
    alarm(kBoxWatchSeconds);
    showMessageBox(text, caption, MessageBoxButtons::OkCancel);
    alarm(0);
}

// Writes the dump of the kept crash, shows its "Dump" box and ends the
// process by the crash's signal once the box is answered.
[[noreturn]] ZK_CRASH_PATH void handleKeptCrash()
{
    const int signalNumber = gCrashSignal;
    const siginfo_t* info = gCrashHasInfo ? &gCrashInfo : nullptr;
    // The process ends here: a later start may run while the box is up.
    releaseSingleInstance();

    SafeText line;
    const int fd = open("ZK.dmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const int frameCount = gCrashFramesKept.load() != 0 ? gCrashFrameCount : 0;
        if (writeDump(fd, signalNumber, info, gCrashContext, gCrashFrames, frameCount)) {
            line.add("ZK dump created.\n");
        } else {
            line.add("ZK MiniDumpWriteDump failed. Error: ");
            line.addUnsigned(static_cast<unsigned>(errno));
            line.add(" \n");
        }
        close(fd);
    } else {
        line.add("CreateFile failed. Error: ");
        line.addUnsigned(static_cast<unsigned>(errno));
        line.add(" \n");
    }
    printLine(line);

    // The "Dump" box: from a fresh start of the box program where there is
    // one, else from here. A box set up by a test is asked here.
    SafeText box;
    box.add("Unhandled exception at 0x");
    box.addPointer(faultAddress(signalNumber, info));
    box.add(". Exception code 0x");
    box.addHex(crashExceptionCode(signalNumber), sizeof(void*) * 2);
    if (hasMessageBoxHook() || !showBoxFromFreshProgram("Dump", box.c_str()))
        showBoxHere(signalNumber, "Dump", box.c_str());

    // Answered: the process ends by the same signal.
    endByCrashSignal(signalNumber);
}

// Makes `self` the thread that handles the kept crash; false when another
// thread already is.
bool takeCrashWork(long self)
{
    long none = 0;
    return gCrashWorker.compare_exchange_strong(none, self);
}

// Waits, a pause at a time, until `flag` is set or `milliseconds` have passed.
template <typename T>
void waitForFlag(const std::atomic<T>& flag, long milliseconds, long pause)
{
    const long until = monotonicMilliseconds() + milliseconds;
    while (flag.load() == 0 && monotonicMilliseconds() < until)
        pauseMilliseconds(pause);
}

ZK_CRASH_PATH void crashHandler(int signalNumber, siginfo_t* info, void* context)
{
    const long self = syscall(SYS_gettid);
    const long mainThread = getpid();
    long none = 0;
    if (!gHandlingThread.compare_exchange_strong(none, self)) {
        // A fault inside the handler: end at once.
        if (none == self)
            _exit(128 + signalNumber);
        // Stopped by the crashed thread: the main thread takes the crash over
        // once that thread has kept what it saw, with the process's
        // scheduling from its first step (a driver may have pinned it).
        if (self == mainThread && takeCrashWork(self)) {
            takeKeptScheduling();
            while (gCrashKept.load() == 0)
                pauseMilliseconds(1);
            stopOtherThreads(gCrashSignal);
            // The crashed thread's backtrace, when that thread has the time
            // to take it: one the system gives little time may not run again
            // for many seconds on a busy machine, and the box does not wait
            // for it.
            waitForFlag(gCrashFramesKept, kTakeOverMilliseconds, 1);
            handleKeptCrash();
        }
        // Another thread (stopped, or one that crashed too) waits for the box.
        standStill();
    }
    // The process's scheduling, not this thread's, before anything else: a
    // driver may have pinned the thread to one processor that other work
    // keeps busy (the backtrace, the dump and the box program's start then
    // waited there for seconds), or lowered its priority.
    takeKeptScheduling();
    // What this thread saw is kept next (a copy of a few words): the main
    // thread, once woken, may take this thread's processor, and a busy
    // machine may then leave it waiting for long.
    gCrashSignal = signalNumber;
    gCrashHasInfo = info != nullptr;
    if (info != nullptr)
        std::memcpy(&gCrashInfo, info, sizeof gCrashInfo);
    gCrashContext = context;
    gCrashKept.store(1);

    // The game stops at once, whatever thread crashed: no frame and no save
    // after the crash. The main thread goes first, and takes the crash over:
    // the dump and the box are its work, as the crashed thread may be one
    // the system gives little time (a driver's background thread at the
    // lowest priority, which a process without the right may not raise
    // again), and the box program would start with its priority too,
    // showing the box many seconds late on a busy machine. The backtrace
    // (the unwinder's walk of this thread's stack) comes after.
    if (self != mainThread)
        syscall(SYS_tgkill, mainThread, mainThread, signalNumber);
    gCrashFrameCount = backtrace(gCrashFrames, kMaxFrames);
    gCrashFramesKept.store(1);
    stopOtherThreads(signalNumber);

    // Done here where the main thread does not take the crash over (it
    // blocks the signal, or is gone).
    if (self != mainThread)
        waitForFlag(gCrashWorker, kTakeOverMilliseconds, 5);
    if (takeCrashWork(self))
        handleKeptCrash();
    standStill();
}

} // namespace

unsigned long crashExceptionCode(int signalNumber)
{
    switch (signalNumber) {
    case SIGTRAP: return 0x80000003UL; // breakpoint
    case SIGSEGV: return 0xC0000005UL; // access violation
    case SIGBUS: return 0xC0000005UL;
    case SIGILL: return 0xC000001DUL;  // illegal instruction
    case SIGFPE: return 0xC0000094UL;  // integer division by zero
    case SIGABRT: return 0x40000015UL; // fatal application exit
    default: return 0xE0000000UL | static_cast<unsigned long>(signalNumber);
    }
}

int runCrashBoxIfAsked(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], kBoxArgument) == 0) {
        // The descriptor on which to say that the box shows: the crashed
        // process gives up a box that does not. Anything but a number names none.
        int shownFd = -1;
        if (argc >= 5 && argv[4][0] != '\0' && std::strlen(argv[4]) < 8) {
            shownFd = 0;
            for (const char* c = argv[4]; *c != '\0' && shownFd >= 0; ++c)
                shownFd = *c >= '0' && *c <= '9' ? shownFd * 10 + (*c - '0') : -1;
        }
        const auto sayShown = [shownFd] {
            if (shownFd >= 0)
                (void)!write(shownFd, "s", 1);
        };
        return showMessageBox(argv[3], argv[2], MessageBoxButtons::OkCancel, false, sayShown) == MessageBoxResult::Ok
                   ? 0
                   : 1;
    }
    setCrashBoxProgram("/proc/self/exe");
    return -1;
}

void setCrashBoxProgram(const char* path)
{
    const std::size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length >= sizeof gBoxProgram)
        return;
    std::memcpy(gBoxProgram, path != nullptr ? path : "", length + 1);
}

void setCrashBoxShowMilliseconds(long milliseconds)
{
    gBoxShowMilliseconds = milliseconds > 0 ? milliseconds : kBoxShowMilliseconds;
}

void installCrashHandler()
{
    if (gInstalled != 0)
        return;
    gInstalled = 1;
    keepScheduling();

    // The first backtrace loads the unwinder, which allocates: do it now, not
    // inside the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    stack_t altStack{};
    altStack.ss_sp = gAltStack;
    altStack.ss_size = kAltStackSize;
    altStack.ss_flags = 0;
    sigaltstack(&altStack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = &crashHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kSignals)
        sigaction(signalNumber, &action, nullptr);
}

} // namespace ZK::Platform
