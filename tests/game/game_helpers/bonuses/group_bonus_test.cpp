/*
 * Checks the regrouping of chips by colour. Building the task does the whole rearrangement at
 * once: cells get their new chips and each moved chip its target, while the drawn positions stay
 * behind. Running the task then only flies the chips along curves for 1.3 s, and on the last step
 * it unlocks the level and switches the panel on again. The tests check the layout, the path, a
 * chip lost on the way, the start from the bonus itself and a field with too few cells.
 */
#include "game_helpers/bonuses/group_bonus.h"

#include "bonus_fixture.h"
#include "chip.h"
#include "chip_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using ZKTest::BonusField;

// Four by three, every cell held so nothing falls: a gap top left, a wall
// and a falling goal that keep their cells, five reds (met first) and four
// blues.
const char* const kChips = "{Type = 'Simple_R', PosX = 1, PosY = 1}, {Type = 'Simple_B', PosX = 2, PosY = 1},"
                           "{Type = 'Simple_R', PosX = 3, PosY = 1},"
                           "{Type = 'Simple_B', PosX = 0, PosY = 2}, {Type = 'Simple_R', PosX = 1, PosY = 2},"
                           "{Type = 'Wall', PosX = 2, PosY = 2}, {Type = 'Simple_B', PosX = 3, PosY = 2},"
                           "{Type = 'Simple_R', PosX = 0, PosY = 3}, {Type = 'FallingLevelGoal', PosX = 1, PosY = 3},"
                           "{Type = 'Simple_B', PosX = 2, PosY = 3}, {Type = 'Simple_R', PosX = 3, PosY = 3}";
// Solidity 0 makes the top left cell a gap, which the dump shows as '#'.
const char* const kCells = "{PosX = 0, PosY = 1, Solidity = 0}";

// The five reds take the bottom row from the right, stepping over F, then go on in row 2 from the
// left. The blues follow from the wall's right side and run back along row 1 from the right,
// ending beside the gap.
TEST(GroupBonusTest, ColoursFillTheBottomRowFromTheRightThenSnakeUpAroundWhatStays)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level(kChips, kCells, false)));
    ASSERT_EQ(b.f.dump(), "#RBR\n"
                          "BRWB\n"
                          "RFBR\n");
    GroupBonus group;
    group.setPanel(&b.panel);
    GroupBonusTask task(&group, &b.panel);
    EXPECT_FALSE(b.panel.enabled) << "the regrouping switches the panel off";
    EXPECT_TRUE(task.mBlocksWhileRunning);
    EXPECT_TRUE(task.mBlocksWhileWaiting);
    // Five reds and four blues; the wall and the falling goal get no move.
    EXPECT_EQ(task.getMoves().size(), 9u);
    EXPECT_EQ(b.f.dump(), "#BBB\n"
                          "RRWB\n"
                          "RFRR\n");
    for (const GroupBonusTask::Move& move : task.getMoves()) {
        // A target is the centre of a cell in cell units, so 3.5 stands for column 3.
        const Cell* cell = b.field().getCell(move.chip->mTarget.x, move.chip->mTarget.y);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->mChip, move.chip) << "the new cell holds the chip";
        EXPECT_EQ(move.chip->mPosition, move.start) << "it has not flown yet";
    }
}

// Runs the flight in two halves of 0.65 s to look at the midpoint and at the landing, which also
// hands play back.
TEST(GroupBonusTest, ChipsFlyAlongTheirCurvesAndRestOnTheirCellsAfterTheFlight)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level(kChips, kCells, false)));
    GroupBonus group;
    group.setPanel(&b.panel);
    // Locked by hand, since the task is built here without activating the bonus and its end is
    // expected to unlock the level.
    b.level().lock();
    GroupBonusTask task(&group, &b.panel);
    // A copy, because the task empties its own list when the flight is over and the chips are
    // still checked after that.
    const std::vector<GroupBonusTask::Move> moves = task.getMoves();

    EXPECT_FALSE(task.run(0.65f));
    for (const GroupBonusTask::Move& move : moves) {
        const ZK::Vector2 p0 = move.start;
        // At the midpoint the two offsets of 12 cancel out, +36 against -36, so the expected point
        // is simply halfway between start and target: x from 1.5 to 3.5 gives 2.5.
        const ZK::Vector2 p3 = move.chip->mTarget;
        // Halfway: (P0 + 3 P1 + 3 P2 + P3) / 8 with P1 = P0 + (12, 0), P2 = P3 - (12, 0).
        const ZK::Vector2 expected = (p0 + (p0 + ZK::Vector2(12, 0)) * 3.0f + (p3 - ZK::Vector2(12, 0)) * 3.0f + p3) * 0.125f;
        EXPECT_NEAR(move.chip->mPosition.x, expected.x, 1e-4f);
        EXPECT_NEAR(move.chip->mPosition.y, expected.y, 1e-4f);
    }
    EXPECT_TRUE(b.level().isLocked());

    EXPECT_TRUE(task.run(0.65f));
    for (const GroupBonusTask::Move& move : moves)
        EXPECT_EQ(move.chip->mPosition, move.chip->mTarget);
    EXPECT_TRUE(task.getMoves().empty());
    EXPECT_FALSE(b.level().isLocked());
    EXPECT_TRUE(b.panel.enabled);
    EXPECT_EQ(b.panel.calls.back(), "refresh");
}

