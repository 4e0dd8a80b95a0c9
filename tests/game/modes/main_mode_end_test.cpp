// The main mode's end of a level over the level fixture: when a level counts
// as lost, stuck or won, how a won level is played out and what booking it
// gives the player.
#include "chip.h"
#include "game_level/game_level.h"
#include "map/main_mode_map_state.h"
#include "mesh_anim/marketing_tools.h"
#include "support/main_mode_level.h"
#include "support/sdl_events.h"
#include "task_manager.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ZKTest::MainModeLevel;

// A goal level: one goal wall on the bottom row.
const std::string kGoalLevel = "LevelGoals = { 1 }, Chips = { { Type = 'GoalWall', PosX = 0, PosY = 5 } }";

// Holds the field's task manager for `runs` updates.
class HoldingTask : public Task
{
public:
    // Clears mBlocksWhileWaiting, so this task does not have the base class's blocking flag set
    // while it waits.
    explicit HoldingTask(int runs) : mRuns(runs) { mBlocksWhileWaiting = false; }
    // Counts down before comparing. With 20 runs the first 19 calls return false and the 20th
    // returns true; a count of 0 or 1 is over on the first call.
    bool run(float) override { return --mRuns <= 0; }

private:
    int mRuns;
};

TEST(MainModeLevelEndTest, AGoalLevelIsWonInTheFirstQuietFrameAfterItsGoalsAreComplete)
{
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20, " + kGoalLevel));
    ASSERT_FALSE(env.mode->getGoalsHelper()->isScoreOnly());
    ASSERT_EQ(env.mode->getGoalsHelper()->getGoal(0).required, 1);
    env.score(30);
    env.f.frames(30);
    EXPECT_EQ(env.f.level().getShownEndEffect(), nullptr) << "goals unmet: play goes on";

    // Two separate things now keep the field busy, a task of 20 runs and a suspension of half a
    // second, so the goals can be completed while play is not yet at rest.
    env.field().getTaskManager()->add(new HoldingTask(20));
    env.field().suspend(0.5f);
    env.destroyGoalWall();
    ASSERT_TRUE(env.mode->getGoalsHelper()->isComplete());
    bool seenBusy = false;
    // Stops at the frame that shows the win effect, so the comparison inside covers both
    // directions: no busy frame may show it, and the first quiet one must.
    for (int i = 0; i < 200 && !env.shows(WinEffect); ++i) {
        GameField& field = env.field();
        // Read before the frame runs, because the frame itself may change all three conditions and
        // decides on the field as it finds it.
        const bool quiet = !field.getTaskManager()->hasTasks() && !field.isSuspended() && !field.isFalling();
        seenBusy = seenBusy || !quiet;
        env.f.frames();
        EXPECT_EQ(env.shows(WinEffect), quiet) << "frame " << i;
    }
    // Guards the loop above: had the field been quiet from the start, the effect would have come
    // at once and the waiting would not have been tested.
    EXPECT_TRUE(seenBusy);
    ASSERT_TRUE(env.shows(WinEffect));
    EXPECT_TRUE(env.f.level().isLocked());
    // Shown and played are separate states. The effect is up and the level locked here, while the
    // flag turns true later, which the next line waits for.
    EXPECT_FALSE(env.mode->isWinEffectPlayed());
    EXPECT_TRUE(env.runUntil([&] { return env.mode->isWinEffectPlayed(); }, 120));
}

