// Every shipped level's goals name what its field shows. The start dialog of
// each level, opened in the whole game over the shipped content, says each
// goal in the words of its kind, with the count of the pieces the goals
// panel counts for it (by what the placed chips are, their kinds' level-goal
// behaviours, not by what their kinds are called), beside the icon of its
// kind; and those pieces look like what the words and the icon name, while
// nothing else on the field looks like it. (GoalIconArtTest proves that each
// icon is the field's look of what its goal counts.)
#include "game/recorded_game_fixture.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "behavior.h"
#include "chip_manager.h"
#include "dialogs/play_level_window.h"
#include "drawable.h"
#include "game_helpers/goals_helper.h"
#include "game_properties.h"
#include "lua_script.h"
#include "modes/main_mode.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "string_utils.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace {

// What a goal kind says and shows, and the looks of the pieces it counts:
// sprites of "chips_sprites" for chips, and for the tiles goal the field's
// tile cells (cells of solidity above 1, drawn as tiles).
struct GoalLooks
{
    int kind;
    // The words, "%d" standing for the count.
    const char* words;
    // Of "targets_sprites".
    const char* icon;
    std::vector<const char*> chipLooks;
    bool tileCells = false;
};

// The storm's blue and orange tile chips look like the field's tiles: a
// piece of either look is a tile to the player.
const GoalLooks kGoalLooks[] = {
    {kGoalWalls, "Break %d walls", "s_walls_ui_p_psd", {"s_wall", "s_cwall"}},
    {kGoalTiles, "Clear %d tiles", "s_tiles_ui_p_psd", {"s_blue_cell", "s_orange_cell"}, true},
    {kGoalFalling, "Bring down %d diamonds", "s_falling_ui_p_psd", {"s_falling_goal"}},
    {kGoalStrongWalls, "Break %d strong walls", "s_strong_wall_ui_p_psd", {"s_strong_wall"}},
    {kGoalChipUp, "Raise %d chips", "s_chip_up_ui_p_psd", {"s_chip_up"}},
};

const GoalLooks* looksOf(int kind)
{
    for (const GoalLooks& looks : kGoalLooks)
        if (looks.kind == kind)
            return &looks;
    return nullptr;
}

// Two sprites draw the same picture: the same part of the same texture.
bool samePicture(const ZK::Sprite* a, const ZK::Sprite* b)
{
    return a != nullptr && b != nullptr && a->getSrcRectCount() > 0 && b->getSrcRectCount() > 0 &&
           a->getTexture(0) == b->getTexture(0) && a->getSrcRect(0) == b->getSrcRect(0);
}

// A sprite of a table, given back to the sprite manager when it goes.
struct TableSprite
{
    TableSprite(const char* file, const char* table)
        : sprite(ZK::SpriteManager<ZK::Sprite>::getInstance()->create(file, table))
    {
    }
    ~TableSprite() { ZK::SpriteManager<ZK::Sprite>::getInstance()->destroy(sprite); }
    TableSprite(const TableSprite&) = delete;
    TableSprite& operator=(const TableSprite&) = delete;

    ZK::Sprite* sprite;
};

// One piece the level places on its field.
struct Piece
{
    std::string what;
    // The goal the goals panel counts it toward (kGoalNone: none).
    int kind = kGoalNone;
    // The goal kind whose looks it shows (kGoalNone: none of them).
    int lookKind = kGoalNone;
};

class ShippedLevelGoalCountsTest : public ZKTest::RecordedGameTest
{
protected:
    void SetUp() override { start(1024, 768); }

    // The goal kind whose chip looks the chip kind's level-goal layer (or,
    // for a chip without one, its innermost layer) is drawn with.
    int lookKindOf(const ChipPrototype& prototype)
    {
        Behavior* shown = nullptr;
        for (Behavior* behavior : prototype.mBehaviors)
            if (shown == nullptr || (behavior->isLevelGoal() && !shown->isLevelGoal()))
                shown = behavior;
        if (shown == nullptr)
            return kGoalNone;
        const ZK::Sprite* sprite = nullptr;
        for (Drawable* drawable : shown->getOnIdleDrawables())
            if (auto* look = dynamic_cast<SpriteDrawable*>(drawable); look != nullptr && sprite == nullptr)
                sprite = look->getSprite();
        for (const GoalLooks& looks : kGoalLooks)
            for (const char* name : looks.chipLooks) {
                TableSprite reference("chips_sprites", name);
                if (samePicture(sprite, reference.sprite))
                    return looks.kind;
            }
        return kGoalNone;
    }

