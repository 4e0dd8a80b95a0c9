/*
 * Checks how generators turn nearby plain chips into stuff chips. startLevel collects the
 * generators, onMove counts them down, and at the limit one plain chip within the radius is
 * replaced. A hit on a stuff chip or a generator makes the helper skip the next count. The tests
 * find the results by scanning the field for behaviour 30, and cover the weighting of the random
 * pick as well as generators that ended or changed after the level started.
 */
#include "game_helpers/chip_generator_helper.h"

#include "chip_manager.h"
#include "random.h"
#include "helper_chip_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using ZKTest::HelperChipField;

class ChipGeneratorHelperTest : public ::testing::Test
{
protected:
    ChipGeneratorHelperTest() : s(5, 5) { s.gameLevel().addHelper(&helper); }
    ~ChipGeneratorHelperTest() override { s.gameLevel().removeHelper(&helper); }

    void SetUp() override { ZK::srand(11); }

    // The cells holding a stuff chip.
    std::vector<Point> stuff()
    {
        // Scans row by row from the top, so two results for an unchanged field compare equal. Rows
        // count from 1 here and columns from 0.
        std::vector<Point> found;
        for (int y = 1; y <= 5; ++y)
            for (int x = 0; x < 5; ++x)
                if (Chip* chip = s.chipAt(x, y); chip != nullptr && !chip->mDead && chip->hasBehavior(30))
                    found.push_back({x, y});
        return found;
    }

    HelperChipField s;
    ChipGeneratorHelper helper;
};

// A full field with the generator N in the centre, at column 2 and row 3, and plain chips in the
// other 24 cells.
const std::vector<std::string> kFull = {"RGBRG", "GBRGB", "BRNRG", "RGBGR", "GRBRG"};

