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

    // Runs frames of whichever game the case started until `done` holds.
    template <class Done>
    bool until(Done done, int limit)
    {
        if (live) {
            for (int i = 0; i < limit && !done(); ++i)
                liveFrame();
            return done();
        }
        if (glGame == nullptr)
            return framesUntil(done, limit);
        for (int i = 0; i < limit && !done(); ++i)
            glFrame();
        return done();
    }
    void step()
    {
        if (live)
            liveFrame();
        else if (glGame != nullptr)
            glFrame();
        else
            frame();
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

    // The shown top-level widget of that name, or null.
    static ZK::UIWidget* shownWidget(const std::string& name)
    {
        for (ZK::UIWidget* w : ZK::UIManager::getInstance()->getTopLevelWidgets())
            if (w->getName() == name && w->isShown() && w->isVisible() && !w->isReleased())
                return w;
        return nullptr;
    }

    // The point of the workspace nearest the middle of where a click
    // reaches `widget` through every widget above it; false when none does.
    static bool hitCentre(ZK::UIWidget* widget, ZK::Vector2* centre)
    {
        const ScreenFit fit = screenFit();
        std::vector<ZK::Vector2> hits;
        ZK::Vector2 sum;
        // Every eighth pixel: the smallest button is taller than that.
        for (int y = 4; y < fit.height; y += 8)
            for (int x = 4; x < fit.width; x += 8) {
                const ZK::Vector2 point(static_cast<float>(x), static_cast<float>(y));
                bool hit = true;
                for (ZK::UIWidget* w = widget; w != nullptr && hit; w = w->getParent())
                    hit = w->hitTest(point);
                if (hit) {
                    hits.push_back(point);
                    sum = sum + point;
                }
            }
        if (hits.empty())
            return false;
        const ZK::Vector2 middle = sum * (1.0f / static_cast<float>(hits.size()));
        *centre = hits.front();
        for (const ZK::Vector2& p : hits)
            if ((p - middle).length() < (*centre - middle).length())
                *centre = p;
        return true;
    }

    // Waits for the dialog to show and its opening to settle, then clicks
    // its button once it takes clicks; false when it never does.
    bool pressButton(const std::string& dialog, const char* button)
    {
        ZK::Vector2 at;
        int settled = 0;
        const bool ready = until(
            [&] {
                ZK::UIWidget* root = shownWidget(dialog);
                ZK::UIWidget* widget = root != nullptr ? root->findChild(button) : nullptr;
                const bool takes = widget != nullptr && widget->isInteractive() && hitCentre(widget, &at);
                // The dialog's opening animation.
                settled = takes ? settled + 1 : 0;
                return settled >= 20;
            },
            1800);
        if (!ready)
            return false;
        press(at);
        return true;
    }

    // Closes the lessons' windows as they come until the field takes clicks;
    // false when it never does, or `stop` comes first.
    bool untilFieldReady(const std::function<bool()>& stop = nullptr, int limit = 1800)
    {
        bool stopped = false;
        const bool ready = until(
            [&] {
                if (stop && stop())
                    return stopped = true;
                closeInfoLesson();
                return fieldReady() && mode->isBeginEventSent() && TutorialManager::getInstance() != nullptr &&
                       !TutorialManager::getInstance()->isBlocking();
            },
            limit);
        return ready && !stopped;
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
        if (size < 2)
            return false;
        press(field()->cellToScreen(ZK::Vector2(static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f)));
        return true;
    }

    // The countdown is running: it is brought to its last two seconds.
    bool runTimeOut()
    {
        auto* timer = dynamic_cast<TimerHelper*>(mode->getLimitHelper());
        if (timer == nullptr || !until([&] { return timer->getTimeLeft() > 2.0f && move(); }, 10))
            return false;
        timer->setTimeLeft(2.0f);
        return until([&] { return shownWidget("NomovesLevelWindow") != nullptr; }, 1800);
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
        return until(outOfMoves, 1800);
    }

    // "Give up", "Play again", "Play": the level is entered again.
    void giveUpAndReplay()
    {
        ASSERT_TRUE(pressButton("NomovesLevelWindow", "btnEndLevel")) << shownWidgetNames();
        ASSERT_TRUE(pressButton("FailLevelWindow", "btnReplay")) << shownWidgetNames();
        ASSERT_TRUE(pressButton("PlayLevelWindow", "btnPlay")) << shownWidgetNames();
    }

    // A few moves of the new attempt, and the frames after them.
    void playOn()
    {
        ASSERT_TRUE(until([&] { return mode->isLevelStarted() && mode->getLimitHelper() != nullptr; }, 1800));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(move()) << "move " << i << " of the attempt after the replay; " << shownWidgetNames();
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
            ZK::setClockSource(liveTicks, 30);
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
        GameProperties::getInstance()->getProfile()->markLevelWon();
        mode->getEpisode(0)->getPart(0)->getLevel(0)->setPassed(2400);
        mode->updatePosition();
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
};

// The level lost at its limit's end, given up, played again from the fail
// and start dialogs, played on; lost and played again once more, so that the
// helpers made by the replay go the same way.
void LevelReplayTest::playLostAndReplayed(const ReplayCase& c)
{
    startOnMap(c.onGL);
    // Entered as the player enters it: its button on the map opens the start
    // dialog, whose "Play" leaves the map for the level's load.
    mode->getMapState()->openLevel(0, c.level);
    ASSERT_TRUE(pressButton("PlayLevelWindow", "btnPlay")) << shownWidgetNames();
    ASSERT_TRUE(until([&] { return mode->isLevelStarted() && mode->isBeginEventSent(); }, 1800)) << shownWidgetNames();
    ASSERT_EQ(mode->getLimitHelper() != nullptr && mode->getLimitHelper()->getType() != 1, c.timed);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (c.timed)
            ASSERT_TRUE(runTimeOut()) << shownWidgetNames();
        else
            ASSERT_TRUE(runMovesOut()) << shownWidgetNames();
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
