// "Play again" on the lost level's dialog, clicked as a player clicks it:
// the whole game over the shipped content, the level's moves run out, "Give
// up" clicked, and the frames then run at 60 a second, or slowly (each
// 300 ms of the clock, so the game steps by its cap of 0.1 s while the
// player's hand moves in milliseconds). A quick click (pressed and let go
// between two frames, each event stamped with the time it was made) on a
// frame that draws the dialog opaque to the eye (250 of 255 or more) closes
// it for the level's start dialog, whichever such frame the click falls on:
// "show" runs a still scene frame after its fade-in, and a click made while
// the player sees the dialog whole is his.
#include "game/cheats/shipped_level_play.h"

#include "dialogs/fail_level_window.h"
#include "dialogs/nomoves_level_window.h"
#include "dialogs/play_level_window.h"
#include "game_helpers/limit_helper.h"
#include "hint_finder.h"
#include "press_clock.h"
#include "profile.h"
#include "timer_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The clock counts 3000 units a second: a frame at 60 a second, a slow
// frame (300 ms), and how long a quick click is held (a touchpad's tap is
// let go within a frame at 60 a second).
constexpr int kUnitsPerMs = 3;
constexpr int kFastFrameUnits = 50;
constexpr int kSlowFrameUnits = 300 * kUnitsPerMs;
constexpr int kSlowClickMs = 80;
constexpr int kTapMs = 8;
// Drawn this opaque (of 255) or more, the dialog looks whole.
constexpr int kOpaqueToTheEye = 250;

class FailDialogClickTest : public ZKTest::ShippedLevelPlay
{
protected:
    void SetUp() override
    {
        ShippedLevelPlay::SetUp();
        sUnits = 0;
        useClock(clock, 3000);
    }

    // The fixture's 1/30 s frames, then the timed frames' units.
    static int64_t clock() { return sTicks * 100 + sUnits; }
    static inline int64_t sUnits = 0;

    // One frame of `units` of the clock, the window's events handed over
    // first; none once a wait of the test gave up.
    void timedFrame(int units, const std::vector<SDL_Event>& events = {})
    {
        if (ZKTest::waitsGaveUp())
            return;
        waitForJobs();
        for (const SDL_Event& event : events)
            ZK::InputManager::getInstance()->handleEvent(event);
        sUnits += units;
        app->update();
        app->render();
        waitForJobs();
    }

    static SDL_Event stampedAt(SDL_Event event, uint32_t time)
    {
        event.button.timestamp = time;
        return event;
    }
    // A click made at `time` at a workspace point, its release `holdMs`
    // later: both come before the next frame.
    static std::vector<SDL_Event> quickClick(const ZK::Vector2& at, uint32_t time, int holdMs)
    {
        const SDL_Event down = mouseAt(true, at, SDL_BUTTON_LEFT);
        return {ZKTest::mouseMotion(down.button.x, down.button.y), stampedAt(down, time),
                stampedAt(mouseAt(false, at, SDL_BUTTON_LEFT), time + static_cast<uint32_t>(holdMs))};
    }

    // The first level entered from the map, one group clicked (the attempt
    // starts), its other moves run out: the out-of-moves dialog takes clicks.
    void reachOutOfMoves()
    {
        start(1280, 1024);
        mode = enterMap();
        ASSERT_NE(mode, nullptr);
        // A player past the first level: its lessons have been shown.
        markFirstLevelWon();
        ASSERT_TRUE(enterLevel(0, 0)) << shownWidgetNames();
        ASSERT_TRUE(framesUntil([&] { return fieldReady() && !TutorialManager::getInstance()->isBlocking(); }, 1800,
                                [&] { closeInfoLesson(); }))
            << shownWidgetNames();
        int size = 0;
        const Point cell = field()->getHintFinder()->findBestGroup(false, &size);
        ASSERT_GE(size, 2);
        clickCell(cell.x, cell.y);
        ASSERT_TRUE(framesUntil([&] { return mode->isStarted() && fieldReady(); }, 1800)) << shownWidgetNames();
        MoveLimitHelper* moves = mode->getMoveLimitHelper();
        ASSERT_NE(moves, nullptr);
        while (moves->getMovesLeft() > 0)
            moves->consume();
        ASSERT_TRUE(framesUntil([&] { return mode->getNomovesWindow()->getState() == DialogWindow::kShown; }, 1800))
            << shownWidgetNames();
    }

    // The #dialog group's opacity (of 255) as the last frame drew it.
    int dialogAlpha() const
    {
        AE::ISceneNode* group = mode->getFailWindow()->getRoot()->findChild("#dialog");
        return group != nullptr ? group->getEffectiveColor().getAlphaByte() : 0;
    }

