// The freezers' helper on a 5 x 5 field: how far and how deep a freeze
// reaches, which chips it skips, how ice breaks, the level keys it reads and
// the steps of a timed level.
#include "game_helpers/ice_helper.h"

#include "behavior.h"
#include "chip.h"
#include "chip_info.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "lua_script.h"
#include "sprite_manager.h"
#include "support/field_fixture.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <lauxlib.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::FieldFixture;
using ZKTest::RecordingMode;

const char* const kIcePrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Freezer", Behavior = { { Name = "Ice", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1,
                                     score = 50 } } },
  { Name = "IceChip1", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                                    { Name = "IceChip1", CanIterateWithGroup = 0, score = 20 } } },
  { Name = "IceChip2", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                                    { Name = "IceChip2", CanIterateWithGroup = 0, score = 30,
                                      OnDestroyActions = { "AddBehavior:IceChip1" } } } },
  { Name = "IceChip3", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                                    { Name = "IceChip3", CanIterateWithGroup = 0, score = 40,
                                      OnDestroyActions = { "AddBehavior:IceChip2" } } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, score = 20 } } },
}
)";

// The field's chips, no two neighbours of one colour but for the red pair at
// (0, 1) and (1, 1), with a freezer at (2, 3). The refill brings yellow
// pairs to the top row, so every click on (0, 1) destroys a group.
const std::vector<std::string> kOneFreezer = {"RRBGB", "BGMBG", "GBFGB", "BGBMG", "GMGBM"};

// Rows from the top: R G B M Y O simple chips, F a freezer, 1 2 3 a blue
// chip under that many ice layers, W a wall, '.' nothing, '#' no cell.
std::string level(const std::vector<std::string>& rows, const std::string& keys = std::string())
{
    std::string cells;
    std::string chips;
    for (int y = 1; y <= static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[y - 1].size()); ++x) {
            const char c = rows[y - 1][x];
            std::string type;
            switch (c) {
            case 'R': type = "Simple_R"; break;
            case 'G': type = "Simple_G"; break;
            case 'B': type = "Simple_B"; break;
            case 'M': type = "Simple_M"; break;
            case 'Y': type = "Simple_Y"; break;
            case 'O': type = "Simple_O"; break;
            case 'F': type = "Freezer"; break;
            case '1': type = "IceChip1_B"; break;
            case '2': type = "IceChip2_B"; break;
            case '3': type = "IceChip3_B"; break;
            case 'W': type = "Wall"; break;
            case '#':
                cells += "{PosX=" + std::to_string(x) + ",PosY=" + std::to_string(y) + ",Solidity=0},";
                continue;
            default: continue;
            }
            chips += "{Type='" + type + "',PosX=" + std::to_string(x) + ",PosY=" + std::to_string(y) + "},";
        }
    return "GameField = { Grid = { Cells = {" + cells + "} }, AvailableChips = { 'Simple_Y' }, Chips = {" + chips +
           "}, " + keys + " }\n";
}

// The mode of a level with the ice helper: it reads the level's keys,
// freezes after every move and asks the helper before every neighbour hit.
class IceMode : public RecordingMode
{
public:
    void loadLevel(ZK::LuaState& level) override
    {
        RecordingMode::loadLevel(level);
        ice->readLevel(level);
    }
    void onMoveMade(const std::vector<ChipInfo>& group, const Point& cell) override
    {
        RecordingMode::onMoveMade(group, cell);
        ice->spreadIfReady(group, cell);
    }
    bool isChipBlocked(Chip* chip, Chip* neighbour) override
    {
        RecordingMode::isChipBlocked(chip, neighbour);
        return ice->onNeighbourHit(chip, neighbour);
    }
    void onChipDestroyed(const ChipInfo& info) override
    {
        destroyed.push_back(info);
        RecordingMode::onChipDestroyed(info);
    }

    IceHelper* ice = nullptr;
    std::vector<ChipInfo> destroyed;
};

FieldFixture::Options iceOptions()
{
    FieldFixture::Options options;
    options.config = "Parameters = { gridWidth = 5, gridHeight = 5 }\n";
    options.prototypes = kIcePrototypes;
    return options;
}

class IceField
{
public:
    IceField() : f(iceOptions())
    {
        // The freezing rings ask the sprite service for their picture.
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        textures
            ->createTexture(ZK::Platform::PixelFormat::RGBA8, 8, 8, std::vector<unsigned char>(8 * 8 * 4, 255),
                            "ring8", "default")
            ->addRef();
        f.addFile("freezing_ring_sprites", "freezing_ring.lua", "s_freezing_ring = { Image0 = \"ring8\" }\n");
        helper = std::make_unique<IceHelper>();
        f.level().addHelper(helper.get());
        mode.ice = helper.get();
        f.level().setMode(&mode);
    }
    ~IceField()
    {
        f.level().setMode(nullptr);
        f.renderer().getEffectList()->clear();
        sprites.reset();
        textures.reset();
    }

