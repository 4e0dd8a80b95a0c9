// The run command's line of progress (tools/build-progress.sh, which
// tools/run-game.sh pipes the build into): each counter shows while the build
// still runs, not when it ends.
#include "script_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BuildProgressTest, EachCounterShowsWhileTheBuildRuns)
{
    ZKTest::ScriptProcess filter(std::string(ZK_TEST_SOURCE_DIR) + "/../tools/build-progress.sh");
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
