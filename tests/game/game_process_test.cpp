#include "support/command_output.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using ZKTest::GameProcess;
using ZKTest::isLive;
using ZKTest::Launch;
using ZKTest::VirtualDisplay;

namespace {

// The live (not zombie) processes whose parent is `parent`.
std::vector<pid_t> liveChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        // "pid (name) state ppid ...": the name may hold anything but the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == parent && state != 'Z' && state != 'X')
            children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

// Waits until `pid` has a child process (the window system's box) and returns it.
std::optional<pid_t> waitForChild(pid_t pid, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const std::vector<pid_t> children = liveChildrenOf(pid);
        if (!children.empty())
            return children.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// The id ("0x...") of a window shown (mapped and viewable) on `display` and
// named `name` (any name when empty), once one shows within `seconds`: a
// top-level one, or one in a window manager's frame.
std::optional<std::string> waitForShownWindow(const std::string& display, const std::string& name, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        // Lines "     0x600002 "Dump": ()  562x100+359+308  +359+308".
        std::string tree;
        ZKTest::runCommand("DISPLAY=" + display + " xwininfo -root -tree 2>/dev/null", &tree);
        std::istringstream lines(tree);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t id = line.find("0x");
            const std::size_t quote = line.find(" \"");
            if (id == std::string::npos || quote == std::string::npos || quote < id)
                continue;
            const std::size_t closing = line.find("\":", quote + 2);
            if (closing == std::string::npos || (!name.empty() && line.substr(quote + 2, closing - quote - 2) != name))
                continue;
            const std::string window = line.substr(id, quote - id);
            std::string info;
            ZKTest::runCommand("DISPLAY=" + display + " xwininfo -id " + window + " 2>/dev/null", &info);
            if (info.find("IsViewable") != std::string::npos)
                return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

// Whether window `window` ("0x...") holds the keyboard's input focus within
// `seconds`: it is given at once, by no click and no request of the test.
bool waitForKeyboardFocus(const std::string& display, const std::string& window, double seconds)
{
    const unsigned long id = std::stoul(window, nullptr, 16);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        std::string focus;
        ZKTest::runCommand("DISPLAY=" + display + " xdotool getwindowfocus -f 2>/dev/null", &focus);
        if (focus.find_first_of("0123456789") != std::string::npos && std::stoul(focus) == id)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool waitUntilGone(pid_t pid, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (isLive(pid)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// True when nobody holds the single-instance lock file (or it does not exist).
bool lockIsFree(const std::filesystem::path& lockPath)
{
    const int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

bool waitForFile(const std::filesystem::path& path, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A working folder with the content linked in and a runtime folder of its own.
class GameProcessTest : public testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directory_symlink(ZK_MEDIA_DIR, work.path() / "media"); }

    std::filesystem::path socketPath() const { return runtime.path() / "Ombrastel.instance"; }

    std::filesystem::path lockPath() const { return runtime.path() / "Ombrastel.instance.lock"; }

    // Starts the game and waits until it holds the single instance.
    std::unique_ptr<GameProcess> startListening(const Launch& launch = Launch())
    {
        auto game = std::make_unique<GameProcess>(work.path(), runtime.path(), launch);
        EXPECT_TRUE(game->started());
        EXPECT_TRUE(waitForFile(socketPath(), 60)) << "the start listens; " << game->report();
        return game;
    }

    // Ends the game by a signal and expects the exit of a closed window: code 0.
    static void expectCleanEndOn(GameProcess& game, int signalNumber)
    {
        game.signal(signalNumber);
        const std::optional<int> status = game.waitExit(60);
        ASSERT_TRUE(status.has_value()) << "the signal ends the game; " << game.report();
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }

    ZKTest::TempDir work;
    ZKTest::TempDir runtime;
};

} // namespace

TEST_F(GameProcessTest, SecondStartEndsAtOnceAndTheGameEndsCleanlyOnSigterm)
{
    std::unique_ptr<GameProcess> first = startListening();
    // Let it reach its frame loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(first->waitExit(0).has_value()) << "the game keeps running";

    GameProcess second(work.path(), runtime.path());
    ASSERT_TRUE(second.started());
    const std::optional<int> secondStatus = second.waitExit(60);
    ASSERT_TRUE(secondStatus.has_value()) << "the second start does not stay; " << second.report();
    ASSERT_TRUE(WIFEXITED(*secondStatus));
    EXPECT_EQ(WEXITSTATUS(*secondStatus), 0);
    EXPECT_FALSE(first->waitExit(0.2).has_value()) << "the first one still runs";

    expectCleanEndOn(*first, SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(socketPath())) << "the socket is removed";
    EXPECT_FALSE(std::filesystem::exists(work.path() / "ZK.dmp"));
}

// A write to a connection whose other end is gone raises SIGPIPE; the game
// takes the failed write where it is made (a closed display keeps the
// player's progress), so the signal itself ends nothing, in the start or
// in the frames.
TEST_F(GameProcessTest, SigpipeLeavesTheGameRunning)
{
    for (const int waitMs : {0, 1500}) {
        SCOPED_TRACE("SIGPIPE " + std::to_string(waitMs) + " ms after the start listens");
        std::filesystem::remove(socketPath());
        std::unique_ptr<GameProcess> game = startListening();
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        game->signal(SIGPIPE);
        const std::optional<int> status = game->waitExit(1);
        ASSERT_FALSE(status.has_value()) << "the game ended, wait status " << status.value_or(0);
        expectCleanEndOn(*game, SIGTERM);
    }
}

TEST_F(GameProcessTest, SigintDuringStartEndsTheGameAsClosingDoes)
{
    std::unique_ptr<GameProcess> game = startListening();
    expectCleanEndOn(*game, SIGINT);
}

TEST_F(GameProcessTest, WithoutADisplayTheGameSaysSoAndEnds)
{
    // No display and no driver asked for: SDL would fall back to a driver that
    // shows nothing.
    Launch launch;
    launch.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    launch.set = {};
    launch.output = work.path() / "output.txt";
    GameProcess game(work.path(), runtime.path(), launch);
    ASSERT_TRUE(game.started());
    const std::optional<int> status = game.waitExit(60);
    ASSERT_TRUE(status.has_value()) << "the game does not run unseen; " << game.report();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0);
    const std::string output = ZKTest::readWholeFile(launch.output);
    EXPECT_NE(output.find("cannot start: there is no display"), std::string::npos) << output;
    EXPECT_NE(output.find("neither DISPLAY nor WAYLAND_DISPLAY is set"), std::string::npos) << output;
    EXPECT_NE(output.find("DISPLAY=:0"), std::string::npos) << output;
    EXPECT_TRUE(lockIsFree(lockPath()));
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

namespace {

// The game with a tutorial sequence file that never returns from one call (a
// pattern search that backtracks for ever, which no instruction budget can
// stop): its start never reaches a frame to take a quit signal.
class StuckGameTest : public GameProcessTest
{
protected:
    void SetUp() override
    {
        const std::filesystem::path media = stuck.path() / "media";
        std::filesystem::create_directories(media / "tutorial");
        for (const auto& entry : std::filesystem::directory_iterator(ZK_MEDIA_DIR))
            if (entry.path().filename() != "tutorial")
                std::filesystem::create_directory_symlink(entry.path(), media / entry.path().filename());
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZK_MEDIA_DIR) / "tutorial"))
            std::filesystem::create_symlink(entry.path(), media / "tutorial" / entry.path().filename());
        std::filesystem::remove(media / "tutorial" / "passive.lua");
        stuck.write("media/tutorial/passive.lua",
                    "lessons = {}\nstring.find(string.rep(\"a\", 40), string.rep(\"a-\", 30) .. \"b\")\n");
    }

    // Starts the game and waits until it is stuck in its start.
    std::unique_ptr<GameProcess> startStuck()
    {
        Launch launch;
        launch.output = output.path() / "output.txt";
        // The last game's socket stays behind when it was ended for good.
        std::filesystem::remove(socketPath());
        auto game = std::make_unique<GameProcess>(stuck.path(), runtime.path(), launch);
        EXPECT_TRUE(game->started());
        EXPECT_TRUE(waitForFile(socketPath(), 60)) << "the start listens; " << game->report();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_FALSE(game->waitExit(0).has_value()) << "the start hangs";
        return game;
    }

    // The game's end: by the signal it was sent, saying why on standard error.
    void expectEndedBy(GameProcess& game, int signalNumber, const std::string& why)
    {
        const std::optional<int> status = game.waitExit(60);
        ASSERT_TRUE(status.has_value()) << "the game ends; " << game.report();
        ASSERT_TRUE(WIFSIGNALED(*status));
        EXPECT_EQ(WTERMSIG(*status), signalNumber);
        const std::string text = ZKTest::readWholeFile(output.path() / "output.txt");
        EXPECT_NE(text.find("Ombrastel: " + why + "; ending now"), std::string::npos) << text;
        EXPECT_TRUE(lockIsFree(lockPath()));
    }

    ZKTest::TempDir stuck;
    ZKTest::TempDir output;
};

} // namespace

TEST_F(StuckGameTest, OneSignalEndsAGameWhoseFramesDoNotRun)
{
    for (int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
        std::unique_ptr<GameProcess> game = startStuck();
        game->signal(signalNumber);
        expectEndedBy(*game, signalNumber, "the game showed no progress for 10 seconds after the quit signal");
    }
}

TEST_F(StuckGameTest, ASecondSignalEndsTheGameAtOnce)
{
    std::unique_ptr<GameProcess> game = startStuck();
    // Two signals, not one: the second is sent once the game has taken the first.
    ASSERT_TRUE(game->signalAndWaitTaken(SIGTERM, 60)) << "the game takes the first signal; " << game->report();
    game->signal(SIGTERM);
    expectEndedBy(*game, SIGTERM, "a second quit signal arrived");
}

namespace {

// The game on an X display of its own, as a player starts it on a desktop;
// the window system shows its boxes from a child process of the game.
class GameOnDisplayTest : public GameProcessTest
{
protected:
    void SetUp() override
    {
        GameProcessTest::SetUp();
        ASSERT_FALSE(display.name().empty()) << display.failure();
        // A content folder whose config.lua does not parse: the start ends in
        // the fatal-error box.
        broken.write("media/config.lua", "config = {\n  platforms = { ,\n}\n");
    }

    Launch onDisplay() const
    {
        Launch launch;
        launch.unset = {"WAYLAND_DISPLAY"};
        launch.set = {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"};
        launch.output = output.path() / "output.txt";
        return launch;
    }

    // Starts the broken game and waits for its box; the box's process.
    pid_t startIntoFatalBox(std::unique_ptr<GameProcess>& game)
    {
        game = std::make_unique<GameProcess>(broken.path(), runtime.path(), onDisplay());
        EXPECT_TRUE(game->started());
        const std::optional<pid_t> box = waitForChild(game->pid(), 60);
        EXPECT_TRUE(box.has_value()) << "the fatal box shows; " << game->report();
        // The box stays up: the game waits for an answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::optional<int> status = game->waitExit(0);
        EXPECT_FALSE(status.has_value()) << "ended with status " << status.value_or(0);
        return box.value_or(-1);
    }

    VirtualDisplay display;
    ZKTest::TempDir broken;
    ZKTest::TempDir output;
};

} // namespace

TEST_F(GameOnDisplayTest, FatalBoxHoldsNoInstanceAndSigtermOrSigintEndsItAsCancel)
{
    for (int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
        std::unique_ptr<GameProcess> game;
        const pid_t box = startIntoFatalBox(game);
        ASSERT_GT(box, 0);
        EXPECT_TRUE(lockIsFree(lockPath())) << "the box does not hold the single instance";
        EXPECT_FALSE(std::filesystem::exists(socketPath()));

        game->signal(signalNumber);
        ASSERT_TRUE(game->waitRunEnded(10)) << "the signal ends the game in its box; " << game->report();
        const std::optional<int> status = game->waitExit(60);
        ASSERT_TRUE(status.has_value()) << "the ended game's process is freed; " << game->report();
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 255);
        EXPECT_TRUE(waitUntilGone(box, 10)) << "the box goes with the game";
    }
}

TEST_F(GameOnDisplayTest, KilledGameTakesItsBoxAlongAndTheNextStartRuns)
{
    std::unique_ptr<GameProcess> game;
    const pid_t box = startIntoFatalBox(game);
    ASSERT_GT(box, 0);
    game->signal(SIGKILL);
    ASSERT_TRUE(game->waitExit(60).has_value()) << game->report();
    EXPECT_TRUE(waitUntilGone(box, 10)) << "no box outlives the game";
    EXPECT_TRUE(lockIsFree(lockPath()));

    // A later start becomes the one instance instead of ending at once.
    std::unique_ptr<GameProcess> next = startListening();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(next->waitExit(0).has_value()) << "the next start runs";
    expectCleanEndOn(*next, SIGTERM);
}

namespace {

// Where window `window` lies on the screen: x, y, width, height.
std::vector<int> windowGeometry(const std::string& display, const std::string& window)
{
    std::string info;
    ZKTest::runCommand("DISPLAY=" + display + " xwininfo -id " + window + " 2>/dev/null", &info);
    std::vector<int> geometry;
    for (const char* key : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"}) {
        const std::size_t at = info.find(key);
        geometry.push_back(at == std::string::npos ? 0 : std::atoi(info.c_str() + at + std::strlen(key)));
    }
    return geometry;
}

// A click of the real pointer at a point of the game's 1024 x 768 design in
// its window (fitted whole, centred).
void clickDesignPoint(const std::string& display, const std::string& window, float x, float y)
{
    const std::vector<int> g = windowGeometry(display, window);
    const float scale = std::min(g[2] / 1024.0f, g[3] / 768.0f);
    const int px = g[0] + static_cast<int>((g[2] - 1024.0f * scale) / 2 + x * scale);
    const int py = g[1] + static_cast<int>((g[3] - 768.0f * scale) / 2 + y * scale);
    ZKTest::runOnDisplay(display, {"xdotool", "mousemove", "--sync", std::to_string(px), std::to_string(py), "click", "1"});
}

// Answers the shown "Dump" box `box` with `key` once it has the keyboard; the
// answer must end the game by the crash's signal.
void answerTheCrashBox(const std::string& display, const std::string& box, GameProcess& game, const std::string& key)
{
    ASSERT_TRUE(waitForKeyboardFocus(display, box, 60)) << "the Dump box takes the keyboard; " << game.report();
    EXPECT_EQ(ZKTest::runOnDisplay(display, {"xdotool", "key", key}), 0);
    const std::optional<int> status = game.waitExit(60);
    ASSERT_TRUE(status.has_value()) << "the key answers the box and ends the game; " << game.report();
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGSEGV);
}

} // namespace

// A crash at any moment shows the "Dump" box: at the start while the
// drivers load, on the logos, on the main menu, in the loading after Play
// and the intro after it. The box is shown by a fresh start of the game's
// program, so no lock the crash left taken can keep it from showing. It gives
// up the single instance, stays while it is read, and its answer (a key, as
// a user gives it) ends the game by the crash's signal, and the box with it.
TEST_F(GameOnDisplayTest, TheCrashBoxShowsAtEveryMomentAndIsAnsweredByAKey)
{
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("moments drawn with seed " + std::to_string(seed));
    std::mt19937 random(seed);
    struct Moment
    {
        const char* what;
        bool afterWindow;
        int clicks; // 1: the logos skipped; 2: and Play pressed
        int fromMs;
        int toMs;
    } moments[] = {
        {"the start", false, 0, 0, 800},       {"the start", false, 0, 0, 800},
        {"the logos", true, 0, 0, 3000},       {"the main menu", true, 1, 0, 1500},
        {"after Play", true, 2, 0, 400},       {"after Play", true, 2, 400, 3000},
    };
    bool readAtLength = false;
    for (const Moment& moment : moments) {
        const int delayMs = std::uniform_int_distribution<int>(moment.fromMs, moment.toMs)(random);
        SCOPED_TRACE(std::string(moment.what) + ", " + std::to_string(delayMs) + " ms in");
        std::filesystem::remove(work.path() / "ZK.dmp");
        std::filesystem::remove(socketPath());
        std::unique_ptr<GameProcess> game = startListening(onDisplay());
        if (moment.afterWindow) {
            const std::optional<std::string> window = waitForShownWindow(display.name(), "", 120);
            ASSERT_TRUE(window.has_value()) << "the game's window shows; " << game->report();
            if (moment.clicks >= 1) {
                clickDesignPoint(display.name(), *window, 512, 600);
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
            if (moment.clicks >= 2)
                clickDesignPoint(display.name(), *window, 512, 373);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ASSERT_FALSE(game->waitExit(0).has_value()) << "the game runs";
        game->signal(SIGSEGV);

        const std::optional<std::string> box = waitForShownWindow(display.name(), "Dump", 120);
        ASSERT_TRUE(box.has_value()) << "the Dump box shows; " << game->report();
        const std::optional<pid_t> boxProcess = waitForChild(game->pid(), 5);
        ASSERT_TRUE(boxProcess.has_value()) << "the box's process; " << game->report();
        EXPECT_TRUE(waitForFile(work.path() / "ZK.dmp", 10)) << "the dump is written; " << game->report();
        EXPECT_TRUE(lockIsFree(lockPath())) << "the Dump box does not hold the single instance";
        EXPECT_FALSE(std::filesystem::exists(socketPath()));
        if (!readAtLength) {
            // Once: the box stays while it is read.
            readAtLength = true;
            std::this_thread::sleep_for(std::chrono::seconds(8));
            EXPECT_FALSE(game->waitExit(0).has_value()) << "the Dump box stays until it is answered; " << game->report();
            EXPECT_TRUE(isLive(*boxProcess));
        }

        // The box takes the keyboard as it shows: the key needs no click.
        ASSERT_NO_FATAL_FAILURE(answerTheCrashBox(display.name(), *box, *game, "Return"));
        EXPECT_TRUE(waitUntilGone(*boxProcess, 30)) << "the Dump box goes with the game";
        EXPECT_EQ(ZKTest::readWholeFile(output.path() / "output.txt").find("hangs"), std::string::npos);
    }
}

namespace {

// The threads of process `pid` other than its main one that let signal
// `signalNumber` in (the graphics driver's workers block every signal).
std::vector<pid_t> otherThreadsTaking(pid_t pid, int signalNumber)
{
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        const pid_t thread = static_cast<pid_t>(std::stol(entry.path().filename().string()));
        std::ifstream status(entry.path() / "status");
        unsigned long long blocked = ~0ULL;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigBlk:", 0) == 0)
                blocked = std::stoull(line.substr(7), nullptr, 16);
        if (thread != pid && (blocked & (1ULL << (signalNumber - 1))) == 0)
            threads.push_back(thread);
    }
    return threads;
}

// The processor time (clock ticks, user and system) the main thread of
// process `pid` has used; -1 when it cannot be read.
long mainThreadTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return -1;
    // After "pid (name)": state, then utime and stime are the 12th and 13th.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i)
        if (i >= 12)
            ticks += std::stol(field);
    return ticks;
}

// The state of the main thread of process `pid` ('R' running or waiting for
// a processor, 'S' asleep in a call, ...); 0 when it cannot be read.
char mainThreadState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos || line.rfind(')') + 2 >= line.size())
        return 0;
    return line[line.rfind(')') + 2];
}

