/*
 * Checks which columns the comet bonus picks and when its meteors fly, hit and give play back. The
 * tests start a strike directly or by reporting the announcement as finished, then read the queued
 * hits and the unlock delay from the fixture and move the flights by hand. The timings rest on one
 * speed, 8 cells a second or 0.125 s a cell, and on a wait of 0.3 s more for each further column
 * from the left. Column choice is tested over many random seeds.
 */
#include "game_helpers/bonuses/comet_bonus.h"

#include "bonus_fixture.h"
#include "random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using ZKTest::BonusField;

// Side of a cell in pixels. Flights are placed in pixels, while hits name columns and rows.
constexpr float kCell = 43.0f;

// Cells of solidity `solidity` filling the given columns in rows 1..height.
std::string columnCells(const std::vector<int>& columns, int height, int solidity)
{
    // Each entry ends with a comma, so entries can simply be appended. Columns {1, 4} with height
    // 5 and solidity 0 give ten gaps; row 0, the spawn row, is left out.
    std::string cells;
    for (int x : columns)
        for (int y = 1; y <= height; ++y)
            cells += "{PosX = " + std::to_string(x) + ", PosY = " + std::to_string(y) +
                     ", Solidity = " + std::to_string(solidity) + "},";
    return cells;
}

// The flight's position after `seconds` more.
ZK::Vector2 after(FlyingEffect& flight, float seconds)
{
    // The flight keeps its progress between calls, so two calls of half the time add up to the
    // whole way. Checks made with this helper depend on their order.
    flight.update(seconds);
    return flight.getPosition();
}

// Portrait timing: a meteor starts one field height above the field and flies three, here 33 cells
// from row -11 to row 22. The hits, the unlock and the flights are checked separately but have to
// agree on the same speed.
TEST(CometBonusTest, PortraitMeteorsCrossThreeFieldHeightsAndHitEachRowAsTheyPass)
{
    ZK::srand(11);
    BonusField b(6, 10);
    ASSERT_TRUE(b.load(BonusField::level("")));
    ASSERT_EQ(b.field().getRowCount(), 11);
    CometBonus comet(0, 0);
    comet.setPanel(&b.panel);
    b.profile().changeBonusCount(CometBonusId, true);
    ASSERT_TRUE(comet.activate());
    // Strikes at once without waiting for the announcement; the argument selects the portrait
    // timing.
    comet.strike(1);

    const std::vector<int> columns = comet.chooseColumns(b.field());
    std::set<int> hitColumns;
    for (const BonusField::Hit& hit : b.hits())
        hitColumns.insert(hit.x);
    ASSERT_EQ(hitColumns.size(), 3u);
    // The set has sorted the columns, so a column's index here plus one is its k, the place from
    // left to right that sets its wait.
    const std::vector<int> ordered(hitColumns.begin(), hitColumns.end());
    const auto hits = b.hits();
    ASSERT_EQ(hits.size(), 30u) << "rows 1 to 10 of three columns";
    for (const BonusField::Hit& hit : hits) {
        const int k = static_cast<int>(std::find(ordered.begin(), ordered.end(), hit.x) - ordered.begin()) + 1;
        // Wait, rows down to the hit, and the 11 cells above the field. For the first column's row
        // 1 that is 0.3 + 0.125 + 1.375 = 1.8 s.
        EXPECT_NEAR(hit.delay, k * 0.3f + hit.y * 0.125f + 11 * 0.125f, 1e-4f) << hit.x << "," << hit.y;
    }
    EXPECT_NEAR(hits[0].delay, 1.8f, 1e-4f) << "the first column's row 1";
    // 33 cells at 0.125 s each. The last hit, k = 3 in row 10, comes at 0.9 + 1.25 + 1.375 = 3.525
    // s, so here play returns after it.
    EXPECT_NEAR(b.unlockDelay(), 4.125f, 1e-4f);

    auto flights = b.effects<FlyingEffect>();
    ASSERT_EQ(flights.size(), 3u);
    std::set<float> flightColumns;
    for (FlyingEffect* flight : flights) {
        const float x = flight->getPosition().x;
        flightColumns.insert(x);
        EXPECT_FLOAT_EQ(flight->getPosition().y, -11 * kCell);
        // The k-th waits k * 0.3 s (the step that ends the wait does not fly);
        // flying 33 cells takes 4.125 s.
        const int column = static_cast<int>(x / kCell);
        // A flight runs along its column's centre, so dividing by the cell size and cutting the
        // fraction gives the column, and from that its k.
        const int k = static_cast<int>(std::find(ordered.begin(), ordered.end(), column) - ordered.begin()) + 1;
        EXPECT_NEAR(after(*flight, k * 0.3f + 1e-4f).y, -11 * kCell, 1e-2f) << "waiting";
        // Half of 4.125 s covers 16.5 cells, from -11 to 5.5; the second half ends at 22.
        EXPECT_NEAR(after(*flight, 4.125f / 2).y, 5.5f * kCell, 0.05f);
        EXPECT_NEAR(after(*flight, 4.125f / 2).y, 22 * kCell, 0.05f);
        EXPECT_FLOAT_EQ(flight->getPosition().x, x);
    }
    for (int column : ordered)
        EXPECT_EQ(flightColumns.count((column + 0.5f) * kCell), 1u) << column;
}

