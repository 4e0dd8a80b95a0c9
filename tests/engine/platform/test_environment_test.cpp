#include "support/command_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char* const kTestEnvironment[] = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "ALSOFT_DRIVERS", "LIBGL_ALWAYS_SOFTWARE"};

} // namespace

// Prints the environment this program's tests run in; the test below reads
// it from a second run of this program.
TEST(TestEnvironmentTest, PrintsTheDriversItsTestsUse)
{
    for (const char* name : kTestEnvironment) {
        const char* value = std::getenv(name);
        std::printf("%s=%s\n", name, value != nullptr ? value : "(unset)");
    }
}

// A test program started by hand, without ctest's environment, still runs
// off-screen with null sound and software GL, and keeps what its caller set.
TEST(TestEnvironmentTest, AProgramStartedByHandSetsUpWhatCtestWouldUnlessTheCallerDid)
{
    std::string command = "env";
    for (const char* name : kTestEnvironment)
        command += std::string(" -u ") + name;
    command += " SDL_VIDEODRIVER=x11 '" + std::filesystem::read_symlink("/proc/self/exe").string() +
               "' --gtest_filter=TestEnvironmentTest.PrintsTheDriversItsTestsUse";
    std::string output;
    ASSERT_EQ(ZKTest::runCommand(command, &output), 0) << output;
    for (const char* expected : {"SDL_VIDEODRIVER=x11\n", "SDL_AUDIODRIVER=dummy\n", "ALSOFT_DRIVERS=null\n",
                                 "LIBGL_ALWAYS_SOFTWARE=1\n"})
        EXPECT_NE(output.find(expected), std::string::npos) << expected << output;
}
