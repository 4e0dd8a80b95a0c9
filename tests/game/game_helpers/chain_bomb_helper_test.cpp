/*
 * Drives the chain bomb helper through whole levels: startLevel collects the bombs, onMove counts
 * them down and throws chains, and stepping the field lets the chains land. The tests watch two
 * kinds of hold that a flight puts on the game, the level's lock and the stop on falling and
 * refilling, and check that both are released at landing. Several tests end a chip and let the
 * pool reuse its slot, because a kept chip pointer may then point at a different chip.
 */
#include "game_helpers/chain_bomb_helper.h"
#include "game_helpers/chip_up_helper.h"

#include "chip_info.h"
#include "chip_manager.h"
#include "random.h"
#include "helper_chip_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ZKTest::HelperChipField;

class ChainBombHelperTest : public ::testing::Test
{
protected:
    // The helper is registered with the level for the whole test and removed in the destructor
    // body, which runs before either member is destroyed.
    ChainBombHelperTest() : s(4, 4) { s.gameLevel().addHelper(&helper); }
    ~ChainBombHelperTest() override { s.gameLevel().removeHelper(&helper); }

    // Targets are picked at random, so a fixed seed makes each run repeat the same picks.
    void SetUp() override { ZK::srand(7); }

    // Steps until every chain has landed; false when one is still flying
    // after five seconds.
    bool land()
    {
        // The cap of 300 frames keeps a chain that never lands from hanging the test.
        for (int i = 0; i < 300 && helper.getFlightCount() > 0; ++i)
            s.step();
        return helper.getFlightCount() == 0;
    }

    // Counts the live chips that carry behaviour 2, the layer a landed chain adds. Dead chips stay
    // in the pool's list, so they must be passed over.
    int chained()
    {
        int n = 0;
        for (Chip* chip : s.f.chips().getChips())
            if (!chip->mDead && chip->hasBehavior(2))
                ++n;
        return n;
    }

    HelperChipField s;
    ChainBombHelper helper;
};

TEST_F(ChainBombHelperTest, CountsDownOnTheChipAndThrowsEveryLimitMoves)
{
    ASSERT_TRUE(s.load(HelperChipField::level({"RGBR", "GBRG", "BRGB", "RGBC"}, "{ limit = 3, chains = 1 }")));
    helper.startLevel();
    ASSERT_EQ(helper.getBombs().size(), 1u);
    Chip* bomb = helper.getBombs()[0];
    EXPECT_EQ(HelperChipField::count(bomb), "3");
    EXPECT_EQ(bomb->getData("left").getInt(), 3);

    std::vector<std::string> shown;
    std::vector<int> thrownAfter;
    for (int move = 1; move <= 6; ++move) {
        const int before = chained();
        helper.onMove();
        // The text is read right after the move, before the chains land. On the third move the
        // count has therefore already gone from 1 back to the limit of 3.
        shown.push_back(HelperChipField::count(bomb));
        ASSERT_TRUE(land());
        // The chain layer is added at landing and not at the throw, so the comparison must come
        // after land().
        if (chained() > before)
            thrownAfter.push_back(move);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "3", "2", "1", "3"}));
    EXPECT_EQ(thrownAfter, (std::vector<int>{3, 6}));
}

TEST_F(ChainBombHelperTest, ThrowsNoMoreChainsThanPlainChipsAndHoldsTheFieldUntilAllLand)
{
    // Two plain chips; the rest walls and goals, which no chain takes.
    ASSERT_TRUE(s.load(HelperChipField::level({"WWWW", "WFWW", "WRWG", "WCWW"}, "{ limit = 1, chains = 4 }")));
    helper.startLevel();
    Chip* red = s.chipAt(1, 3);
    Chip* green = s.chipAt(3, 3);
    ASSERT_TRUE(red != nullptr && green != nullptr);

    helper.onMove();
    // Four chains are asked for but there are two plain chips, so two fly. Flights beyond the
    // number of targets would hold the field with nothing to land on.
    EXPECT_EQ(helper.getFlightCount(), 2);
    EXPECT_EQ(s.effects<SceneFlyingEffect>().size(), 2u);
    EXPECT_TRUE(s.gameLevel().isLocked());
    EXPECT_FALSE(s.field().isFallingEnabled());
    EXPECT_FALSE(s.field().isRefillEnabled());

    // Both chains fly equally long and land in the same frame.
    int frames = 0;
    // The loop ends when the flight count leaves 2. Since both must land in one frame, the count
    // has to be 0 right after it, not 1.
    while (helper.getFlightCount() == 2 && frames++ < 300) {
        EXPECT_FALSE(s.field().isFallingEnabled());
        s.step();
    }
    ASSERT_EQ(helper.getFlightCount(), 0);
    EXPECT_FALSE(s.gameLevel().isLocked());
    EXPECT_TRUE(s.field().isFallingEnabled());
    EXPECT_TRUE(s.field().isRefillEnabled());
    for (Chip* chip : {red, green}) {
        EXPECT_TRUE(chip->hasBehavior(2));
        // The two layers are the chip's own and one chain; a third would mean that a chip was
        // taken twice.
        EXPECT_EQ(chip->mBehaviors.getCount(), 2);
    }
}

