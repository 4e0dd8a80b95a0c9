// The bonus-chip fusion on the field fixture: the rules read from their Lua
// table, which group a rule takes and which chip it makes, the flight with
// its lock, hits and tiles, and what the mode hears when it ends.
#include "game_helpers/bonuses/bonus_chip_helper.h"

#include "behavior.h"
#include "chip.h"
#include "chip_info.h"
#include "game_field.h"
#include "sound_system/sound_manager.h"
#include "support/field_fixture.h"
#include "task_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::FieldFixture;
using ZKTest::RecordingMode;

// Colourless "Storm" keeps a score of its own, so it tells itself apart from
// "Storm_R", which also has colour 0.
const char* const kPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, score = 20 } } },
  { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1, score = 50 } } },
  { Name = "WaveHor", Behavior = { { Name = "WaveHor", MultipleColors = 1, score = 60 } } },
  { Name = "WaveVer", Behavior = { { Name = "WaveVer", MultipleColors = 1, score = 60 } } },
  { Name = "Star", Behavior = { { Name = "Star", MultipleColors = 1, score = 150 } } },
  { Name = "Storm", Behavior = { { Name = "Storm", MultipleColors = 1, score = 200 } } },
  { Name = "Storm", Behavior = { { Name = "Storm", score = 7 } } },
}
)";

constexpr int kSimple = 1;
constexpr int kBomb = 10;
constexpr int kWall = 4;
constexpr int kStar = 20;
constexpr int kStorm = 22;

// A 6 x 5 level drawn row by row from the top (row 1): R G B M Y O simple
// chips, 'b' a red bomb, 'h' and 'v' red horizontal and vertical waves, 'W'
// a wall, '.' nothing. `tiles` gives cells of solidity 3. The refill offers
// yellow chips.
std::string level(const std::vector<std::string>& rows, const std::vector<Point>& tiles = {})
{
    std::string text = "GameField = { Grid = { Cells = {";
    for (const Point& t : tiles)
        text += "{PosX=" + std::to_string(t.x) + ",PosY=" + std::to_string(t.y) + ",Solidity=3},";
    text += "} }, AvailableChips = { 'Simple_Y' }, Chips = {";
    for (int y = 1; y <= static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[y - 1].size()); ++x) {
            std::string type;
            switch (rows[y - 1][x]) {
            case 'R': type = "Simple_R"; break;
            case 'G': type = "Simple_G"; break;
            case 'B': type = "Simple_B"; break;
            case 'M': type = "Simple_M"; break;
            case 'Y': type = "Simple_Y"; break;
            case 'O': type = "Simple_O"; break;
            case 'b': type = "Bomb_R"; break;
            case 'h': type = "WaveHor_R"; break;
            case 'v': type = "WaveVer_R"; break;
            case 'W': type = "Wall"; break;
            default: continue;
            }
            text += "{Type='" + type + "',PosX=" + std::to_string(x) + ",PosY=" + std::to_string(y) + "},";
        }
    return text + "} }\n";
}

// Eight red chips in the two bottom rows' left part, blue and green around.
const std::vector<std::string> kEightRed = {"BGBGBG", "GBGBGB", "BGBGBG", "RRRRGB", "RRRRBG"};

const char* const kBombThenStar = R"(bonuses = {
  { needChips = { { type = "Simple", need = 5 } }, chipTypes = { "Bomb" } },
  { needChips = { { type = "Simple", need = 7 } }, chipTypes = { "Star" } },
})";

// The mode offers every clicked group to the helper and keeps what it hears.
class FusionMode : public RecordingMode
{
public:
    bool onGroupClicked(const Point& cell, const std::vector<Chip*>& group) override
    {
        RecordingMode::onGroupClicked(cell, group);
        return helper != nullptr && helper->tryFuse(cell, group);
    }
    void onMoveMade(const std::vector<ChipInfo>& group, const Point& cell) override
    {
        moves.push_back({group, cell});
        RecordingMode::onMoveMade(group, cell);
    }
    void onChipDestroyed(const ChipInfo& info) override
    {
        destroyed.push_back(info);
        RecordingMode::onChipDestroyed(info);
    }
    void addChipScore(const BehaviorInfo& info, Chip* chip) override
    {
        scores.push_back(info);
        RecordingMode::addChipScore(info, chip);
    }

