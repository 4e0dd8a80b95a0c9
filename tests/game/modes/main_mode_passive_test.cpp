// The main mode's passive bonuses over the level fixture: which of the bought
// ones a level gets, when they fire, and how they hold the level's end.
#include "chip.h"
#include "game_helpers/limit_helper.h"
#include "game_helpers/passive_bonuses/color_passive_bonus.h"
#include "game_helpers/passive_bonuses/moves_passive_bonus.h"
#include "game_helpers/passive_bonuses/passive_bonus.h"
#include "game_level/game_level.h"
#include "support/main_mode_level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZKTest::MainModeLevel;

bool allUsed(PassiveBonusHelper& helper)
{
    for (int i = 0; i < helper.getCount(); ++i)
        if (!helper.getBonus(i)->isUsed())
            return false;
    return true;
}

TEST(MainModePassiveTest, TheBoughtBonusesComeWithTheLevelFireWhenItBeginsAndAreConsumed)
{
    struct Case
    {
        const char* keys;
        std::vector<int> types;
        int movesLeft;   // -1 without a move limit
        float timeLeft;  // -1 without a time limit
    } cases[] = {
        {"LevelLimit = 20", {0, 1, 2}, 25, -1.0f},
        // Sold on a timed level as extra seconds, it gives fifteen.
        {"LevelTime = 30, LevelLimitType = 1", {0, 1, 2}, -1, 45.0f},
        // The moves bonus has nothing to add to a level without a limit.
        {"", {0, 2}, -1, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MainModeLevel env;
        for (int id = 0; id < Profile::kPassiveBonusCount; ++id)
            env.profile().setPassiveBonusActive(id, true, false);
        ASSERT_NO_FATAL_FAILURE(env.play(c.keys));
        auto* helper = dynamic_cast<PassiveBonusHelper*>(env.mode->getHelper(6));
        ASSERT_NE(helper, nullptr);
        EXPECT_EQ(helper, env.mode->getPassiveBonusHelper());
        std::vector<int> types;
        for (int i = 0; i < helper->getCount(); ++i)
            types.push_back(helper->getBonus(i)->getType());
        EXPECT_EQ(types, c.types);
        ASSERT_TRUE(env.runUntil([&] { return allUsed(*helper) && !env.f.level().isLocked(); }, 1200));
        for (int id = 0; id < Profile::kPassiveBonusCount; ++id)
            EXPECT_EQ(env.profile().isPassiveBonusActive(id), c.types.size() == 2 && id == 1) << id;
        if (c.movesLeft >= 0) {
            ASSERT_TRUE(env.runUntil([&] { return env.moves()->getPendingMoves() == 0; }, 600));
            EXPECT_EQ(env.moves()->getMovesLeft(), c.movesLeft);
        }
        if (c.timeLeft >= 0.0f) {
            auto* timer = dynamic_cast<TimerHelper*>(env.mode->getLimitHelper());
            ASSERT_NE(timer, nullptr);
            ASSERT_TRUE(env.runUntil([&] { return !env.f.level().isLocked() && timer->getTimeLeft() > 30.0f; }, 600));
            EXPECT_FLOAT_EQ(timer->getTimeLeft(), c.timeLeft);
        }
        if (auto* moves = dynamic_cast<MovesPassiveBonus*>(helper->getBonus(1))) {
            EXPECT_STREQ(moves->getMarker(), c.movesLeft >= 0 ? "moves" : "times");
        }
        env.mode->onStateLeft("GameLevel");
        EXPECT_EQ(env.mode->getHelper(6), nullptr);
    }
}

TEST(MainModePassiveTest, ALimitRunningOutWhileABonusRunsEndsTheLevelOnlyOnceItHasFinished)
{
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 2"));
    PassiveBonusHelper* helper = env.mode->getPassiveBonusHelper();
    ASSERT_NE(helper, nullptr);
    // A settled field: nothing but the bonus holds the end.
    ASSERT_TRUE(env.runUntil([&] { return PassiveBonus::isFieldSettled(env.field()); }));
    // The attempt has started (points a running bonus takes score nothing).
    env.score(100);
    helper->addBonus(new ColorPassiveBonus());
    helper->activateAll();
    ASSERT_TRUE(helper->isBusy());
    env.moves()->consume();
    env.moves()->consume();
    ASSERT_TRUE(env.moves()->isExhausted());
    int busyFrames = 0;
    for (int i = 0; i < 600 && env.f.level().getShownEndEffect() == nullptr; ++i) {
        const bool busy = helper->isBusy();
        busyFrames += busy ? 1 : 0;
        env.frames();
        if (busy) {
            EXPECT_EQ(env.f.level().getShownEndEffect(), nullptr) << "frame " << i;
        }
    }
    EXPECT_GT(busyFrames, 60) << "the bonus ran for a while";
    EXPECT_FALSE(helper->isBusy());
    EXPECT_TRUE(env.shows(NoMoreMovesEffect));
}

TEST(MainModePassiveTest, AWonLevelSwitchesThePassiveBonusesOff)
{
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20, LevelGoals = { 1 }, Chips = { { Type = 'GoalWall', PosX = 0, PosY = 5 } }"));
    PassiveBonusHelper* helper = env.mode->getPassiveBonusHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->isEnabled());
    env.score(30);
    env.destroyGoalWall();
    ASSERT_TRUE(env.runUntil([&] { return env.shows(WinEffect); }, 300));
    EXPECT_FALSE(helper->isEnabled());
}

} // namespace

namespace {

// What a passive bonus takes at the level's start is no move of the
// player's: the chips "one colour less" removes score nothing (nor what
// falls and goes off until the field has settled after it), and the attempt
// has not started. Points after that count again.
TEST(MainModePassiveTest, ChipsABonusTakesAtTheStartScoreNothing)
{
    MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20"));
    PassiveBonusHelper* helper = env.mode->getPassiveBonusHelper();
    ASSERT_TRUE(env.runUntil([&] { return PassiveBonus::isFieldSettled(env.field()); }));
    helper->addBonus(new ColorPassiveBonus());
    helper->activateAll();
    ASSERT_TRUE(env.runUntil([&] { return allUsed(*helper) && !helper->isBusy(); }));
    EXPECT_TRUE(env.mode->isPassiveBonusAtWork()) << "the field refills after the bonus";
    ASSERT_TRUE(env.runUntil([&] { return !env.mode->isPassiveBonusAtWork(); }));
    ASSERT_GT(env.f.level().getField()->getChips().size(), 0u);
    EXPECT_EQ(env.mode->getProgressHelper()->getScore(), 0);
    EXPECT_EQ(env.mode->getGoalsHelper()->getGoal(2).done, 0);
    EXPECT_FALSE(env.mode->isStarted());
    env.score(10);
    EXPECT_EQ(env.mode->getProgressHelper()->getScore(), 10);
    EXPECT_EQ(env.mode->getGoalsHelper()->getGoal(2).done, 10);
}

} // namespace
