#include "game_helpers/chip_up_helper.h"

#include "chip_info.h"
#include "chip_manager.h"
#include "helper_chip_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using ZKTest::HelperChipField;

class ChipUpHelperTest : public ::testing::Test
{
protected:
    ChipUpHelperTest() : s(3, 4) { s.gameLevel().addHelper(&helper); }
    ~ChipUpHelperTest() override { s.gameLevel().removeHelper(&helper); }

    bool load(const std::vector<std::string>& rows)
    {
        if (!s.load(HelperChipField::level(rows)))
            return false;
        helper.startLevel();
        return true;
    }

    // Runs the field until its tasks are done (at most five seconds).
    void finish()
    {
        for (int i = 0; i < 300 && s.tasks().hasTasks(); ++i)
            s.step();
        s.step(30);
    }

    HelperChipField s;
    ChipUpHelper helper;
};

TEST_F(ChipUpHelperTest, SwapsWithTheChipAboveOverOneSecondOnceTheColumnBelowIsFull)
{
    ASSERT_TRUE(load({"RGB", "GUR", "BRG", "RGB"}));
    Chip* up = s.chipAt(1, 2);
    Chip* above = s.chipAt(1, 1);
    helper.onMove();
    EXPECT_TRUE(HelperChipField::plays(up, "up"));
    ASSERT_TRUE(s.tasks().hasTasks());
    EXPECT_FALSE(s.field().isFallingEnabled());
    EXPECT_FALSE(s.field().isRefillEnabled());

    s.step(1, 0.25f);
    EXPECT_FLOAT_EQ(above->mPosition.y, 1.75f);
    EXPECT_FLOAT_EQ(up->mPosition.y, 2.25f);
    s.step(1, 0.25f);
    // Half-way they pass each other.
    EXPECT_FLOAT_EQ(above->mPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(up->mPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(above->mPosition.x, 1.5f);
    s.step(2, 0.25f);
    finish();
    EXPECT_EQ(s.chipAt(1, 1), up);
    EXPECT_EQ(s.chipAt(1, 2), above);
    EXPECT_FLOAT_EQ(up->mPosition.y, 1.5f);
    EXPECT_FLOAT_EQ(above->mPosition.y, 2.5f);
    EXPECT_TRUE(s.field().isFallingEnabled());
    EXPECT_TRUE(s.field().isRefillEnabled());
}

TEST_F(ChipUpHelperTest, StaysWhereItCannotRise)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        bool doomBelow;
    } cases[] = {
        {"an empty cell below", {"RGB", "GUR", "B.G", "RGB"}, false},
        {"an empty cell two rows below", {"RGB", "GUR", "BRG", "R.B"}, false},
        {"a chip below doomed", {"RGB", "GUR", "BRG", "RGB"}, true},
        {"a wall above", {"RWB", "GUR", "BRG", "RGB"}, false},
        {"a goal above", {"RFB", "GUR", "BRG", "RGB"}, false},
        {"nothing above", {"R.B", "GUR", "BRG", "RGB"}, false},
        {"a gap above", {"R#B", "GUR", "BRG", "RGB"}, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load(c.rows)) << c.what;
        Chip* up = s.chipAt(1, 2);
        ASSERT_NE(up, nullptr) << c.what;
        if (c.doomBelow)
            s.chipAt(1, 4)->mDestroyScheduled = 1;
        helper.onMove();
        EXPECT_FALSE(s.tasks().hasTasks()) << c.what;
        EXPECT_FALSE(HelperChipField::plays(up, "up")) << c.what;
        if (c.doomBelow)
            s.chipAt(1, 4)->mDestroyScheduled = 0;
        s.step(30);
        EXPECT_EQ(s.chipAt(1, 2), up) << c.what;
    }
}

TEST_F(ChipUpHelperTest, AGapBelowDoesNotHoldItBack)
{
    ASSERT_TRUE(load({"RGB", "GUR", "B#G", "RGB"}));
    Chip* up = s.chipAt(1, 2);
    helper.onMove();
    finish();
    EXPECT_EQ(s.chipAt(1, 1), up);
}

TEST_F(ChipUpHelperTest, FromTheTopRowItSwapsWithTheSpawnRowsChip)
{
    ASSERT_TRUE(load({"GUR", "BRG", "RGB", "GBR"}));
    Chip* up = s.chipAt(1, 1);
    Chip* spawn = s.f.chips().createChipByName("Simple_B", 1, 0, 1, {});
    s.field().getCell(1, 0)->mChip = spawn;
    helper.onMove();
    finish();
    EXPECT_EQ(s.chipAt(1, 0), up);
    EXPECT_EQ(s.chipAt(1, 1), spawn);

    // From the spawn row it has nowhere further to go: the next move lifts it
    // out of the field.
    s.f.mode().calls.clear();
    helper.onMove();
    EXPECT_TRUE(up->mDead);
    EXPECT_NE(std::find(s.f.mode().calls.begin(), s.f.mode().calls.end(), "onChipDestroyed 1,0"),
              s.f.mode().calls.end());
}

