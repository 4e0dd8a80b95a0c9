// Linked into every test program: each test's waits for the game's threads
// share one deadline that starts with the test (tests/support/loading_jobs.h):
// kLongTestBound for the suites ctest gives an entry and a limit of their own
// (ZK_TEST_LONG_SUITES, from ZK_TEST_LONG_ENTRY in tests/CMakeLists.txt),
// kCaseBound for the rest when ctest runs each case on its own
// (ZK_TEST_ENTRY=case), kTestBound otherwise.
#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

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
};

const bool gDeadlineRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TestDeadlineStart);
    return true;
}();

} // namespace
