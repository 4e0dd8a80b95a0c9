// Linked into every test program: each test runs with XDG_DATA_HOME set to a
// fresh temporary folder of its own, removed after it. The game's save files
// (written when a game application is destroyed, a currency changes or the
// window closes) thus never reach the real user's data folder, and no test
// sees what another saved. A test that sets XDG_DATA_HOME itself overrides it.
// A test whose load was left running keeps its folder, and XDG_DATA_HOME
// naming it, to the program's end, and the tests skipped after it change
// neither (tests/support/loading_jobs.h).
#include "support/loading_jobs.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

namespace {

class FreshDataHome : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        if (ZKTest::jobLeftRunning())
            return;
        try {
            mHome = ZKTest::makeForJobs<ZKTest::ScopedSaveFolder>();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "No fresh data folder for the test (%s): XDG_DATA_HOME is left as it was.\n",
                         e.what());
        }
    }
    void OnTestEnd(const testing::TestInfo&) override { mHome.reset(); }

private:
    ZKTest::ForJobs<ZKTest::ScopedSaveFolder> mHome;
};

const bool gRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshDataHome);
    return true;
}();

} // namespace
