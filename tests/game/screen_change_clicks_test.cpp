// A click belongs to the screen where it was pressed. The whole game over the
// shipped content, its frames run as the application runs them, the mouse
// fed as SDL events to the game's input manager: a click that ends a screen
// (the logos, the intro video, a dialog) does nothing on the screen that
// follows, whether it is let go in the frame it was pressed in or held until
// the next screen shows; and the next screen takes the clicks pressed on it.
#include "game/recorded_game_fixture.h"

#include "dialogs/dialog_window_manager.h"
#include "dialogs/play_level_window.h"
#include "job_manager.h"
#include "logo_game_state.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "movies/movie_state.h"
#include "press_clock.h"
#include "timer_manager.h"
#include "ui/ui_manager.h"
#include "video_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A frame is one tick of a 30 Hz clock.
std::atomic<int64_t> gScreenTicks{0};
int64_t screenTicks()
{
    return gScreenTicks.load();
}

// Where the main menu's "Play" stands in the design.
const ZK::Vector2 kPlay(512.0f, 373.0f);
// A point of the intro dialogue's screen clear of everything.
const ZK::Vector2 kDialogue(400.0f, 300.0f);

// How a click's press and release fall into the frames.
enum class Click
{
    // Pressed and let go between two samples: one frame takes both.
    kQuick,
    // Pressed in one frame, let go once the next screen shows.
    kHeld,
};

const char* nameOf(Click click)
{
    return click == Click::kQuick ? "quick" : "held";
}

class ScreenChangeClicksTest : public ZKTest::RecordedGameTest
{
protected:
    void SetUp() override
    {
        gScreenTicks = 0;
        useClock(screenTicks, 30);
        start(1024, 768);
    }

    // A new player's game from its start.
    void restart()
    {
        app->shutdown();
        delete app;
        app = nullptr;
        gApplication = nullptr;
        platformConfig.reset();
        media.reset();
        const std::filesystem::path home = folder->path() / std::to_string(runs);
        std::filesystem::create_directories(home);
        saves.reset();
        saves = ZKTest::makeForJobs<ZKTest::ScopedEnv>("XDG_DATA_HOME", home.c_str());
        gScreenTicks = 0;
        start(1024, 768);
    }

    // One frame of the application, the window's events handed over first.
    void frame(const std::vector<SDL_Event>& events = {})
    {
        for (const SDL_Event& event : events)
            ZK::InputManager::getInstance()->handleEvent(event);
        ++gScreenTicks;
        app->update();
        device.draws.clear();
        device.calls.clear();
        app->render();
    }

    // Events made at `time` (getClockMilliseconds()), as the window's loop
    // stamps them.
    static std::vector<SDL_Event> madeAt(std::vector<SDL_Event> events, Uint32 time)
    {
        for (SDL_Event& event : events)
            if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
                event.button.timestamp = time;
        return events;
    }

    // The loading jobs end before the next frame begins, as on a quick
    // machine: the state a job loads shows in that frame. So do the video's
    // due pictures: the movie shows from the frame after its first.
    static void jobsEnd()
    {
        if (ZKTest::waitForLoadingJobs(*ZK::JobManager::getInstance(), ZKTest::gameActivity))
            waitForVideoPictures();
    }

    // Frames (their jobs ended) until `done` holds; false when it never did.
    template <class Done>
    bool until(Done done, int limit = 1500)
    {
        for (int i = 0; i < limit && !ZKTest::waitsGaveUp(); ++i) {
            if (done())
                return true;
            frame();
            jobsEnd();
        }
        return done();
    }
    void frames(int count)
    {
        for (int i = 0; i < count && !ZKTest::waitsGaveUp(); ++i) {
            frame();
            jobsEnd();
        }
    }

    static SDL_Event motionTo(const ZK::Vector2& at)
    {
        const SDL_Event button = mouseAt(true, at, SDL_BUTTON_LEFT);
        return ZKTest::mouseMotion(button.button.x, button.button.y);
    }
    static std::vector<SDL_Event> press(const ZK::Vector2& at)
    {
        return {motionTo(at), mouseAt(true, at, SDL_BUTTON_LEFT)};
    }
    static std::vector<SDL_Event> release(const ZK::Vector2& at) { return {mouseAt(false, at, SDL_BUTTON_LEFT)}; }
    static std::vector<SDL_Event> quickClick(const ZK::Vector2& at)
    {
        return {motionTo(at), mouseAt(true, at, SDL_BUTTON_LEFT), mouseAt(false, at, SDL_BUTTON_LEFT)};
    }
    // A click in a frame of its own, let go in the next one.
    void click(const ZK::Vector2& at)
    {
        frame(press(at));
        jobsEnd();
        frame(release(at));
        jobsEnd();
    }

    static bool videoPlays() { return ZK::VideoPlayer::getInstance()->isPlaying(); }
    static LogoGameState* logos()
    {
        return dynamic_cast<LogoGameState*>(GameStateManager::getInstance()->getCurrentState());
    }
    static MovieState* movie() { return GameStateManager::getInstance()->getMovieState(); }