TEST_F(ChipGeneratorHelperTest, GeneratesEveryLimitMovesStartingFromTheLimit)
{
    ASSERT_TRUE(s.load(HelperChipField::level(kFull, "{ limit = 2, radius = 1 }")));
    helper.startLevel();
    ASSERT_EQ(helper.getGenerators().size(), 1u);
    Chip* generator = helper.getGenerators()[0];
    std::vector<int> made;
    for (int move = 1; move <= 6; ++move) {
        const std::size_t before = stuff().size();
        helper.onMove();
        // The difference to the count before the move is stored, because earlier stuff chips stay
        // on the field.
        made.push_back(static_cast<int>(stuff().size() - before));
        if (move == 2) {
            EXPECT_TRUE(HelperChipField::plays(generator, "generate"));
            const Point at = stuff()[0];
            // Radius 1 means the square around (2, 3), diagonals included, so each axis is checked
            // on its own.
            EXPECT_LE(std::abs(at.x - 2), 1);
            EXPECT_LE(std::abs(at.y - 3), 1);
            EXPECT_EQ(generator->getData("limitLeft").getInt(), 2);
        }
    }
    EXPECT_EQ(made, (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST_F(ChipGeneratorHelperTest, TheStuffChipTakesThePlainChipsCell)
{
    ASSERT_TRUE(s.load(HelperChipField::level(kFull, "{ limit = 1, radius = 1 }")));
    helper.startLevel();
    helper.onMove();
    const std::vector<Point> made = stuff();
    ASSERT_EQ(made.size(), 1u);
    Chip* chip = s.chipAt(made[0].x, made[0].y);
    // One layer shows that the stuff chip took the plain chip's place and was not laid over it.
    EXPECT_EQ(chip->mBehaviors.getCount(), 1);
    EXPECT_FLOAT_EQ(chip->mTarget.x, made[0].x + 0.5f);
    EXPECT_FLOAT_EQ(chip->mTarget.y, made[0].y + 0.5f);
    // The field keeps it there: 24 plain chips and the generator remain alive.
    for (int i = 0; i < 60; ++i)
        s.step();
    EXPECT_EQ(stuff(), made);
    int alive = 0;
    for (Chip* each : s.f.chips().getChips())
        alive += each->mDead ? 0 : 1;
    // The field has 25 cells with one live chip each. Had the replaced chip been left alive in the
    // pool, this would count 26.
    EXPECT_EQ(alive, 25);
}

TEST_F(ChipGeneratorHelperTest, AHitOnAStuffChipOrAGeneratorSkipsTheNextCount)
{
    // The two cases differ in the outcome of the hit: a stuff chip is destroyed and the hit
    // reported as handled, while a generator survives and the hit is not. Both set the skip.
    struct Case
    {
        const char* what;
        bool stuff;
        bool handled;
    } cases[] = {{"stuff chip", true, true}, {"generator", false, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(s.load(HelperChipField::level(c.stuff ? std::vector<std::string>{"RGBRG", "GBRGB", "BRNRG", "RGBGS",
                                                                                        "GRBRG"}
                                                            : kFull,
                                                   "{ limit = 1, radius = 1 }")));
        helper.startLevel();
        Chip* hitter = s.chipAt(4, 5);
        Chip* neighbour = c.stuff ? s.chipAt(4, 4) : helper.getGenerators()[0];
        const std::size_t before = stuff().size();
        EXPECT_EQ(helper.onNeighbourHit(hitter, neighbour), c.handled) << c.what;
        EXPECT_EQ(neighbour->mDead, c.stuff) << c.what;
        EXPECT_TRUE(helper.isSkippingNextStep()) << c.what;
        helper.onMove();
        // The limit is 1, so an uncounted move is the one way to get no new chip here. The stuff
        // case goes from 1 to 0 by the hit and back to 1 on the second move; the generator case
        // goes from 0 to 1.
        EXPECT_EQ(stuff().size(), before - (c.stuff ? 1 : 0)) << c.what << ": the move counted";
        helper.onMove();
        EXPECT_EQ(stuff().size(), before - (c.stuff ? 1 : 0) + 1) << c.what;
    }
}

TEST_F(ChipGeneratorHelperTest, APlainNeighbourHitIsNoConcernOfTheGenerators)
{
    ASSERT_TRUE(s.load(HelperChipField::level(kFull, "{ limit = 1, radius = 1 }")));
    helper.startLevel();
    EXPECT_FALSE(helper.onNeighbourHit(s.chipAt(0, 1), s.chipAt(1, 1)));
    EXPECT_FALSE(helper.isSkippingNextStep());
    EXPECT_FALSE(s.chipAt(1, 1)->mDead);
}

TEST_F(ChipGeneratorHelperTest, NoPlainChipInReachMakesNothingButRestartsTheCount)
{
    // Walls fill the square of radius 1 around the generator; the plain chips in the first and
    // last rows are two rows away and out of reach.
    ASSERT_TRUE(s.load(HelperChipField::level({"RGBRG", "WWWWW", "WWNWW", "WWWWW", "GRBRG"}, "{ limit = 2, radius = 1 }")));
    helper.startLevel();
    Chip* generator = helper.getGenerators()[0];
    helper.onMove();
    EXPECT_EQ(generator->getData("limitLeft").getInt(), 1);
    helper.onMove();
    EXPECT_TRUE(stuff().empty());
    EXPECT_FALSE(HelperChipField::plays(generator, "generate"));
    // The count goes 2, 1 and back to 2 although nothing was made, so the generator waits a full
    // limit before it tries again.
    EXPECT_EQ(generator->getData("limitLeft").getInt(), 2);
}

TEST_F(ChipGeneratorHelperTest, NearerCellsArePickedMoreOften)
{
    ASSERT_TRUE(s.load(HelperChipField::level(kFull, "{ limit = 1, radius = 2 }")));
    helper.startLevel();
    ZK::srand(2024);
    std::map<int, int> perDistance;
    const int draws = 10000;
    for (int i = 0; i < draws; ++i) {
        helper.onMove();
        const std::vector<Point> made = stuff();
        ASSERT_EQ(made.size(), 1u);
        const Point at = made[0];
        // The larger of the two axis distances, which gives square rings around the generator.
        ++perDistance[std::max(std::abs(at.x - 2), std::abs(at.y - 3))];
        // Back to a plain chip for the next draw.
        Cell* cell = s.field().getCell(at.x, at.y);
        // The stuff chip is ended and a plain one put in its cell, so that each draw chooses among
        // the same 24 cells.
        s.field().popChipBehavior(cell->mChip, true, false);
        cell->mChip = s.f.chips().createChipByName("Simple_R", at.x, at.y, 1, {});
    }
    // 8 cells at distance 1 listed twice, 16 at distance 2 listed once (the
    // 5 x 5 field holds the whole square around (2, 3)).
    const double perNear = perDistance[1] / 8.0;
    const double perFar = perDistance[2] / 16.0;
    EXPECT_EQ(perDistance[1] + perDistance[2], draws);
    // The list has 8 * 2 + 16 = 32 entries, so about 5000 draws fall on each ring: 625 a cell near
    // and 312.5 a cell far. The near total strays by about 50 draws, which moves the ratio by some
    // 0.04, well inside the tolerance.
    EXPECT_NEAR(perNear / perFar, 2.0, 0.2);
}

TEST_F(ChipGeneratorHelperTest, AGeneratorThatDiedOrWasReusedOrLostItsLayerMakesNothing)
{
    // Three ways a kept pointer goes stale: the chip is dead, its slot holds another generator, or
    // the chip lives on without its generator layer.
    enum Fate { Died, Reused, Stripped };
    for (Fate fate : {Died, Reused, Stripped}) {
        ASSERT_TRUE(s.load(HelperChipField::level(kFull, "{ limit = 1, radius = 1 }")));
        helper.startLevel();
        Chip* generator = helper.getGenerators()[0];
        if (fate == Died || fate == Reused)
            s.field().destroyChip(generator, false, false);
        if (fate == Reused) {
            Chip* again = s.f.chips().createChipByName("ChipGenerator", 2, 3, 1, {});
            ASSERT_EQ(again, generator);
            // With limit and radius set, the new generator would be due at once if the helper took
            // it for the one it started with.
            again->setData("limit", DataHolder(1));
            again->setData("radius", DataHolder(1));
        }
        if (fate == Stripped) {
            Behavior* layer = generator->mBehaviors.findBehavior(29);
            // remove only takes the layer out of the list, so it is deleted here; a plain layer
            // then takes its place and the chip stays alive.
            generator->mBehaviors.remove(layer);
            delete layer;
            generator->mBehaviors.addBehavior(createBehavior(1, 0));
        }
        helper.onMove();
        EXPECT_TRUE(stuff().empty()) << "fate " << fate;
    }
}

TEST_F(ChipGeneratorHelperTest, AHugeRadiusStopsAtTheFieldsEdge)
{
    // The largest 32-bit int: adding it to the generator's column or row would overflow, so the
    // reach has to be cut to the field before the cells are walked.
    ASSERT_TRUE(s.load(HelperChipField::level(kFull, "{ limit = 1, radius = 2147483647 }")));
    helper.startLevel();
    helper.onMove();
    EXPECT_EQ(stuff().size(), 1u);
}

TEST_F(ChipGeneratorHelperTest, AGeneratorWithoutDataReadsZero)
{
    ASSERT_TRUE(s.load(HelperChipField::level(kFull, "{ limit = 1, radius = 1 }")));
    helper.startLevel();
    Chip* generator = helper.getGenerators()[0];
    // Cleared after startLevel, so the generator is still in the helper's list and the next step
    // has to cope with the missing values.
    generator->mData.clear();
    // No limit: the count is below 1 at once; no radius: nothing is in reach.
    helper.onMove();
    EXPECT_TRUE(stuff().empty());
    EXPECT_EQ(generator->getData("limitLeft").getInt(), 0);
}

} // namespace
