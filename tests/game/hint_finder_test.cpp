#include "hint_finder.h"

#include "field_particle_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class HintFinderTest : public FieldParticleFixture
{
protected:
    void SetUp() override
    {
        FieldParticleFixture::SetUp();
        addEffect("hint_fx", endlessEffect());
    }
};

using HintFinderDeathTest = HintFinderTest;

TEST_F(HintFinderTest, TakesItsEffectWithItAndGivesItBackWhenItGoes)
{
    auto* field = reinterpret_cast<GameField*>(0x1000);
    float idle = 0.0f;
    auto hint = std::make_unique<HintFinder>(field, &idle);
    EXPECT_EQ(hint->getField(), field);
    ZK::ParticleFX* effect = hint->getEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->mName, "hint_fx");
    EXPECT_TRUE(particles->isActive(effect));
    EXPECT_FALSE(hint->isShown());
    EXPECT_FALSE(hint->isMovesChecked());
    EXPECT_TRUE(hint->getHintPositions().empty());

    hint.reset();
    EXPECT_FALSE(particles->isActive(effect));
    EXPECT_EQ(particles->getActiveCount(), 0u);
    EXPECT_EQ(particles->getReleasedCount("hint_fx"), 1u);

    // The next field's hint gets the same effect back from the cache.
    HintFinder next(field, &idle);
    EXPECT_EQ(next.getEffect(), effect);
}

TEST_F(HintFinderTest, ResetRestartsTheFieldsTimeAtRest)
{
    float idle = 7.5f;
    HintFinder hint(nullptr, &idle);
    hint.reset();
    EXPECT_EQ(idle, 0.0f);
    EXPECT_FALSE(hint.isShown());
    EXPECT_FALSE(hint.isMovesChecked());
    EXPECT_TRUE(hint.getHintPositions().empty());
    idle = 2.0f;
    hint.reset();
    EXPECT_EQ(idle, 0.0f);
}

TEST_F(HintFinderDeathTest, AMissingHintEffectIsFatal)
{
    ZKTest::answerFatalWithCancel();
    fileSystem->setFileLocation("hint_fx", "/gone.xml", "default");
    float idle = 0.0f;
    EXPECT_EXIT({ HintFinder hint(nullptr, &idle); }, testing::ExitedWithCode(255), "hint_fx");
}

} // namespace

// The hint on a played field: a 6 x 5 field filled by a level, every chip
// placed, so nothing refills.

#include "chip.h"
#include "game_field.h"
#include "support/field_fixture.h"

