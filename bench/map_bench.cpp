// The episode map of a generated list of 60 levels in 8 parts (so 8
// blockers: one before every part but the first, and one before the next
// episode), its scene written by the scene maker's map writer, over the
// shipped map content: the map's load on its loading job (scene, level
// buttons, blockers, avatar, award scenes, camera, interface and commands)
// in wall time from the request to the loaded flag, against reading the
// files that load touches whole; and one frame of the loaded map (update and
// render on a device that only takes the vertices) in main-thread CPU.
#include "bench_engine.h"
#include "dialogs/dialog_window_manager.h"
#include "engine_allocators.h"
#include "fast_sprite.h"
#include "file_system.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "job_manager.h"
#include "lex_binder.h"
#include "map/main_mode_map_state.h"
#include "map_scenes.h"
#include "modes/main_mode.h"
#include "null_render_device.h"
#include "quad_frame.h"
#include "store/store.h"
#include "timer_manager.h"
#include "tutorial/tutorial_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kParts = 8;
constexpr int kLevels = 60;

// The generated level list: 60 levels in 8 parts on "bench_map_xml", and a
// second episode of one level, so that the last blocker has a part to guard.
std::vector<ZKScene::MapEpisode> benchEpisodes()
{
    std::vector<ZKScene::MapEpisode> episodes(2);
    episodes[0].sceneId = "bench_map_xml";
    int level = 0;
    for (int p = 0; p < kParts; ++p) {
        ZKScene::MapPart part;
        part.openMarker = "open_" + std::to_string(p);
        const int count = kLevels / kParts + (p < kLevels % kParts ? 1 : 0);
        for (int i = 0; i < count; ++i)
            part.levels.push_back("bench_level_" + std::to_string(level++));
        episodes[0].parts.push_back(part);
    }
    episodes[1].sceneId = "bench_map_2_xml";
    episodes[1].parts.push_back({"", {"bench_level_" + std::to_string(level)}});
    return episodes;
}

// What the load reads, by resource id (the pictures aside).
const char* const kFiles[] = {
    "bench_map_xml",   "level_scene_xml", "award_star_xml",   "award_silver_xml", "player_scene_xml",
    "blocker_scene_xml", "map_interface_ui", "map_interface_scene_xml", "map_sprites",
};

// The shipped media with the generated list and map, the services of the
// map and its interface in the application's order, and the main mode with
// its map state.
struct MapBench : ZKBench::BenchEngine
{
    MapBench() : BenchEngine("bench_map_xml", "/scenes/bench_map.xml")
    {
        const std::vector<ZKScene::MapEpisode> episodes = benchEpisodes();
        root.write("scenes/bench_map.xml", ZKScene::mapScene(episodes, 0));
        std::string list = "episodes = {\n";
        for (const ZKScene::MapEpisode& episode : episodes) {
            list += "  { mapScene = \"" + episode.sceneId + "\", parts = {\n";
            for (const ZKScene::MapPart& part : episode.parts) {
                list += "    { openMarker = \"" + part.openMarker + "\", levels = {";
                for (const std::string& file : part.levels)
                    list += " { file = \"" + file + "\" },";
                list += " } },\n";
            }
            list += "  } },\n";
        }
        root.write("main_mode.lua", list + "}\n");
        for (int i = 0; i <= kLevels; ++i) {
            const std::string name = "bench_level_" + std::to_string(i);
            root.write("levels/" + name + ".lua", "GameField = { stars = { 500, 1000, 2000 } }\n");
            files->setFileLocation(name + "_lua", "/levels/" + name + ".lua", "default");
        }

        startRendering(&device);
        // The state manager starts on the logo state, which reads through the stack block.
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        timers = std::make_unique<ZK::TimerManager>();
        fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
        fonts = std::make_unique<ZK::UIFontManager>();
        commands = std::make_unique<ZK::LexBindedFunctionManager>();
        ui = std::make_unique<ZK::UIManager>();
        texts = std::make_unique<ZK::TextManager>();
        texts->load();
        store = std::make_unique<Store>();
        dialogs = std::make_unique<DialogWindowManager>();
        properties = std::make_unique<GameProperties>();
        states = std::make_unique<GameStateManager>();
        jobs = std::make_unique<ZK::JobManager>();
        mode = std::make_unique<MainMode>("");
        mode->createStates();
        map = mode->getMapState();
        if (map == nullptr)
            std::abort();
    }
    ~MapBench()
    {
        jobs->clear();
        mode.reset(); // and its map
        ui->update();
        jobs.reset();
        states.reset();
        TutorialManager::destroyInstance();
        properties.reset();
        dialogs->update(0.0f);
        dialogs.reset();
        store.reset();
        texts.reset();
        ui.reset();
        commands.reset();
        fonts.reset();
        fastSprites.reset();
        timers.reset();
        allocators.reset();
        stopRendering();
    }

