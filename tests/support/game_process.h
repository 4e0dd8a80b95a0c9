#pragma once
// The built game as a process of its own, and the virtual X displays it is
// shown on when a test needs a real window.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "support/temp_dir.h"

extern char** environ;

namespace ZKTest {

// How the game is started: variables taken out of the inherited environment,
// variables set, and a file for its standard output and error (or inherited).
struct Launch
{
    std::vector<std::string> unset;
    std::vector<std::string> set{"SDL_VIDEODRIVER=offscreen"};
    std::filesystem::path output;
};

// Whether process `pid` runs: its main thread has not exited (state Z or X in
// /proc/<pid>/stat, after the name in parentheses, which may hold anything but
// the last ')'), and it has not been reaped.
inline bool isLive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return false;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

// Whether signal `signalNumber` still waits to be taken by process `pid`:
// pending for the process (ShdPnd), which any of its threads that lets it in
// may take, or for one thread (SigPnd). False once a thread has taken it (its
// handler is on the way), and for a process that is gone.
inline bool isSignalPending(pid_t pid, int signalNumber)
{
    const unsigned long long bit = 1ULL << (signalNumber - 1);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
                (std::stoull(line.substr(7), nullptr, 16) & bit) != 0)
                return true;
    }
    return false;
}

// The built game, started in a working folder of its own (content through a
// "media" link) with its own runtime folder; headless unless told otherwise.
class GameProcess
{
public:
    GameProcess(const std::filesystem::path& workDir, const std::filesystem::path& runtimeDir,
                const Launch& launch = Launch())
    {
        std::vector<std::string> removed = launch.unset;
        removed.push_back("XDG_RUNTIME_DIR");
        // The game's save files go to a data folder of the test's own.
        removed.push_back("XDG_DATA_HOME");
        for (const std::string& entry : launch.set)
            removed.push_back(entry.substr(0, entry.find('=')));
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (std::find(removed.begin(), removed.end(), name) == removed.end())
                env.push_back(entry);
        }
        env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.string());
        env.push_back("XDG_DATA_HOME=" + (runtimeDir / "data").string());
        env.insert(env.end(), launch.set.begin(), launch.set.end());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::string program = ZK_GAME_BINARY;
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
        if (!launch.output.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        // The game starts as from a desktop, with the default handling of
        // every signal, whatever the test program ignores or blocks.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        mOutput = launch.output;
        const int error = posix_spawn(&mPid, program.c_str(), &actions, &attributes, argv, envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            mPid = -1;
    }
    ~GameProcess()
    {
        if (mPid > 0 && !mStatus) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    bool started() const { return mPid > 0; }
    pid_t pid() const { return mPid; }
    void signal(int signalNumber) { kill(mPid, signalNumber); }

    // Sends `signalNumber` and waits until a thread of the game has taken it.
    // A standard signal does not queue: one sent while another of its number
    // still waits (no thread of the game has run since, as when the system
    // holds the game back on a busy machine) merges with it, and the game
    // rightly sees one. False when it still waits after `seconds`, or the
    // game's run ended first.
    bool signalAndWaitTaken(int signalNumber, double seconds)
    {
        signal(signalNumber);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (waitExit(0).has_value() || !isLive(mPid))
                return false;
            if (!isSignalPending(mPid, signalNumber))
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The wait status, or nothing when the process still runs after `seconds`.
    std::optional<int> waitExit(double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!mStatus) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mStatus = status;
                break;
            }
            if (std::chrono::steady_clock::now() > end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return mStatus;
    }

    // Whether the game's own run ends within `seconds`: its main thread is gone
    // (every thread goes with it once the process exits) or the process is
    // reaped already. On a busy machine the kernel may take seconds more to
    // free a large process after that, which waitExit's status waits for too.
    bool waitRunEnded(double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (waitExit(0).has_value() || !isLive(mPid))
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // For the message of a wait that gave up: whether the game still runs
    // (or how it ended) and what it printed.
    std::string report()
    {
        std::string text;
        if (mPid <= 0) {
            text = "the game did not start";
        } else if (const std::optional<int> status = waitExit(0)) {
            text = WIFSIGNALED(*status) ? "the game ended by signal " + std::to_string(WTERMSIG(*status))
                                        : "the game ended with exit code " + std::to_string(WEXITSTATUS(*status));
        } else {
            text = isLive(mPid) ? "the game still runs" : "the game's run has ended";
        }
        if (mOutput.empty())
            return text + " (its output went to the test's own)";
        const std::string printed = readWholeFile(mOutput);
        return text + "; it printed" + (printed.empty() ? " nothing" : ":\n" + printed);
    }

private:
    pid_t mPid = -1;
    std::optional<int> mStatus;
    std::filesystem::path mOutput;
};

// A virtual X display of our own (Xvfb on a display number it finds free)
// with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"), stopped when the
// object goes. A server that dies while it starts is started once more, and
// what the servers wrote is kept for the failure message.
class VirtualDisplay
{
public:
    explicit VirtualDisplay(const std::string& screen = "1024x768x24")
    {
        for (int attempt = 0; attempt < 2 && mName.empty(); ++attempt) {
            if (attempt > 0)
                mOutput += "\n(started once more)\n";
            start(screen);
        }
    }
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when Xvfb did not start.
    const std::string& name() const { return mName; }

    // Why there is no display: what happened and what Xvfb wrote.
    std::string failure() const { return "Xvfb did not start: " + mOutput; }

    // How long a server may take to take clients: a busy machine's start of
    // Xvfb has taken over 30 s.
    static constexpr int kStartSeconds = 120;

private:
    void start(const std::string& screen)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            mOutput += "no pipe for the display number";
            return;
        }
        // Its output goes to an unnamed file, read should it not start.
        std::FILE* log = std::tmpfile();
        // Without -noreset the server resets when its last client leaves and
        // drops any client whose connection setup it has not read yet: a
        // game starting just then finds no display.
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                         "-noreset"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        if (log != nullptr) {
            posix_spawn_file_actions_adddup2(&actions, fileno(log), 1);
            posix_spawn_file_actions_adddup2(&actions, fileno(log), 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        }
        if (posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
            mPid = -1;
            mOutput += "Xvfb could not be run";
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients; the pipe
        // ends at once when it dies.
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
        while (mPid > 0 && number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                mOutput += "no display number after " + std::to_string(kStartSeconds) + " s";
                break;
            }
            if (poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[32];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) {
                mOutput += "Xvfb ended before it took clients";
                break;
            }
            number.append(buffer, static_cast<std::size_t>(got));
        }
        close(fds[0]);
        if (number.find('\n') != std::string::npos) {
            mName = ":" + number.substr(0, number.find('\n'));
        } else {
            stop();
            if (log != nullptr) {
                std::rewind(log);
                char buffer[4096];
                std::size_t got;
                std::string written;
                while ((got = std::fread(buffer, 1, sizeof buffer, log)) > 0)
                    written.append(buffer, got);
                // The end holds the reason (its usage text may come first).
                const std::size_t keep = 2000;
                if (written.size() > keep)
                    written = "..." + written.substr(written.size() - keep);
                mOutput += "; its output:\n" + written;
            }
        }
        if (log != nullptr)
            std::fclose(log);
    }

    void stop()
    {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
            mPid = -1;
        }
    }

    pid_t mPid = -1;
    std::string mName;
    std::string mOutput;
};