    struct Move
    {
        std::vector<ChipInfo> group;
        Point cell;
    };
    BonusChipHelper* helper = nullptr;
    std::vector<Move> moves;
    std::vector<ChipInfo> destroyed;
    std::vector<BehaviorInfo> scores;
};

FieldFixture::Options fusionOptions()
{
    FieldFixture::Options options;
    options.prototypes = kPrototypes;
    options.sounds = {"fusion_chip_effect_sound", "tile_destroy_sound"};
    return options;
}

// The field fixture with a fusion helper in its level, reading `rules`.
class Fusion
{
public:
    explicit Fusion(const std::string& rules, const std::vector<std::string>& rows = kEightRed,
                    const std::vector<Point>& tiles = {})
    {
        f.addFile("rules_lua", "rules.lua", rules);
        helper = std::make_unique<BonusChipHelper>("rules_lua");
        f.level().addHelper(helper.get());
        mode.helper = helper.get();
        f.level().setMode(&mode);
        EXPECT_TRUE(f.loadLevel(level(rows, tiles)));
        EXPECT_TRUE(f.finishAppearance());
        EXPECT_TRUE(f.settle());
        mode.calls.clear();
    }
    ~Fusion() { f.level().setMode(&f.mode()); }

    Chip* chipAt(int x, int y) { return f.field().getCell(x, y)->mChip; }
    // The helper's and the field's frames, as the level runs them.
    void frames(int count, float dt = FieldFixture::kStep)
    {
        for (int i = 0; i < count; ++i) {
            helper->update(dt);
            f.step(1, dt);
        }
    }

    FieldFixture f{fusionOptions()};
    FusionMode mode;
    std::unique_ptr<BonusChipHelper> helper;
};

TEST(BonusChipHelperTest, TheFirstMatchingRuleMakesItsChipInTheClickedCell)
{
    struct Case
    {
        const char* name;
        const char* rules;
        std::vector<std::string> rows;
        Point click;
        int type;   // the new chip's behaviour
        int color;
        int score;  // tells "Storm" from "Storm_R"
    } cases[] = {
        // The order decides, not the size: eight chips meet both rules.
        {"Bomb_R", kBombThenStar, kEightRed, {1, 5}, kBomb, 0, 50},
        {"a diagonal wave need met by straight waves",
         R"(bonuses = { { needChips = { { type = "WaveDSide", need = 2 } }, chipTypes = { "Star" } } })",
         {"BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB", "hvRGBG"}, {2, 5}, kStar, 0, 150},
        {"any bonus", R"(bonuses = { { needChips = { { type = "AnyBonus", need = 2 } }, chipTypes = { "Star" } } })",
         {"BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB", "bRvGBG"}, {1, 5}, kStar, 0, 150},
        {"a table entry without multicolor makes Storm",
         R"(bonuses = { { needChips = { { type = "Simple", need = 3 } }, chipTypes = { { type = "Storm" } } } })",
         {"BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB", "GGGBOB"}, {0, 5}, kStorm, 0, 7},
        {"a plain string takes the colour letter",
         R"(bonuses = { { needChips = { { type = "Simple", need = 3 } }, chipTypes = { "Storm" } } })",
         {"BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB", "GGGBOB"}, {0, 5}, kStorm, 1, 200},
        {"multicolor 1 in a table",
         R"(bonuses = { { needChips = { { type = "Simple", need = 3 } },
                          chipTypes = { { type = "Storm", multicolor = 1 }, "Star" } } })",
         {"BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB", "GGGBOB"}, {2, 5}, kStorm, 1, 200},
        {"a rule without needs matches every group",
         R"(bonuses = { { chipTypes = { "Bomb" } } })",
         {"BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB", "GGBGBG"}, {0, 5}, kBomb, 1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fusion fusion(c.rules, c.rows);
        fusion.f.field().onClick(c.click);
        ASSERT_TRUE(fusion.helper->isFusing());
        fusion.frames(18);
        ASSERT_FALSE(fusion.helper->isFusing());
        Chip* made = fusion.chipAt(c.click.x, c.click.y);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->mBehaviors.getCount(), 1);
        EXPECT_TRUE(made->hasBehavior(c.type));
        EXPECT_EQ(made->mColor, c.color);
        EXPECT_EQ(made->mBehaviors.getObjects().front()->getScore(), c.score);
        EXPECT_EQ(made->mDestroyScheduled, 0);
    }
}

