// Level files of any shape, loaded into a field as a level loads them by the
// game's main mode, which builds its level helpers (goals, score bar, limit,
// score texts, wave turns, chain bombs, chip generators, rising chips) from
// what the file asks and sets them up for the attempt; then 300 updates of a
// sixtieth of a second, helpers and field effects included: the cells and
// chips fly in, fall and refill, the limit's intro plays, chains fly. The
// input's bytes, read again as a script, also click the field (points in
// field pixels, some off the field, left or right) and call the destruction
// operations the actions and helpers use on cells and pool chips they pick.
// The chip kinds and the field's tuning are fixed: they are content of their
// own, with fuzz targets of their own; the helpers' panels are the shipped
// ones, and the mode's tree is one level whose file is the input.
//
// The field stops the game on no level content by design. The harness runs
// the input first under an instruction budget (as the Lua target does) and
// keeps only inputs that finish within it, so the field's and the mode's own
// loads of the same text end too; inputs that call on the generator,
// metatables or coroutines are left out, so a run depends on the input alone.
#include "application.h"
#include "behavior.h"
#include "chip.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "dialogs/dialog_window_manager.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "game_fuzz_support.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "game_level/game_level.h"
#include "log_system.h"
#include "lua_budget.h"
#include "lua_script.h"
#include "lua_script_2.h"
#include "game_state_manager.h"
#include "lex_binder.h"
#include "modes/main_mode.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"
#include "ui/ui_manager.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"
#include "timer_manager.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ZKFuzz::FuzzLevel;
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
        // Any pool chip, ended ones too: a hit leaves an ended chip alone.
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

// The level an input plays in: it holds the harness's field, which its
// helpers reach through it.
class ModeLevel : public FuzzLevel
{
public:
    GameField* getField() const override { return mFixtureField; }
    GameField* mFixtureField = nullptr;
};

// The main mode's tree: one level, whose resource is the input's.
const char* const kTree = "episodes = { { mapScene = \"map\", parts = { { levels = { { file = \"level\" } } } } } }\n";

// The shipped content the field's art and the helpers' panels come from: its
// folders are copied next to the inputs and their package files read.
const char* const kShippedFolders[] = {"art", "scenes", "ui", "fonts", "packages"};
const char* const kShippedPackages[] = {"/packages/art.lua", "/packages/fonts.lua", "/packages/scenes.lua",
                                        "/packages/made_scenes.lua", "/packages/ui.lua"};

// The services the mode and its helpers add to the field's, made once: the
// textures and sprites of the field's art and the helpers' scenes (never
// drawn), the command registry and UI manager of the limit's panel, the
// dialog manager of the boosters panel's buy window, and the state manager,
// whose level is the one each input plays in. The mode's
// tree is written next to the inputs.
GameStateManager* startModeServices(ZK::FileSystem* files)
{
    const std::filesystem::path media = std::filesystem::path(ZK_FUZZ_CORPUS_DIR) / ".." / ".." / ".." / "media";
    for (const char* folder : kShippedFolders)
        std::filesystem::copy(media / folder, std::filesystem::path(ZKFuzz::scratchFolder()) / folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    for (const char* package : kShippedPackages) {
        files->setFileLocation(package, package, "default");
        ZK::LuaScript list;
        std::string name;
        if (!list.load(package, "default") || !list.getString("name", &name) || !list.openTable("filelist"))
            std::abort(); // the harness needs the shipped packages
        for (ZK::LuaScript::Iterator it = list.begin(); it != list.end(); ++it) {
            std::string id;
            std::string path;
            if (list.openIteratedTable()) {
                list.getString("name", &id);
                list.getString("filename", &path);
                list.closeTable();
                files->setFileLocation(id, path, name);
            }
        }
        list.closeTable();
    }
    writeContent(files, "main_mode_lua", "main_mode.lua", kTree);

    new ZK::TextureManager();
    new ZK::SpriteManager<ZK::Sprite>();
    new ZK::RenderSystem(nullptr);
    new ZK::LexBindedFunctionManager();
    new ZK::UIManager();
    // The boosters panel's buy window registers with it.
    new DialogWindowManager();
    auto* manager = new GameStateManager();
    // Each input's level takes the place of the manager's own.
    delete manager->getLevel();
    return manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ZKFuzz::skippedLuaChunk(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    static ZK::FileSystem* fileSystem = ZKFuzz::startFieldServices(kConfig, kPrototypes);
    ZKFuzz::writeInput("level.lua", data, size);
    fileSystem->setFileLocation("level_lua", "/level.lua", "default");
    if (!ZKFuzz::runsWithinBudget("level_lua"))
        return 0;

    static GameStateManager* manager = startModeServices(fileSystem);

    gTicks = 1;
    auto* level = new ModeLevel();
    manager->addState(level);
    // The shipped level scene, whose anchors place the helpers.
    level->setLevelScene("level_field_1_scene_xml");
    {
        MainMode mode("");
        mode.selectLevel(0, 0, 0);
        level->setMode(&mode);
        GameField field(level);
        GameFieldRenderer renderer(&field, field.getCellSize());
        field.setRenderer(&renderer);
        level->mFixtureField = &field;
        // As the level starts it: the field's load builds the helpers, then
        // the mode sets them up for the attempt.
        field.loadLevel("level_lua");
        mode.prepareLevel();
        for (int i = 0; i < 300; ++i) {
            ++gTicks;
            field.update(1.0f / 60.0f);
            for (GameHelper* helper : std::vector<GameHelper*>(level->getHelpers()))
                helper->update(1.0f / 60.0f);
            renderer.getEffectList()->update(1.0f / 60.0f);
            ZK::UIManager::getInstance()->update();
            // Marks must stay countable whatever the level holds.
            if (i % 50 == 49)
                field.markGroup(field.getCell(i % 8, 1 + i % 8), (i & 1) != 0);
            if (i % 3 == 0)
                playScript(field, data, size, i / 3);
        }
        // Leaving the level deletes the helpers.
        mode.onStateLeft("GameLevel");
        level->setMode(nullptr);
        level->mFixtureField = nullptr;
    }
    delete level;
    // The frame after: the UI manager deletes the limit panel released with
    // its helper, and the frame's end the textures nothing holds any more
    // (there is no device to upload to).
    ZK::UIManager::getInstance()->update();
    // The dialog manager frees the buy window the boosters panel released.
    DialogWindowManager::getInstance()->update(0.0f);
    ZK::UIManager::getInstance()->update();
    ZK::TextureManager::getInstance()->deleteScheduled();
    return 0;
}
