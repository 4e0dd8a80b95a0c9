// A lost level played again from its dialogs, in the whole game headless
// over the shipped content: entered from its map button and start dialog,
// lost at its first time-up or when its moves run out, given up ("Give up"),
// and played again ("Play again", then "Play"). The level state is then
// entered again while it is current: its helpers and scenes are made anew
// inside the frame's interface update, and the attempt after it must play
// as the first did. The buttons and cells are clicked where a player clicks
// them, through the mouse; the countdown is brought near its end rather
// than waited out.
#include "game/cheats/shipped_level_play.h"
#include "support/off_screen_game.h"

#include "game_helpers/limit_helper.h"
#include "hint_finder.h"
#include "profile.h"

#include <functional>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ReplayCase
{
    const char* name;
    int level;
    bool timed;
    bool onGL;
};

void PrintTo(const ReplayCase& c, std::ostream* out)
{
    *out << c.name;
}

class LevelReplayTest : public ZKTest::ShippedLevelPlay
{
protected:
    // One frame of the game on the GL device, its jobs ended before and after.
    void glFrame()
    {
        waitForJobs();
        ++sTicks;
        glGame->runFrame();
        waitForJobs();
    }
    // One frame as the application runs it beside a loading job: while the
    // job runs the frames draw the loading screen; nothing waits for it.
    void liveFrame()
    {
        sLiveTicks.fetch_add(1);
        app->update();
        app->render();
        device.draws.clear();
        device.calls.clear();
        if (app->isLoadingFrame())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static int64_t liveTicks() { return sLiveTicks.load(); }
    static inline std::atomic<int64_t> sLiveTicks{0};

    // Runs frames of whichever game the case started until `done` holds, at
    // most `limit` frames of the game (each a step of its clock); a load
    // between them, its job on a thread of its own, is waited out until the
    // test's deadline at most (loading_jobs.h: the test failed then). `done`
    // only looks at the game, before each frame and not again once it held;
    // `act` (when given) is what the player does before each frame. When it
    // gives up, `gaveUp` says what the game was doing then.
    template <class Done>
    bool until(Done done, int limit, const std::function<void()>& act = nullptr)
    {
        int frames = 0;
        while (!done()) {
            if (frames == limit) {
                gaveUp = "still waiting after " + std::to_string(limit) + " frames; " + ZKTest::gameActivity();
                return false;
            }
            if (ZKTest::waitsGaveUp()) {
                gaveUp = "an earlier wait of the test gave up";
                return false;
            }
            if (act)
                act();
            if (!step()) {
                if (!ZKTest::keepWaiting(ZKTest::gameActivity)) {
                    gaveUp = "a load still ran at the test's deadline";
                    return false;
                }
                continue;
            }
            ++frames;
        }
        return true;
    }
    // One frame; false when it was a loading frame (the live game's frame
    // beside a loading job: only the loading screen moved).
    bool step()
    {
        if (live) {
            liveFrame();
            return !app->isLoadingFrame();
        }
        if (glGame != nullptr)
            glFrame();
        else
            frame();
        return true;
    }
    // Pressed, held, let go at a workspace point.
    void press(const ZK::Vector2& workspace)
    {
        ZK::InputManager* input = ZK::InputManager::getInstance();
        const SDL_Event down = mouseAt(true, workspace, SDL_BUTTON_LEFT);
        input->handleEvent(ZKTest::mouseMotion(down.button.x, down.button.y));
        input->handleEvent(down);
        step();
        step();
        input->handleEvent(mouseAt(false, workspace, SDL_BUTTON_LEFT));
        step();
    }

    // Whether the button of the shown dialog takes a click, and where.
    static bool takesClick(const std::string& dialog, const char* button, ZK::Vector2* at)
    {
        ZK::UIWidget* root = shownWidget(dialog);
        ZK::UIWidget* widget = root != nullptr ? root->findChild(button) : nullptr;
        return widget != nullptr && widget->isInteractive() && hitCentre(widget, at);
    }

    // Waits for the dialog to show and its opening to settle, then clicks
    // its button; false when it never takes clicks.
    bool pressButton(const std::string& dialog, const char* button)
    {
        ZK::Vector2 at;
        if (!until([&] { return takesClick(dialog, button, &at); }, 1800)) {
            gaveUp = "\"" + std::string(button) + "\" of " + dialog + " takes no click: " + gaveUp;
            return false;
        }
        // The rest of the dialog's opening animation.
        for (int i = 0; i < 20; ++i)
            step();
        if (!takesClick(dialog, button, &at)) {
            gaveUp = "\"" + std::string(button) + "\" of " + dialog + " took clicks and then none; " +
                     ZKTest::gameActivity();
            return false;
        }
        press(at);
        return true;
    }

    // Closes the lessons' windows as they come until the field takes clicks;
    // false when it never does, or `stop` comes first.
    bool untilFieldReady(const std::function<bool()>& stop = nullptr, int limit = 1800)
    {
        const auto ready = [&] {
            return shownInfoLesson() == nullptr && fieldReady() && mode->isBeginEventSent() &&
                   TutorialManager::getInstance() != nullptr && !TutorialManager::getInstance()->isBlocking();
        };
        if (!until([&] { return (stop && stop()) || ready(); }, limit, [] { closeInfoLesson(); })) {
            gaveUp = "the field takes no click: " + gaveUp;
            return false;
        }
        return !(stop && stop());
    }

    // One move: the first group found from the bottom left, clicked at its
    // cell (a small one, so that the goals stand when the limit ends); false
    // when the field never takes it, or `stop` comes first.
    bool move(const std::function<bool()>& stop = nullptr)
    {
        if (!untilFieldReady(stop))
            return false;
        int size = 0;
        const Point cell = field()->getHintFinder()->findBestGroup(false, &size);
        if (size < 2) {
            gaveUp = "no group on the field; " + ZKTest::gameActivity();
            return false;
        }
        press(field()->cellToScreen(ZK::Vector2(static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f)));
        return true;
    }

    // A move while the countdown runs; then it is brought to its last two
    // seconds and runs out.
    bool runTimeOut()
    {
        auto* timer = dynamic_cast<TimerHelper*>(mode->getLimitHelper());
        if (timer == nullptr) {
            gaveUp = "the level has no countdown";
            return false;
        }
        if (!move())
            return false;
        if (timer->getTimeLeft() <= 2.0f) {
            gaveUp = "the countdown was at " + std::to_string(timer->getTimeLeft()) + " s after the move";
            return false;
        }
        timer->setTimeLeft(2.0f);
        if (!until([&] { return shownWidget("NomovesLevelWindow") != nullptr; }, 1800)) {
            gaveUp = "the time ran out and no out-of-time dialog showed: " + gaveUp;
            return false;
        }
        return true;
    }

    // The moves run out with the goals unmet.
    bool runMovesOut()
    {
        MoveLimitHelper* moves = mode->getMoveLimitHelper();
        if (moves == nullptr)
            return false;
        const auto outOfMoves = [&] { return shownWidget("NomovesLevelWindow") != nullptr; };
        // The last move's click is taken some frames after it is made: the
        // next move may find the field under the out-of-moves dialog.
        for (int i = 0; i < 200 && moves->getMovesLeft() > 0 && !outOfMoves(); ++i)
            if (!move(outOfMoves))
                break;
        if (!until(outOfMoves, 1800)) {
            gaveUp = "the moves ran out (" + std::to_string(moves->getMovesLeft()) +
                     " left) and no out-of-moves dialog showed: " + gaveUp;
            return false;
        }
        return true;
    }

    // "Give up", "Play again", "Play": the level is entered again.
    void giveUpAndReplay()
    {
        ASSERT_TRUE(pressButton("NomovesLevelWindow", "btnEndLevel")) << gaveUp;
        ASSERT_TRUE(pressButton("FailLevelWindow", "btnReplay")) << gaveUp;
        ASSERT_TRUE(pressButton("PlayLevelWindow", "btnPlay")) << gaveUp;
    }

    // A few moves of the new attempt, and the frames after them.
    void playOn()
    {
        ASSERT_TRUE(until([&] { return mode->isLevelStarted() && mode->getLimitHelper() != nullptr; }, 1800))
            << "the level did not start again: " << gaveUp;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(move()) << "move " << i << " of the attempt after the replay: " << gaveUp;
        for (int i = 0; i < 60; ++i)
            step();
        EXPECT_EQ(current(), "GameLevel");
        EXPECT_NE(field(), nullptr);
    }

    // The game on the recording device, or with `onGL` on the GL device of
    // an off-screen window, on the main mode's map.
    void startOnMap(bool onGL)
    {
        if (live) {
            // The loading jobs read the clock beside the frames.
            useClock(liveTicks, 30);
            start(1280, 1024);
            mode = ZKTest::enterMainModeMap([this] { liveFrame(); });
        } else if (onGL) {
            glGame = std::make_unique<ZKTest::OffScreenGame>(ZK_MEDIA_DIR, 640, 512);
            ASSERT_TRUE(glGame->started());
            mode = ZKTest::enterMainModeMap([this] { glFrame(); });
        } else {
            start(1280, 1024);
            mode = enterMap();
        }
        ASSERT_NE(mode, nullptr);
        // The first level won: the helpers of the next ones fuse groups
        // into bonus chips.
        markFirstLevelWon();
    }

    void TearDown() override
    {
        glGame.reset();
        ShippedLevelPlay::TearDown();
    }

    void playLostAndReplayed(const ReplayCase& c);

    std::unique_ptr<ZKTest::OffScreenGame> glGame;
    // Frames beside the loading jobs (liveFrame) instead of after them.
    bool live = false;
    // What the game was doing when the last wait gave up.
    std::string gaveUp;
};

// The level lost at its limit's end, given up, played again from the fail
// and start dialogs, played on; lost and played again once more, so that the
// helpers made by the replay go the same way.
void LevelReplayTest::playLostAndReplayed(const ReplayCase& c)
{
    ASSERT_NO_FATAL_FAILURE(startOnMap(c.onGL));
    // Entered as the player enters it: its button on the map opens the start
    // dialog, whose "Play" leaves the map for the level's load.
    mode->getMapState()->openLevel(0, c.level);
    ASSERT_TRUE(pressButton("PlayLevelWindow", "btnPlay")) << gaveUp;
    ASSERT_TRUE(until([&] { return mode->isLevelStarted() && mode->isBeginEventSent(); }, 1800))
        << "the level did not start: " << gaveUp;
    ASSERT_EQ(mode->getLimitHelper() != nullptr && mode->getLimitHelper()->getType() != 1, c.timed);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (c.timed)
            ASSERT_TRUE(runTimeOut()) << gaveUp;
        else
            ASSERT_TRUE(runMovesOut()) << gaveUp;
        giveUpAndReplay();
        if (HasFatalFailure())
            return;
        playOn();
        if (HasFatalFailure())
            return;
    }
}