TEST(BonusChipHelperTest, GroupsNoRuleTakesGoAsUsual)
{
    struct Case
    {
        const char* name;
        const char* rules;
    } cases[] = {
        {"too few", R"(bonuses = { { needChips = { { type = "Simple", need = 9 } }, chipTypes = { "Bomb" } } })"},
        {"a need of 0", R"(bonuses = { { needChips = { { type = "Simple", need = 0 } }, chipTypes = { "Bomb" } } })"},
        {"another behaviour", R"(bonuses = { { needChips = { { type = "Bomb", need = 1 } }, chipTypes = { "Bomb" } } })"},
        {"one need unmet", R"(bonuses = { { needChips = { { type = "Simple", need = 2 }, { type = "Star", need = 1 } },
                                            chipTypes = { "Bomb" } } })"},
        {"no bonuses table", "rules = {}"},
        {"an empty bonuses table", "bonuses = {}"},
        {"a broken file", "bonuses = {"},
        // Only a rule without chip types: it is left out, not divided by.
        {"no chip types", R"(bonuses = { { needChips = { { type = "Simple", need = 2 } }, chipTypes = {} } })"},
        {"chip types of no kind", R"(bonuses = { { needChips = { { type = "Simple", need = 2 } }, chipTypes = { true } } })"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fusion fusion(c.rules);
        fusion.f.field().onClick({1, 5});
        EXPECT_FALSE(fusion.helper->isFusing());
        ASSERT_EQ(fusion.mode.moves.size(), 1u);
        EXPECT_EQ(fusion.mode.moves[0].group.size(), 8u);
        EXPECT_EQ(fusion.f.field().getCell(1, 5)->mChip, nullptr);
        EXPECT_FALSE(fusion.f.level().isLocked());
    }
}

TEST(BonusChipHelperTest, ARuleWithoutChipTypesIsLeftOutWhenRead)
{
    Fusion fusion(R"(bonuses = {
      { needChips = { { type = "Simple", need = 2 } }, chipTypes = {}, detonate = 1 },
      { needChips = { { type = "Simple", need = 2 } } },
      { needChips = { { type = "Simple", need = 3 } }, chipTypes = { "Star" } },
    })");
    ASSERT_EQ(fusion.helper->getRules().size(), 1u);
    EXPECT_EQ(fusion.helper->getRules()[0].needs[0].count, 3);
    fusion.f.field().onClick({1, 5});
    fusion.frames(18);
    Chip* made = fusion.chipAt(1, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->hasBehavior(kStar));
    EXPECT_EQ(made->mDestroyScheduled, 0);
}

TEST(BonusChipHelperTest, TheRulesReadAsWritten)
{
    Fusion fusion(R"(bonuses = {
      { needChips = { { type = "WaveDSide", need = 2 }, { type = "Nonsense", need = 4.9 }, 7, { need = 1 } },
        chipTypes = { "Bomb", { type = "Storm", multicolor = 0 }, { type = "Star", multicolor = 2 }, true },
        detonate = 3 },
      "not a rule",
      { chipTypes = { "Cross" }, detonate = 0 },
    })");
    const std::vector<FusionRule>& rules = fusion.helper->getRules();
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_TRUE(rules[0].detonate);
    ASSERT_EQ(rules[0].needs.size(), 3u);
    EXPECT_EQ(rules[0].needs[0].type, 11);
    EXPECT_EQ(rules[0].needs[0].count, 2);
    EXPECT_EQ(rules[0].needs[1].type, kSimple) << "an unknown name reads as Simple";
    EXPECT_EQ(rules[0].needs[1].count, 4);
    EXPECT_EQ(rules[0].needs[2].type, kSimple);
    ASSERT_EQ(rules[0].chipTypes.size(), 3u);
    EXPECT_EQ(rules[0].chipTypes[0].type, "Bomb");
    EXPECT_TRUE(rules[0].chipTypes[0].multicolor);
    EXPECT_EQ(rules[0].chipTypes[1].type, "Storm");
    EXPECT_FALSE(rules[0].chipTypes[1].multicolor);
    EXPECT_TRUE(rules[0].chipTypes[2].multicolor);
    EXPECT_FALSE(rules[1].detonate);
    EXPECT_TRUE(rules[1].needs.empty());
}

