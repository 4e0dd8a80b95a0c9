// Our level's load on its loading job in the whole game (the shipped
// background and level scenes, the interface, the five end-effect scenes and
// the ambient loop, with the field and its renderer; the job started, run
// and joined by the application's frames, which draw the loading scene
// meanwhile), against reading the files that load touches whole through the
// file system as the floor; and the CPU time of the level's first update and
// render after its load (the first update lays the level out) on an OpenGL
// window of Mesa's software renderer (SDL's offscreen driver). No level data
// ships yet, so the field has no rows. Leaving the level is not timed.
#include "file_system.h"
#include "game_application.h"
#include "game_level/game_level.h"
#include "game_state_manager.h"
#include "modes/mode.h"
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

// What the load reads, by resource id.
const char* const kFiles[] = {
    "gamefield_lua",          "level_back_1_scene_xml", "level_field_1_scene_xml",      "ingame_interface_ui",
    "win_effect_scene_xml",   "fail_effect_scene_xml",  "no_more_moves_effect_xml",     "no_possible_moves_effect_xml",
    "time_up_xml",            "game_level_ambient_sound_1_sound",
};

// Sets our level up when it is entered, as the game's mode will.
class BenchMode : public Mode
{
public:
    void onStateEntered(const std::string&) override
    {
        GameLevel* level = GameStateManager::getInstance()->getLevel();
        level->setBackgroundScene("level_back_1_scene_xml");
        level->setLevelScene("level_field_1_scene_xml");
        level->startLevel("no_level_lua");
    }
    void save(AE::DataStream&) override {}
    void load(AE::DataStream&) override {}
    bool isLevelStarted() override { return true; }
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
        level->setMode(&mode);
        GameStateManager::getInstance()->setState("GameLevel");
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
    void leave() { level->onDeactivate(); }

    ZKTest::MediaRootOverride media;
    GameApplication* app = nullptr;
    SDL_Window* window = nullptr;
    GameLevel* level = nullptr;
    BenchMode mode;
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