TEST_F(ChainBombHelperTest, EachChainLockCountsOnceUntilItsOwnLanding)
{
    ASSERT_TRUE(s.load(HelperChipField::level({"WWWW", "WWWW", "WRWG", "WCWW"}, "{ limit = 1, chains = 2 }")));
    helper.startLevel();
    helper.onMove();
    ASSERT_EQ(helper.getFlightCount(), 2);
    // Two locks: one unlock leaves the level locked.
    s.gameLevel().unlock();
    EXPECT_TRUE(s.gameLevel().isLocked());
    // Puts back the lock taken off above, so that the two landings find one lock each to release.
    s.gameLevel().lock();
    ASSERT_TRUE(land());
    EXPECT_FALSE(s.gameLevel().isLocked());
}

TEST_F(ChainBombHelperTest, ChainedChipsKeepTheirColour)
{
    ASSERT_TRUE(s.load(HelperChipField::level({"WWWW", "WWWW", "WGWB", "WCWW"}, "{ limit = 1, chains = 2 }")));
    helper.startLevel();
    helper.onMove();
    ASSERT_TRUE(land());
    for (Chip* chip : {s.chipAt(1, 3), s.chipAt(3, 3)})
        ASSERT_TRUE(chip->hasBehavior(2));
    // The chain is laid over the chip's own layer and must not replace its colour: the green chip
    // stays 1 and the blue one 2.
    EXPECT_EQ(s.chipAt(1, 3)->mColor, 1);
    EXPECT_EQ(s.chipAt(3, 3)->mColor, 2);
}

TEST_F(ChainBombHelperTest, ADestroyedBombThrowsNothing)
{
    ASSERT_TRUE(s.load(HelperChipField::level({"RGBR", "GBRG", "BRGB", "RGBC"}, "{ limit = 1, chains = 3 }")));
    helper.startLevel();
    Chip* bomb = helper.getBombs()[0];
    // Taken while the bomb lives, as the field does: an ended chip is the pool's.
    const ChipInfo info(bomb);
    s.field().destroyChip(bomb, false, false);
    ASSERT_TRUE(bomb->mDead);
    helper.onChipDestroyed(info);
    EXPECT_TRUE(helper.getBombs().empty());
    // With a limit of 1 a bomb still in the list would throw on this very move, so no flight
    // proves that it was dropped.
    helper.onMove();
    EXPECT_EQ(helper.getFlightCount(), 0);
    EXPECT_FALSE(s.gameLevel().isLocked());
}

TEST_F(ChainBombHelperTest, ABombAPopEndedLeavesTheListAndTheChipMadeInItsSlotIsNotTaken)
{
    ASSERT_TRUE(s.load(HelperChipField::level({"RGBR", "GBRG", "BRGB", "RGBC"}, "{ limit = 1, chains = 3 }")));
    helper.startLevel();
    Chip* bomb = helper.getBombs()[0];
    // A popped behaviour ends the bomb without a word to the helper.
    s.field().popChipBehavior(bomb, true, false);
    ASSERT_TRUE(bomb->mDead);
    // A chain bomb of the pool's making in the same slot, due to throw: not one the level started with.
    const std::map<std::string, DataHolder> data = {
        {"limit", DataHolder(1)}, {"chains", DataHolder(3)}, {"left", DataHolder(1)}};
    // The new bomb has the old one's address and one move left. A helper that compared pointers
    // alone, or just looked at mDead, would take it for its own and throw three chains.
    Chip* made = s.f.chips().createChipByName("ChainBomb_R", 3, 4, 1, data);
    ASSERT_EQ(made, bomb) << "the pool reuses the first dead slot";
    helper.onMove();
    EXPECT_TRUE(helper.getBombs().empty());
    EXPECT_EQ(helper.getFlightCount(), 0);
    s.field().endChip(made);
}

TEST_F(ChainBombHelperTest, TwoBombsOfOneStepNeverChainTheSameChip)
{
    // Whether two bombs pick the same chip depends on the random draw, so twenty seeds are tried.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        ZK::srand(seed);
        ASSERT_TRUE(s.load(HelperChipField::level({"WWWW", "WRWW", "WGWB", "WCWC"}, "{ limit = 1, chains = 2 }")));
        helper.startLevel();
        ASSERT_EQ(helper.getBombs().size(), 2u);
        helper.onMove();
        // Three plain chips for four chains: three fly, each to its own chip.
        EXPECT_EQ(helper.getFlightCount(), 3);
        ASSERT_TRUE(land());
        EXPECT_EQ(chained(), 3) << "seed " << seed;
        for (Chip* chip : s.f.chips().getChips()) {
            if (!chip->mDead && chip->hasBehavior(2)) {
                // A chip chained by both bombs would have three layers, even if the flight count
                // looked right.
                EXPECT_EQ(chip->mBehaviors.getCount(), 2) << "seed " << seed;
            }
        }
    }
}

