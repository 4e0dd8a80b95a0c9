// Chip prototype files of any shape, loaded as the chip manager loads its own
// at start-up; then a chip of every prototype is made and hit until it has no
// behaviour left (ordinary hits first, forced ones when a behaviour refuses),
// its idle actions run in between, and the drop-rate choice runs over every
// prototype at the file's rates.
//
// Drawables are made as the prototypes load: the harness offers a sprite file
// "fz_sprites" (tables "t" in every colour and "a" without one, each with an
// animation), a scene "fz_scene" and an effect "fz_fx". Every chip is stepped
// and drawn in each of its states into a queue that draws nothing, so scene
// event texts play on their clocks.
//
// A file that does not load or run, sets no table "ChipPrototypes" or holds
// an entry that is not a table or has no table "Behavior" stops the game by
// design, and so does a behaviour added by an action whose type no prototype
// has, and a drawable naming a sprite file, sprite table, scene or effect
// that does not exist. The harness first runs the input under an instruction
// budget (as the Lua target does) and keeps only inputs that the game reads;
// it never hits a behaviour that would add an unknown type.
#include "animationeditor/scenenode.h"
#include "application.h"
#include "behavior.h"
#include "chip.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "log_system.h"
#include "lua_budget.h"
#include "lua_script_2.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kSuffixes[] = {"_R", "_G", "_B", "_M", "_Y", "_O"};
const char* const kDrawableLists[] = {"OnIdleDrawables",  "OnSelectDrawables",   "OnDestroyDrawables",
                                      "HotspotDrawables", "InGroupDrawables",     "OnDetonateDrawables"};

// The sprite tables of "fz_sprites".
const std::set<std::string>& spriteTables()
{
    static const std::set<std::string> tables = {"t", "t_R", "t_G", "t_B", "t_M", "t_Y", "t_O", "a"};
    return tables;
}

