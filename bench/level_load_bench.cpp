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
#include "file_system.h"
#include "game_application.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "modes/main_mode.h"
#include "platform_config.h"
#include "support/media_root.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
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
        window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
        if (window == nullptr)
            std::abort();
        WindowInfo* info = app->getWindowInfo();
        info->window = window;
        info->width = 1024;
        info->height = 768;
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

} // namespace
