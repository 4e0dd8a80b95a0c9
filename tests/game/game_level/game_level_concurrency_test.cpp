#include "game_level/game_level.h"

#include "support/level_fixture.h"
#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// What the level's load had done, for a test that gave up waiting on it.
std::string levelLoadState(const GameLevel& level)
{
    return std::string("the level's load still ran (level ") +
           (level.isLoading() ? "loading" : level.isLoaded() ? "loaded" : "not loaded") + ")";
}

// The level loads on its job while the main thread draws loading frames and
// nothing else, as the application does: the mode's entry (on the job) waits
// until ten loading frames are drawn; the level is updated and drawn only
// once its job has ended, and nothing on the job reached the render device.
// Again after every unload.
TEST(GameLevelConcurrencyTest, TheLevelLoadsOnItsJobWhileTheLoopDrawsLoadingFrames)
{
    ZKTest::LevelFixture f;
    std::atomic<int> loadingFrames{0};
    std::atomic<bool> waited{false};
    // The job waits no longer than the test.
    const auto deadline = ZKTest::testDeadline();
    f.mode().onEntered = [&] {
        while (loadingFrames.load() < 10 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        waited = loadingFrames.load() >= 10;
    };
    GameLevel& level = f.level();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        loadingFrames = 0;
        waited = false;
        f.mode().calls.clear();
        level.setMode(&f.mode());
        f.manager().setState("GameLevel");
        // Loading frames until the test's deadline at most (a load on a busy
        // machine is slow).
        while (f.jobs().update() != 0 && ZKTest::keepWaiting([&] { return levelLoadState(level); })) {
            if (f.renderer().beginFrame())
                f.renderer().endFrame();
            ++loadingFrames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(f.jobs().update(), 0) << levelLoadState(level);
        EXPECT_TRUE(waited.load());
        EXPECT_GE(loadingFrames.load(), 10);
        ASSERT_TRUE(level.isLoaded());
        EXPECT_EQ(f.mode().count("update"), 0) << "nothing of the level ran during the loading frames";
        f.frames(3);
        EXPECT_EQ(f.mode().count("update"), 3);
        EXPECT_NE(level.getField(), nullptr);
        // Leaving unloads it; the next round loads it again.
        f.manager().switchTo(nullptr);
        level.onDeactivate();
        EXPECT_FALSE(level.isLoaded());
    }
    EXPECT_EQ(f.device().offThreadCalls.load(), 0);
}

} // namespace
