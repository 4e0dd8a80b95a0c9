/*
 * Checks which cells the light bonus hits, when each hit falls and when the level unlocks again. A
 * test loads a small field, hands its panel to the bonus and calls onSceneEffectFinished, and the
 * fixture records the hits as cell and delay. The expected delays grow with the row and with the
 * distance from the middle column.
 */
#include "game_helpers/bonuses/light_bonus.h"

#include "bonus_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <utility>

namespace {

using ZKTest::BonusField;

TEST(LightBonusTest, OddRowsAreStruckOutwardFromTheMiddleColumn)
{
    // Eight columns, six rows: rows 1, 3 and 5 are struck, 2, 4 and 6 not.
    BonusField b(8, 6);
    ASSERT_TRUE(b.load(BonusField::level("")));
    LightBonus light;
    light.setPanel(&b.panel);
    b.profile().changeBonusCount(LightBonusId, true);
    ASSERT_TRUE(light.activate());
    light.onSceneEffectFinished(nullptr);

    std::map<std::pair<int, int>, float> hits;
    for (const BonusField::Hit& hit : b.hits()) {
        EXPECT_EQ(hit.y % 2, 1) << "row " << hit.y;
        EXPECT_TRUE(hits.emplace(std::make_pair(hit.x, hit.y), hit.delay).second) << "each cell once";
    }
    EXPECT_EQ(hits.size(), 3u * 8u);
    for (const auto& [cell, delay] : hits) {
        const int d = std::abs(cell.first - 4);
        // With eight columns the middle is 4, so the left edge lies 4 away and the right edge 3.
        // Cell (0, 5) is due at 5 * 0.125 + 4 * 0.05 = 0.825 s.
        EXPECT_NEAR(delay, cell.second * 0.125f + d * 0.05f, 1e-4f) << cell.first << "," << cell.second;
    }
    EXPECT_NEAR(b.unlockDelay(), 0.325f, 1e-4f);

    // Two flights a row from the middle to each edge, in 0.2 s.
    const auto flights = b.effects<FlyingEffect>();
    ASSERT_EQ(flights.size(), 6u);
    for (FlyingEffect* flight : flights) {
        EXPECT_FLOAT_EQ(flight->getPosition().x, 4.5f * 43);
        const float row = flight->getPosition().y;
        // The first step outlasts the start delay of the lowest struck row, 5 * 0.125 s, so the
        // second step is enough to bring the flights of all rows to their edge.
        flight->update(5 * 0.125f + 1e-3f);
        flight->update(0.2f);
        EXPECT_TRUE(flight->getPosition().x == 0.0f || flight->getPosition().x == 7 * 43.0f);
        EXPECT_FLOAT_EQ(flight->getPosition().y, row);
    }

    EXPECT_GE(b.runUntilUnlocked(), 0.0f);
    EXPECT_FALSE(b.level().isLocked());
}

TEST(LightBonusTest, AnOddWidthReachesBothEdgesAndMissingCellsAreSkipped)
{
    // Seven columns: the middle is 3 and both edges lie 3 away; gaps and an
    // empty cell take no hit.
    BonusField b(7, 3);
    ASSERT_TRUE(b.load(BonusField::level("{Type = 'Simple_R', PosX = 0, PosY = 3}, {Type = 'Simple_R', PosX = 6, PosY = 3},"
                                         "{Type = 'Simple_G', PosX = 3, PosY = 3}",
                                         "{PosX = 1, PosY = 3, Solidity = 0}", false)));
    LightBonus light;
    light.setPanel(&b.panel);
    light.onSceneEffectFinished(nullptr);
    std::map<std::pair<int, int>, float> hits;
    for (const BonusField::Hit& hit : b.hits())
        hits[{hit.x, hit.y}] = hit.delay;
    // The size is checked before the lookups because operator[] would add a missing cell with
    // delay 0.
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[std::make_pair(0, 3)], 0.375f + 0.15f, 1e-4f);
    EXPECT_NEAR(hits[std::make_pair(6, 3)], 0.375f + 0.15f, 1e-4f);
    EXPECT_NEAR(hits[std::make_pair(3, 3)], 0.375f, 1e-4f);
    EXPECT_NEAR(b.unlockDelay(), 3 * 0.05f + 0.125f, 1e-4f);
}

} // namespace
