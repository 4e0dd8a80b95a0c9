#include "platform/single_instance.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