    void load(const std::vector<std::string>& rows, const std::string& keys = std::string())
    {
        ASSERT_TRUE(f.loadLevel(level(rows, keys)));
        ASSERT_TRUE(f.finishAppearance());
        ASSERT_TRUE(f.settle());
    }

    Chip* chipAt(int x, int y) { return f.field().getCell(x, y)->mChip; }

    // One character per cell, rows from the top: '0' a plain chip, '1' to
    // '3' its ice layers, 'F' a freezer, 'W' anything else, '.' empty, '#'
    // no cell.
    std::string ice()
    {
        std::string text;
        for (int y = 1; y <= f.field().getHeight(); ++y) {
            for (int x = 0; x < f.field().getWidth(); ++x) {
                const Cell* cell = f.field().getCell(x, y);
                const Chip* chip = cell->mChip;
                if (cell->mSolidity == 0)
                    text += '#';
                else if (chip == nullptr || chip->mDead)
                    text += '.';
                else if (chip->hasBehavior(IceHelper::kFreezer))
                    text += 'F';
                else if (chip->hasBehavior(IceHelper::kIceLayer3))
                    text += '3';
                else if (chip->hasBehavior(IceHelper::kIceLayer2))
                    text += '2';
                else if (chip->hasBehavior(IceHelper::kIceLayer1))
                    text += '1';
                else if (chip->hasBehavior(1) && chip->mBehaviors.getCount() == 1)
                    text += '0';
                else
                    text += 'W';
            }
            text += y < f.field().getHeight() ? "/" : "";
        }
        return text;
    }

    int rings()
    {
        int count = 0;
        for (GameFieldEffect* effect : f.renderer().getEffectList()->getEffects())
            count += dynamic_cast<FreezingRingEffect*>(effect) != nullptr ? 1 : 0;
        return count;
    }

    FieldFixture f;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<IceHelper> helper;
    IceMode mode;
};

TEST(IceHelperTest, EveryMoveThatDestroysAGroupDeepensTheFreezersPlainNeighboursByOneLayer)
{
    IceField env;
    env.load(kOneFreezer);
    ASSERT_FALSE(env.helper->isTimed());
    ASSERT_EQ(env.helper->getRadius(), 5);
    EXPECT_EQ(env.ice(), "00000/00000/00F00/00000/00000");

    const char* const after[] = {"00000/00100/01F10/00100/00000", "00000/00200/02F20/00200/00000",
                                 "00000/00300/03F30/00300/00000"};
    for (int move = 0; move < 3; ++move) {
        env.f.field().onClick({0, 1});
        ASSERT_EQ(env.mode.count("onMoveMade"), move + 1);
        EXPECT_EQ(env.rings(), 1);
        ASSERT_TRUE(env.f.settle());
        EXPECT_EQ(env.ice(), after[move]);
        // The ring fades out.
        env.f.renderer().getEffectList()->update(FreezingRingEffect::kDuration);
        EXPECT_EQ(env.rings(), 0);
    }
    // The iced layers are the helper's own behaviours appended to the plain
    // chip, whose colour stays.
    const Chip* frozen = env.chipAt(3, 3);
    EXPECT_EQ(frozen->mBehaviors.getCount(), 2);
    EXPECT_EQ(frozen->mColor, env.chipAt(3, 1)->mColor);

    // A move that destroys nothing changes nothing; nor does a lone click.
    env.helper->spreadIfReady({}, {0, 1});
    env.f.field().onClick({4, 5});
    EXPECT_EQ(env.ice(), "00000/00300/03F30/00300/00000");
    // With every neighbour under three layers the freeze walks on.
    env.f.field().onClick({0, 1});
    ASSERT_TRUE(env.f.settle());
    EXPECT_EQ(env.ice(), "00100/01310/13F31/01310/00100");
}

