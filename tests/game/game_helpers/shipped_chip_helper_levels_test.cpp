// The shipped levels with chain bombs, generators and rising chips, loaded
// into a field with the shipped chips: the helpers find their chips and play
// the shipped scenes.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "behavior.h"
#include "chip.h"
#include "chip_manager.h"
#include "drawable.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_helpers/chain_bomb_helper.h"
#include "game_helpers/chip_generator_helper.h"
#include "game_helpers/chip_up_helper.h"
#include "game_level/game_field_effect.h"
#include "random.h"
#include "support/shipped_field.h"
#include "task_manager.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class ShippedChipHelperLevelsTest : public ZKTest::ShippedField
{
protected:
    ShippedChipHelperLevelsTest()
    {
        for (GameHelper* helper : helpers())
            level.addHelper(helper);
    }

    ~ShippedChipHelperLevelsTest() override
    {
        for (GameHelper* helper : helpers())
            level.removeHelper(helper);
    }

    std::vector<GameHelper*> helpers() { return {&chainBombs, &generators, &rising}; }

    // Loads the shipped level and lets its chips fly in and settle; the
    // helpers start it.
    void load(const std::string& resourceId)
    {
        loadShippedLevel(resourceId);
        chainBombs.startLevel();
        generators.startLevel();
        rising.startLevel();
    }

    static std::string count(Chip* bomb)
    {
        auto* scene = dynamic_cast<SceneDrawable*>(
            bomb->mBehaviors.findBehavior(28)->getOnIdleDrawables().getObjects().front());
        auto* node = static_cast<AE::TextSceneNode*>(scene->getScene()->findChild("#limit"));
        return std::string(node->getText().begin(), node->getText().end());
    }

    // Whether one of the chip's idle scenes plays that marker now.
    static bool plays(Chip* chip, const char* marker)
    {
        for (const Behavior* behavior : chip->mBehaviors)
            for (Drawable* drawable : const_cast<Behavior*>(behavior)->getOnIdleDrawables())
                if (auto* scene = dynamic_cast<SceneDrawable*>(drawable))
                    if (AE::Marker* found = scene->getScene()->findMarker(marker); found != nullptr && found->isPlaying())
                        return true;
        return false;
    }

    ChainBombHelper chainBombs;
    ChipGeneratorHelper generators;
    ChipUpHelper rising;
};

TEST_F(ShippedChipHelperLevelsTest, ChainBombsShowTheirCountAndTheirChainsFlyTheShippedScene)
{
    ZK::srand(5);
    load("level_6_lua");
    ASSERT_EQ(chainBombs.getBombs().size(), 2u);
    EXPECT_EQ(rising.getChips().size(), 2u);
    for (Chip* bomb : chainBombs.getBombs())
        EXPECT_EQ(count(bomb), "4");
    for (int move = 0; move < 4; ++move)
        chainBombs.onMove();
    EXPECT_EQ(chainBombs.getFlightCount(), 4);
    for (int i = 0; i < 600 && chainBombs.getFlightCount() > 0; ++i) {
        field->update(ZKTest::FieldFixture::kStep);
        renderer->getEffectList()->update(ZKTest::FieldFixture::kStep);
    }
    EXPECT_EQ(chainBombs.getFlightCount(), 0);
    EXPECT_FALSE(level.isLocked());
}

TEST_F(ShippedChipHelperLevelsTest, GeneratorsPlayTheirSceneAndMakeShippedStuffChips)
{
    ZK::srand(5);
    load("level_7_lua");
    ASSERT_EQ(generators.getGenerators().size(), 2u);
    for (int move = 0; move < 3; ++move) {
        for (Chip* generator : generators.getGenerators())
            EXPECT_FALSE(plays(generator, "generate"));
        generators.onMove();
    }
    for (Chip* generator : generators.getGenerators())
        EXPECT_TRUE(plays(generator, "generate"));
    int stuff = 0;
    for (Chip* chip : ChipManager::getInstance()->getChips())
        stuff += !chip->mDead && chip->hasBehavior(30) ? 1 : 0;
    EXPECT_EQ(stuff, 2);
}

TEST_F(ShippedChipHelperLevelsTest, ATimedLevelHoldsBombsAndARisingChip)
{
    load("level_8_lua");
    EXPECT_EQ(chainBombs.getBombs().size(), 2u);
    ASSERT_EQ(rising.getChips().size(), 1u);
    rising.onMove();
    for (int i = 0; i < 300 && field->getTaskManager()->hasTasks(); ++i)
        rising.update(ZKTest::FieldFixture::kStep);
    Chip* up = rising.getChips().begin()->first;
    EXPECT_TRUE(plays(up, "up"));
    for (Chip* bomb : chainBombs.getBombs())
        EXPECT_EQ(count(bomb), "10");
}