// Whether the main thread of process `pid` is asleep within `seconds`.
bool waitForMainThreadAsleep(pid_t pid, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (mainThreadState(pid) != 'S') {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

// A crash signal may reach any thread of the game (a signal sent to the
// process goes to one that lets it in). The game stands still while the
// "Dump" box is up: its main thread neither goes on with the start (whose
// window would take the keyboard from the box as it shows) nor draws frames,
// and a key answers the box.
TEST_F(GameOnDisplayTest, ACrashOnAnotherThreadStopsTheGameWhileItsBoxIsUp)
{
    for (const bool inFrames : {false, true}) {
        SCOPED_TRACE(inFrames ? "in the frames" : "in the start");
        std::filesystem::remove(work.path() / "ZK.dmp");
        std::filesystem::remove(socketPath());
        std::unique_ptr<GameProcess> game = startListening(onDisplay());
        if (inFrames) {
            ASSERT_TRUE(waitForShownWindow(display.name(), "Ombrastel", 120).has_value())
                << "the game's window shows; " << game->report();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        // A thread just made blocks every signal until it sets its own mask,
        // and one may end before the signal is sent, or as it is sent (an
        // ending thread blocks every signal, and the one sent to it is lost
        // with it): the threads are looked at until one takes it. A thread
        // that took the crash stands still in the handler until the game
        // ends, so one gone before the dump was begun did not take it.
        bool crashed = false;
        const std::filesystem::path dump = work.path() / "ZK.dmp";
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             !crashed && std::chrono::steady_clock::now() < until && !game->waitExit(0).has_value();) {
            for (const pid_t thread : otherThreadsTaking(game->pid(), SIGSEGV)) {
                if (crashed || syscall(SYS_tgkill, game->pid(), thread, SIGSEGV) != 0)
                    continue;
                const std::filesystem::path task =
                    "/proc/" + std::to_string(game->pid()) + "/task/" + std::to_string(thread);
                while (!std::filesystem::exists(dump) && std::filesystem::exists(task) &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                crashed = std::filesystem::exists(dump) || std::filesystem::exists(task);
            }
            if (!crashed)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(crashed) << "the game has threads besides its main one that take the crash's signal; "
                             << game->report();

        const std::optional<std::string> box = waitForShownWindow(display.name(), "Dump", 120);
        ASSERT_TRUE(box.has_value()) << "the Dump box shows; " << game->report();
        // The box shows while the main thread may still be on its way to the
        // wait for the answer (a busy machine holds it back): its time is
        // counted from there.
        ASSERT_TRUE(waitForMainThreadAsleep(game->pid(), 60))
            << "the main thread waits while the box is up (state " << mainThreadState(game->pid()) << "); "
            << game->report();
        const long before = mainThreadTicks(game->pid());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(mainThreadTicks(game->pid()), before) << "the main thread stands still";
        ASSERT_NO_FATAL_FAILURE(answerTheCrashBox(display.name(), *box, *game, "Return"));
        EXPECT_EQ(ZKTest::readWholeFile(output.path() / "output.txt").find("hangs"), std::string::npos);
    }
}

// The "Dump" box takes the keyboard as it shows, with no window manager and
// under twm (where the full-screen game's window, which twm does not manage,
// holds the input focus): Return answers
// it as OK and Escape as Cancel, without a click on the box. Either answer
// ends the game by the crash's signal; the dump, written before the box
// shows, stays.
TEST_F(GameOnDisplayTest, TheCrashBoxTakesTheKeyboardWithAndWithoutAWindowManager)
{
    using ZKTest::TwmSettings;
    struct Case
    {
        bool windowManager;
        TwmSettings settings;
        const char* key;
    } cases[] = {{false, TwmSettings::Few, "Return"},
                 {false, TwmSettings::Few, "Escape"},
                 {true, TwmSettings::Few, "Return"},
                 {true, TwmSettings::Few, "Escape"},
                 {true, TwmSettings::Stock, "Return"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(!c.windowManager                     ? "without a window manager, "
                                 : c.settings == TwmSettings::Stock ? "under twm's stock settings, "
                                                                    : "under twm, ") +
                     c.key);
        std::filesystem::remove(work.path() / "ZK.dmp");
        std::filesystem::remove(socketPath());
        std::unique_ptr<ZKTest::WindowManager> manager;
        if (c.windowManager) {
            manager = std::make_unique<ZKTest::WindowManager>(display.name(), work, c.settings);
            // The game's window is shown under twm, not taken over by it later.
            ASSERT_TRUE(manager->waitUntilManaging(60)) << "twm takes the display";
        }
        std::unique_ptr<GameProcess> game = startListening(onDisplay());
        const std::optional<std::string> window = waitForShownWindow(display.name(), "Ombrastel", 120);
        ASSERT_TRUE(window.has_value()) << "the game's window shows; " << game->report();
        // The pointer rests on the game's window, away from where the box
        // shows (the middle of the screen).
        ASSERT_EQ(ZKTest::runOnDisplay(display.name(), {"xdotool", "mousemove", "--sync", "20", "740"}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_FALSE(game->waitExit(0).has_value()) << "the game runs";
        game->signal(SIGSEGV);

        const std::optional<std::string> box = waitForShownWindow(display.name(), "Dump", 120);
        ASSERT_TRUE(box.has_value()) << "the Dump box shows; " << game->report();
        const std::optional<pid_t> boxProcess = waitForChild(game->pid(), 5);
        ASSERT_TRUE(boxProcess.has_value()) << "the box's process; " << game->report();
        ASSERT_NO_FATAL_FAILURE(answerTheCrashBox(display.name(), *box, *game, c.key));
        EXPECT_TRUE(waitUntilGone(*boxProcess, 30)) << "the Dump box goes with the game";
        const std::string dump = ZKTest::readWholeFile(work.path() / "ZK.dmp");
        EXPECT_EQ(dump.rfind("ZK crash dump 1\n\nSignal: 11 (SIGSEGV)\n", 0), 0u) << dump.substr(0, 300);
        EXPECT_NE(dump.find("\nFault address: 0x0000000000000000\nSent by process " + std::to_string(getpid()) +
                            " (user " + std::to_string(getuid()) + ")\n"),
                  std::string::npos)
            << dump.substr(0, 300);
    }
}

// A server that cannot start is started once more, and the failure message
// says what it wrote (an unusable screen here).
TEST(VirtualDisplayTest, AServerThatDiesAtStartIsTriedOnceMoreAndSaysWhy)
{
    VirtualDisplay display("unusable");
    EXPECT_TRUE(display.name().empty());
    const std::string failure = display.failure();
    EXPECT_NE(failure.find("Xvfb ended before it took clients"), std::string::npos) << failure;
    EXPECT_NE(failure.find("(started once more)"), std::string::npos) << failure;
    EXPECT_NE(failure.find("Invalid screen configuration unusable"), std::string::npos) << failure;
}
