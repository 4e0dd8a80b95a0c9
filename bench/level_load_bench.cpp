// A level's load on its loading job (the field and its renderer, the
// interface, the end-effect and level scenes, the mode's entry and the level
// start, then the wait for the job to end), against reading the files that
// load touches whole through the file system as the floor; and the CPU time
// of the level's first update and render after its load (the first update
// lays the level out). The level is the test fixture's: a 6 x 5 field, a level
// scene with its anchors, the interface layout, five end-effect scenes and
// an ambient tone; drawing goes to the recording device. Unloading is not
// timed.
#include "file_system.h"
#include "support/level_fixture.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>
#include <string>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What the load reads, by resource id.
const char* const kFiles[] = {
    "gamefield_lua",        "test_level_lua",        "test_level_scene_xml",     "test_background_xml",
    "ingame_interface_ui",  "win_effect_scene_xml",  "fail_effect_scene_xml",    "no_more_moves_effect_xml",
    "no_possible_moves_effect_xml", "time_up_xml",   "game_level_ambient_sound_1_sound",
    "explosion_orange_tile_fx",
};

void leave(ZKTest::LevelFixture& f)
{
    f.level().onDeactivate();
    f.level().setMode(&f.mode());
}

void BM_LevelLoadOnItsJob(benchmark::State& state)
{
    ZKTest::LevelFixture f;
    for (auto _ : state) {
        f.enterLevel();
        state.PauseTiming();
        if (!f.level().isLoaded())
            state.SkipWithError("the level did not load");
        leave(f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoadOnItsJob)->Unit(benchmark::kMillisecond);

void BM_ReadTheLevelFilesWhole(benchmark::State& state)
{
    ZKTest::LevelFixture f;
    for (auto _ : state) {
        for (const char* id : kFiles) {
            std::unique_ptr<ZK::File> file(ZK::FileSystem::getInstance()->open(id, "default"));
            if (file == nullptr) {
                state.SkipWithError(id);
                return;
            }
            char* bytes = ZK::readWholeFile(file.get());
            benchmark::DoNotOptimize(bytes);
            delete[] bytes;
        }
    }
}
BENCHMARK(BM_ReadTheLevelFilesWhole)->Unit(benchmark::kMillisecond);

// The first update and render after a load, in CPU time (against the 16.7 ms
// of a 60 Hz frame).
void BM_FirstFrameAfterTheLoad(benchmark::State& state)
{
    ZKTest::LevelFixture f;
    double cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        f.enterLevel();
        state.ResumeTiming();
        const double start = cpuSeconds();
        f.frames(1);
        cpu += cpuSeconds() - start;
        state.PauseTiming();
        leave(f);
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FirstFrameAfterTheLoad)->Unit(benchmark::kMillisecond);

} // namespace