// After the win effect the rest of the moves is played by the auto-player:
// one click on the largest group whenever the field has rested 0.72 s.
TEST(MainModeLevelEndTest, AfterTheWinTheAutoPlayerSpendsTheMovesLeftAfterRestsOfAtLeast072Seconds)
{
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 4, " + kGoalLevel));
    env.score(30);
    env.destroyGoalWall();
    int clicks = 0;
    // Starts far above any real rest, so the first click replaces it. Without a click it would
    // stay at 1e9 and pass the 0.72 check, which is why the number of clicks is checked as well.
    float shortestRest = 1e9f;
    for (int i = 0; i < 3000 && env.moves()->getMovesLeft() > 0; ++i) {
        const int before = env.moves()->getMovesLeft();
        // The rest has to be read before the frame, since a click made within it sets the idle
        // time back.
        const float idle = env.field().getIdleTime();
        const bool winPlayed = env.mode->isWinEffectPlayed();
        env.f.frames();
        if (env.moves()->getMovesLeft() < before) {
            ++clicks;
            shortestRest = std::min(shortestRest, idle);
            // The effect may end and the first click follow within one frame, so the flag may be
            // true on either side of it.
            EXPECT_TRUE(winPlayed || env.mode->isWinEffectPlayed()) << "no automatic click before the win effect";
        }
    }
    // A drop in the moves counts as one click however large it is, so four clicks for four moves
    // also prove that no frame spent two.
    EXPECT_EQ(clicks, 4);
    EXPECT_GE(shortestRest, 0.72f);
    EXPECT_TRUE(env.runUntil([&] { return env.mode->getCurrentLevel()->isPassed(); }));
}

TEST(MainModeLevelEndTest, OnATimedLevelEveryAutomaticClickCostsFiveSeconds)
{
    MainModeLevel env;
    // LevelLimitType = 1 makes this a timed level, so env.timer() is used here where the tests
    // with a move limit use env.moves().
    ASSERT_NO_FATAL_FAILURE(env.play("LevelTime = 30, LevelLimitType = 1, " + kGoalLevel));
    env.score(30);
    env.destroyGoalWall();
    ASSERT_TRUE(env.runUntil([&] { return env.mode->isWinEffectPlayed(); }, 300));
    int clicks = 0;
    for (int i = 0; i < 6000 && !env.timer()->isExhausted(); ++i) {
        const float before = env.timer()->getTimeLeft();
        const float idle = env.field().getIdleTime();
        const bool counting = env.timer()->isCounting();
        env.f.frames();
        const float taken = before - env.timer()->getTimeLeft();
        // Tells a click from the ordinary countdown: a running timer loses about one frame step
        // per frame, far less than a second, while a click takes about five.
        if (taken > 1.0f) {
            ++clicks;
            EXPECT_GE(idle, 0.72f);
            // The click itself starts the countdown again, which may run on in that frame.
            EXPECT_NEAR(taken, 5.0f, counting ? 2 * ZKTest::LevelFixture::kStep : 0.001f);
        }
    }
    EXPECT_TRUE(env.timer()->isExhausted());
    // Thirty seconds at five a click allow at most 6 clicks. The countdown also uses up time
    // between clicks, so fewer may fit, but at least 4 are expected.
    EXPECT_GE(clicks, 4);
    EXPECT_LE(clicks, 6);
    EXPECT_TRUE(env.runUntil([&] { return env.mode->getCurrentLevel()->isPassed(); }));
}