TEST(IceHelperTest, TheRadiusBoundsHowFarAFreezeWalksThroughFullyFrozenChips)
{
    struct Case
    {
        const char* radius;
        const char* expected;
    } cases[] = {
        // Only the direct neighbours, though two of them are fully frozen.
        {"radius = 1", "00000/00000/F3300/10000/00000"},
        // One step through (1, 3), none through (2, 3).
        {"radius = 2", "00000/01000/F3300/11000/00000"},
        // Two steps through the frozen chips: (3, 3) is reached.
        {"radius = 3", "00000/01100/F3310/11100/00000"},
        {"radius = 0", "00000/00000/F3300/10000/00000"},
        {"radius = -4", "00000/00000/F3300/10000/00000"},
        // A huge radius walks no further than the field.
        {"radius = 1e30", "00000/01100/F3310/11100/00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        IceField env;
        env.load({"RGBMG", "GBMGB", "F33BG", "BGMBG", "GMGBM"}, c.radius);
        env.helper->spread();
        // The freezer's upper neighbour (0, 2) joins at once.
        std::string expected = c.expected;
        expected[6] = '1';
        EXPECT_EQ(env.ice(), expected);
    }
}

TEST(IceHelperTest, AChipFreezesOneLayerPerSpreadAndMarkedOrHitChipsNotAtAll)
{
    IceField env;
    env.load({"RGBMG", "GBMGB", "MFGFB", "BGMBG", "GMGBM"});
    env.chipAt(1, 2)->mMarked = true;
    env.chipAt(3, 4)->mHitThisUpdate = true;
    env.helper->spread();
    // (2, 3) lies between both freezers; (1, 2) was marked, (3, 4) hit.
    EXPECT_EQ(env.ice(), "00000/00010/1F1F1/01000/00000");
    EXPECT_EQ(env.rings(), 2);
    env.chipAt(1, 2)->mMarked = false;
    env.chipAt(3, 4)->mHitThisUpdate = false;
    env.helper->spread();
    EXPECT_EQ(env.ice(), "00000/01020/2F2F2/02010/00000");
}

TEST(IceHelperTest, FreezesStopAtHolesWallsAndOtherKindsAndNeverReachTheSpawnRow)
{
    IceField env;
    env.load({"RFBMG", "W3#GB", "MGBMG", "BGMBG", "GMGBM"}, "radius = 4");
    env.helper->spread();
    // Up from (1, 1) is the hidden spawn row; the wall neither freezes nor
    // passes the freeze on, the hole holds nothing.
    EXPECT_EQ(env.ice(), "1F100/W3#00/01000/00000/00000");
    for (int x = 0; x < 5; ++x) {
        const Chip* spawn = env.f.field().getCell(x, 0)->mChip;
        if (spawn != nullptr) {
            EXPECT_FALSE(spawn->hasBehavior(IceHelper::kIceLayer1)) << x;
        }
    }
}

TEST(IceHelperTest, APlainHitterBreaksIceAndFreezersButAWallOrIcedHitterDoesNot)
{
    struct Case
    {
        const char* name;
        char hitter;
        char neighbour;
        bool blocked;
        const char* after; // the neighbour's cell afterwards
    } cases[] = {
        {"plain on one layer", 'R', '1', true, "0"},
        {"plain on three layers", 'R', '3', true, "2"},
        {"plain on a freezer", 'R', 'F', true, "."},
        {"plain on plain", 'R', 'G', false, "0"},
        {"wall on ice", 'W', '2', false, "2"},
        {"iced on ice", '1', '2', false, "2"},
        {"freezer on ice", 'F', '2', false, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IceField env;
        std::string top = "GBMGB";
        top[0] = c.hitter;
        top[1] = c.neighbour;
        env.load({top, "BGBMG", "GMGBM", "BGMBG", "GMGBM"});
        Chip* neighbour = env.chipAt(1, 1);
        EXPECT_EQ(env.mode.isChipBlocked(env.chipAt(0, 1), neighbour), c.blocked);
        EXPECT_EQ(env.ice().substr(1, 1), c.after);
        // A freezer broken goes to the mode once, as the chip it was.
        const int told = c.neighbour == 'F' ? 1 : 0;
        ASSERT_EQ(static_cast<int>(env.mode.destroyed.size()), told);
        if (told == 1) {
            EXPECT_TRUE(env.mode.destroyed[0].hasAnyBehavior({IceHelper::kFreezer}));
        }
    }
}

TEST(IceHelperTest, AGroupDestroyedBesideAFreezerBreaksItAndTheModeHearsOfItOnce)
{
    IceField env;
    env.load({"RRFGB", "BG1BG", "GBMGB", "BGBMG", "GMGBM"});
    env.f.field().onClick({0, 1});
    int freezerReports = 0;
    for (const ChipInfo& info : env.mode.destroyed)
        freezerReports += info.hasAnyBehavior({IceHelper::kFreezer}) ? 1 : 0;
    EXPECT_EQ(freezerReports, 1);
    // The freezer is gone before the move's spread, so nothing froze, and
    // the iced chip under it kept its layer: the group never touched it.
    EXPECT_EQ(env.ice().substr(6, 5), "001" "00");
    EXPECT_EQ(env.rings(), 0);
}

TEST(IceHelperTest, ReadsTheLimitAsTheModeDoesAndTimesAnyTimerKind)
{
    struct Case
    {
        const char* keys;
        bool timed;
        int threshold;
    } cases[] = {
        {"LevelLimit = 60, LevelLimitType = 1", true, 57},
        // Only "LevelTime" given: the timer starts from it, and so does the ice.
        {"LevelTime = 60, LevelLimitType = 1", true, 57},
        {"LevelLimit = 30, LevelTime = 60, LevelLimitType = 1", true, 27},
        // Every kind but 0 runs on a timer.
        {"LevelLimit = 45, LevelLimitType = 2", true, 42},
        {"LevelLimit = 45.9, LevelLimitType = 1.5", true, 42},
        {"LevelLimit = 20", false, 0},
        {"LevelTime = 60", false, 0},
        {"LevelLimit = 1e30, LevelLimitType = 1", true, INT_MAX - 3},
        // No limit: the mode makes no timer, so the moves freeze.
        {"LevelLimit = 'sixty', LevelLimitType = 1", false, 0},
        {"LevelLimitType = 1", false, 0},
        {"LevelLimit = 0, LevelTime = 60, LevelLimitType = 1", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        IceHelper helper;
        ZK::LuaState state;
        ASSERT_EQ(luaL_dostring(state.getState(), ("GameField = { " + std::string(c.keys) + " }").c_str()), 0);
        helper.readLevel(state);
        EXPECT_EQ(helper.isTimed(), c.timed);
        EXPECT_EQ(helper.getThreshold(), c.threshold);
        EXPECT_EQ(helper.getRadius(), 5);
        EXPECT_EQ(lua_gettop(state.getState()), 0);
    }
    // A level without the table leaves the helper untimed.
    IceHelper helper;
    ZK::LuaState state;
    helper.readLevel(state);
    EXPECT_FALSE(helper.isTimed());
}

TEST(IceHelperTest, ATimedLevelFreezesEveryThreeSecondsAndAddedTimeMovesTheThresholdUp)
{
    IceField env;
    env.load(kOneFreezer, "LevelLimit = 60, LevelLimitType = 1");
    ASSERT_TRUE(env.helper->isTimed());
    EXPECT_EQ(env.helper->getThreshold(), 57);

    // Moves freeze nothing on a timed level.
    env.f.field().onClick({0, 1});
    ASSERT_TRUE(env.f.settle());
    EXPECT_EQ(env.ice(), "00000/00000/00F00/00000/00000");

    std::vector<int> spreads;
    int rings = env.rings();
    for (int second = 59; second >= 40; --second) {
        env.helper->onLimitChanged(second + 1, second);
        if (env.rings() != rings)
            spreads.push_back(second);
        rings = env.rings();
    }
    EXPECT_EQ(spreads, (std::vector<int>{57, 54, 51, 48, 45, 42}));
    EXPECT_EQ(env.helper->getThreshold(), 39);
    // Fifteen seconds bought at 40 land silently on the counter (55); its
    // next change re-bases the threshold three seconds below.
    env.helper->onLimitChanged(55, 54);
    EXPECT_EQ(env.helper->getThreshold(), 51);
    EXPECT_EQ(env.rings(), rings);
    for (int second = 53; second >= 51; --second)
        env.helper->onLimitChanged(second + 1, second);
    EXPECT_EQ(env.rings(), rings + 1);
    EXPECT_EQ(env.helper->getThreshold(), 48);

    // A move level's helper ignores the timer.
    IceHelper moves;
    moves.onLimitChanged(10, 0);
    EXPECT_EQ(moves.getThreshold(), 0);
}

TEST(IceHelperTest, OutsideALevelItDoesNothing)
{
    IceField env;
    env.load(kOneFreezer);
    IceHelper alone;
    alone.spread();
    std::vector<ChipInfo> group(1);
    alone.spreadIfReady(group, {0, 1});
    EXPECT_FALSE(alone.onNeighbourHit(env.chipAt(2, 2), env.chipAt(2, 3)));
    EXPECT_FALSE(alone.onNeighbourHit(nullptr, env.chipAt(2, 3)));
    EXPECT_EQ(env.ice(), "00000/00000/00F00/00000/00000");
}

} // namespace
