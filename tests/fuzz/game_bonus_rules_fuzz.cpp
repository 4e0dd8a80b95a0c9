// Fusion rule files ("main_mode_bonus_lua") of any shape, read by the fusion
// helper as the main mode makes it, then played on a fixed field: clicks
// across the grid offer their groups to the helper, which may fuse them, and
// the helper and the field run their frames in turn. Rules or none, the
// helper must never crash, and every fusion must end with the level
// unlocked.
//
// The harness runs the input first under an instruction budget (as the Lua
// target does) and keeps only inputs that finish within it, so the helper's
// own read of the same text ends too; inputs that call on the generator,
// metatables or coroutines are left out, so a run depends on the input alone.
#include "chip.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_fuzz_support.h"
#include "game_helpers/bonuses/bonus_chip_helper.h"
#include "lua_budget.h"
#include "lua_script.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using ZKFuzz::gTicks;

const char* const kConfig = "Parameters = { gridWidth = 6, gridHeight = 6 }\n";

// The kinds the shipped rules and common mistakes name; others make no chip.
const char* const kPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1 } } },
  { Name = "WaveDSide", Behavior = { { Name = "WaveDSide", MultipleColors = 1 } } },
  { Name = "WaveHor", Behavior = { { Name = "WaveHor", MultipleColors = 1 } } },
  { Name = "WaveVer", Behavior = { { Name = "WaveVer", MultipleColors = 1 } } },
  { Name = "Star", Behavior = { { Name = "Star", MultipleColors = 1 } } },
  { Name = "Storm", Behavior = { { Name = "Storm", MultipleColors = 1 } } },
  { Name = "Storm", Behavior = { { Name = "Storm" } } },
})";

// Two colours, so groups are large; a wall and tiles beside them.
const char* const kLevel = R"(GameField = {
  Grid = { Cells = { { PosX = 2, PosY = 6, Solidity = 3 }, { PosX = 4, PosY = 3, Solidity = 2 } } },
  AvailableChips = { "Simple_R", "Simple_G" },
  Chips = { { Type = "Wall", PosX = 3, PosY = 4 }, { Type = "Bomb_R", PosX = 0, PosY = 6 },
            { Type = "WaveHor_R", PosX = 1, PosY = 6 }, { Type = "WaveVer_G", PosX = 5, PosY = 6 } },
})";

// A mode that offers every clicked group to the helper.
class FusionMode : public ZKFuzz::QuietMode
{
public:
    bool onGroupClicked(const Point& cell, const std::vector<Chip*>& group) override
    {
        return helper != nullptr && helper->tryFuse(cell, group);
    }
    BonusChipHelper* helper = nullptr;
};

// A level that holds the field it is given.
class FieldLevel : public ZKFuzz::FuzzLevel
{
public:
    GameField* getField() const override { return field; }
    GameField* field = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ZKFuzz::skippedLuaChunk(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    static ZK::FileSystem* fileSystem = [] {
        ZK::FileSystem* files = ZKFuzz::startFieldServices(kConfig, kPrototypes);
        ZKFuzz::writeContent(files, "level_lua", "level.lua", kLevel);
        return files;
    }();
    ZKFuzz::writeInput("main_mode_bonus.lua", data, size);
    fileSystem->setFileLocation("main_mode_bonus_lua", "/main_mode_bonus.lua", "default");
    if (!ZKFuzz::runsWithinBudget("main_mode_bonus_lua"))
        return 0;

    gTicks = 1;
    FusionMode mode;
    FieldLevel level;
    level.setMode(&mode);
    {
        GameField field(&level);
        GameFieldRenderer renderer(&field, field.getCellSize());
        field.setRenderer(&renderer);
        level.field = &field;
        BonusChipHelper helper("main_mode_bonus_lua");
        level.addHelper(&helper);
        mode.helper = &helper;
        field.loadLevel("level_lua");
        for (const FusionRule& rule : helper.getRules())
            (void)rule.matches(field.getChips());
        for (int i = 0; i < 400; ++i) {
            ++gTicks;
            helper.update(1.0f / 60.0f);
            field.update(1.0f / 60.0f);
            if (i % 20 == 19 && !level.isLocked())
                field.onClick(Point(i / 20 % 6, 1 + i / 7 % 6));
        }
        // A flight left running is ended: the level must come back unlocked.
        if (helper.isFusing())
            helper.finishFusion();
        if (level.isLocked())
            std::abort();
        mode.helper = nullptr;
    }
    level.setMode(nullptr);
    return 0;
}
