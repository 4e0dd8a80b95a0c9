// "Play again" on the lost level's dialog, clicked as a player clicks it on a
// busy machine: the whole game over the shipped content, the level's moves
// run out, "Give up" clicked, and the frames then run slowly (each 300 ms of
// the clock, so the game steps by its cap of 0.1 s while the player's hand
// moves in milliseconds). A quick click (pressed and let go between two
// frames, each event stamped with the time it was made) on a frame that
// draws the dialog opaque and at rest closes it for the level's start
// dialog, whichever frame of its rest the click falls on.
#include "game/cheats/shipped_level_play.h"

#include "dialogs/fail_level_window.h"
#include "dialogs/nomoves_level_window.h"
#include "game_helpers/limit_helper.h"
#include "hint_finder.h"
#include "press_clock.h"
#include "profile.h"
#include "timer_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// How long a slow frame is on the clock, and a quick click's hold.
constexpr int kSlowFrameMs = 300;
constexpr int kQuickClickMs = 80;

class FailDialogClickTest : public ZKTest::ShippedLevelPlay
{
protected:
    void SetUp() override
    {
        ShippedLevelPlay::SetUp();
        sSlowMs = 0;
        ZK::setClockSource(clock, 3000);
    }

    // The fixture's 1/30 s frames, then the slow frames' milliseconds.
    static int64_t clock() { return sTicks * 100 + sSlowMs * 3; }
    static inline int64_t sSlowMs = 0;

    // One frame of kSlowFrameMs, the window's events handed over first; none
    // once a wait of the test gave up.
    void slowFrame(const std::vector<SDL_Event>& events = {})
    {
        if (ZKTest::waitsGaveUp())
            return;
        waitForJobs();
        for (const SDL_Event& event : events)
            ZK::InputManager::getInstance()->handleEvent(event);
        sSlowMs += kSlowFrameMs;
        app->update();
        app->render();
        waitForJobs();
    }

    static SDL_Event stampedAt(SDL_Event event, uint32_t time)
    {
        event.button.timestamp = time;
        return event;
    }
    // A click made at `time` at a workspace point, its release a quick
    // click's hold later: both come before the next frame.
    static std::vector<SDL_Event> quickClick(const ZK::Vector2& at, uint32_t time)
    {
        const SDL_Event down = mouseAt(true, at, SDL_BUTTON_LEFT);
        return {ZKTest::mouseMotion(down.button.x, down.button.y), stampedAt(down, time),
                stampedAt(mouseAt(false, at, SDL_BUTTON_LEFT), time + kQuickClickMs)};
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

    // The #dialog group's opacity as the last frame drew it.
    float dialogAlpha() const
    {
        AE::ISceneNode* group = mode->getFailWindow()->getRoot()->findChild("#dialog");
        return group != nullptr ? static_cast<float>(group->getEffectiveColor().getAlphaByte()) / 255.0f : 0.0f;
    }

    // "Give up", then slow frames until the lost level's dialog has been
    // drawn opaque for `restFrames` frames (the first of them counted).
    void giveUpAndWait(int restFrames)
    {
        ZK::Vector2 giveUp;
        ASSERT_TRUE(hitCentre(mode->getNomovesWindow()->getWidget()->findChild("btnEndLevel"), &giveUp));
        for (const SDL_Event& event : quickClick(giveUp, ZK::getClockMilliseconds()))
            ZK::InputManager::getInstance()->handleEvent(event);
        // The press is read in one frame, its release in the next.
        frame();
        frame();
        ASSERT_EQ(mode->getNomovesWindow()->getResult(), NomovesLevelWindow::kEndLevel);
        FailLevelWindow* fail = mode->getFailWindow();
        int rest = 0;
        for (int i = 0; i < 600 && rest < restFrames; ++i) {
            slowFrame();
            rest = fail->getWidget()->isShown() && dialogAlpha() >= 0.99f ? rest + 1 : 0;
        }
        ASSERT_EQ(rest, restFrames) << "the lost level's dialog is drawn at " << dialogAlpha() << " ("
                                    << shownWidgetNames() << ")";
    }
};

TEST_F(FailDialogClickTest, AQuickClickOnPlayAgainActsOnEveryFrameTheDialogRestsOpaqueAtSlowFrames)
{
    struct Case
    {
        const char* name;
        // The frame of the dialog's rest the click is made on (1: the first).
        int restFrame;
        // When, into that frame's 300 ms, the click is pressed.
        int intoFrameMs;
    } cases[] = {
        {"as the first opaque frame shows", 1, 10},
        {"late in the first opaque frame", 1, kSlowFrameMs - kQuickClickMs - 10},
        {"on the second opaque frame", 2, 120},
        {"on the third opaque frame", 3, 120},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            // A game of its own: the click acts once.
            RecordedGameTest::TearDown();
            app = nullptr;
            sTicks = 0;
            sSlowMs = 0;
        }
        first = false;
        ASSERT_NO_FATAL_FAILURE(reachOutOfMoves());
        ASSERT_NO_FATAL_FAILURE(giveUpAndWait(c.restFrame));
        FailLevelWindow* fail = mode->getFailWindow();
        ZK::Vector2 replay;
        ASSERT_TRUE(hitCentre(fail->getWidget()->findChild("btnReplay"), &replay));
        // The frame just drawn shows until the next one: the click is made
        // while it is on the screen.
        slowFrame(quickClick(replay, ZK::getClockMilliseconds() + static_cast<uint32_t>(c.intoFrameMs)));
        for (int i = 0; i < 3; ++i)
            slowFrame();
        EXPECT_NE(fail->getState(), DialogWindow::kShown) << "Play again did nothing";
        EXPECT_EQ(fail->getResult(), FailLevelWindow::kReplay);
    }
}

} // namespace