    // The main menu shown and settled.
    void reachTheMenu()
    {
        ASSERT_TRUE(until([] { return shows("MainMenu"); }));
        frames(10);
        ASSERT_EQ(current(), "MainMenu");
    }
    // The intro video playing after "Play" on the menu.
    void reachTheIntro()
    {
        ASSERT_NO_FATAL_FAILURE(reachTheMenu());
        click(kPlay);
        // Its first frame places "SKIP", which shows and takes clicks with
        // the first picture.
        ASSERT_TRUE(until([] { return videoPlays() && ZK::VideoPlayer::getInstance()->isShown(); }, 20));
    }
    // The middle of the intro's "SKIP".
    static ZK::Vector2 skipButton()
    {
        const ZK::VideoPlayer::Movie& video = ZK::VideoPlayer::getInstance()->getMovie(0);
        return video.skipPosition + video.skipSize * 0.5f;
    }
    // The intro dialogue's first part shown, its scene running.
    void reachTheDialogue()
    {
        ASSERT_NO_FATAL_FAILURE(reachTheIntro());
        click(skipButton());
        ASSERT_TRUE(until([] { return shows("MovieState") && !movie()->isWaitingForVideo(); }, 50));
        frames(20);
    }

    // Kept for a load left running (loading_jobs.h).
    ZKTest::ForJobs<ZKTest::TempDir> folder = ZKTest::makeForJobs<ZKTest::TempDir>();
    ZKTest::ForJobs<ZKTest::ScopedEnv> saves;
    int runs = 0;
};

// A click on the logos where "Play" will stand skips them and nothing more:
// pressed as the last logo gives way (its fade-out ends, or the click ends
// it, or its event comes only as the menu's first frame is drawn) and let go
// at once or once the menu shows, it leaves the player on the main menu,
// whose "Play" then takes a click of its own.
TEST_F(ScreenChangeClicksTest, AClickThatEndsTheLogosLeavesThePlayerOnTheMainMenu)
{
    enum class When
    {
        // The press skips the last logo.
        kSkipsTheLastLogo,
        // The last logo's time is up; the press falls in the frame the
        // menu is switched to.
        kAsTheMenuIsSwitchedTo,
        // The press is made while the frame that began the menu's load shows
        // the loading screen; the load ends before the next frame, the
        // menu's first.
        kWhileTheLoadingScreenShows,
        // As above, made while the menu's first frame is drawn (the loading
        // screen still up); its event comes after that frame, as the
        // window's events come between frames.
        kBeforeTheMenusFirstFrameShows,
    };
    struct Case
    {
        When when;
        Click click;
    } cases[] = {
        {When::kSkipsTheLastLogo, Click::kQuick},
        {When::kSkipsTheLastLogo, Click::kHeld},
        {When::kAsTheMenuIsSwitchedTo, Click::kQuick},
        {When::kAsTheMenuIsSwitchedTo, Click::kHeld},
        {When::kWhileTheLoadingScreenShows, Click::kQuick},
        {When::kWhileTheLoadingScreenShows, Click::kHeld},
        {When::kBeforeTheMenusFirstFrameShows, Click::kQuick},
        {When::kBeforeTheMenusFirstFrameShows, Click::kHeld},
    };
    const auto whenName = [](When when) {
        switch (when) {
        case When::kSkipsTheLastLogo:
            return "skips the last logo, ";
        case When::kAsTheMenuIsSwitchedTo:
            return "as the menu comes, ";
        case When::kWhileTheLoadingScreenShows:
            return "on the loading screen, ";
        case When::kBeforeTheMenusFirstFrameShows:
            return "as the menu's first frame is drawn, ";
        }
        return "";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(whenName(c.when)) + nameOf(c.click));
        if (runs++ != 0)
            restart();
        ASSERT_TRUE(until([] { return logos() != nullptr && logos()->getCurrent() == 1; }));
        if (c.when != When::kSkipsTheLastLogo) {
            // The logo's time is up; the next frame asks for the menu, and
            // the one after it switches to it.
            ASSERT_TRUE(until([] { return logos() != nullptr && logos()->getCurrent() == logos()->getItems().size(); }));
            frame();
            ASSERT_EQ(current(), "LogoGameState");
            if (c.when != When::kAsTheMenuIsSwitchedTo) {
                frame();
                ASSERT_EQ(current(), "MainMenu");
                jobsEnd();
                ASSERT_TRUE(shows("MainMenu")) << "loaded before the next frame";
            }
        } else {
            frames(70); // into the fade-out
        }
        if (c.when == When::kBeforeTheMenusFirstFrameShows) {
            const Uint32 made = ZK::getClockMilliseconds();
            frame();
            ASSERT_TRUE(shows("MainMenu"));
            frame(madeAt(c.click == Click::kQuick ? quickClick(kPlay) : press(kPlay), made));
            jobsEnd();
            if (c.click == Click::kHeld) {
                frame();
                frame(release(kPlay));
            }
        } else if (c.click == Click::kQuick) {
            frame(quickClick(kPlay));
            jobsEnd();
        } else {
            frame(press(kPlay));
            jobsEnd();
            ASSERT_TRUE(until([] { return shows("MainMenu"); }, 5));
            frame();
            frame(release(kPlay));
        }
        frames(20);
        EXPECT_EQ(current(), "MainMenu");
        EXPECT_FALSE(videoPlays());

        // The menu's own click.
        click(kPlay);
        frames(2);
        EXPECT_TRUE(videoPlays()) << "Play takes a click pressed on the menu";
    }
}