    // The chips and tiles the level places, read from its file.
    std::vector<Piece> piecesOf(const LevelInfo& level, int& fallingToCome)
    {
        std::vector<Piece> pieces;
        ZK::LuaState state;
        EXPECT_TRUE(state.load(level.getResourceId()));
        ZK::LuaStackGuard guard(state.getState());
        const ZK::LuaValue field = state.getGlobal("GameField");
        if (!field.isTable())
            return pieces;
        const ZK::LuaValue targets = field.getField("TargetChips");
        fallingToCome = targets.isNumber() ? static_cast<int>(targets.toFloat()) : 0;
        const ZK::LuaValue chips = field.getField("Chips");
        // Each entry's reads are taken off the stack again: Lua promises
        // room for only a few values.
        for (int i = 1; chips.isTable(); ++i) {
            ZK::LuaStackGuard entryGuard(state.getState());
            const ZK::LuaValue entry = chips.getAt(i);
            if (!entry.isTable())
                break;
            const ZK::LuaValue type = entry.getField("Type");
            Piece piece;
            piece.what = std::string("chip ") + (type.isString() ? type.toString() : "?");
            const ChipPrototype* prototype = ChipManager::getInstance()->findPrototype(type.isString() ? type.toString() : "");
            EXPECT_NE(prototype, nullptr) << piece.what << ": a kind of the chip prototypes";
            if (prototype != nullptr) {
                piece.kind = chipGoalKind(prototype->mBehaviors);
                piece.lookKind = lookKindOf(*prototype);
            }
            pieces.push_back(piece);
        }
        const ZK::LuaValue grid = field.getField("Grid");
        const ZK::LuaValue cells = grid.isTable() ? grid.getField("Cells") : grid;
        for (int i = 1; cells.isTable(); ++i) {
            ZK::LuaStackGuard entryGuard(state.getState());
            const ZK::LuaValue entry = cells.getAt(i);
            if (!entry.isTable())
                break;
            const ZK::LuaValue solidity = entry.getField("Solidity");
            if (!solidity.isNumber() || static_cast<int>(solidity.toFloat()) <= 1)
                continue;
            pieces.push_back({"a tile of solidity " + std::to_string(static_cast<int>(solidity.toFloat())), kGoalTiles, kGoalTiles});
        }
        return pieces;
    }
};

TEST_F(ShippedLevelGoalCountsTest, EachGoalNamesInWordsAndIconWhatTheFieldShows)
{
    auto* mode = static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(ChipManager::hasInstance());
    int levels = 0;
    for (int id = 0; mode->findLevelById(id) != nullptr; ++id) {
        LevelInfo* level = mode->findLevelById(id);
        SCOPED_TRACE(level->getFile());
        ++levels;

        int fallingToCome = 0;
        const std::vector<Piece> pieces = piecesOf(*level, fallingToCome);
        std::array<int, 2> goals = {kGoalNone, kGoalNone};
        {
            ZK::LuaState state;
            ASSERT_TRUE(state.load(level->getResourceId()));
            ZK::LuaStackGuard guard(state.getState());
            goals = readLevelGoals(state.getGlobal("GameField"));
        }

        auto dialog = std::make_unique<PlayLevelWindow>();
        dialog->setLevel(level, false);
        for (int i = 0; i < 2 && goals[i] != kGoalNone; ++i) {
            SCOPED_TRACE("goal " + std::to_string(i + 1));
            const GoalLooks* looks = looksOf(goals[i]);
            ASSERT_NE(looks, nullptr) << "a goal kind of " << goals[i];

            int counted = goals[i] == kGoalFalling ? fallingToCome : 0;
            for (const Piece& piece : pieces) {
                // Counted by the goal, the piece looks like what the goal
                // names; looking like it, it is counted by the goal.
                if (piece.kind == goals[i])
                    EXPECT_EQ(piece.lookKind, goals[i]) << piece.what << " counts toward the goal but looks unlike it";
                else if (piece.lookKind == goals[i])
                    ADD_FAILURE() << piece.what << " looks like what the goal names but does not count toward it";
                counted += piece.kind == goals[i] ? 1 : 0;
            }
            EXPECT_GT(counted, 0) << "a goal with nothing to count is met before the first move";

            AE::ISceneNode* panel = dialog->getRoot()->findChild(i == 0 ? "#target1" : "#target2");
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->isVisible());
            auto* text = dynamic_cast<AE::TextSceneNode*>(panel->findChild("#text"));
            ASSERT_NE(text, nullptr);
            std::string words = looks->words;
            words.replace(words.find("%d"), 2, std::to_string(counted));
            EXPECT_EQ(ZK::wstringToString(text->getText()), words);
            auto* icon = dynamic_cast<AE::SpriteSceneNode*>(panel->findChild("#icon"));
            ASSERT_NE(icon, nullptr);
            TableSprite reference("targets_sprites", looks->icon);
            EXPECT_TRUE(samePicture(icon->getSprite(), reference.sprite)) << "the icon is " << looks->icon;
        }
    }
    EXPECT_EQ(levels, 18);
}

} // namespace
