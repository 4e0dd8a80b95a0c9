#pragma once
// What the game's field targets share: a clock the target moves by hand, a
// mode that answers as the base does, a level that only holds the field, and
// content files written next to the inputs.
#include "application.h"
#include "behavior.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "game_level/game_level.h"
#include "log_system.h"
#include "lua_budget.h"
#include "lua_script.h"
#include "modes/mode.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"
#include "timer_manager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace ZKFuzz {

// A particle effect without emitters: the effects the content names.
inline const char* const kEmptyEffect = "<root><ParticleFX><mParticleEmitters sz=\"0\"/></ParticleFX></root>";

// The ticks the clock source reads; the target moves them.
inline int64_t gTicks = 1;
inline int64_t ticks()
{
    return gTicks;
}

// A mode that answers as the base does; the field's calls only need to land.
class QuietMode : public Mode
{
public:
    void save(AE::DataStream&) override {}
    void load(AE::DataStream&) override {}
    bool isLevelStarted() override { return false; }
};

class FuzzLevel : public GameLevel
{
public:
    void load() override {}
    void unload() override {}
    void update(float) override {}
    void render() override {}
    std::string getName() const override { return "GameLevel"; }
};

// Writes `text` as the file `name` and lists it as the resource `id`.
inline void writeContent(ZK::FileSystem* files, const std::string& id, const std::string& name,
                         const std::string& text)
{
    writeInput(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    files->setFileLocation(id, "/" + name, "default");
}

// The services a field needs, made once for the whole run over a scratch
// media folder: the clock above, the log, the object factory, the file system
// (with the field's tuning `config`, the chip kinds `prototypes` and empty
// effects for the names the field and its hint take), sound on the null
// back end, the particle system and the chip manager. The chip kinds and the
// registries they fill go before the leak check at exit.
inline ZK::FileSystem* startFieldServices(const char* config, const char* prototypes)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    ZK::setClockSource(&ticks, 1000);
    new ZK::LogSystem();
    new ZK::ObjectFactory();
    mediaRoot = scratchFolder() + "/";
    auto* files = new ZK::FileSystem();
    new ZK::SoundManager();
    auto* particles = new ZK::ParticleSystem();
    particles->setUpdateEnabled(false);
    writeContent(files, "gamefield_lua", "gamefield.lua", config);
    writeContent(files, "chip_prototypes_lua", "chip_prototypes.lua", prototypes);
    for (const char* effect :
         {"wave_hor_fx", "wave_ver_fx", "wave_tl_fx", "wave_tr_fx", "hint_fx", "explosion_orange_tile_fx"})
        writeContent(files, effect, std::string(effect) + ".xml", kEmptyEffect);
    ChipManager::createInstance();
    std::atexit([] {
        ChipManager::destroyInstance();
        clearBehaviorPrototypes();
        ChipSelector::clearRegistry();
    });
    return files;
}

// Whether the chunk `resourceId` runs to its end within the budget.
inline bool runsWithinBudget(const std::string& resourceId)
{
    ZK::LuaState check;
    boundLuaState(check.getState());
    return ZK::loadLuaChunk(check.getState(), resourceId, "default", false);
}

} // namespace ZKFuzz
