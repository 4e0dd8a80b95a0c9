/*
 * Checks which chips the arrow bonus aims at, in what order and with what timing, on small fields
 * built by BonusField. Sorting is tested directly through sortTargets, which fills a preferred and
 * an ordinary list. The full path runs activate, then onSceneEffectFinished called by hand in
 * place of the announcement's end, which queues the delayed hits, the unlock and the arrow scenes.
 * The tests read those queues before running any frames, so delays and counts are still the
 * initial ones.
 */
#include "game_helpers/bonuses/arrow_bonus.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "bonus_fixture.h"
#include "chip.h"
#include "random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using ZKTest::BonusField;

// The casts cut a chip's centre down to its cell, so x 2.5 gives column 2. This fits only chips at
// rest, as a falling one may be between rows. The set drops the order, so callers compare which
// cells were chosen, not when.
std::set<std::pair<int, int>> cellsOf(const std::vector<Chip*>& chips)
{
    std::set<std::pair<int, int>> cells;
    for (const Chip* chip : chips)
        cells.insert({static_cast<int>(chip->mPosition.x), static_cast<int>(chip->mPosition.y)});
    return cells;
}

TEST(ArrowBonusTest, PreferredTargetsGoFirstAndOrdinaryChipsMakeUpTheFive)
{
    // Five by three with two gaps: three walls the goals ask for and ten
    // simple chips.
    for (unsigned seed : {1u, 2u, 3u}) {
        // Three seeds repeat the check, so that the expected order does not hang on one random
        // draw.
        ZK::srand(seed);
        BonusField b(5, 3);
        ASSERT_TRUE(b.load(BonusField::level("{Type = 'Wall', PosX = 0, PosY = 1}, {Type = 'Wall', PosX = 2, PosY = 2},"
                                             "{Type = 'Wall', PosX = 4, PosY = 3}",
                                             "{PosX = 1, PosY = 3, Solidity = 0}, {PosX = 3, PosY = 3, Solidity = 0}")));
        ArrowBonus arrows(7, 1);
        arrows.setPanel(&b.panel);
        std::vector<Chip*> preferred, ordinary;
        arrows.sortTargets(b.field(), preferred, ordinary);
        EXPECT_EQ(cellsOf(preferred), (std::set<std::pair<int, int>>{{0, 1}, {2, 2}, {4, 3}}));
        EXPECT_EQ(ordinary.size(), 10u);

        b.profile().changeBonusCount(ArrowBonusId, true);
        ASSERT_TRUE(arrows.activate());
        arrows.onSceneEffectFinished(nullptr);
        const auto hits = b.hits();
        ASSERT_EQ(hits.size(), 5u);
        std::set<std::pair<int, int>> first;
        for (int i = 0; i < 5; ++i) {
            // Hits start at 0.6 and come 0.3 apart: 0.6, 0.9, 1.2, 1.5 and 1.8 for the five
            // arrows.
            EXPECT_NEAR(hits[i].delay, 0.3f * i + 0.6f, 1e-4f);
            if (i < 3)
                first.insert({hits[i].x, hits[i].y});
            else
                EXPECT_TRUE(cellsOf(ordinary).count({hits[i].x, hits[i].y})) << i;
        }
        EXPECT_EQ(first, cellsOf(preferred)) << "the walls first";
        // With five arrows the unlock delay is 0.3 * 5 + 0.1 = 1.6; the two-arrow test below gets
        // 0.3 * 2 + 0.1 = 0.7.
        EXPECT_NEAR(b.unlockDelay(), 1.6f, 1e-4f);
        const auto scenes = b.effects<SceneEffect>();
        EXPECT_EQ(scenes.size(), 6u) << "the announcement and five arrows";
        // A negative result would mean the time limit passed with the level still locked or tasks
        // still queued.
        EXPECT_GE(b.runUntilUnlocked(), 0.0f);
    }
}

