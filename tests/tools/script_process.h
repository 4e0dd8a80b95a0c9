#pragma once
// A shell script of the tree started as a user starts it, its standard input
// and output through pipes, in a process group of its own so that whatever
// it started goes with it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ZKTest {

class ScriptProcess
{
public:
    // Runs `bash script` with the process's environment and `extraEnvironment`
    // ("NAME=value" entries, which win over the process's).
    explicit ScriptProcess(const std::string& script, const std::vector<std::string>& extraEnvironment = {})
    {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0)
            return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        std::vector<std::string> entries = extraEnvironment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('=') + 1);
            bool overridden = false;
            for (const std::string& extra : extraEnvironment)
                overridden = overridden || extra.compare(0, name.size(), name) == 0;
            if (!overridden)
                entries.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::string bash = "bash";
        std::string path = script;
        char* argv[] = {bash.data(), path.data(), nullptr};
        if (posix_spawnp(&mPid, "bash", &actions, &attributes, argv, envp.data()) != 0)
            mPid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        mIn = in[1];
        mOut = out[0];
    }
    ~ScriptProcess()
    {
        closeInput();
        if (mOut >= 0)
            close(mOut);
        if (mPid > 0) {
            kill(-mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    ScriptProcess(const ScriptProcess&) = delete;
    ScriptProcess& operator=(const ScriptProcess&) = delete;

    bool started() const { return mPid > 0; }
    void write(const std::string& text) { ASSERT_EQ(::write(mIn, text.data(), text.size()), ssize_t(text.size())); }
    void closeInput()
    {
        if (mIn >= 0)
            close(mIn);
        mIn = -1;
    }
    // Reads what the script writes until `expected` is among it, the script
    // ends its output, or `bound` passes (a healthy script answers at once;
    // one that builds takes its build's time).
    const std::string& readUntil(const std::string& expected,
                                 std::chrono::seconds bound = std::chrono::minutes(1))
    {
        const auto end = std::chrono::steady_clock::now() + bound;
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
    // Whether the script has not ended yet (left to wait() to collect).
    bool running()
    {
        siginfo_t info{};
        return mPid > 0 && waitid(P_PID, id_t(mPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    // The script's exit status once its input is closed.
    int wait()
    {
        closeInput();
        int status = -1;
        waitpid(mPid, &status, 0);
        kill(-mPid, SIGKILL);
        mPid = -1;
        return status;
    }

private:
    pid_t mPid = -1;
    int mIn = -1;
    int mOut = -1;
    std::string mShown;
};

} // namespace ZKTest