    // "Give up", then frames of `frameUnits` until the lost level's dialog
    // has been drawn opaque to the eye for `opaqueFrames` frames (the first
    // of them counted).
    void giveUpAndWait(int frameUnits, int opaqueFrames)
    {
        ZK::Vector2 giveUp;
        ASSERT_TRUE(hitCentre(mode->getNomovesWindow()->getWidget()->findChild("btnEndLevel"), &giveUp));
        for (const SDL_Event& event : quickClick(giveUp, ZK::getClockMilliseconds(), kSlowClickMs))
            ZK::InputManager::getInstance()->handleEvent(event);
        // The press is read in one frame, its release in the next.
        frame();
        frame();
        ASSERT_EQ(mode->getNomovesWindow()->getResult(), NomovesLevelWindow::kEndLevel);
        FailLevelWindow* fail = mode->getFailWindow();
        int opaque = 0;
        for (int i = 0; i < 600 && opaque < opaqueFrames; ++i) {
            timedFrame(frameUnits);
            opaque = fail->getWidget()->isShown() && dialogAlpha() >= kOpaqueToTheEye ? opaque + 1 : 0;
        }
        ASSERT_EQ(opaque, opaqueFrames) << "the lost level's dialog is drawn at " << dialogAlpha() << " of 255 ("
                                        << shownWidgetNames() << ")";
    }
};

TEST_F(FailDialogClickTest, AQuickClickOnPlayAgainActsOnEveryFrameThatDrawsTheDialogOpaque)
{
    struct Case
    {
        const char* name;
        int frameUnits;
        // The opaque frame the click is made on (1: the first).
        int opaqueFrame;
        // When, into that frame, the click is pressed, and its hold.
        int intoFrameMs;
        int holdMs;
    } cases[] = {
        {"a tap as the first opaque frame shows, 60 frames a second", kFastFrameUnits, 1, 2, kTapMs},
        {"a tap late in the first opaque frame, 60 frames a second", kFastFrameUnits, 1, 16 - kTapMs, kTapMs},
        {"a tap on the second opaque frame, 60 frames a second", kFastFrameUnits, 2, 5, kTapMs},
        {"a tap on the third opaque frame, 60 frames a second", kFastFrameUnits, 3, 5, kTapMs},
        {"as the first opaque frame shows, slow frames", kSlowFrameUnits, 1, 10, kSlowClickMs},
        {"late in the first opaque frame, slow frames", kSlowFrameUnits, 1, 300 - kSlowClickMs - 10, kSlowClickMs},
        {"on the second opaque frame, slow frames", kSlowFrameUnits, 2, 120, kSlowClickMs},
        {"on the third opaque frame, slow frames", kSlowFrameUnits, 3, 120, kSlowClickMs},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            // A game of its own: the click acts once.
            RecordedGameTest::TearDown();
            app = nullptr;
            sTicks = 0;
            sUnits = 0;
        }
        first = false;
        ASSERT_NO_FATAL_FAILURE(reachOutOfMoves());
        ASSERT_NO_FATAL_FAILURE(giveUpAndWait(c.frameUnits, c.opaqueFrame));
        FailLevelWindow* fail = mode->getFailWindow();
        PlayLevelWindow* start = mode->getPlayLevelWindow();
        ASSERT_EQ(start->getState(), DialogWindow::kHidden);
        ZK::Vector2 replay;
        ASSERT_TRUE(hitCentre(fail->getWidget()->findChild("btnReplay"), &replay));
        // A result "Play again" does not give: a lost click leaves it.
        fail->setResult(FailLevelWindow::kClose);
        // The frame just drawn shows until the next one: the click is made
        // while it is on the screen.
        timedFrame(c.frameUnits, quickClick(replay, ZK::getClockMilliseconds() + static_cast<uint32_t>(c.intoFrameMs),
                                            c.holdMs));
        for (int i = 0; i < 3; ++i)
            timedFrame(c.frameUnits);
        EXPECT_EQ(fail->getResult(), FailLevelWindow::kReplay) << "Play again did nothing";
        EXPECT_NE(fail->getState(), DialogWindow::kShown);
        // The level's start dialog opens for the replay.
        for (int i = 0; i < 600 && start->getState() == DialogWindow::kHidden; ++i)
            timedFrame(c.frameUnits);
        EXPECT_NE(start->getState(), DialogWindow::kHidden) << "the start dialog never opened ("
                                                             << shownWidgetNames() << ")";
    }
}

} // namespace
