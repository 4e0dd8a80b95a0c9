// The first frame of every screen is whole. The whole game over the shipped
// content, its frames run as the application runs them, every load ending
// between two frames (after the loading screen's last frame, as on a busy
// machine): the logos, the main menu, the intro video and dialogue, the map
// and a level, and the map again after it, in landscape, upright and between
// bars. No frame is drawn while a texture made before it still waits for its
// upload, and the first frame of each screen draws what the next one draws:
// the same textures with as many vertices (no text missing for a font size
// first drawn in it, nothing left to the first update). The intro video's
// first frame shows its first picture: until there is one, frames present
// the loading screen again as it stood, with the game's cursor (the test
// holds that picture back for a few frames, so the wait always comes; in one
// case the decoding thread makes it, and as many frames wait as it takes,
// none when it is quick). Every frame waits for the decoding thread's due
// pictures as it waits for the loads, so which picture a frame shows never
// depends on how that thread was scheduled.
#include "game/recorded_game_fixture.h"

#include "job_manager.h"
#include "movies/movie_state.h"
#include "platform/window.h"
#include "platform/texture_gl.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "video_player.h"
#include "video_surface.h"
#include "video_surface_streamer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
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

struct Orientation
{
    const char* name;
    bool upright;
    int windowWidth;
    int windowHeight;
    // The intro's first picture comes from the decoding thread, not held
    // back and decoded by the test.
    bool firstPictureFromItsThread = false;
};

void PrintTo(const Orientation& orientation, std::ostream* out)
{
    *out << orientation.name;
}

class ScreenFirstFrameTest : public ZKTest::RecordedGameTest, public testing::WithParamInterface<Orientation>
{
protected:
    void SetUp() override
    {
        gFirstFrameTicks = 0;
        useClock(firstFrameTicks, 30);
        std::string media = ZK_MEDIA_DIR;
        if (GetParam().upright) {
            media = uprightMedia();
            ASSERT_FALSE(media.empty());
        }
        start(GetParam().windowWidth, GetParam().windowHeight, media);
        // The window hides the system cursor: the player's profile draws the game's.
        ZK::Platform::setSystemCursorVisible(false);
        device.beforeDraw = [this] {
            if (waitingAtFirstDraw < 0)
                waitingAtFirstDraw = static_cast<long>(ZK::TextureManager::getInstance()->getUploadQueueSize());
        };
    }
    void TearDown() override
    {
        ZK::Platform::setSystemCursorVisible(true);
        device.beforeDraw = nullptr;
        RecordedGameTest::TearDown();
    }

    // The playing movie's surface, or null.
    static ZK::VideoSurface* videoSurface()
    {
        ZK::VideoPlayer* player = ZK::VideoPlayer::getInstance();
        return player->getCurrent() == 0 ? player->getMovie(0).surface : nullptr;
    }

