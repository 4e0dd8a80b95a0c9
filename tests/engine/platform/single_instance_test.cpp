#include "platform/single_instance.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Points the runtime folder at a fresh temporary folder for one test.
class RuntimeFolder
{
public:
    const std::filesystem::path& path() const { return mDir.path(); }

private:
    ZKTest::TempDir mDir;
    ZKTest::ScopedEnv mVariable{"XDG_RUNTIME_DIR", mDir.path().c_str()};
};

} // namespace

TEST(SingleInstanceTest, SecondStartAsksTheFirstForItsWindow)
{
    RuntimeFolder runtime;
    {
        ZK::Platform::SingleInstance first("ZkInstanceProbe");
        EXPECT_EQ(std::filesystem::path(first.getSocketPath()).parent_path(), runtime.path());
        EXPECT_FALSE(first.findRunningInstance());
        EXPECT_TRUE(std::filesystem::exists(first.getSocketPath()));
        EXPECT_FALSE(first.takeRaiseRequest());

        ZK::Platform::SingleInstance second("ZkInstanceProbe");
        EXPECT_TRUE(second.findRunningInstance());
        EXPECT_TRUE(first.takeRaiseRequest());
        EXPECT_FALSE(first.takeRaiseRequest()) << "one request, taken once";

        ZK::Platform::SingleInstance other("ZkOtherProbe");
        EXPECT_FALSE(other.findRunningInstance()) << "another name is another program";
    }
    // The first one is gone: the next start is the instance again, even with a
    // file left at the socket's place by a crashed run.
    ZK::Platform::SingleInstance next("ZkInstanceProbe");
    ZKTest::TempDir scratch;
    std::filesystem::copy_file(scratch.write("stale", "x"), next.getSocketPath());
    EXPECT_FALSE(next.findRunningInstance());
    ZK::Platform::SingleInstance later("ZkInstanceProbe");
    EXPECT_TRUE(later.findRunningInstance());
    EXPECT_TRUE(next.takeRaiseRequest());
}

TEST(SingleInstanceTest, ReleaseGivesUpTheInstanceThoughAForkedChildLives)
{
    RuntimeFolder runtime;
    ZK::Platform::SingleInstance holder("ZkReleaseProbe");
    ASSERT_FALSE(holder.findRunningInstance());
    // A child made by fork (as a window system's message box is) while the
    // instance is held; it reports once it runs.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char byte = 1;
        if (write(ready[1], &byte, 1) == 1)
            pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);

    ZK::Platform::releaseSingleInstance();
    EXPECT_FALSE(std::filesystem::exists(holder.getSocketPath())) << "the socket is gone";
    EXPECT_FALSE(holder.takeRaiseRequest());
    {
        ZK::Platform::SingleInstance next("ZkReleaseProbe");
        EXPECT_FALSE(next.findRunningInstance()) << "the next start is the instance while the child lives";
    }
    ZK::Platform::releaseSingleInstance(); // a second time: nothing left to give up

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}