// The spawn row is empty whenever the field rests: a rising chip in the top
// row whose column is full leaves the field at the next move, reported as a
// destroyed chip (its goal counts it), its cell free.
TEST_F(ChipUpHelperTest, FromTheTopRowUnderAnEmptySpawnRowItRisesOutOfTheField)
{
    ASSERT_TRUE(load({"GUR", "BRG", "RGB", "GBR"}));
    Chip* up = s.chipAt(1, 1);
    // Taken while the chip lives, as the field does: an ended chip is the pool's.
    const ChipInfo info(up);
    s.f.mode().calls.clear();
    helper.onMove();
    EXPECT_TRUE(up->mDead);
    EXPECT_NE(std::find(s.f.mode().calls.begin(), s.f.mode().calls.end(), "onChipDestroyed 1,1"),
              s.f.mode().calls.end());
    helper.onChipDestroyed(info);
    finish();
    EXPECT_NE(s.chipAt(1, 1), up);

    // Where the column below is not full it waits, as lower down.
    ASSERT_TRUE(load({"GUR", "B.G", "RGB", "GBR"}));
    up = s.chipAt(1, 1);
    helper.onMove();
    EXPECT_FALSE(up->mDead);
}

TEST_F(ChipUpHelperTest, WaitsForTheMovesTasksToEnd)
{
    ASSERT_TRUE(load({"RGB", "GUR", "BRG", "RGB"}));
    Chip* up = s.chipAt(1, 2);
    s.field().destroyChipInCellDelayed(0.5f, 0, 4);
    helper.onMove();
    EXPECT_TRUE(helper.isPending());
    helper.update(0.0f);
    EXPECT_TRUE(helper.isPending());
    // The delayed destruction leaves a hole at the bottom of another column:
    // the refill is off in this level, so the rising column stays full.
    for (int i = 0; i < 60 && s.tasks().hasTasks(); ++i)
        s.step();
    ASSERT_FALSE(s.tasks().hasTasks());
    helper.update(0.0f);
    EXPECT_FALSE(helper.isPending());
    EXPECT_TRUE(HelperChipField::plays(up, "up"));
    finish();
    EXPECT_EQ(s.chipAt(1, 1), up);
}

TEST_F(ChipUpHelperTest, OverlappingSwapsHoldTheFieldUntilTheLastHasEnded)
{
    ASSERT_TRUE(load({"RGB", "UGU", "BRG", "RGB"}));
    helper.onMove();
    ASSERT_EQ(s.tasks().getTasks().size(), 2u);
    EXPECT_EQ(SwapChipsTask::getRunningCount(), 2);
    // A longer swap beside them, still sliding when the first two end: the
    // field must not let chips fall into the cells it passes through.
    s.tasks().add(new SwapChipsTask(&s.field(), Point{1, 3}, Point{1, 4}, 1.5f));
    s.step(90, 1.0f / 60.0f);
    ASSERT_EQ(SwapChipsTask::getRunningCount(), 1);
    EXPECT_FALSE(s.field().isFallingEnabled());
    EXPECT_FALSE(s.field().isRefillEnabled());
    for (int i = 0; i < 60 && s.tasks().hasTasks(); ++i)
        s.step();
    EXPECT_EQ(SwapChipsTask::getRunningCount(), 0);
    EXPECT_TRUE(s.field().isFallingEnabled());
    EXPECT_TRUE(s.field().isRefillEnabled());
}

TEST_F(ChipUpHelperTest, ADestroyedRisingChipLeavesTheList)
{
    ASSERT_TRUE(load({"RGB", "GUR", "BRG", "RGB"}));
    Chip* up = s.chipAt(1, 2);
    ASSERT_EQ(helper.getChips().count(up), 1u);
    EXPECT_EQ(helper.getChips().at(up), 1);
    helper.onChipDestroyed(ChipInfo(up));
    EXPECT_TRUE(helper.getChips().empty());
    helper.onMove();
    EXPECT_FALSE(s.tasks().hasTasks());
}

TEST_F(ChipUpHelperTest, ADroppedSwapGivesUpItsHold)
{
    ASSERT_TRUE(load({"RGB", "GUR", "BRG", "RGB"}));
    helper.onMove();
    EXPECT_EQ(SwapChipsTask::getRunningCount(), 1);
    s.tasks().clear();
    EXPECT_EQ(SwapChipsTask::getRunningCount(), 0);
}

} // namespace