void writeContent(ZK::FileSystem* files)
{
    std::string sprites;
    for (const std::string& table : spriteTables())
        sprites += table + " = { Image0 = \"fz_image\", SrcRect0 = { 0, 0, 4, 4 }, Animation = { loop = 1, Frames = {\n"
                           "  { duration = 0.1, SrcRect0 = { 0, 0, 4, 4 } }, { duration = 0.1, SrcRect0 = { 4, 0, 8, 4 } } } } }\n";
    const std::string markers[] = {"m", "n", "n_R", "x", "init", "%s", "a%n"};
    std::string list;
    for (const std::string& m : markers)
        list += "<m name=\"" + m + "\"><playList name=\"dot\" from=\"0\" to=\"30\"/></m>";
    const std::string scene =
        "<Scene><Object type=\"Node\" name=\"dot\" filename=\"\" tablename=\"\"><Parameters X=\"0\" Y=\"0\" Z=\"0\" "
        "angle=\"0\" scaleX=\"1\" scaleY=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\" PivotPointX=\"0\" PivotPointY=\"0\" "
        "Enable=\"1\"/><frames loop=\"0\"><frame StartFrame=\"0\"><Attributes X=\"0\" Y=\"0\"/></frame><frame "
        "StartFrame=\"30\"><Attributes X=\"9\" Y=\"9\"/></frame></frames></Object><markers>" +
        list + "</markers></Scene>\n";
    const std::string effect = "<root><ParticleFX><mParticleEmitters sz=\"0\"/></ParticleFX></root>\n";
    const struct
    {
        const char* id;
        const char* file;
        const std::string& text;
    } content[] = {{"fz_sprites", "fz_sprites.lua", sprites}, {"fz_scene", "fz_scene.xml", scene},
                   {"fz_fx", "fz_fx.xml", effect}};
    for (const auto& c : content) {
        ZKFuzz::writeInput(c.file, reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
        files->setFileLocation(c.id, std::string("/") + c.file, "default");
    }
    // A white pixel: the sprites' image, read from its file whenever the
    // last sprite using it has let it go.
    static const std::uint8_t kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
        0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0x0f, 0x04, 0x00, 0x09, 0xfb, 0x03,
        0xfd, 0xfb, 0x5e, 0x6b, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    ZKFuzz::writeInput("fz_image.png", kPng, sizeof kPng);
    files->setFileLocation("fz_image", "/fz_image.png", "default");
}

// Whether a drawable entry the script is positioned on names only content
// that exists, in each colour suffix it will be read with.
bool drawableResolves(ZK::LuaScript& script, const std::vector<std::string>& suffixes)
{
    std::string type;
    std::string file;
    std::string table;
    int noSuffix = 0;
    script.getStringAt(1, &type);
    script.getStringAt(2, &file);
    script.getStringAt(3, &table);
    script.getIntAt(5, &noSuffix);
    if (type == "Scene")
        return file == "fz_scene";
    if (type == "ParticleFX")
        return file == "fz_fx";
    if (type != "Sprite" && type != "AnimSprite")
        return true;
    if (file != "fz_sprites")
        return false;
    for (const std::string& suffix : suffixes)
        if (spriteTables().count(table + (noSuffix != 0 ? std::string() : suffix)) == 0)
            return false;
    return true;
}

// Whether every drawable of the prototype entry the script is positioned on
// resolves, read as the chip manager reads it.
bool drawablesResolve(ZK::LuaScript& script)
{
    if (!script.openTable("Behavior"))
        return false;
    bool examined = false;
    bool multipleColors = false;
    for (ZK::LuaScript::Iterator behavior = script.begin(); behavior != script.end(); ++behavior) {
        if (examined || !script.openIteratedTable())
            continue;
        examined = true;
        script.getBool("MultipleColors", &multipleColors);
        script.closeTable();
    }
    const std::vector<std::string> prototypeSuffixes =
        multipleColors ? std::vector<std::string>(std::begin(kSuffixes), std::end(kSuffixes))
                       : std::vector<std::string>{std::string()};
    bool resolves = true;
    for (ZK::LuaScript::Iterator behavior = script.begin(); behavior != script.end(); ++behavior) {
        if (!script.openIteratedTable())
            continue;
        bool coloured = true;
        if (!script.getBool("MultipleColors", &coloured))
            coloured = true;
        const std::vector<std::string> suffixes = coloured ? prototypeSuffixes : std::vector<std::string>{""};
        for (const char* list : kDrawableLists) {
            if (!script.openTable(list))
                continue;
            for (ZK::LuaScript::Iterator entry = script.begin(); entry != script.end(); ++entry) {
                if (!script.openIteratedTable())
                    continue;
                resolves = drawableResolves(script, suffixes) && resolves;
                script.closeTable();
            }
            script.closeTable();
        }
        script.closeTable();
    }
    script.closeTable();
    return resolves;
}

// A queue of the field's sorted pass that draws nothing.
class NullQueue : public DrawableQueue
{
public:
    void addDrawable(Drawable* drawable, float, float) override { drawable->update(0.0f); }
};

// Steps and draws the chip in each of its states for a few frames.
void stepLooks(Chip* chip)
{
    NullQueue queue;
    FieldDrawContext context;
    const struct
    {
        bool marked, inGroup;
        int scheduled;
        float timer;
    } states[] = {{false, false, 0, 0.0f}, {true, false, 0, 0.0f}, {false, true, 0, 0.0f},
                  {false, false, 0, 1.0f}, {false, false, 1, 9.0f}};
    for (const auto& state : states) {
        chip->mMarked = state.marked;
        chip->mInGroup = state.inGroup;
        chip->mDestroyScheduled = state.scheduled;
        context.hotspotTimer = state.timer;
        for (int frame = 0; frame < 3; ++frame) {
            chip->mBehaviors.update(chip, 0.3f);
            chip->mBehaviors.render(&queue, context, chip, 0, 0);
        }
    }
    chip->playSceneAnimation("init");
    for (Behavior* behavior : chip->mBehaviors)
        for (Drawable* drawable : behavior->getOnDestroyDrawables()) {
            Drawable* copy = drawable->clone();
            copy->update(0.5f);
            delete copy;
        }
}

// Entries the game reads, as a count; -1 when the file stops the game.
int readableEntries()
{
    ZK::LuaScript check;
    ZKFuzz::boundLuaState(check.getState());
    if (!check.load("chip_prototypes_lua", "default") || !check.openTable("ChipPrototypes"))
        return -1;
    int entries = 0;
    bool readable = true;
    for (ZK::LuaScript::Iterator it = check.begin(); it != check.end(); ++it) {
        ++entries;
        if (!readable || !check.openIteratedTable()) {
            readable = false;
            continue;
        }
        if (!drawablesResolve(check))
            readable = false;
        check.closeTable();
    }
    return readable ? entries : -1;
}

bool addsUnknownType(const ActionsGroup& actions)
{
    for (const Action* action : actions)
        if (const auto* add = dynamic_cast<const AddBehavior*>(action))
            if (!hasBehaviorPrototype(add->getBehaviorType()))
                return true;
    return false;
}

// Whether running the chip's idle actions, or hitting its outermost behaviour,
// could add a behaviour of a type that no prototype has.
bool addsUnknownType(Chip* chip)
{
    for (Behavior* behavior : chip->mBehaviors)
        if (addsUnknownType(behavior->getOnIdleActions()))
            return true;
    return chip->mBehaviors.getCount() > 0 && addsUnknownType(chip->mBehaviors.getObjects().back()->getOnDestroyActions());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ZKFuzz::skippedLuaChunk(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    static ZK::FileSystem* fileSystem = [] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        new ZK::LogSystem();
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        auto* files = new ZK::FileSystem();
        new ZK::SoundManager();
        new ZK::ObjectFactory();
        new ZK::ParticleSystem();
        new ZK::TextureManager();
        new ZK::SpriteManager<ZK::Sprite>();
        writeContent(files);
        return files;
    }();
    ZKFuzz::writeInput("chip_prototypes.lua", data, size);
    fileSystem->setFileLocation("chip_prototypes_lua", "/chip_prototypes.lua", "default");
    const int entries = readableEntries();
    if (entries < 0 || entries > 64)
        return 0;

    ChipManager::createInstance();
    ChipManager* manager = ChipManager::getInstance();
    float total = 0.0f;
    for (const auto& entry : manager->getPrototypes()) {
        manager->getAvailablePrototypes()[entry.first] = entry.second;
        total += entry.second->mDropRate;
    }
    manager->setTotalDropRate(total);
    manager->buildSimpleList();
    for (int i = 0; i < 8; ++i)
        manager->createChip(0.5f, 0.5f);

    std::vector<std::string> names;
    for (const auto& entry : manager->getPrototypes())
        names.push_back(entry.first);
    for (const std::string& name : names) {
        Chip* chip = manager->createChipByName(name, 1, 2, 0, {});
        // Every prototype makes chips by its name; the empty name and "Random"
        // ask for the drop-rate choice instead, which may have none.
        if (chip == nullptr && !name.empty() && name != "Random")
            std::abort();
        if (chip == nullptr)
            continue;
        stepLooks(chip);
        // An action may add a behaviour on every hit; a few dozen hits are enough.
        for (int hit = 0; hit < 64 && chip->mBehaviors.getCount() > 0; ++hit) {
            if (addsUnknownType(chip))
                break;
            chip->mBehaviors.runIdleActions(nullptr, chip, 0.1f);
            if (addsUnknownType(chip))
                break;
            const BehaviorInfo info = chip->mBehaviors.detonate(nullptr, chip, false);
            if (info.type == 0 && !addsUnknownType(chip))
                chip->mBehaviors.detonate(nullptr, chip, true);
        }
        chip->mDead = true;
    }
    ChipManager::destroyInstance();
    clearBehaviorPrototypes();
    ChipSelector::clearRegistry();
    return 0;
}
