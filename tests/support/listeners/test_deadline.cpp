// Linked into every test program: each test's waits for the game's threads
// share one deadline that starts with the test (tests/support/loading_jobs.h):
// kLongTestBound for the suites ctest gives an entry and a limit of their own
// (ZK_TEST_LONG_SUITES, from ZK_TEST_LONG_ENTRY in tests/CMakeLists.txt),
// kCaseBound for the rest when ctest runs each case on its own
// (ZK_TEST_ENTRY=case), kTestBound otherwise. A program that left a loading
// job running ends as soon as its report is written.
#include "support/loading_jobs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// `suite` as GoogleTest names it, "Prefix/Suite" for a parameterised one.
bool isLongSuite(std::string suite)
{
    suite.erase(0, suite.rfind('/') + 1);
    std::istringstream names(ZK_TEST_LONG_SUITES);
    std::string name;
    while (std::getline(names, name, ','))
        if (name == suite)
            return true;
    return false;
}

class TestDeadlineStart : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo& test) override
    {
        const char* entry = std::getenv("ZK_TEST_ENTRY");
        const bool oneCase = entry != nullptr && std::string(entry) == "case";
        ZKTest::TestDeadline::current().startTest(isLongSuite(test.test_suite_name()) ? ZKTest::kLongTestBound
                                                  : oneCase                           ? ZKTest::kCaseBound
                                                                                      : ZKTest::kTestBound);
    }

    // The test whose load was left running is the program's last: GoogleTest
    // skips the later ones once the flag is set, which a test cannot set for
    // the program (the flags are restored as its object goes).
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (ZKTest::jobLeftRunning())
            GTEST_FLAG_SET(fail_fast, true);
    }

    // After every report is written (at the iteration's end). A job left
    // running still uses what the static objects' destructors would destroy
    // or join, and the leak check would count what was kept for it. Its
    // temporary folders (a media copy, the data folder) go once the program
    // has ended: the job may read them up to its last instruction.
    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        if (!ZKTest::jobLeftRunning())
            return;
        std::fprintf(stderr, "A loading job was left running: the program ends here, with exit status 1 "
                             "(tests/support/loading_jobs.h).\n");
        if (!ZKTest::removeTempDirsOfThisProcessOnceItEnds())
            std::fprintf(stderr, "Its temporary folders stay: nothing could be started to remove them.\n");
        std::fflush(nullptr);
        _exit(1);
    }
};

const bool gDeadlineRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TestDeadlineStart);
    return true;
}();

} // namespace
