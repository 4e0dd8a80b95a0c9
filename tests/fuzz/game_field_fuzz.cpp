// Level files of any shape, loaded into a field as a level loads them, then
// 300 updates of a sixtieth of a second: the cells and chips fly in, fall
// and refill. The input's bytes, read again as a script, also click the field
// (points in field pixels, some off the field, left or right) and call the
// destruction operations the actions and helpers use on cells and pool chips
// they pick. The chip kinds and the field's tuning are fixed: they are
// content of their own, with fuzz targets of their own.
//
// The level's special-chip helpers (chain bombs, chip generators, rising
// chips) start on what the field loaded, as the main mode starts them, and
// hear of its moves, destroyed chips and neighbour hits as the main mode
// tells them; their chains fly in the field's effect list.
//
// The field stops the game on no level content by design. The harness runs
// the input first under an instruction budget (as the Lua target does) and
// keeps only inputs that finish within it, so the field's own load of the
// same text ends too; inputs that call on the generator, metatables or
// coroutines are left out, so a run depends on the input alone.
#include "application.h"
#include "behavior.h"
#include "chip.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "game_fuzz_support.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_helpers/chain_bomb_helper.h"
#include "game_helpers/chip_generator_helper.h"
#include "game_helpers/chip_up_helper.h"
#include "game_level/game_level.h"
#include "log_system.h"
#include "lua_budget.h"
#include "lua_script.h"
#include "modes/mode.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"
#include "timer_manager.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ZKFuzz::FuzzLevel;
using ZKFuzz::QuietMode;
using ZKFuzz::gTicks;
using ZKFuzz::kEmptyEffect;
using ZKFuzz::ticks;
using ZKFuzz::writeContent;

const char* const kConfig = "Parameters = { gridWidth = 8, gridHeight = 8 }\n";