TEST(ArrowBonusTest, FallingGoalsRisingChipsAndGeneratorsAreNeverHit)
{
    BonusField b(5, 1);
    ASSERT_TRUE(b.load(BonusField::level(
        "{Type = 'Simple_R', PosX = 0, PosY = 1}, {Type = 'FallingLevelGoal', PosX = 1, PosY = 1},"
        "{Type = 'ChipUp', PosX = 2, PosY = 1}, {Type = 'ChipGenerator', PosX = 3, PosY = 1},"
        "{Type = 'Simple_B', PosX = 4, PosY = 1}",
        "", false)));
    ArrowBonus arrows(0, 0);
    arrows.setPanel(&b.panel);
    b.profile().changeBonusCount(ArrowBonusId, true);
    ASSERT_TRUE(arrows.activate());
    arrows.onSceneEffectFinished(nullptr);
    std::set<int> columns;
    for (const BonusField::Hit& hit : b.hits())
        columns.insert(hit.x);
    // Only two chips qualify, so two arrows are fired instead of five and no cell is hit twice to
    // make up the number.
    EXPECT_EQ(columns, (std::set<int>{0, 4}));
    EXPECT_NEAR(b.unlockDelay(), 0.7f, 1e-4f);
    // The announcement and one arrow for each of the two hits.
    EXPECT_EQ(b.effects<SceneEffect>().size(), 3u);

    struct Case
    {
        int goal;
        std::set<int> preferred;
        std::set<int> ordinary;
    } cases[] = {
        {0, {}, {0, 4}},
        {6, {2}, {0, 4}},
        {1, {}, {0, 4}},
    };
    // The queued hits have not run yet, so all five chips are still there to sort. Goal 6 puts
    // column 2, the rising chip, among the preferred; under 0 and 1 it is in neither list. Columns
    // 1 and 3 are in neither list for all three goals.
    for (const Case& c : cases) {
        ArrowBonus sorter(c.goal, 0);
        std::vector<Chip*> preferred, ordinary;
        sorter.sortTargets(b.field(), preferred, ordinary);
        std::set<int> p, o;
        for (const auto& cell : cellsOf(preferred))
            p.insert(cell.first);
        for (const auto& cell : cellsOf(ordinary))
            o.insert(cell.first);
        EXPECT_EQ(p, c.preferred) << c.goal;
        EXPECT_EQ(o, c.ordinary) << c.goal;
    }
}

TEST(ArrowBonusTest, TilesThatTheGoalsAskForDrawArrowsButNotOntoRisingChipsOrFallingGoals)
{
    BonusField b(4, 1);
    ASSERT_TRUE(b.load(BonusField::level(
        "{Type = 'Simple_R', PosX = 0, PosY = 1}, {Type = 'FallingLevelGoal', PosX = 1, PosY = 1},"
        "{Type = 'ChipUp', PosX = 2, PosY = 1}, {Type = 'Simple_G', PosX = 3, PosY = 1}",
        "{PosX = 0, PosY = 1, Solidity = 2}, {PosX = 1, PosY = 1, Solidity = 2}, {PosX = 2, PosY = 1, Solidity = 3}",
        false)));
    // With goal 2 the tile under a chip makes it preferred, but of the three tiled columns only 0
    // counts: 1 and 2 hold a falling goal and a rising chip and land in neither list.
    ArrowBonus sorter(2, 0);
    std::vector<Chip*> preferred, ordinary;
    sorter.sortTargets(b.field(), preferred, ordinary);
    EXPECT_EQ(cellsOf(preferred), (std::set<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(cellsOf(ordinary), (std::set<std::pair<int, int>>{{3, 1}}));
}

TEST(ArrowBonusTest, TheArrowFallsFromAHeightByTheRowOfItsChip)
{
    struct Case
    {
        float y;
        const char* marker;
    } cases[] = {{0.5f, "init_0"}, {2.5f, "init_0"}, {3.0f, "init_1"}, {5.5f, "init_1"}, {6.5f, "init_2"}, {11.5f, "init_2"}};
    // The samples sit around the changes of marker: 2.5 still gives init_0 and 3.0 already init_1,
    // while 5.5 gives init_1 and 6.5 init_2.
    for (const Case& c : cases)
        EXPECT_STREQ(ArrowBonus::getArrowMarker(c.y), c.marker) << c.y;

    ZK::srand(9);
    BonusField b(2, 7);
    ASSERT_TRUE(b.load(BonusField::level("")));
    ArrowBonus arrows(0, 0);
    ASSERT_NE(arrows.getArrowScene(), nullptr);
    arrows.setPanel(&b.panel);
    // Called without activate, so no announcement is among the effects and the count below is
    // five, not six.
    arrows.onSceneEffectFinished(nullptr);
    const auto scenes = b.effects<SceneEffect>();
    ASSERT_EQ(scenes.size(), 5u);
    for (SceneEffect* arrow : scenes) {
        ASSERT_NE(arrow->getScene(), nullptr);
        EXPECT_NE(arrow->getScene(), arrows.getArrowScene()) << "a copy each";
        // Turns the scene's y back into the row units getArrowMarker takes: 150.5 / 43 = 3.5,
        // which selects init_1.
        const float row = arrow->getScene()->getPosition().y / 43.0f;
        // Steps just past the arrow's own delay, so its marker has started but, at a quarter
        // second long, has not ended.
        arrow->update(arrow->getDelay() + 0.01f);
        for (const char* marker : {"init_0", "init_1", "init_2"})
            EXPECT_EQ(arrow->getScene()->findMarker(marker)->isPlaying(),
                      std::string(marker) == ArrowBonus::getArrowMarker(row))
                << row << " " << marker;
    }
}

} // namespace