TEST_F(ChainBombHelperTest, AChainLandingOnAChipThatDiedAddsNothingButStillReleasesTheField)
{
    ASSERT_TRUE(s.load(HelperChipField::level({"WWWW", "WWWW", "WRWW", "WCWW"}, "{ limit = 1, chains = 1 }")));
    helper.startLevel();
    Chip* red = s.chipAt(1, 3);
    helper.onMove();
    ASSERT_EQ(helper.getFlightCount(), 1);
    // Destroyed in flight, and its pool slot taken by a new plain chip.
    s.field().destroyChip(red, false, false);
    ASSERT_TRUE(red->mDead);
    // The new chip has the address the chain is flying to, is alive and is plain, so the landing
    // must tell it from the chip it was thrown at by more than the pointer.
    Chip* reused = s.f.chips().createChipByName("Simple_G", 0, 0, 1, {});
    ASSERT_EQ(reused, red) << "the pool reuses the first dead slot";
    ASSERT_TRUE(land());
    EXPECT_FALSE(reused->hasBehavior(2));
    EXPECT_FALSE(s.gameLevel().isLocked());
    EXPECT_TRUE(s.field().isFallingEnabled());
    EXPECT_TRUE(s.field().isRefillEnabled());
    // The chip was made in the pool and put in no cell, so it is marked dead by hand to free its
    // slot.
    reused->mDead = true;
}

TEST_F(ChainBombHelperTest, ABombWithoutDataNeverThrows)
{
    // A missing "limit" or "chains" reads as 0.
    ASSERT_TRUE(s.load(HelperChipField::level({"RGBR", "GBRG", "BRGB", "RGBC"}, "{ limit = 2, chains = 2 }")));
    helper.startLevel();
    Chip* bomb = helper.getBombs()[0];
    bomb->mData.clear();
    // Started again so that the helper reads the emptied data; the bomb itself is still alive and
    // in the level.
    helper.startLevel();
    EXPECT_EQ(HelperChipField::count(bomb), "0");
    for (int move = 0; move < 3; ++move)
        helper.onMove();
    EXPECT_EQ(helper.getFlightCount(), 0);
}

TEST_F(ChainBombHelperTest, StartingALevelForgetsTheLastLevelsFlights)
{
    ASSERT_TRUE(s.load(HelperChipField::level({"RGBR", "GBRG", "BRGB", "RGBC"}, "{ limit = 1, chains = 2 }")));
    helper.startLevel();
    helper.onMove();
    ASSERT_EQ(helper.getFlightCount(), 2);
    // The renderer drops its effects when a level loads.
    s.f.renderer().getEffectList()->clear();
    // The cleared flights can no longer land and count themselves off, so startLevel has to reset
    // the count itself.
    helper.startLevel();
    EXPECT_EQ(helper.getFlightCount(), 0);
    EXPECT_EQ(helper.getBombs().size(), 1u);
}

TEST_F(ChainBombHelperTest, AThrowWithoutTargetsLeavesASwapsHoldOnTheField)
{
    // No plain chip: the bomb throws nothing. A rising chip's swap holds the
    // field meanwhile (a timed level's bombs step at any second).
    ASSERT_TRUE(s.load(HelperChipField::level({"WWWW", "WWWW", "WWWW", "WCWW"}, "{ limit = 1, chains = 2 }")));
    helper.startLevel();
    // The swap holds the field from its construction on. It is not given to the task list, so
    // stepping frames does not finish it.
    SwapChipsTask swap(&s.field(), Point{0, 1}, Point{0, 2}, 1.0f);
    helper.onMove();
    EXPECT_EQ(helper.getFlightCount(), 0);
    // A throw with no flights has taken no hold, so it must not switch falling or refilling back
    // on under the swap.
    EXPECT_FALSE(s.field().isFallingEnabled());
    EXPECT_FALSE(s.field().isRefillEnabled());
}

TEST_F(ChainBombHelperTest, AChainLandingDuringASwapLeavesTheFieldToTheSwap)
{
    ASSERT_TRUE(s.load(HelperChipField::level({"WWWW", "WWWW", "WRWW", "WCWW"}, "{ limit = 1, chains = 1 }")));
    helper.startLevel();
    helper.onMove();
    ASSERT_EQ(helper.getFlightCount(), 1);
    {
        // The swap starts while the chain is in the air and lives until the end of this block, so
        // the landing happens with the swap's hold still in force.
        SwapChipsTask swap(&s.field(), Point{0, 1}, Point{0, 2}, 1.0f);
        ASSERT_TRUE(land());
        EXPECT_FALSE(s.field().isFallingEnabled());
        // The two holds are separate: the landing gives up the level's lock at once, while falling
        // has to wait for the swap.
        EXPECT_FALSE(s.gameLevel().isLocked());
    }
}

} // namespace
