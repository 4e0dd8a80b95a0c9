// The first frame of every screen is whole. The whole game over the shipped
// content, its frames run as the application runs them, every load ending
// between two frames (after the loading screen's last frame, as on a busy
// machine): the logos, the main menu, the intro video and dialogue, the map
// and a level with the dialogs they open draw no frame while a texture made
// before it still waits for its upload.
#include "game/recorded_game_fixture.h"

#include "job_manager.h"
#include "movies/movie_state.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "video_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A frame is one tick of a 30 Hz clock.
std::atomic<int64_t> gFirstFrameTicks{0};
int64_t firstFrameTicks()
{
    return gFirstFrameTicks.load();
}

class ScreenFirstFrameTest : public ZKTest::RecordedGameTest
{
protected:
    void SetUp() override
    {
        gFirstFrameTicks = 0;
        ZK::setClockSource(firstFrameTicks, 30);
        start(1024, 768);
        device.beforeDraw = [this] {
            if (waitingAtFirstDraw < 0)
                waitingAtFirstDraw = static_cast<long>(ZK::TextureManager::getInstance()->getUploadQueueSize());
        };
    }
    void TearDown() override
    {
        device.beforeDraw = nullptr;
        RecordedGameTest::TearDown();
        ZK::setClockSource(nullptr, 0);
    }

    // One frame of the application; the loads it began end before the next
    // one. A frame that drew the game or a video (no job ran) notes what
    // waited for its upload as it first drew.
    void frame()
    {
        ++gFirstFrameTicks;
        app->update();
        waitingAtFirstDraw = -1;
        app->render();
        const bool loading = app->isLoadingFrame() || app->hasStartedLoad();
        const std::string screen = ZK::VideoPlayer::getInstance()->isPlaying() ? "video" : current();
        if (!loading && waitingAtFirstDraw > 0)
            late.insert(screen + ": " + std::to_string(waitingAtFirstDraw) + " textures");
        if (!loading)
            drawn.insert(screen);
        for (int i = 0; i < 20000 && ZK::JobManager::getInstance()->update() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    template <class Done>
    bool until(Done done, int limit = 1500)
    {
        for (int i = 0; i < limit && !done(); ++i)
            frame();
        return done();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    long waitingAtFirstDraw = -1;
    // Screens whose frames drew while a texture made before them waited.
    std::set<std::string> late;
    // Screens drawn by frames that no job ran beside.
    std::set<std::string> drawn;
};

TEST_F(ScreenFirstFrameTest, EveryScreenALoadBuildsIsWholeFromItsFirstFrame)
{
    ASSERT_TRUE(until([] { return shows("MainMenu"); }));
    frames(5);

    // "Play" for a new player: the intro video, then the intro dialogue.
    auto* mode = static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
    ASSERT_NE(mode, nullptr);
    mode->activate();
    ASSERT_TRUE(until([] { return ZK::VideoPlayer::getInstance()->getCurrent() == 0; }, 20));
    frames(3);
    ZK::VideoPlayer::getInstance()->skip();
    ASSERT_TRUE(until([] {
        return shows("MovieState") && !GameStateManager::getInstance()->getMovieState()->isWaitingForVideo();
    }, 50));
    frames(5);

    // The dialogue's end leads to the map, and the map to the first level.
    mode->onMovieFinished();
    ASSERT_TRUE(until([] { return shows("MainModeMap"); }, 200));
    frames(5);
    mode->selectLevel(0, 0, 0);
    mode->playLevel();
    ASSERT_TRUE(until([] { return shows("GameLevel"); }, 200));
    frames(60);

    EXPECT_TRUE(late.empty()) << "drawn while textures made before the frame waited: "
                              << testing::PrintToString(late);
    for (const char* screen : {"LogoGameState", "MainMenu", "video", "MovieState", "MainModeMap", "GameLevel"})
        EXPECT_TRUE(drawn.count(screen)) << screen << " was drawn";
}

} // namespace