TEST(BonusChipHelperTest, TheFlightLocksTheLevelHitsNeighboursAndTakesTilesThenTheMoveIsReported)
{
    // Eight reds with a wall above the group and tiles under two of its cells.
    Fusion fusion(kBombThenStar, {"BGBGBG", "GBGBGB", "BWBGBG", "RRRRGB", "RRRRBG"}, {{0, 4}, {3, 5}, {5, 1}});
    FieldFixture& f = fusion.f;
    ASSERT_TRUE(fusion.chipAt(1, 3)->hasBehavior(kWall));
    const Chip* wall = fusion.chipAt(1, 3);
    std::vector<ZK::Vector2> starts;
    for (Chip* chip : f.field().getChips())
        if (!chip->mDead && chip->mColor == 0 && chip->hasBehavior(kSimple))
            starts.push_back(chip->mPosition);
    ASSERT_EQ(starts.size(), 8u);
    Chip* target = fusion.chipAt(1, 5);
    const uint64_t targetSerial = target->getSerial();

    f.field().onClick({1, 5});
    ASSERT_TRUE(fusion.helper->isFusing());
    EXPECT_EQ(fusion.helper->getTargetChip(), target);
    EXPECT_EQ(fusion.helper->getFusingChips().size(), 7u);
    EXPECT_TRUE(f.level().isLocked());
    EXPECT_FALSE(f.field().isFallingEnabled());
    EXPECT_FALSE(f.field().isRefillEnabled());
    EXPECT_TRUE(fusion.mode.moves.empty()) << "the move is told when the fusion ends";
    EXPECT_EQ(f.field().getCell(0, 4)->mSolidity, 2);
    EXPECT_EQ(f.field().getCell(3, 5)->mSolidity, 2);
    EXPECT_EQ(f.field().getCell(5, 1)->mSolidity, 3) << "away from the group";
    EXPECT_EQ(wall->mBehaviors.getCount(), 0) << "the wall took its hit";
    for (int x = 0; x < 4; ++x)
        for (int y = 4; y <= 5; ++y)
            EXPECT_EQ(f.field().getCell(x, y)->mChip, nullptr) << x << "," << y;

    // Halfway through every chip is halfway to the target; nothing refills.
    fusion.frames(1, 0.14f);
    EXPECT_TRUE(fusion.helper->isFusing());
    for (const Chip* chip : fusion.helper->getFusingChips()) {
        EXPECT_NEAR(chip->mPosition.x, (chip->mTarget.x + 1.5f) / 2.0f, 1e-4f);
        EXPECT_NEAR(chip->mPosition.y, (chip->mTarget.y + 5.5f) / 2.0f, 1e-4f);
    }
    EXPECT_EQ(f.field().getCell(0, 4)->mChip, nullptr);
    EXPECT_TRUE(f.level().isLocked());

    fusion.mode.scores.clear();
    fusion.mode.destroyed.clear();
    fusion.helper->update(0.14f);
    EXPECT_FALSE(fusion.helper->isFusing());
    // Each chip's behaviour is scored, each chip reported, one move at the clicked cell.
    EXPECT_EQ(fusion.mode.scores.size(), 8u);
    for (const BehaviorInfo& score : fusion.mode.scores) {
        EXPECT_EQ(score.type, kSimple);
        EXPECT_EQ(score.score, 10);
    }
    ASSERT_EQ(fusion.mode.destroyed.size(), 8u);
    ASSERT_EQ(fusion.mode.moves.size(), 1u);
    EXPECT_EQ(fusion.mode.moves[0].group.size(), 8u);
    EXPECT_EQ(fusion.mode.moves[0].cell, Point(1, 5));
    EXPECT_EQ(fusion.mode.count("onMoveMade"), 1);
    EXPECT_TRUE(target->mDead || target->getSerial() != targetSerial);
    EXPECT_FALSE(f.level().isLocked());
    EXPECT_TRUE(f.field().isFallingEnabled());
    EXPECT_TRUE(f.field().isRefillEnabled());
    Chip* made = fusion.chipAt(1, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->hasBehavior(kBomb));
    EXPECT_EQ(made->mPosition, ZK::Vector2(1.5f, 5.5f));
    EXPECT_TRUE(f.settle());
    EXPECT_EQ(fusion.chipAt(1, 5), made) << "the new chip stays put";
    EXPECT_FALSE(made->mDead);
}