// With the limit spent, the special chips left go off one per frame, and the
// win is booked only once none is left and the score bar shows the score.
TEST(MainModeLevelEndTest, SpecialChipsGoOffOnePerFrameAndBookingWaitsForTheScoreBar)
{
    MainModeLevel env;
    // Chips appears twice, once in kGoalLevel and once here. This list names the goal wall again
    // because it has to stand alone: the test needs the wall and the three special chips together.
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 1, " + kGoalLevel +
             ", Chips = { { Type = 'GoalWall', PosX = 0, PosY = 5 }, { Type = 'Bomb_R', PosX = 1, PosY = 1 },"
             " { Type = 'Cross_G', PosX = 3, PosY = 1 }, { Type = 'Star_B', PosX = 5, PosY = 1 } }"));
    ASSERT_TRUE(env.runUntil([&] { return !env.field().isFalling(); }, 300));
    ASSERT_EQ(env.specialChips(), 3);
    env.score(30);
    env.destroyGoalWall();
    // Spends the single move by hand, so that the auto-player has none left to click with and the
    // special chips are what remains to be played out.
    env.moves()->consume();
    ASSERT_TRUE(env.moves()->isExhausted());
    ASSERT_TRUE(env.runUntil([&] { return env.mode->isWinEffectPlayed(); }, 300));
    EXPECT_FALSE(env.shows(NoMoreMovesEffect)) << "the goals were met: no loss";

    int frames = 0;
    // Stays -1 if the win is not booked within 600 frames, so the check for 0 after the loop also
    // proves that booking took place.
    int specialsAtBooking = -1;
    bool barCaughtUp = false;
    for (int i = 0; i < 600 && env.mode->isStarted(); ++i, ++frames) {
        const int before = env.specialChips();
        // Overwritten before each frame, so after the loop it tells how the score bar stood just
        // before the frame that booked the win.
        barCaughtUp = env.mode->getProgressHelper()->getShownScore() == env.mode->getProgressHelper()->getScore();
        env.f.frames();
        // Compares the counts on both sides of one frame: a drop from 3 to 2 passes, a drop from 3
        // to 1 fails.
        EXPECT_LE(before - env.specialChips(), 1) << "frame " << i;
        if (!env.mode->isStarted())
            specialsAtBooking = before;
    }
    EXPECT_EQ(specialsAtBooking, 0);
    EXPECT_TRUE(barCaughtUp) << "booked while the score bar still ran";
    // Three special chips at no more than one per frame need at least three frames.
    EXPECT_GE(frames, 3);
}

// The numbered marketing reports, each as "number name=value ...".
class RecordingEndMarketing : public MarketingTools
{
public:
    void reportEvent(int number, const Params& params) override
    {
        std::string line = std::to_string(number);
        // Appends the parameters in the order in which Params yields them, so the expected text in
        // the test below depends on that order.
        for (const auto& [name, value] : params)
            line += " " + name + "=" + value.getValue()->toString();
        reports.push_back(line);
    }
    // Kept in order of arrival, so back() is the latest report.
    std::vector<std::string> reports;
};

TEST(MainModeLevelEndTest, BookingAWinPaysSilverByTheScoreAddsUnstampedStarsAndUnlocksTheLevelsBonus)
{
    // Declared before the level and not handed to it: constructing it is enough for the reports to
    // arrive, and it outlives the level because locals are destroyed in reverse order.
    RecordingEndMarketing marketing;
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20, " + kGoalLevel, 5));
    ASSERT_EQ(env.mode->getCurrentLevel()->getId(), 5);
    env.profile().setSilver(100);
    env.score(12345);
    env.destroyGoalWall();
    // One move here and 19 in the loop spend all 20. With moves left the auto-player would go on
    // clicking and push the score past 12,345, which the exact sums below rely on.
    env.moves()->consume();
    for (int i = 0; i < 19; ++i)
        env.moves()->consume();
    ASSERT_TRUE(env.runUntil([&] { return env.mode->getCurrentLevel()->isPassed(); }));
    EXPECT_FALSE(env.mode->isStarted());
    // 12,345 points pay 12 silver, which takes the profile from 100 to 112. The test without a
    // limit books 500 points and gets 0.
    EXPECT_EQ(env.mode->getReward(), 12);
    EXPECT_EQ(env.profile().getSilver(), 112);
    EXPECT_EQ(env.profile().getStars(), 3) << "12,345 reaches all three default thresholds";
    EXPECT_TRUE(env.profile().getStarGrants().empty()) << "the stars of a win carry no time stamp";
    EXPECT_TRUE(env.profile().isBonusUnlocked(3));
    EXPECT_EQ(env.mode->getCurrentLevel()->getScore(), 12345);
    EXPECT_TRUE(env.profile().hasWonLevel());
    EXPECT_EQ(env.mode->getMapState(), nullptr) << "no map state yet: its awards are skipped";
    EXPECT_EQ(env.mode->getLives(), 5) << "never more than five lives";
    EXPECT_EQ(marketing.reports.back(), "4 id=5 stars=3");
}

