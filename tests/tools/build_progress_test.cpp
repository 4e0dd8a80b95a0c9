// The run command's line of progress (tools/build-progress.sh, which
// tools/run-game.sh pipes the build into): each counter shows while the build
// still runs, not when it ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The filter as the run command starts it, fed and read through pipes.
class ProgressFilter
{
public:
    ProgressFilter()
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = std::string(ZK_TEST_SOURCE_DIR) + "/../tools/build-progress.sh";
        char bash[] = "bash";
        char* argv[] = {bash, const_cast<char*>(script.c_str()), nullptr};
        if (posix_spawnp(&mPid, "bash", &actions, nullptr, argv, environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        mIn = in[1];
        mOut = out[0];
    }
    ~ProgressFilter()
    {
        closeInput();
        if (mOut >= 0)
            close(mOut);
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    bool started() const { return mPid > 0; }
    void write(const std::string& text) { ASSERT_EQ(::write(mIn, text.data(), text.size()), ssize_t(text.size())); }
    void closeInput()
    {
        if (mIn >= 0)
            close(mIn);
        mIn = -1;
    }
    // Reads what the filter writes until `expected` is among it, the filter
    // ends its output, or a minute passes (a healthy filter answers at once).
    const std::string& readUntil(const std::string& expected)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (mShown.find(expected) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd ready{mOut, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = read(mOut, buffer, sizeof buffer);
            if (got <= 0)
                break;
            mShown.append(buffer, std::size_t(got));
        }
        return mShown;
    }
    // The filter's exit status once its input is closed.
    int wait()
    {
        closeInput();
        int status = -1;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return status;
    }

private:
    pid_t mPid = -1;
    int mIn = -1;
    int mOut = -1;
    std::string mShown;
};

TEST(BuildProgressTest, EachCounterShowsWhileTheBuildRuns)
{
    ProgressFilter filter;
    ASSERT_TRUE(filter.started());
    // The build's lines, the input kept open between them as a running
    // build keeps it.
    const struct Step
    {
        const char* line;
        const char* shown;
    } steps[] = {
        {"[1/3] Building CXX object CMakeFiles/zk_engine.dir/a.cpp.o\n", "\r   [1/3]"},
        {"engine/a.cpp:1:2: warning: unused variable 'x' [-Wunused-variable]\n"
         "[2/3] Building CXX object CMakeFiles/zk_engine.dir/b.cpp.o\n",
         "\r   [1/3]\r   [2/3]"},
        {"[3/3] Linking CXX executable Ombrastel\n", "\r   [1/3]\r   [2/3]\r   [3/3]"},
    };
    for (const Step& step : steps) {
        filter.write(step.line);
        ASSERT_EQ(filter.readUntil(step.shown), step.shown)
            << "after the line " << step.line << "while the build still runs";
    }
    EXPECT_EQ(filter.wait(), 0);
    EXPECT_EQ(filter.readUntil("\n"), "\r   [1/3]\r   [2/3]\r   [3/3]\n") << "the line ends with the build";
}

} // namespace
