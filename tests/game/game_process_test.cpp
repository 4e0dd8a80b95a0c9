#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The built game, started headless in a working folder of its own (content
// through a "media" link) with its own runtime folder.
class GameProcess
{
public:
    GameProcess(const std::filesystem::path& workDir, const std::filesystem::path& runtimeDir)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.string());
        env.push_back("SDL_VIDEODRIVER=offscreen");
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::string program = ZK_GAME_BINARY;
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
        const int error = posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, envp.data());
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
    void signal(int signalNumber) { kill(mPid, signalNumber); }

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

private:
    pid_t mPid = -1;
    std::optional<int> mStatus;
};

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

    // Starts the game and waits until it holds the single instance.
    std::unique_ptr<GameProcess> startListening()
    {
        auto game = std::make_unique<GameProcess>(work.path(), runtime.path());
        EXPECT_TRUE(game->started());
        EXPECT_TRUE(waitForFile(socketPath(), 60)) << "the start listens";
        return game;
    }

    // Ends the game by a signal and expects the exit of a closed window: code 0.
    static void expectCleanEndOn(GameProcess& game, int signalNumber)
    {
        game.signal(signalNumber);
        const std::optional<int> status = game.waitExit(60);
        ASSERT_TRUE(status.has_value());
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
    ASSERT_TRUE(secondStatus.has_value()) << "the second start does not stay";
    ASSERT_TRUE(WIFEXITED(*secondStatus));
    EXPECT_EQ(WEXITSTATUS(*secondStatus), 0);
    EXPECT_FALSE(first->waitExit(0.2).has_value()) << "the first one still runs";

    expectCleanEndOn(*first, SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(socketPath())) << "the socket is removed";
    EXPECT_FALSE(std::filesystem::exists(work.path() / "ZK.dmp"));
}

TEST_F(GameProcessTest, SigintDuringStartEndsTheGameAsClosingDoes)
{
    std::unique_ptr<GameProcess> game = startListening();
    expectCleanEndOn(*game, SIGINT);
}