// The task holds chip pointers over several frames, and a chip may end and its object be reused in
// that time. The move must then be dropped, or the flight would drag a stranger to the old target.
TEST(GroupBonusTest, AChipEndedInFlightIsLeftAloneAndSoIsTheChipMadeInItsSlot)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level(kChips, kCells, false)));
    GroupBonus group;
    group.setPanel(&b.panel);
    b.level().lock();
    GroupBonusTask task(&group, &b.panel);
    const std::vector<GroupBonusTask::Move> moves = task.getMoves();
    // One chip is ended and at least one other must remain to show that the flight goes on.
    ASSERT_GE(moves.size(), 2u);
    // Ended as a queued destruction ends it (a comet's, say) while the group flies.
    Chip* ended = moves[0].chip;
    b.field().destroyChip(ended, false, true);
    ASSERT_TRUE(ended->mDead);
    EXPECT_FALSE(task.run(0.4f));

    // The pool hands the ended chip's slot to the next chip made.
    Chip* made = b.f.chips().createChipByName("Simple_G", 0, 1, 1, {});
    // The scenario depends on this reuse: the pointer in the move now leads to a living chip, so
    // neither the address nor mDead alone can tell them apart.
    ASSERT_EQ(made, ended);
    EXPECT_FALSE(task.run(0.4f));
    EXPECT_EQ(made->mPosition, ZK::Vector2(0.5f, 1.5f)) << "the new chip is not the flight's";

    // 0.4 + 0.4 + 0.5 = 1.3 s, so this step ends the flight.
    EXPECT_TRUE(task.run(0.5f));
    EXPECT_EQ(made->mPosition, ZK::Vector2(0.5f, 1.5f));
    // Starts at 1 because move 0 belonged to the ended chip.
    for (std::size_t i = 1; i < moves.size(); ++i)
        EXPECT_EQ(moves[i].chip->mPosition, moves[i].chip->mTarget) << "the others land";
    b.field().endChip(made);
}

// The way through the bonus itself: activation leaves the panel on, and only the end of the
// announcement queues the task, whose construction switches it off.
TEST(GroupBonusTest, TheBonusQueuesTheRegroupingWhenItsAnnouncementEnds)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level(kChips, kCells, false)));
    GroupBonus group;
    group.setPanel(&b.panel);
    b.profile().changeBonusCount(GroupBonusId, true);
    ASSERT_TRUE(group.activate());
    EXPECT_TRUE(b.panel.enabled);
    // One step just past the announcement's length, so the task is queued but its flight has not
    // run its course.
    b.step(1, BonusField::kAnnouncement + 0.01f);
    ASSERT_EQ(b.tasks().getTasks().size(), 1u);
    EXPECT_NE(dynamic_cast<GroupBonusTask*>(b.tasks().getTasks()[0]), nullptr);
    EXPECT_FALSE(b.panel.enabled);
    const float back = b.runUntilUnlocked();
    // Counted from here, the wait is the 1.3 s flight, give or take two steps.
    EXPECT_NEAR(back, 1.3f, 2 * ZKTest::FieldFixture::kStep);
    EXPECT_EQ(b.f.dump(), "#BBB\n"
                          "RRWB\n"
                          "RFRR\n");
}

// Six chips compete for five cells, so the snake runs out of places before it runs out of chips.
// The chip left over must keep its place and not be sent to row 0 or beyond.
TEST(GroupBonusTest, AChipSittingInAGapStaysWhereItIsInsteadOfWalkingOffTheTop)
{
    // A chip whose cell is a gap frees no cell the snake may use: one chip
    // more than there are cells.
    BonusField b(3, 2);
    ASSERT_TRUE(b.load(BonusField::level("{Type = 'Simple_R', PosX = 0, PosY = 1}, {Type = 'Simple_G', PosX = 1, PosY = 1},"
                                         "{Type = 'Simple_R', PosX = 2, PosY = 1}, {Type = 'Simple_G', PosX = 0, PosY = 2},"
                                         "{Type = 'Simple_R', PosX = 1, PosY = 2}, {Type = 'Simple_G', PosX = 2, PosY = 2}",
                                         "", false)));
    // Made a gap only after loading, so that the chip already placed there stays in it.
    b.field().getCell(1, 1)->mSolidity = 0;
    GroupBonus group;
    group.setPanel(&b.panel);
    GroupBonusTask task(&group, &b.panel);
    ASSERT_EQ(task.getMoves().size(), 6u);
    int stayed = 0;
    for (const GroupBonusTask::Move& move : task.getMoves()) {
        // Row 1 has its centres at 1.5, while a target in row 0 would be at 0.5.
        EXPECT_GE(move.chip->mTarget.y, 1.0f) << "never above row 1";
        stayed += move.chip->mTarget == move.start ? 1 : 0;
    }
    // Exactly the one chip without a new cell; the other five move.
    EXPECT_EQ(stayed, 1);
    // The whole flight in a single step must finish as well, with the unmoved chip among the
    // moves.
    EXPECT_TRUE(task.run(1.3f));
}

} // namespace