    // One frame of the application; the loads it began end before the next
    // one, and so do the pictures it made due. A frame that drew the game or
    // a video (no job ran) notes what waited for its upload as it first
    // drew, and a screen's second frame is held against its first. A frame
    // that presents nothing leaves the screen before up: it is no frame of
    // any screen; nor is one that shows the loading screen while a movie
    // waits for its first picture.
    void frame()
    {
        ++gFirstFrameTicks;
        app->update();
        waitingAtFirstDraw = -1;
        device.draws.clear();
        const int presents = device.presents;
        app->render();
        ZK::VideoPlayer* player = ZK::VideoPlayer::getInstance();
        if (device.presents == presents) {
            if (!player->isPlaying() || player->isShown())
                unpresented.insert(current());
        } else {
            countFrame();
        }
        // The game's cursor is drawn in every frame that presents; the
        // system's stands in while frames present nothing.
        if (ZK::Platform::isSystemCursorShown() == (device.presents != presents))
            cursorAmiss.push_back(gFirstFrameTicks.load());
        if (ZKTest::waitForLoadingJobs(*ZK::JobManager::getInstance(), ZKTest::gameActivity) && !picturesHeld)
            waitForVideoPictures();
    }
    // The decoding thread serves no surface (the application it follows is
    // none) and the movie's clock stands still: the first picture waits for
    // the test, however that thread is scheduled.
    void holdPictures()
    {
        ZK::VideoSurfaceStreamer::getInstance()->setApplication(nullptr);
        picturesHeld = true;
    }
    // The playing movie's first picture, decoded on this thread; the
    // decoding thread then serves the surfaces again.
    void releaseFirstPicture()
    {
        if (ZK::VideoSurface* surface = videoSurface())
            surface->decodeStep();
        ZK::VideoSurfaceStreamer::getInstance()->setApplication(app);
        picturesHeld = false;
    }
    void countFrame()
    {
        const bool loading = app->isLoadingFrame() || app->hasStartedLoad();
        ZK::VideoPlayer* player = ZK::VideoPlayer::getInstance();
        // A movie waiting for its first picture shows the loading screen.
        const bool waiting = !loading && player->isPlaying() && !player->isShown();
        const std::string screen = loading ? "loading" : waiting ? "before the movie" : player->isPlaying() ? "video" : current();
        if (!loading && waitingAtFirstDraw > 0)
            late.insert(screen + ": " + std::to_string(waitingAtFirstDraw) + " textures");
        if (!loading)
            drawn.insert(screen);
        // The video's pictures, which take turns in three textures, count as one.
        std::map<unsigned, unsigned> pictures;
        if (ZK::VideoSurface* surface = videoSurface(); surface != nullptr && !loading && !waiting) {
            const int kind = surface->isShaderMode() ? ZK::VideoSurface::FrameStore::KIND_Y
                                                     : ZK::VideoSurface::FrameStore::KIND_RGB;
            const ZK::VideoSurface::FrameStore store = surface->getStoreState(kind);
            for (ZK::Texture* texture : store.textures)
                if (texture != nullptr)
                    pictures[static_cast<unsigned>(texture->getHandle())] =
                        static_cast<unsigned>(store.textures[0]->getHandle());
        }
        ZKTest::VerticesByTexture vertices = ZKTest::verticesByTexture(device.draws, pictures);
        if (!pictures.empty() && !vertices.count(pictures.begin()->second))
            noPicture.push_back(gFirstFrameTicks.load());
        if (waiting) {
            ++framesBeforeMovie;
            if (vertices != lastLoading)
                unlike.push_back(screen + ": " + ZKTest::vertexDifferences(lastLoading, vertices));
        } else if (loading) {
            lastLoading = vertices;
        }
        if (screen != lastScreen)
            framesOfScreen = 0;
        else if (++framesOfScreen == 1 && vertices != firstFrame)
            unlike.push_back(screen + ": " + ZKTest::vertexDifferences(firstFrame, vertices));
        lastScreen = screen;
        firstFrame = std::move(vertices);
    }
    template <class Done>
    bool until(Done done, int limit = 1500)
    {
        for (int i = 0; i < limit && !done() && !ZKTest::waitsGaveUp(); ++i)
            frame();
        return done();
    }
    void frames(int count)
    {
        for (int i = 0; i < count && !ZKTest::waitsGaveUp(); ++i)
            frame();
    }

    long waitingAtFirstDraw = -1;
    // The movie's first picture waits for releaseFirstPicture.
    bool picturesHeld = false;
    // Screens whose frames drew while a texture made before them waited.
    std::set<std::string> late;
    // Screens drawn by frames that no job ran beside.
    std::set<std::string> drawn;
    // Screens whose first frame drew otherwise than their second.
    std::vector<std::string> unlike;
    // Frames that showed the video without its picture (their clock ticks).
    std::vector<int64_t> noPicture;
    // Screens whose frames presented nothing while no movie waited for its
    // first picture.
    std::set<std::string> unpresented;
    // Frames whose system cursor showed though they presented, or stayed
    // hidden though they presented nothing (their clock ticks).
    std::vector<int64_t> cursorAmiss;
    std::string lastScreen;
    int framesOfScreen = 0;
    // What the last loading frame drew, and the frames that showed it again
    // while the intro waited for its first picture.
    ZKTest::VerticesByTexture lastLoading;
    int framesBeforeMovie = 0;
    ZKTest::VerticesByTexture firstFrame;
    // Frames the intro's first picture is held back for (fewer than the
    // video player's second of waiting, after which it shows without one).
    static constexpr int kHeldFrames = 4;
    // The most frames that wait for it from the decoding thread: all but the
    // last of that second's.
    static constexpr int kFramesForThePicture = static_cast<int>(ZK::VideoPlayer::kFirstPictureWaitSeconds * 30) - 1;
};

