// Our first level's load on its loading job in the whole game, as the main
// mode starts it (the shipped level file, background and level scenes, the
// interface, the five end-effect scenes, the ambient loop, the field and its
// renderer, and the mode's level helpers: goals, score bar, move limit, score
// texts and the move warning; the job started, run and joined by the
// application's frames, which draw the loading scene meanwhile), against
// reading the files that load touches whole through the file system as the
// floor; and the CPU time of the level's first update and render after its
// load (the first update lays the level out) on an OpenGL window of Mesa's
// software renderer (SDL's offscreen driver). Leaving the level is not timed.
// BM_LightBonusBusiestFrame: one level frame (the field, its renderer and
// effects updated and drawn, on a device that only takes the vertices) at
// the light bonus's busiest moment on our largest field, the shipped 12 x 12
// grid full of simple chips: the heaviest frame from the lightning's first
// strike until play comes back and the flights have ended.
#include "passes.h"
#include "bench_engine.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "config_manager.h"
#include "file_system.h"
#include "game_application.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_helpers/bonuses/light_bonus.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "log_system.h"
#include "modes/main_mode.h"
#include "modes/mode.h"
#include "null_render_device.h"
#include "object_factory.h"
#include "particle_system.h"
#include "platform_config.h"
#include "profile.h"
#include "quad_frame.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "support/game_window.h"
#include "support/field_fixture.h"
#include "support/media_root.h"
#include "texture_manager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What the load reads, by resource id (the pictures aside).
const char* const kFiles[] = {
    "gamefield_lua",          "level_1_lua",           "level_back_1_scene_xml",   "level_field_1_scene_xml",
    "ingame_interface_ui",    "win_effect_scene_xml",  "fail_effect_scene_xml",    "no_more_moves_effect_xml",
    "no_possible_moves_effect_xml", "time_up_xml",     "game_level_ambient_sound_1_sound",
    "goals_dial_scene_xml",   "targets_sprites",       "score_scene_xml",          "score_text_scene_xml",
    "limit_helper_ui",        "limit_helper_scene_xml", "limit_preview_xml",       "move_warning_xml",
};

// The game over the shipped media on a 1024x768 offscreen window.
struct Game
{
    Game() : media(ZK_MEDIA_DIR)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0)
            std::abort();
        app = new GameApplication();
        // As the entry point reads it: the main mode comes from it.
        config = std::make_unique<PlatformConfig>();
        window = ZKTest::giveWindow(app, "bench", 1024, 768);
        if (window == nullptr)
            std::abort();
        app->createDevices();
        app->create();
        level = GameStateManager::getInstance()->getLevel();
        mode = dynamic_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
        if (mode == nullptr)
            std::abort();
    }
    ~Game()
    {
        app->shutdown();
        delete app;
        gApplication = nullptr;
        SDL_DestroyWindow(window);
    }
    // Frames until the level is loaded; with `join`, one more, which joins
    // the job and gives the level its first update and render.
    bool enter(bool join)
    {
        // The map's choice of the first level: the level state gets the mode
        // and is requested.
        mode->selectLevel(0, 0, 0);
        for (int i = 0; i < 100000 && !level->isLoaded(); ++i) {
            app->update();
            app->render();
        }
        if (join) {
            app->update();
            app->render();
        }
        return level->isLoaded();
    }
    // As the state manager leaves the level: the mode deletes its helpers.
    void leave()
    {
        level->onDeactivate();
        mode->onStateLeft("GameLevel");
    }

    ZKTest::MediaRootOverride media;
    GameApplication* app = nullptr;
    std::unique_ptr<PlatformConfig> config;
    SDL_Window* window = nullptr;
    GameLevel* level = nullptr;
    MainMode* mode = nullptr;
};

void BM_OurLevelLoadOnItsJob(benchmark::State& state)
{
    Game game;
    for (auto _ : state) {
        if (!game.enter(false))
            state.SkipWithError("the level did not load");
        state.PauseTiming();
        // Joins the job.
        game.app->update();
        game.leave();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OurLevelLoadOnItsJob)->Unit(benchmark::kMillisecond);

void BM_ReadOurLevelFilesWhole(benchmark::State& state)
{
    Game game;
    for (auto _ : state) {
        if (const char* missing = ZKBench::readFilesWhole(kFiles)) {
            state.SkipWithError(missing);
            return;
        }
    }
}
BENCHMARK(BM_ReadOurLevelFilesWhole)->Unit(benchmark::kMillisecond);

// The first update and render after a load (the frame that joins the job),
// in CPU time (against the 16.7 ms
// of a 60 Hz frame).
void BM_FirstFrameAfterTheLoad(benchmark::State& state)
{
    Game game;
    double cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!game.enter(false))
            state.SkipWithError("the level did not load");
        state.ResumeTiming();
        const double start = cpuSeconds();
        game.app->update();
        game.app->render();
        cpu += cpuSeconds() - start;
        state.PauseTiming();
        game.leave();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FirstFrameAfterTheLoad)->Unit(benchmark::kMillisecond);

