// Action keywords of any shape, one a line, built by createAction and run on
// the chips of a field as a level holds it: each action runs on one chip and
// its copy on another, the field updates a little after each, and at the end
// until its task queue is empty (or 20 seconds have passed). The chip kinds,
// the level and the field's tuning are fixed.
//
// Two kinds of keyword are left out, as content is trusted on them: a layer
// type without a registered layer (making one is a fatal error by design) and
// a scene effect naming a file on disk outside the game's content.
#include "action.h"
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
#include "game_level/game_level.h"
#include "log_system.h"
#include "modes/mode.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"
#include "task_manager.h"
#include "timer_manager.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ZKFuzz::FuzzLevel;
using ZKFuzz::QuietMode;
using ZKFuzz::gTicks;
using ZKFuzz::kEmptyEffect;
using ZKFuzz::ticks;
using ZKFuzz::writeContent;

const char* const kConfig = "Parameters = { gridWidth = 7, gridHeight = 7 }\n";

const char* const kPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1 } } },
  { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1, OnDestroyActions = { "Boom" } } } },
  { Name = "Star", Behavior = { { Name = "Star", MultipleColors = 1, OnDestroyActions = { "SuperStar" } } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1 } } },
  { Name = "ChipGenerator", Behavior = { { Name = "ChipGenerator", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "FallingLevelGoal", Behavior = { { Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1,
                                              OnIdleActions = { "DestroyIfFloorIsReached" } } } },
  { Name = "Storm", Behavior = { { Name = "Storm", OnDestroyActions = { "Storm:2,5" } } } },
  { Name = "Armored", Behavior = { { Name = "Simple", MultipleColors = 1 },
                                   { Name = "StuffChip", OnDestroyActions = { "CanNotBeDestoyed" } } } },
  { Name = "IceChip1", Behavior = { { Name = "Simple", MultipleColors = 1 }, { Name = "IceChip1" } } },
  { Name = "IceChip2", Behavior = { { Name = "Simple", MultipleColors = 1 },
                                    { Name = "IceChip2", OnDestroyActions = { "AddBehavior:IceChip1" } } } },
  { Name = "BlueCell", Behavior = { { Name = "CellBlue", CanIterateWithGroup = 0, LevelGoal = 1 } } },
  { Name = "OrangeCell", Behavior = { { Name = "CellOrange", CanIterateWithGroup = 0, LevelGoal = 1 } } },
})";

const char* const kLevel = R"(GameField = {
  Grid = { Cells = { {PosX = 0, PosY = 7, Solidity = 3}, {PosX = 3, PosY = 5, Solidity = 0},
                     {PosX = 3, PosY = 6, Solidity = 0}, {PosX = 5, PosY = 2, Solidity = 2},
                     {PosX = 6, PosY = 7, Solidity = 2} } },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B" },
  Chips = { {Type = "Bomb_R", PosX = 0, PosY = 6}, {Type = "Star_G", PosX = 1, PosY = 7},
            {Type = "Wall", PosX = 2, PosY = 7}, {Type = "Storm", PosX = 4, PosY = 7},
            {Type = "Armored_B", PosX = 5, PosY = 7}, {Type = "IceChip2_R", PosX = 6, PosY = 6},
            {Type = "FallingLevelGoal", PosX = 3, PosY = 1},
            {Type = "ChipGenerator", PosX = 1, PosY = 4, data = { limit = 3, radius = 1 }} },
}
)";

const char* const kScene = R"(<Scene>
  <Object type="Node" name="#n" filename="" tablename="">
    <Parameters X="0" Y="0" Z="0" angle="0" scaleX="1" scaleY="1" A="1" R="1" G="1" B="1" Enable="1"/>
    <frames loop="0"/>
  </Object>
  <markers><m name="init"><playList name="#n" from="0" to="6"/></m></markers>
</Scene>)";


// Whether the action may run here (see the top of the file).
bool runnable(const Action* action, ZK::FileSystem* files)
{
    if (auto* add = dynamic_cast<const AddBehavior*>(action))
        return hasBehaviorPrototype(add->getBehaviorType());
    if (auto* effect = dynamic_cast<const ShowEffectAction*>(action)) {
        const std::string& scene = effect->getScene();
        return files->hasFile("default", scene) || access(scene.c_str(), F_OK) != 0;
    }
    return true;
}

void step(GameField& field, int frames)
{
    for (int i = 0; i < frames; ++i) {
        ++gTicks;
        field.update(1.0f / 60.0f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ZK::FileSystem* fileSystem = [] {
        ZK::FileSystem* files = ZKFuzz::startFieldServices(kConfig, kPrototypes);
        writeContent(files, "level_lua", "level.lua", kLevel);
        writeContent(files, "fx_scene_xml", "fx_scene.xml", kScene);
        return files;
    }();

    std::vector<std::string> keywords;
    {
        std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
        std::string line;
        while (std::getline(lines, line) && keywords.size() < 16)
            keywords.push_back(line);
    }

    gTicks = 1;
    QuietMode mode;
    FuzzLevel level;
    level.setMode(&mode);
    {
        GameField field(&level);
        GameFieldRenderer renderer(&field, field.getCellSize());
        field.setRenderer(&renderer);
        field.loadLevel("level_lua");
        step(field, 240);
        for (std::size_t i = 0; i < keywords.size(); ++i) {
            std::unique_ptr<Action> action(createAction(keywords[i]));
            if (action == nullptr || !runnable(action.get(), fileSystem))
                continue;
            std::unique_ptr<Action> copy(action->clone());
            // Two chips of the field, chosen by the keyword.
            const std::size_t pick = keywords[i].size() * 7 + i;
            for (Action* run : {action.get(), copy.get()}) {
                Cell* cell = field.getCell(static_cast<int>(pick % 7), static_cast<int>(1 + (pick / 7) % 7));
                if (cell != nullptr && cell->mChip != nullptr && !cell->mChip->mDead)
                    run->execute(&field, cell->mChip);
                step(field, 12);
            }
        }
        for (int frame = 0; frame < 1200 && field.getTaskManager()->hasTasks(); ++frame)
            step(field, 1);
    }
    level.setMode(nullptr);
    return 0;
}
