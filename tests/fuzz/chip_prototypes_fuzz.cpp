// Chip prototype files of any shape, loaded as the chip manager loads its own
// at start-up; then a chip of every prototype is made and hit until it has no
// behaviour left (ordinary hits first, forced ones when a behaviour refuses),
// its idle actions run in between, and the drop-rate choice runs over every
// prototype at the file's rates.
//
// A file that does not load or run, sets no table "ChipPrototypes" or holds
// an entry that is not a table or has no table "Behavior" stops the game by
// design, and so does a behaviour added by an action whose type no prototype
// has, and so does a particle drawable whose effect has no file (the harness
// has one effect, "fx"). The harness first runs the input under an
// instruction budget (as the Lua target does) and keeps only inputs that the
// game reads; it never hits a behaviour that would add an unknown type.
#include "application.h"
#include "behavior.h"
#include "chip.h"
#include "chip_manager.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "log_system.h"
#include "lua_budget.h"
#include "lua_script_2.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The one particle effect a drawable entry may name.
const char* const kEffect = "fx";
const char* const kEffectFile = "<root><ParticleFX><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
                                "<mMaxParticlesCount v=\"4\"/><mEmitterLifeTime v=\"0.2\"/></e0>"
                                "</mParticleEmitters></ParticleFX></root>";

const char* const kDrawableLists[] = {"OnIdleDrawables",  "OnSelectDrawables", "OnDestroyDrawables",
                                      "HotspotDrawables", "InGroupDrawables",  "OnDetonateDrawables"};

// Whether every particle drawable of the behaviours of the open "Behavior"
// table names the harness's effect.
bool effectsExist(ZK::LuaScript& check)
{
    bool exist = true;
    for (ZK::LuaScript::Iterator behavior = check.begin(); behavior != check.end(); ++behavior) {
        if (!check.openIteratedTable())
            continue;
        for (const char* list : kDrawableLists) {
            if (!check.openTable(list))
                continue;
            for (ZK::LuaScript::Iterator entry = check.begin(); entry != check.end(); ++entry) {
                if (!check.openIteratedTable())
                    continue;
                std::string type;
                std::string file;
                check.getStringAt(1, &type);
                check.getStringAt(2, &file);
                if (type == "ParticleFX" && file != kEffect)
                    exist = false;
                check.closeTable();
            }
            check.closeTable();
        }
        check.closeTable();
    }
    return exist;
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
        if (check.openTable("Behavior")) {
            readable = effectsExist(check);
            check.closeTable();
        } else {
            readable = false;
        }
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == '\x1b')
        return 0; // precompiled chunks are trusted content
    for (const char* word : {"pcall", "random", "metatable", "newproxy", "coroutine", "collectgarbage"})
        if (text.find(word) != std::string::npos)
            return 0;
    static ZK::FileSystem* fileSystem = [] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        new ZK::LogSystem();
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        auto* files = new ZK::FileSystem();
        new ZK::SoundManager();
        new ZK::ObjectFactory();
        new ZK::ParticleSystem();
        ZKFuzz::writeInput("fx.xml", reinterpret_cast<const std::uint8_t*>(kEffectFile), std::strlen(kEffectFile));
        files->setFileLocation(kEffect, "/fx.xml", "default");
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
    return 0;
}