// The cells a flying chip crosses are linked to it by the field's relinks;
// once the fusion ends the chips, no cell may still name one, or the next
// update's group pass writes into a slot the pool may hand out again.
TEST(BonusChipHelperTest, NoCellLinksAChipTheFusionEnded)
{
    Fusion fusion(kBombThenStar);
    FieldFixture& f = fusion.f;
    const auto staleLinks = [&] {
        std::string stale;
        for (int y = 0; y <= f.field().getHeight(); ++y)
            for (int x = 0; x < f.field().getWidth(); ++x)
                if (const Chip* chip = f.field().getCell(x, y)->mChip; chip != nullptr && chip->mDead)
                    stale += " " + std::to_string(x) + "," + std::to_string(y);
        return stale;
    };
    f.field().onClick({1, 5});
    ASSERT_TRUE(fusion.helper->isFusing());
    // Frames of half the flight: the last relink before the end finds the
    // chips halfway, linked in cells other than the target's.
    const float dt = BonusChipHelper::kFlightTime / 2.0f;
    bool ended = false;
    for (int frame = 0; frame < 6; ++frame) {
        fusion.helper->update(dt);
        ended = ended || !fusion.helper->isFusing();
        EXPECT_EQ(staleLinks(), "") << "after the helper's frame " << frame;
        f.step(1, dt);
        EXPECT_EQ(staleLinks(), "") << "after the field's frame " << frame;
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(f.settle());
}

TEST(BonusChipHelperTest, ATargetEndedInFlightDrawsNoChipAndTheFusionStillEnds)
{
    Fusion fusion(kBombThenStar);
    FieldFixture& f = fusion.f;
    f.field().onClick({1, 5});
    ASSERT_TRUE(fusion.helper->isFusing());
    // Ended as a queued destruction ends it: the pool's now, with no position to fly to.
    Chip* target = fusion.helper->getTargetChip();
    f.field().destroyChip(target, false, true);
    ASSERT_TRUE(target->mDead);
    fusion.helper->update(BonusChipHelper::kFlightTime / 2.0f);
    ASSERT_TRUE(fusion.helper->isFusing());
    for (const Chip* chip : fusion.helper->getFusingChips())
        EXPECT_EQ(chip->mPosition, chip->mTarget) << "still where it took off";
    const std::vector<Chip*> fusing = fusion.helper->getFusingChips();
    fusion.helper->update(BonusChipHelper::kFlightTime / 2.0f);
    EXPECT_FALSE(fusion.helper->isFusing());
    for (const Chip* chip : fusing)
        EXPECT_TRUE(chip->mDead);
    EXPECT_FALSE(f.level().isLocked());
    EXPECT_TRUE(f.settle());
}

// The pool hands an ended chip's slot to the next chip made: a chip made there
// while the group flies is none of the fusion's, whether the slot was the
// target's or a fusing chip's. It is not flown, ended, scored or reported;
// the rest of the fusion ends as it would without the ended chip.
TEST(BonusChipHelperTest, AChipMadeInTheSlotOfAnEndedFusionChipIsLeftAlone)
{
    struct Case
    {
        const char* name;
        bool target;  // else the first fusing chip
    } cases[] = {{"the target's slot", true}, {"a fusing chip's slot", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fusion fusion(kBombThenStar);
        FieldFixture& f = fusion.f;
        f.field().onClick({1, 5});
        ASSERT_TRUE(fusion.helper->isFusing());
        std::vector<Chip*> fusing = fusion.helper->getFusingChips();
        ASSERT_EQ(fusing.size(), 7u);
        Chip* ended = c.target ? fusion.helper->getTargetChip() : fusing.front();
        // Ended as a queued destruction ends it, then a chip made in its slot
        // and linked in a cell the group left.
        f.field().destroyChip(ended, false, true);
        ASSERT_TRUE(ended->mDead);
        Chip* made = f.chips().createChipByName("Simple_G", 3, 4, 1, {});
        ASSERT_EQ(made, ended);
        f.field().getCell(3, 4)->mChip = made;
        if (!c.target)
            fusing.erase(fusing.begin());
        std::vector<uint64_t> serials;
        for (const Chip* chip : fusing)
            serials.push_back(chip->getSerial());
        fusion.mode.scores.clear();
        fusion.mode.destroyed.clear();
        ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
        const std::size_t soundsBefore = sounds->getSoundHandles().size();

        fusion.helper->update(BonusChipHelper::kFlightTime / 2.0f);
        ASSERT_TRUE(fusion.helper->isFusing());
        EXPECT_EQ(made->mPosition, ZK::Vector2(3.5f, 4.5f)) << "not flown";
        for (const Chip* chip : fusing) {
            // Without a target the group stays where it took off; with its
            // target it is halfway there.
            const ZK::Vector2 expected =
                c.target ? chip->mTarget : (chip->mTarget + ZK::Vector2(1.5f, 5.5f)) * 0.5f;
            EXPECT_NEAR(chip->mPosition.x, expected.x, 1e-4f);
            EXPECT_NEAR(chip->mPosition.y, expected.y, 1e-4f);
        }

        fusion.helper->update(BonusChipHelper::kFlightTime / 2.0f);
        EXPECT_FALSE(fusion.helper->isFusing());
        EXPECT_FALSE(made->mDead) << "not ended";
        EXPECT_EQ(made->mPosition, ZK::Vector2(3.5f, 4.5f));
        EXPECT_EQ(f.field().getCell(3, 4)->mChip, made);
        // Ended (the new chip may take one's slot).
        for (std::size_t i = 0; i < fusing.size(); ++i)
            EXPECT_TRUE(fusing[i]->mDead || fusing[i]->getSerial() != serials[i]) << i;
        // Seven of the eight: the target and six fusing chips, or the seven
        // fusing chips without the target.
        EXPECT_EQ(fusion.mode.scores.size(), 7u);
        EXPECT_EQ(fusion.mode.destroyed.size(), 7u);
        for (const ChipInfo& info : fusion.mode.destroyed)
            EXPECT_NE(info.mChip, made) << "reported destroyed";
        ASSERT_EQ(fusion.mode.moves.size(), 1u);
        EXPECT_EQ(fusion.mode.moves[0].group.size(), 7u);
        EXPECT_EQ(fusion.mode.moves[0].cell, Point(1, 5));
        // The new chip takes its colour from the target: without it, the
        // rule's "Bomb" names no chip kind and the cell is left to the refill.
        Chip* bonus = fusion.chipAt(1, 5);
        if (c.target) {
            EXPECT_EQ(bonus, nullptr);
        } else {
            ASSERT_NE(bonus, nullptr);
            EXPECT_TRUE(bonus->hasBehavior(kBomb));
        }
        EXPECT_EQ(sounds->getSoundHandles().size(), soundsBefore + 1);
        EXPECT_FALSE(f.level().isLocked());
        EXPECT_TRUE(f.settle());
        EXPECT_FALSE(made->mDead);
    }
}

TEST(BonusChipHelperTest, ADetonatingRulesChipGoesOffAfterItsDelay)
{
    Fusion fusion(R"(bonuses = { { needChips = { { type = "Simple", need = 5 } }, chipTypes = { "Star" }, detonate = 1 } })");
    fusion.f.field().onClick({1, 5});
    fusion.helper->update(BonusChipHelper::kFlightTime);
    Chip* made = fusion.chipAt(1, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->hasBehavior(kStar));
    EXPECT_EQ(made->mDestroyScheduled, 1);
    EXPECT_TRUE(fusion.f.field().getTaskManager()->hasTasks());
    const uint64_t serial = made->getSerial();
    fusion.f.step(1, 1.1f);
    EXPECT_FALSE(made->mDead);
    fusion.f.step(1, 0.11f);
    EXPECT_TRUE(made->mDead || made->getSerial() != serial);
}

TEST(BonusChipHelperTest, TheFlightWaitsForTheFieldsTasksAndTheSoundPlaysAtTheEnd)
{
    Fusion fusion(kBombThenStar);
    fusion.f.field().onClick({1, 5});
    fusion.f.field().getTaskManager()->add(new DelayTask(1.0f));
    fusion.helper->update(0.5f);
    EXPECT_FLOAT_EQ(fusion.helper->getTimeLeft(), BonusChipHelper::kFlightTime);
    fusion.f.field().getTaskManager()->clear();
    ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
    const std::size_t before = sounds->getSoundHandles().size();
    fusion.helper->update(0.5f);
    EXPECT_FALSE(fusion.helper->isFusing());
    EXPECT_EQ(sounds->getSoundHandles().size(), before + 1);
}

} // namespace