TEST_P(ScreenFirstFrameTest, EveryScreenALoadBuildsIsWholeFromItsFirstFrame)
{
    ASSERT_TRUE(until([] { return shows("MainMenu"); }));
    frames(5);

    // "Play" for a new player: the intro video, then the intro dialogue. Its
    // first picture is held back for a few frames, which wait for it over
    // the loading screen; the frame after it is decoded shows it. Made by
    // the decoding thread, it shows from the frame after the thread made it
    // (each frame waits for the pictures due), before the video player's
    // second of waiting runs out.
    auto* mode = static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
    ASSERT_NE(mode, nullptr);
    if (!GetParam().firstPictureFromItsThread)
        holdPictures();
    mode->activate();
    ASSERT_TRUE(until([] { return ZK::VideoPlayer::getInstance()->getCurrent() == 0; }, 20));
    const int waitedBefore = framesBeforeMovie;
    if (GetParam().firstPictureFromItsThread) {
        ASSERT_TRUE(until([] { return ZK::VideoPlayer::getInstance()->isShown(); }, kFramesForThePicture))
            << "the first picture shows within " << kFramesForThePicture << " frames, "
            << framesBeforeMovie - waitedBefore << " of them waiting for it";
    } else {
        frames(kHeldFrames);
        EXPECT_EQ(framesBeforeMovie - waitedBefore, kHeldFrames) << "frames that waited for the held first picture";
        releaseFirstPicture();
        ASSERT_EQ(videoSurface() != nullptr ? videoSurface()->getFramesDecoded() : 0, 1);
        frame();
        EXPECT_TRUE(ZK::VideoPlayer::getInstance()->isShown()) << "the frame after the first picture shows it";
    }
    frames(3);
    ZK::VideoPlayer::getInstance()->skip();
    ASSERT_TRUE(until([] {
        return shows("MovieState") && !GameStateManager::getInstance()->getMovieState()->isWaitingForVideo();
    }, 50));
    frames(5);

    // The dialogue's end leads to the map, the map to the first level, and
    // the level back to the map.
    mode->onMovieFinished();
    ASSERT_TRUE(until([] { return shows("MainModeMap"); }, 200));
    frames(5);
    mode->selectLevel(0, 0, 0);
    mode->playLevel();
    ASSERT_TRUE(until([] { return shows("GameLevel"); }, 200));
    frames(60);
    mode->goToMap();
    ASSERT_TRUE(until([] { return shows("MainModeMap"); }, 200));
    frames(5);

    EXPECT_TRUE(late.empty()) << "drawn while textures made before the frame waited: "
                              << testing::PrintToString(late);
    for (const char* screen : {"LogoGameState", "MainMenu", "video", "MovieState", "MainModeMap", "GameLevel"})
        EXPECT_TRUE(drawn.count(screen)) << screen << " was drawn";
    EXPECT_TRUE(unlike.empty()) << "first frames unlike the next: " << testing::PrintToString(unlike);
    EXPECT_TRUE(noPicture.empty()) << "the video shown without its picture at ticks "
                                   << testing::PrintToString(noPicture);
    EXPECT_TRUE(unpresented.empty()) << "frames presented nothing: " << testing::PrintToString(unpresented);
    EXPECT_TRUE(cursorAmiss.empty()) << "the system cursor amiss at ticks " << testing::PrintToString(cursorAmiss);
}

INSTANTIATE_TEST_SUITE_P(Orientations, ScreenFirstFrameTest,
                         testing::Values(Orientation{"Landscape", false, 1024, 768},
                                         Orientation{"Upright", true, 768, 1024},
                                         Orientation{"LandscapeBetweenBars", false, 768, 1024},
                                         Orientation{"UprightBetweenBars", true, 1024, 768},
                                         Orientation{"LandscapeFirstPictureFromItsThread", false, 1024, 768, true}),
                         [](const testing::TestParamInfo<Orientation>& info) { return std::string(info.param.name); });

} // namespace