TEST(MainModeLevelEndTest, AScoreOnlyLevelPlaysOnUntilItsLimitIsSpentAndIsThenWon)
{
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 3"));
    ASSERT_TRUE(env.mode->getGoalsHelper()->isScoreOnly());
    env.score(600); // past the first threshold (500)
    // The threshold is already reached, yet 120 frames bring no win: with a limit, a score-only
    // level goes on as long as there are moves to spend.
    env.f.frames(120);
    EXPECT_EQ(env.f.level().getShownEndEffect(), nullptr) << "moves left: play goes on";
    for (int i = 0; i < 3; ++i)
        env.moves()->consume();
    ASSERT_TRUE(env.runUntil([&] { return env.shows(WinEffect); }, 300));
    // The limit is spent here too, but enough points turn its end into a win, so the limit's own
    // end effect must not have been shown.
    EXPECT_FALSE(env.mode->isLimitEndShown());
    EXPECT_TRUE(env.runUntil([&] { return env.mode->getCurrentLevel()->isPassed(); }));
}

TEST(MainModeLevelEndTest, TooFewPointsWhenTheLimitIsSpentShowTheLimitsOwnEndEffect)
{
    struct Case
    {
        // Serves both as the level's Lua keys and as the trace label that names the failing case.
        const char* limit;
        GameLevelEffect effect;
    } cases[] = {{"LevelLimit = 2", NoMoreMovesEffect}, {"LevelTime = 20, LevelLimitType = 1", TimeUpEffect}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        MainModeLevel env;
        ASSERT_NO_FATAL_FAILURE(env.play(c.limit));
        // Well below the first threshold of 500, so spending the limit has to end in a loss.
        env.score(100);
        // The moves helper is null on the timed level, which is how the loop tells the two kinds
        // of limit apart.
        if (env.moves() != nullptr) {
            env.moves()->consume();
            env.moves()->consume();
        } else {
            env.timer()->setTimeLeft(0.0f);
        }
        ASSERT_TRUE(env.runUntil([&] { return env.f.level().getShownEndEffect() != nullptr; }, 300));
        EXPECT_TRUE(env.shows(c.effect));
        EXPECT_TRUE(env.mode->isLimitEndShown());
        EXPECT_TRUE(env.f.level().isLocked());
        // Runs on for a while to show that the loss is final: neither a late win effect nor a
        // booking may follow.
        env.f.frames(200);
        EXPECT_FALSE(env.mode->getCurrentLevel()->isPassed());
        EXPECT_FALSE(env.shows(WinEffect));
    }
}

TEST(MainModeLevelEndTest, AStuckFieldIsShownShuffledAndATimedCountdownStartsAgainATenthOfASecondLater)
{
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelTime = 40, LevelLimitType = 1"));
    env.score(10);
    // No click is made in this test, so the countdown is started by hand; otherwise there would be
    // nothing for the stuck field to stop.
    env.timer()->start();
    env.f.frames(5);
    env.mode->checkLevelEnd();
    EXPECT_TRUE(env.shows(NoPossibleMovesEffect));
    EXPECT_TRUE(env.mode->isNoPossibleMovesShown());
    EXPECT_FALSE(env.timer()->isCounting());
    // A second check while the effect is still up. The time left is read after it and must be
    // unchanged when the shuffle has ended.
    env.mode->checkLevelEnd();
    const float left = env.timer()->getTimeLeft();

    ASSERT_TRUE(env.runUntil([&] { return !env.mode->isNoPossibleMovesShown(); }, 120));
    EXPECT_FALSE(env.field().isAppearanceFinished()) << "the shuffle runs";
    // The field runs its tasks again once the shuffle has ended; the
    // countdown waits a tenth of a second more.
    ASSERT_TRUE(env.runUntil([&] { return env.field().isAppearanceFinished(); }, 300));
    EXPECT_FALSE(env.timer()->isCounting());
    // Exact comparison of floats is fine here: a stopped countdown subtracts nothing, so the value
    // must be the very same.
    EXPECT_EQ(env.timer()->getTimeLeft(), left);
    int frames = 0;
    for (; frames < 60 && !env.timer()->isCounting(); ++frames)
        env.f.frames();
    EXPECT_TRUE(env.timer()->isCounting());
    // Converts the counted frames to seconds. The allowance of two steps covers the rounding to
    // whole frames at both ends of the wait.
    EXPECT_NEAR(frames * ZKTest::LevelFixture::kStep, 0.1f, 2 * ZKTest::LevelFixture::kStep);
}