// The panel the light bonus switches off and on; it draws nothing.
class BenchPanel : public BonusPanel
{
public:
    void setEnabled(bool) override {}
    void refreshButtons() override {}
};

// The shipped media with a level of the shipped grid full of simple chips,
// the engine services in the application's order, the profile owning light
// bonuses, a field with its renderer, and the light bonus on it.
struct LightLevel : ZKBench::BenchEngine
{
    LightLevel() : BenchEngine("bench_level_lua", "/levels/bench_light_level.lua")
    {
        startRendering(&device);
        properties = std::make_unique<GameProperties>();
        ChipManager::createInstance();
        std::string available;
        for (const auto& [name, prototype] : ChipManager::getInstance()->getPrototypes())
            if (name.rfind("Simple_", 0) == 0)
                available += "'" + name + "',";
        root.write("levels/bench_light_level.lua", "GameField = { Grid = {}, AvailableChips = {" + available + "} }\n");
        level.setMode(&mode);
        level.addHelper(&panel);
        field = std::make_unique<GameField>(&level);
        renderer = std::make_unique<GameFieldRenderer>(field.get(), field->getCellSize());
        field->setRenderer(renderer.get());
        level.setField(field.get());
        renderer->setPosition(254.0f, 60.0f);
        if (!field->loadLevel("bench_level_lua"))
            std::abort();
        for (int frame = 0; frame < 1200 && (!field->hasBegun() || field->hasEmptyOrFallingCells()); ++frame)
            step(0.1f);
        light = std::make_unique<LightBonus>();
        light->setPanel(&panel);
    }
    ~LightLevel()
    {
        light.reset();
        renderer.reset();
        level.removeHelper(&panel);
        level.setField(nullptr);
        field.reset();
        level.setMode(nullptr);
        ChipManager::destroyInstance();
        ChipSelector::clearRegistry();
        clearBehaviorPrototypes();
        properties.reset();
        stopRendering();
    }

    void step(float dt)
    {
        field->update(dt);
        renderer->update(dt);
        particles->updateLayers(dt);
    }

    // One frame, update and drawing, in milliseconds of this thread's CPU.
    double frame()
    {
        const double start = ZKBench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        step(1.0f / 60.0f);
        renderSystem->beginFrame();
        renderer->render();
        renderSystem->flush();
        renderSystem->endFrame();
        return (ZKBench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start) * 1000.0;
    }

    NullRenderDevice device{1024, 768};
    std::unique_ptr<GameProperties> properties;
    ZKTest::RecordingMode mode;
    ZKTest::GameLevelForTests level;
    BenchPanel panel;
    std::unique_ptr<GameField> field;
    std::unique_ptr<GameFieldRenderer> renderer;
    std::unique_ptr<LightBonus> light;
};

void BM_LightBonusBusiestFrame(benchmark::State& state)
{
    double heaviest = 0.0;
    int mostEffects = 0;
    int struck = 0;
    bool givenBack = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<LightLevel>();
        // One frame before the light: the shaders are compiled then.
        level->frame();
        level->properties->getProfile()->changeBonusCount(LightBonusId, true);
        if (!level->light->activate()) {
            state.SkipWithError("the light bonus did not start");
            state.ResumeTiming();
            break;
        }
        state.ResumeTiming();
        // The announcement, the strikes, the give-back and the last flights.
        for (int frame = 0; frame < 240; ++frame) {
            const int effects = static_cast<int>(level->renderer->getEffectList()->getEffects().size() +
                                                 level->field->getFieldEffects().size());
            const double ms = level->frame();
            if (ms > heaviest) {
                heaviest = ms;
                mostEffects = effects;
            }
        }
        state.PauseTiming();
        struck = level->mode.count("onChipDestroyed");
        givenBack = !level->level.isLocked() && !level->field->getTaskManager()->hasTasks();
        level.reset();
        state.ResumeTiming();
    }
    state.counters["chips_struck"] = struck;
    state.counters["given_back"] = givenBack ? 1 : 0;
    state.counters["busiest_main_cpu_ms"] = heaviest;
    state.counters["effects_then"] = mostEffects;
}
BENCHMARK(BM_LightBonusBusiestFrame)->Unit(benchmark::kMillisecond)->Iterations(ZKBench::passes(3));

} // namespace