// Every level of the episode loads, settles, and starts with something to do
// for each of its chip goals: walls (1), tiles (2), falling targets to come
// (3), strong walls (5), rising chips (6).
TEST_F(ShippedChipHelperLevelsTest, EveryEpisodeLevelLoadsWithItsGoalsOnTheField)
{
    for (int n = 1; n <= 18; ++n) {
        SCOPED_TRACE("level_" + std::to_string(n));
        const std::string file = std::string(ZK_MEDIA_DIR) + "/levels/level_" + std::to_string(n) + ".lua";
        // The goals and targets as the file gives them.
        lua_State* L = luaL_newstate();
        const bool ran = luaL_loadfile(L, file.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0;
        if (!ran)
            lua_close(L);
        ASSERT_TRUE(ran) << file;
        lua_getglobal(L, "GameField");
        lua_getfield(L, -1, "TargetChips");
        const int targets = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        std::vector<int> goals;
        lua_getfield(L, -1, "LevelGoals");
        for (int i = 1; lua_istable(L, -1); ++i) {
            lua_rawgeti(L, -1, i);
            const bool more = lua_isnumber(L, -1) != 0;
            if (more && lua_tonumber(L, -1) != 0)
                goals.push_back(static_cast<int>(lua_tonumber(L, -1)));
            lua_pop(L, 1);
            if (!more)
                break;
        }
        lua_close(L);

        ZK::srand(7);
        load("level_" + std::to_string(n) + "_lua");
        int counts[7] = {};
        for (int y = 1; y <= field->getHeight(); ++y)
            for (int x = 0; x < field->getWidth(); ++x)
                if (const Cell* cell = field->getCell(x, y); cell != nullptr && cell->mSolidity > 1)
                    ++counts[2];
        for (Chip* chip : ChipManager::getInstance()->getChips()) {
            if (chip->mDead || chip->mBehaviors.countLevelGoals() <= 0)
                continue;
            const int kind = chip->hasBehavior(8) ? 3 : chip->hasBehavior(7) ? 5 : chip->hasBehavior(9) ? 6 : 1;
            ++counts[kind];
        }
        counts[3] += targets;
        for (int goal : goals) {
            ASSERT_TRUE(goal >= 1 && goal <= 6 && goal != 4) << "goal " << goal;
            EXPECT_GT(counts[goal], 0) << "goal " << goal << " has nothing to count";
        }
    }
}

// Every chip an episode level places stands, once the level has flown in
// and settled, in the cell its file gives it: the field drops a placed chip
// over an open cell before the refill, so a chip placed in mid-air would
// start elsewhere (at the bottom) than its level means.
TEST_F(ShippedChipHelperLevelsTest, EveryEpisodeLevelsPlacedChipsStandWhereItsFilePlacesThem)
{
    for (int n = 1; n <= 18; ++n) {
        SCOPED_TRACE("level_" + std::to_string(n));
        ZK::srand(7);
        ASSERT_TRUE(field->loadLevel("level_" + std::to_string(n) + "_lua"));
        std::vector<std::pair<Chip*, Cell*>> placed;
        for (int y = 1; y <= field->getHeight(); ++y)
            for (int x = 0; x < field->getWidth(); ++x)
                if (Cell* cell = field->getCell(x, y); cell->mChip != nullptr)
                    placed.emplace_back(cell->mChip, cell);
        settle();
        for (const auto& [chip, cell] : placed) {
            const Point at = chip->mPosition.toInt();
            EXPECT_TRUE(cell->mChip == chip && at.x == cell->mX && at.y == cell->mY)
                << "the chip placed at (" << int(cell->mX) << ", " << int(cell->mY) << ") stands at (" << at.x
                << ", " << at.y << ")";
        }
    }
}

// The new levels and scenes parse with the reference compiler and are well
// formed XML.
TEST(ShippedChipHelperContentTest, LevelsParseWithLuacAndScenesWithXmllint)
{
    if (std::system("command -v luac5.1 > /dev/null 2>&1") != 0 ||
        std::system("command -v xmllint > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "luac5.1 or xmllint is not installed";
    const std::string media = ZK_MEDIA_DIR;
    for (const char* file : {"levels/level_6.lua", "levels/level_7.lua", "levels/level_8.lua", "main_mode.lua",
                             "chips/chip_prototypes.lua", "packages/scenes.lua", "packages/default.lua"})
        EXPECT_EQ(std::system(("luac5.1 -p -- '" + media + "/" + file + "'").c_str()), 0) << file;
    for (const char* file : {"scenes/chain_twining_scene.xml", "scenes/chip_generator_scene.xml",
                             "scenes/chip_up_scene.xml"})
        EXPECT_EQ(std::system(("xmllint --noout '" + media + "/" + file + "'").c_str()), 0) << file;
}

} // namespace
