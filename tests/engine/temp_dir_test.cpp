// The tests' temporary folders go when their object goes, and with a process
// that ends without unwinding its stack (a death test's child in exit() or in
// the fatal box's _exit), which left hundreds of them under /tmp each run.
#include "report_assert.h"
#include "support/fatal_answer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TempDirTest, AFolderGoesWithItsObject)
{
    std::filesystem::path gone;
    {
        ZKTest::TempDir dir;
        dir.write("saves/profile.txt", "x");
        gone = dir.path();
        ASSERT_TRUE(std::filesystem::exists(gone / "saves/profile.txt"));
    }
    EXPECT_FALSE(std::filesystem::exists(gone)) << "the object's folder is left after it";
}

// A forked child makes a folder and ends without unwinding: it takes its own
// folder with it and leaves the one its parent made before the fork.
TEST(TempDirTest, AProcessThatEndsWithoutUnwindingTakesItsFoldersWithIt)
{
    struct Case
    {
        const char* ending;
        void (*end)();
        int status;
    } cases[] = {
        {"exit()", [] { std::exit(7); }, 7},
        {"the fatal box answered Cancel",
         [] {
             ZKTest::answerFatalWithCancel();
             ZK::reportAssert("ZK", "a test's fatal error", __FILE__, __LINE__);
         },
         255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        ZKTest::TempDir parent;
        const std::filesystem::path note = parent.path() / "child-folder.txt";
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ZKTest::TempDir mine;
            mine.write("save.txt", "x");
            std::ofstream(note) << mine.path().string();
            c.end();
            _exit(99);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        const std::string childFolder = ZKTest::readWholeFile(note);
        ASSERT_FALSE(childFolder.empty()) << "the child wrote no note";
        EXPECT_FALSE(std::filesystem::exists(childFolder)) << "the child's folder is left after it: " << childFolder;
        EXPECT_TRUE(std::filesystem::exists(parent.path())) << "the child removed its parent's folder";
    }
}

} // namespace