TEST(MainModeLevelEndTest, AStuckFieldIsLeftAloneOnceTheLimitIsSpent)
{
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 1"));
    env.moves()->consume();
    env.mode->checkLevelEnd();
    EXPECT_FALSE(env.mode->isNoPossibleMovesShown());
    // Compares with this one scene instead of null, because the spent limit may rightly have
    // brought up an end effect of its own.
    EXPECT_NE(env.f.level().getShownEndEffect(), env.f.level().getEndEffectScene(NoPossibleMovesEffect));
}

// A level without a limit never runs out: it cannot be lost, it is won as
// soon as its goals are met (score-only: at the first threshold) and a stuck
// field is still shuffled.
TEST(MainModeLevelEndTest, ALevelWithoutALimitIsWonByItsGoalsAndStillShuffles)
{
    {
        MainModeLevel env;
        ASSERT_NO_FATAL_FAILURE(env.play(""));
        ASSERT_EQ(env.mode->getLimitHelper(), nullptr);
        env.score(400);
        env.f.frames(60);
        EXPECT_EQ(env.f.level().getShownEndEffect(), nullptr);
        env.mode->checkLevelEnd();
        EXPECT_TRUE(env.shows(NoPossibleMovesEffect));
        ASSERT_TRUE(env.runUntil([&] { return !env.mode->isNoPossibleMovesShown(); }, 120));
        // Points add up: 400 from before plus 100 make exactly 500, so reaching the threshold is
        // enough and it need not be passed.
        env.score(100); // the first threshold (500)
        ASSERT_TRUE(env.runUntil([&] { return env.shows(WinEffect); }, 300));
        EXPECT_TRUE(env.runUntil([&] { return env.mode->getCurrentLevel()->isPassed(); }));
        EXPECT_EQ(env.mode->getReward(), 0);
    }
    {
        MainModeLevel env;
        ASSERT_NO_FATAL_FAILURE(env.play(kGoalLevel));
        // 20 points are far from the first threshold, so the win below can come from the destroyed
        // goal wall alone.
        env.score(20);
        env.f.frames(30);
        EXPECT_EQ(env.f.level().getShownEndEffect(), nullptr);
        env.destroyGoalWall();
        EXPECT_TRUE(env.runUntil([&] { return env.mode->getCurrentLevel()->isPassed(); }));
        EXPECT_FALSE(env.mode->isLimitEndShown());
    }
}

// The developer's keys belong to the cheats build alone.
TEST(MainModeLevelEndTest, TheKeysAAndNDoNothingInTheGame)
{
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 10"));
    for (SDL_Scancode code : {SDL_SCANCODE_A, SDL_SCANCODE_N}) {
        const SDL_Keycode sym = code == SDL_SCANCODE_A ? SDLK_a : SDLK_n;
        // Press and release each get a frame of their own, and the empty list afterwards ends the
        // round before the next key.
        env.f.input({ZKTest::key(true, code, sym)});
        env.f.frames();
        env.f.input({ZKTest::key(false, code, sym)});
        env.f.frames();
        env.f.input({});
    }
    EXPECT_FALSE(env.mode->isAutoPlay());
    EXPECT_FALSE(env.mode->isStarted());
    EXPECT_FALSE(env.mode->isNoPossibleMovesShown());
}

} // namespace