// A slow frame reads a whole click on the menu and the pointer's moves
// around it: Play is pressed by a click made on it, whichever way the hand
// moved on before the frame read it, and by no click that began or ended
// off it.
TEST_F(ScreenChangeClicksTest, AClickOnPlayReadInOneFrameIsJudgedWhereItWasMade)
{
    ASSERT_NO_FATAL_FAILURE(reachTheMenu());
    // Above Play, clear of it.
    const ZK::Vector2 away(512.0f, 318.0f);
    const auto at = [](bool down, const ZK::Vector2& where) { return mouseAt(down, where, SDL_BUTTON_LEFT); };
    struct Case
    {
        const char* name;
        std::vector<SDL_Event> events;
    } missing[] = {
        {"pressed on Play, let go above it", {motionTo(kPlay), at(true, kPlay), motionTo(away), at(false, away)}},
        {"pressed above Play, let go on it", {motionTo(away), at(true, away), motionTo(kPlay), at(false, kPlay),
                                              motionTo(away)}},
    };
    for (const Case& c : missing) {
        SCOPED_TRACE(c.name);
        frame(c.events);
        frames(10);
        EXPECT_EQ(current(), "MainMenu");
        EXPECT_FALSE(videoPlays());
    }
    frame({motionTo(kPlay), at(true, kPlay), at(false, kPlay), motionTo(away)});
    frames(3);
    EXPECT_TRUE(videoPlays()) << "a click on Play, the pointer moved off in the same frame";
}

// "SKIP" ends the intro video, quick or held until the dialogue shows: the
// dialogue opens on its first part, which the next click turns.
TEST_F(ScreenChangeClicksTest, SkipEndsTheIntroVideoAndTheDialogueShowsItsFirstPart)
{
    for (const Click how : {Click::kQuick, Click::kHeld}) {
        SCOPED_TRACE(nameOf(how));
        if (runs++ != 0)
            restart();
        ASSERT_NO_FATAL_FAILURE(reachTheIntro());
        const ZK::Vector2 skip = skipButton();
        ASSERT_GT(skip.x, 512.0f) << "in the top right corner";
        if (how == Click::kQuick) {
            frame(quickClick(skip));
            jobsEnd();
        } else {
            frame(press(skip));
            jobsEnd();
            ASSERT_TRUE(until([] { return shows("MovieState") && !movie()->isWaitingForVideo(); }, 50));
            frames(3);
            frame(release(skip));
        }
        ASSERT_TRUE(until([] { return shows("MovieState") && !movie()->isWaitingForVideo(); }, 50));
        frames(30);
        EXPECT_EQ(movie()->getCurrentPart(), 0) << "the first page shows";

        click(kDialogue);
        frames(2);
        EXPECT_EQ(movie()->getCurrentPart(), 1) << "a click on the dialogue turns its page";
    }
}


// The intro video ends by itself while the player presses "SKIP": the press
// was made while the video showed, but its event comes only in a frame after
// the dialogue's first one (a slow frame). It belongs to the video: the
// dialogue keeps its first page, and a press made once the page shows turns
// it.
TEST_F(ScreenChangeClicksTest, APressMadeAsTheVideoEndedIsNoClickOnTheDialogue)
{
    ASSERT_NO_FATAL_FAILURE(reachTheIntro());
    const ZK::Vector2 skip = skipButton();
    const auto stamped = [](std::vector<SDL_Event> events, Uint32 ticks) {
        for (SDL_Event& event : events)
            event.button.timestamp = ticks;
        return events;
    };
    // Presses and shown frames are timed on the engine's clock, which the
    // frames step here.
    const Uint32 pressedAt = ZK::getClockMilliseconds();
    frame();
    // The video's end, by itself.
    ZK::VideoPlayer::getInstance()->skip();
    ASSERT_TRUE(until([] { return shows("MovieState") && !movie()->isWaitingForVideo(); }, 50));
    // The dialogue's first frame has shown by now.
    const Uint32 dialogueShownBy = ZK::getClockMilliseconds();
    frame(stamped(press(skip), pressedAt));
    frame(stamped(release(skip), pressedAt + 100));
    frames(30);
    EXPECT_EQ(movie()->getCurrentPart(), 0) << "the first page shows";

    // The player has had the time to answer the new screen.
    while (static_cast<int32_t>(ZK::getClockMilliseconds() - dialogueShownBy) <=
           static_cast<int32_t>(ZK::InputManager::kReactionMilliseconds))
        frame();
    ASSERT_TRUE(movie()->takesClicks());
    const Uint32 now = ZK::getClockMilliseconds();
    frame(stamped(press(kDialogue), now));
    frame(stamped(release(kDialogue), now));
    frames(2);
    EXPECT_EQ(movie()->getCurrentPart(), 1) << "a press made on the page turns it";
}

} // namespace