namespace {

using ZKTest::FieldFixture;

// Rows 1..5 of the 6-wide field, one colour letter per cell (R G B M Y O),
// '.' left empty. The base pattern "RGB" shifted by two each row has no two
// equal neighbours.
std::string fullLevel(const char* const rows[5])
{
    std::string chips;
    for (int y = 1; y <= 5; ++y)
        for (int x = 0; x < 6; ++x)
            if (rows[y - 1][x] != '.')
                chips += std::string("{Type = 'Simple_") + rows[y - 1][x] + "', PosX = " + std::to_string(x) +
                         ", PosY = " + std::to_string(y) + "},";
    return "GameField = { Grid = {}, AvailableChips = { 'Simple_R' }, Chips = {" + chips + "} }\n";
}

const char* const kSingles[5] = {"BRGBRG", "GBRGBR", "RGBRGB", "BRGBRG", "GBRGBR"};

// Loads the level, lets everything fly in and starts the rest from 0.
void loadAndLand(FieldFixture& f, const char* const rows[5], bool refill = true)
{
    ASSERT_TRUE(f.loadLevel(fullLevel(rows)));
    f.field().setRefillEnabled(refill);
    ASSERT_TRUE(f.finishAppearance());
    f.field().getHintFinder()->reset();
}

TEST(HintOnFieldTest, WithOnlySingleChipsTheModeIsToldEverySecondAtRestAndNothingIsShown)
{
    FieldFixture f;
    loadAndLand(f, kSingles);
    HintFinder* hint = f.field().getHintFinder();
    // The check looks at the time at rest before the update adds its step.
    f.step(5, 0.25f);
    EXPECT_EQ(f.mode().count("checkLevelEnd"), 0);
    f.step(1, 0.25f);
    EXPECT_EQ(f.mode().count("checkLevelEnd"), 1);
    EXPECT_FALSE(hint->isMovesChecked()) << "the check starts over";
    f.step(4, 0.25f);
    EXPECT_EQ(f.mode().count("checkLevelEnd"), 1);
    f.step(1, 0.25f);
    EXPECT_EQ(f.mode().count("checkLevelEnd"), 2);
    f.step(40, 0.25f);
    EXPECT_EQ(f.mode().count("checkLevelEnd"), 10);
    EXPECT_FALSE(hint->isShown());
    EXPECT_TRUE(hint->getHintPositions().empty());
    int size = -1;
    EXPECT_EQ(hint->findBestGroup(true, &size), Point(-1, -1));
    EXPECT_EQ(size, 0);
}

TEST(HintOnFieldTest, TheLowestGroupIsHintedAfterTheHintPeriodNotTheLargest)
{
    const char* const rows[5] = {"BRGBRG", "MMMMBR", "RGBRGB", "BRGBRG", "GBRGYY"};
    FieldFixture f;
    loadAndLand(f, rows);
    HintFinder* hint = f.field().getHintFinder();
    f.step(20, 0.24f);  // the hint sees 4.56 s at rest at the last step
    EXPECT_TRUE(hint->isMovesChecked());
    EXPECT_FALSE(hint->isShown());
    f.step(2, 0.24f);
    ASSERT_TRUE(hint->isShown());
    EXPECT_EQ(f.mode().count("checkLevelEnd"), 0);
    const std::vector<ZK::Vector2> expected = {ZK::Vector2(4.5f * 43, 5.5f * 43), ZK::Vector2(5.5f * 43, 5.5f * 43)};
    std::vector<ZK::Vector2> shown = hint->getHintPositions();
    std::sort(shown.begin(), shown.end(), [](const ZK::Vector2& a, const ZK::Vector2& b) { return a.x < b.x; });
    EXPECT_EQ(shown, expected);
    // It stays, with the same places, until the next reset.
    f.step(10, 0.25f);
    EXPECT_TRUE(hint->isShown());
    EXPECT_EQ(hint->getHintPositions().size(), 2u);

    struct Case
    {
        bool largest;
        Point cell;
        int size;
    } cases[] = {{false, Point(4, 5), 2}, {true, Point(0, 2), 4}};
    for (const Case& c : cases) {
        int size = 0;
        EXPECT_EQ(hint->findBestGroup(c.largest, &size), c.cell) << c.largest;
        EXPECT_EQ(size, c.size) << c.largest;
    }
    EXPECT_EQ(hint->findBestGroup(true, nullptr), Point(0, 2));

    // A click on the hinted pair takes it and hides the hint.
    f.field().onClick(Point(4, 5));
    EXPECT_EQ(f.mode().count("onMoveMade"), 1);
    EXPECT_FALSE(hint->isShown());
    EXPECT_TRUE(hint->getHintPositions().empty());
    EXPECT_EQ(f.field().getIdleTime(), 0.0f);
}

TEST(HintOnFieldTest, AGroupInTheTopRowIsFoundFromTheBottom)
{
    const char* const rows[5] = {"BRGBOO", "GBRGBR", "RGBRGB", "BRGBRG", "GBRGBR"};
    FieldFixture f;
    loadAndLand(f, rows);
    int size = 0;
    EXPECT_EQ(f.field().getHintFinder()->findBestGroup(false, &size), Point(4, 1));
    EXPECT_EQ(size, 2);
}

TEST(HintOnFieldTest, AnEmptyCellOrAFallingChipHoldsTheHintAndTheCheckBack)
{
    struct Case
    {
        const char* name;
        bool emptyCell;
    } cases[] = {{"empty cell", true}, {"falling chip", false}};
    for (const Case& c : cases) {
        const char* const withGap[5] = {".RGBRG", "GBRGBR", "RGBRGB", "BRGBRG", "GBRGBR"};
        FieldFixture f;
        loadAndLand(f, c.emptyCell ? withGap : kSingles, false);
        if (!c.emptyCell) {
            f.field().setFallingEnabled(false);
            f.field().getCell(2, 3)->mChip->mMoving = 1;
        }
        f.step(40, 0.25f);
        EXPECT_EQ(f.mode().count("checkLevelEnd"), 0) << c.name;
        EXPECT_FALSE(f.field().getHintFinder()->isMovesChecked()) << c.name;
        EXPECT_FALSE(f.field().getHintFinder()->isShown()) << c.name;
    }
}

} // namespace
