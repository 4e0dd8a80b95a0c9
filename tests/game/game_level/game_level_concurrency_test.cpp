#include "game_level/game_level.h"

#include "support/level_fixture.h"
#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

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
    f.mode().onEntered = [&] {
        const auto end = std::chrono::steady_clock::now() + ZKTest::kLoadBound;
        while (loadingFrames.load() < 10 && std::chrono::steady_clock::now() < end)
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
        // Loading frames for as long as a load may take on a busy machine.
        const auto end = std::chrono::steady_clock::now() + ZKTest::kLoadBound;
        while (f.jobs().update() != 0 && std::chrono::steady_clock::now() < end) {
            if (f.renderer().beginFrame())
                f.renderer().endFrame();
            ++loadingFrames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(f.jobs().update(), 0) << "the load still ran after " << ZKTest::kLoadBound.count() << " minutes";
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
