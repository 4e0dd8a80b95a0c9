// Making the chip manager over the shipped "chip_prototypes_lua" (the sound
// list, every prototype in its colours, each behaviour with its registry copy
// and its drawables' sprites, scenes and effects), against Lua 5.1 itself running the same file bare (a new state with the
// standard libraries, the chunk loaded and run, the state closed) as the
// floor. The construction benchmark also runs the bare file between its
// constructions, so both times come from the same run under the same machine
// load: bare_ms is that run's CPU time and per_bare the constructions' CPU
// time over it. The chip manager is deleted (and the registry emptied) outside
// the timing.
#include "behavior.h"
#include "chip_manager.h"
#include "config_manager.h"
#include "file_system.h"
#include "log_system.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "texture_manager.h"

#include <benchmark/benchmark.h>
#include <lua5.1/lua.hpp>
#include <time.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kFile = std::string(ZK_MEDIA_DIR) + "/chips/chip_prototypes.lua";

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void runBare()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadfile(L, kFile.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        std::abort();
    lua_close(L);
}

// The services the chip manager reads through, over the shipped media; the
// first construction loads the sounds of the list, which later ones find loaded.
struct Services
{
    Services() : media(ZK_MEDIA_DIR)
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        log = new ZK::LogSystem();
        files = new ZK::FileSystem();
        configuration = new ZK::ConfigManager();
        files->loadLocations();
        sound = new ZK::SoundManager();
        // The prototypes' drawables make their sprites, scenes and effects as
        // they load.
        factory = new ZK::ObjectFactory();
        particles = new ZK::ParticleSystem();
        textures = new ZK::TextureManager();
        sprites = new ZK::SpriteManager<ZK::Sprite>();
        ChipManager::createInstance();
        ChipManager::destroyInstance();
        clearBehaviorPrototypes();
    }
    ~Services()
    {
        delete sprites;
        delete textures;
        delete particles;
        delete factory;
        delete sound;
        delete configuration;
        delete files;
        delete log;
    }
    ZKTest::MediaRootOverride media;
    ZK::LogSystem* log;
    ZK::FileSystem* files;
    ZK::ConfigManager* configuration;
    ZK::SoundManager* sound;
    ZK::ObjectFactory* factory;
    ZK::ParticleSystem* particles;
    ZK::TextureManager* textures;
    ZK::SpriteManager<ZK::Sprite>* sprites;
};

void BM_ChipManagerConstruction(benchmark::State& state)
{
    Services services;
    double bare = 0.0;
    double made = 0.0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        ChipManager::createInstance();
        made += cpuSeconds() - start;
        state.PauseTiming();
        benchmark::DoNotOptimize(ChipManager::getInstance()->getPrototypes().size());
        ChipManager::destroyInstance();
        clearBehaviorPrototypes();
        const double bareStart = cpuSeconds();
        runBare();
        bare += cpuSeconds() - bareStart;
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare / iterations * 1e3;
    state.counters["per_bare"] = bare > 0.0 ? made / bare : 0.0;
}
BENCHMARK(BM_ChipManagerConstruction)->Unit(benchmark::kMillisecond);

void BM_Lua51RunsTheFileBare(benchmark::State& state)
{
    for (auto _ : state)
        runBare();
}
BENCHMARK(BM_Lua51RunsTheFileBare)->Unit(benchmark::kMillisecond);

} // namespace