// Landscape timing: the meteors start only two cells above the field, and the unlock does not wait
// for the last column. Here it comes at 13 / 8 = 1.625 s.
TEST(CometBonusTest, LandscapeTimingGivesPlayBackHalfASecondBeforeTheLastHit)
{
    ZK::srand(5);
    BonusField b(6, 8);
    ASSERT_TRUE(b.load(BonusField::level("")));
    ASSERT_EQ(b.field().getRowCount(), 9);
    CometBonus comet(0, 0);
    comet.setPanel(&b.panel);
    b.profile().changeBonusCount(CometBonusId, true);
    ASSERT_TRUE(comet.activate());
    // Reports the announcement as over, which starts the strike without stepping through the
    // scene.
    comet.onSceneEffectFinished(nullptr);

    std::set<int> columns;
    for (const BonusField::Hit& hit : b.hits())
        columns.insert(hit.x);
    const std::vector<int> ordered(columns.begin(), columns.end());
    float last = 0.0f;
    for (const BonusField::Hit& hit : b.hits()) {
        const int k = static_cast<int>(std::find(ordered.begin(), ordered.end(), hit.x) - ordered.begin()) + 1;
        EXPECT_NEAR(hit.delay, k * 0.3f + hit.y * 0.125f + 0.25f, 1e-4f) << hit.x << "," << hit.y;
        last = std::max(last, hit.delay);
    }
    EXPECT_NEAR(b.unlockDelay(), 1.625f, 1e-4f);
    // The last hit is k = 3 in row 8, at 0.9 + 1.0 + 0.25 = 2.15 s, which is 0.525 s after the
    // unlock.
    EXPECT_NEAR(last - b.unlockDelay(), 0.525f, 1e-4f);

    for (FlyingEffect* flight : b.effects<FlyingEffect>()) {
        EXPECT_FLOAT_EQ(flight->getPosition().y, -2 * kCell);
        // Longer than the longest wait of 0.9 s, so one step ends the wait of whichever flight
        // this is. That step does not move it, and the next covers the full 13 cells from -2 to
        // 11.
        flight->update(0.95f);
        EXPECT_NEAR(after(*flight, 1.625f).y, 11 * kCell, 0.05f) << "13 cells at 8 a second";
    }

    // The level comes back while the last column is still being hit.
    const float unlockedAt = b.runUntilUnlocked();
    EXPECT_GE(unlockedAt, 0.0f);
    EXPECT_FALSE(b.level().isLocked());
}