class LevelReplayCaseTest : public LevelReplayTest, public ::testing::WithParamInterface<ReplayCase>
{
};

TEST_P(LevelReplayCaseTest, TheLevelLostAtItsLimitEndIsPlayedAgainFromItsDialogs)
{
    playLostAndReplayed(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplayCaseTest,
                         ::testing::Values(ReplayCase{"FallingDiamondsOnTime", 1, true, false},
                                           ReplayCase{"TilesOnTime", 4, true, false},
                                           ReplayCase{"WallsAndTilesOnMoves", 0, false, false},
                                           ReplayCase{"FallingDiamondsOnTimeDrawnByGL", 1, true, true},
                                           ReplayCase{"WallsAndTilesOnMovesDrawnByGL", 0, false, true}),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) { return info.param.name; });

// The same with the frames run beside the loading jobs, as the application
// runs them: the map's and the level's jobs build while the main thread
// draws the loading screen (the ThreadSanitizer stage runs this one).
class LevelReplayConcurrencyTest : public LevelReplayTest
{
};

TEST_F(LevelReplayConcurrencyTest, TheTimedLevelLoadedBesideTheFramesIsLostAndPlayedAgain)
{
    live = true;
    playLostAndReplayed(ReplayCase{"FallingDiamondsOnTime", 1, true, false});
}

} // namespace