const char* const kPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1 } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "ChainBomb", Behavior = { { Name = "ChainBomb", MultipleColors = 1 } } },
  { Name = "ChipGenerator", Behavior = { { Name = "ChipGenerator", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "FallingLevelGoal", Behavior = { { Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1 } } },
  { Name = "Magic", Selector = "AllChipsSameGroupSelector", Behavior = { { Name = "Simple", MultipleColors = 1 } } },
  { Name = "StrongWall", Behavior = { { Name = "StrongWall", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "CWall", Behavior = { { Name = "CWall", MultipleColors = 1, CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "Iced", Behavior = { { Name = "Simple", MultipleColors = 1 }, { Name = "IceChip1" } } },
  { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1 } } },
  { Name = "Stubborn", Behavior = { { Name = "Simple", MultipleColors = 1, OnDestroyActions = { "CanNotBeDestoyed" } } } },
  { Name = "Doomed", Behavior = { { Name = "Simple", OnIdleActions = { "CanNotBeDestoyed" } } } },
  { Name = "Chain", Behavior = { { Name = "Simple", MultipleColors = 1 },
                                 { Name = "Chain", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "StuffChip", Behavior = { { Name = "StuffChip", CanIterateWithGroup = 0 } } },
  { Name = "ChipUp", Behavior = { { Name = "ChipUp", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1 } } },
})";

// The level's special-chip helpers, told by the mode as the main mode tells
// them (move-limited: the bombs and generators count moves).
class HelperMode : public QuietMode
{
public:
    ChainBombHelper chainBombs;
    ChipGeneratorHelper generators;
    ChipUpHelper rising;

    void onMoveMade(const std::vector<ChipInfo>& group, const Point&) override
    {
        if (group.empty())
            return;
        chainBombs.onMove();
        generators.onMove();
        rising.onMove();
    }
    void onChipDestroyed(const ChipInfo& info) override
    {
        rising.onChipDestroyed(info);
        chainBombs.onChipDestroyed(info);
    }
    bool isChipBlocked(Chip* chip, Chip* neighbour) override { return generators.onNeighbourHit(chip, neighbour); }
};

// The level holding the harness's field, so the helpers reach it.
class HelperLevel : public FuzzLevel
{
public:
    GameField* getField() const override { return mFuzzField; }
    void setField(GameField* field) { mFuzzField = field; }

private:
    GameField* mFuzzField = nullptr;
};


// One step of the click script: two bytes of the input, taken in turn.
void playScript(GameField& field, const std::uint8_t* data, std::size_t size, int step)
{
    if (size == 0)
        return;
    const std::uint8_t a = data[(static_cast<std::size_t>(step) * 2) % size];
    const std::uint8_t b = data[(static_cast<std::size_t>(step) * 2 + 1) % size];
    std::vector<Chip*>& chips = field.getChips();
    Chip* chip = chips.empty() ? nullptr : chips[(a + b) % chips.size()];
    const int x = a % 10 - 1;
    const int y = b % 10 - 1;
    switch (a % 11) {
    case 0:
    case 1:
    case 2:
    case 3:
        // Points in field pixels, from a little left of and above the field to past it.
        field.onClickAt(ZK::Vector2(static_cast<float>(a) * 1.5f - 20.0f, static_cast<float>(b) * 1.6f - 20.0f),
                        (b & 1) != 0);
        break;
    case 4:
        field.onClick(Point(x, y));
        break;
    case 5:
        field.destroyChip(chip, (b & 1) != 0, (b & 2) != 0);
        break;
    case 6:
        field.popChipBehavior(chip, (b & 1) != 0, (b & 2) != 0);
        break;
    case 7:
        field.hitNeighbour(chip, chips.empty() ? nullptr : chips[b % chips.size()], (b & 1) != 0);
        break;
    case 8:
        field.reduceCell(field.getCell(x, y));
        field.spawnWaveEffect(field.getCell(x, y), b % 9);
        break;
    case 9:
        field.destroyChipInCellDelayed(static_cast<float>(b % 8) * 0.05f, x, y);
        field.destroyChipInCell(y, x, (b & 1) != 0);
        break;
    default:
        field.mixChips();
        field.startWobble(x, y, ZK::Vector2(0.3f, 0.1f), static_cast<float>(b % 4) * 0.1f);
        break;
    }
}

// Whether the level's chunk runs to its end within the budget.
bool runsWithinBudget()
{
    ZK::LuaState check;
    ZKFuzz::boundLuaState(check.getState());
    return ZK::loadLuaChunk(check.getState(), "level_lua", "default", false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == '\x1b')
        return 0; // precompiled chunks are trusted content
    for (const char* word : {"pcall", "random", "metatable", "newproxy", "coroutine", "collectgarbage"})
        if (text.find(word) != std::string::npos)
            return 0;
    static ZK::FileSystem* fileSystem = ZKFuzz::startFieldServices(kConfig, kPrototypes);
    ZKFuzz::writeInput("level.lua", data, size);
    fileSystem->setFileLocation("level_lua", "/level.lua", "default");
    if (!runsWithinBudget())
        return 0;

    gTicks = 1;
    HelperMode mode;
    HelperLevel level;
    level.setMode(&mode);
    for (GameHelper* helper : {static_cast<GameHelper*>(&mode.chainBombs), static_cast<GameHelper*>(&mode.generators),
                               static_cast<GameHelper*>(&mode.rising)})
        level.addHelper(helper);
    {
        GameField field(&level);
        GameFieldRenderer renderer(&field, field.getCellSize());
        field.setRenderer(&renderer);
        level.setField(&field);
        field.loadLevel("level_lua");
        mode.chainBombs.startLevel();
        mode.generators.startLevel();
        mode.rising.startLevel();
        for (int i = 0; i < 300; ++i) {
            ++gTicks;
            mode.rising.update(1.0f / 60.0f);
            field.update(1.0f / 60.0f);
            renderer.getEffectList()->update(1.0f / 60.0f);
            // Marks must stay countable whatever the level holds.
            if (i % 50 == 49)
                field.markGroup(field.getCell(i % 8, 1 + i % 8), (i & 1) != 0);
            if (i % 3 == 0)
                playScript(field, data, size, i / 3);
        }
        // The flights go with the renderer, before the helpers that hear of them.
        renderer.getEffectList()->clear();
        level.setField(nullptr);
    }
    for (GameHelper* helper : {static_cast<GameHelper*>(&mode.chainBombs), static_cast<GameHelper*>(&mode.generators),
                               static_cast<GameHelper*>(&mode.rising)})
        level.removeHelper(helper);
    level.setMode(nullptr);
    return 0;
}