// With no goal to steer the choice, the draw must give three different columns in ascending order
// and skip those made only of gaps.
TEST(CometBonusTest, WithoutGoalColumnsThreeDistinctPlayableColumnsAreDrawn)
{
    BonusField b(6, 5);
    ASSERT_TRUE(b.load(BonusField::level("", columnCells({1, 4}, 5, 0))));
    CometBonus comet(3, 4);
    EXPECT_TRUE(comet.findGoalColumns(b.field()).empty());
    std::set<int> seen;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        ZK::srand(seed);
        const std::vector<int> columns = comet.chooseColumns(b.field());
        ASSERT_EQ(columns.size(), 3u) << seed;
        EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
        EXPECT_EQ(std::set<int>(columns.begin(), columns.end()).size(), 3u) << seed;
        for (int x : columns) {
            EXPECT_NE(x, 1) << "a column of gaps";
            EXPECT_NE(x, 4) << "a column of gaps";
            seen.insert(x);
        }
    }
    // Three of the four playable columns are drawn at a time; over 40 seeds every one of the four
    // must turn up, so the draw cannot be a fixed choice.
    EXPECT_EQ(seen, (std::set<int>{0, 2, 3, 5}));
}

// Each case pairs a goal with field contents and the columns that serve it. The last one has a
// plain wall under the strong wall's goal, so no column may be found.
TEST(CometBonusTest, AColumnHoldingWhatTheGoalsAskForIsAlwaysAmongTheThree)
{
    struct Case
    {
        const char* what;
        int goal;
        std::string chips;
        std::string cells;
        std::vector<int> goalColumns;
    } cases[] = {
        {"tiles", 2, "", columnCells({4}, 1, 3), {4}},
        {"tiles in two columns", 2, "", columnCells({0, 3}, 2, 2), {0, 3}},
        {"a wall", 1, "{Type = 'Wall', PosX = 2, PosY = 5}", "", {2}},
        {"a strong wall", 5, "{Type = 'StrongWall', PosX = 5, PosY = 3}", "", {5}},
        {"a rising chip", 6, "{Type = 'ChipUp', PosX = 1, PosY = 4}", "", {1}},
        {"a wall the goals do not ask for", 5, "{Type = 'Wall', PosX = 2, PosY = 5}", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BonusField b(6, 5);
        ASSERT_TRUE(b.load(BonusField::level(c.chips, c.cells)));
        // The goal is passed first as one constructor argument and then as the other, with 0 in
        // its place, since either may name what is wanted.
        for (int slot = 0; slot < 2; ++slot) {
            CometBonus comet(slot == 0 ? c.goal : 0, slot == 0 ? 0 : c.goal);
            EXPECT_EQ(comet.findGoalColumns(b.field()), c.goalColumns);
            for (unsigned seed = 1; seed <= 20; ++seed) {
                ZK::srand(seed);
                const std::vector<int> columns = comet.chooseColumns(b.field());
                ASSERT_EQ(columns.size(), 3u);
                // At least one goal column must be drawn, not all of them: for {0, 3} one is
                // enough. Without goal columns the bound is 0.
                int goals = 0;
                for (int x : c.goalColumns)
                    goals += std::count(columns.begin(), columns.end(), x) > 0 ? 1 : 0;
                EXPECT_GE(goals, c.goalColumns.empty() ? 0 : 1) << seed;
            }
        }
    }
}

// The number of meteors falls to the number of playable columns when there are fewer than three,
// and no column is drawn twice to make up for it.
TEST(CometBonusTest, AFieldOfTwoPlayableColumnsGetsTwoMeteors)
{
    ZK::srand(2);
    BonusField b(4, 5);
    ASSERT_TRUE(b.load(BonusField::level("", columnCells({0, 1}, 5, 0))));
    CometBonus comet(0, 0);
    comet.setPanel(&b.panel);
    EXPECT_EQ(comet.chooseColumns(b.field()), (std::vector<int>{2, 3}));
    b.profile().changeBonusCount(CometBonusId, true);
    ASSERT_TRUE(comet.activate());
    comet.onSceneEffectFinished(nullptr);
    EXPECT_EQ(b.effects<FlyingEffect>().size(), 2u);
    for (const BonusField::Hit& hit : b.hits())
        EXPECT_GE(hit.x, 2);
    EXPECT_GE(b.runUntilUnlocked(), 0.0f);
}

} // namespace