    // The load on its job, from the request until the loaded flag.
    bool load()
    {
        map->load();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The main thread waits as a frame loop does, leaving the cores to the job.
        while (!map->isLoaded() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        jobs->update();
        return map->isLoaded();
    }

    // One frame as the application runs it: the UI manager, the map's
    // update, then its drawing.
    void frame()
    {
        timers->update();
        ui->update();
        dialogs->update(1.0f / 60.0f);
        map->update(1.0f / 60.0f);
        if (renderSystem->beginFrame()) {
            map->render();
            renderSystem->flush();
            renderSystem->endFrame();
        }
    }

    NullRenderDevice device{1024, 768};
    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::TimerManager> timers;
    std::unique_ptr<ZK::SpriteManager<ZK::FastSprite>> fastSprites;
    std::unique_ptr<ZK::UIFontManager> fonts;
    std::unique_ptr<ZK::LexBindedFunctionManager> commands;
    std::unique_ptr<ZK::UIManager> ui;
    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<Store> store;
    std::unique_ptr<DialogWindowManager> dialogs;
    std::unique_ptr<GameProperties> properties;
    std::unique_ptr<GameStateManager> states;
    std::unique_ptr<ZK::JobManager> jobs;
    std::unique_ptr<MainMode> mode;
    MainModeMapState* map = nullptr;
};

void BM_MapLoadOnItsJob(benchmark::State& state)
{
    MapBench bench;
    int buttons = 0;
    int blockers = 0;
    for (auto _ : state) {
        if (!bench.load()) {
            state.SkipWithError("the map did not load");
            break;
        }
        state.PauseTiming();
        buttons = 0;
        blockers = 0;
        for (const MapPartRecord& record : bench.map->getRecords()) {
            for (AE::ISceneNode* button : record.buttons)
                buttons += button != nullptr ? 1 : 0;
            blockers += record.blocker != nullptr ? 1 : 0;
        }
        bench.map->unload();
        bench.ui->update();
        state.ResumeTiming();
    }
    state.counters["buttons"] = buttons;
    state.counters["blockers"] = blockers;
}
BENCHMARK(BM_MapLoadOnItsJob)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadTheMapsFilesWhole(benchmark::State& state)
{
    MapBench bench;
    for (auto _ : state) {
        if (const char* missing = ZKBench::readFilesWhole(kFiles)) {
            state.SkipWithError(missing);
            return;
        }
    }
}
BENCHMARK(BM_ReadTheMapsFilesWhole)->Unit(benchmark::kMillisecond);

// One frame of the loaded map at rest, in this thread's CPU (against the
// 16.7 ms of a 60 Hz frame).
void BM_MapFrame(benchmark::State& state)
{
    MapBench bench;
    if (!bench.load()) {
        state.SkipWithError("the map did not load");
        return;
    }
    // The first frames make the pictures' textures.
    for (int i = 0; i < 3; ++i)
        bench.frame();
    ZKBench::CpuCounters cpu;
    for (auto _ : state)
        bench.frame();
    cpu.report(state);
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

} // namespace