// Starts a program on the display (its output dropped); its process id, or
// -1 when it did not start.
inline pid_t startOnDisplay(const std::string& display, std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A program run on the display to its end; its exit status.
inline int runOnDisplay(const std::string& display, std::vector<std::string> args)
{
    const pid_t pid = startOnDisplay(display, std::move(args));
    if (pid <= 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The settings twm runs with: a few of the tests' own (a placement that asks
// nobody), or the stock file a player without a .twmrc of their own gets.
enum class TwmSettings
{
    Few,
    Stock
};

// Where twm reads its stock settings from.
inline const char* const kStockTwmrc = "/etc/X11/twm/system.twmrc";

// twm on the display, ended when the object goes.
class WindowManager
{
public:
    WindowManager(const std::string& display, const ZKTest::TempDir& folder,
                  TwmSettings settings = TwmSettings::Few)
    {
        // The server's own font: twm ends when its fonts are missing, and a
        // bare X server has none of the stock file's.
        std::string config;
        if (settings == TwmSettings::Few) {
            config = "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n"
                     "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                     "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
        } else {
            std::ifstream stock(kStockTwmrc);
            std::string line;
            while (std::getline(stock, line)) {
                const std::string word = line.substr(0, line.find_first_of(" \t"));
                const bool font = word.size() > 4 && word.compare(word.size() - 4, 4, "Font") == 0;
                config += (font ? word + " \"fixed\"" : line) + "\n";
            }
            // Without its file, no twm: running() says so.
            if (config.empty())
                return;
        }
        const std::filesystem::path file =
            folder.write(settings == TwmSettings::Few ? "twmrc" : "system.twmrc", config);
        mPid = startOnDisplay(display, {"twm", "-f", file.string()});
        mDisplay = display;
    }
    ~WindowManager()
    {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    // Started and still running.
    bool running() const { return mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0; }

    // Whether twm has taken the display within `seconds`: it asks for the
    // requests of the screen's windows, and every window shown from then on
    // is its to place and frame. Its process starts at once, its hold on the
    // display may come seconds later on a busy machine.
    bool waitUntilManaging(double seconds) const
    {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(mDisplay.c_str(), &screenNumber);
        bool managing = false;
        if (!xcb_connection_has_error(connection)) {
            xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
            for (int i = 0; i < screenNumber && screen.rem > 0; ++i)
                xcb_screen_next(&screen);
            const xcb_window_t root = screen.data->root;
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (!managing && running() && std::chrono::steady_clock::now() < end) {
                xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, root), nullptr);
                managing = attributes != nullptr &&
                           (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
                std::free(attributes);
                if (!managing)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        xcb_disconnect(connection);
        return managing;
    }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

} // namespace ZKTest
