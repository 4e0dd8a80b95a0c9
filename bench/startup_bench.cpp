// The game's start, in this process and headless (SDL's offscreen driver on
// Mesa's software renderer), as the entry point runs it: from the window's
// creation (createAppWindow) through the devices, the memory manager and the
// application's create step, then frames of the application until the main
// menu is loaded and one frame of it has been drawn and presented. The
// shipped media, with a "logo_xml" that lists no logos, so the game goes
// from the logo state straight to the menu. Reported with each run: the
// frames it took and the process's peak resident memory so far. The outside
// anchor is LÖVE 11 from its start to its first frame with an empty main.lua.
//
// And the wait a player sees first: with the shipped logos, from the
// window's creation to the first presented frame that shows the first logo
// (drawn by the logo state after it has aged, so that its fade lets some of
// it through).
#include "passes.h"
#include "app_window.h"
#include "game_application.h"
#include "game_state_manager.h"
#include "logo_game_state.h"
#include "main_menu.h"
#include "memory_manager.h"
#include "platform_config.h"
#include "support/media_root.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The shipped media with an empty logo list in place of the shipped one, the
// media root while it lives.
struct MenuOnlyMedia
{
    MenuOnlyMedia()
    {
        std::filesystem::copy(ZK_MEDIA_DIR, root.path(), std::filesystem::copy_options::recursive);
        root.write("logo_none.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<logos/>\n");
        root.write("packages/logo_none.lua",
                   "name = \"default\"\nfilelist = {\n  { name = \"logo_xml\", filename = \"/logo_none.xml\" },\n}\n");
        // Listed last, so it wins over a shipped "logo_xml".
        const std::string list = ZKTest::readWholeFile(root.path() / "filelist.lua");
        const std::size_t end = list.rfind("  },");
        root.write("filelist.lua", list.substr(0, end) + "    { \"/packages/logo_none.lua\" },\n" + list.substr(end));
    }

    ZKTest::TempMediaRoot root;
};

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Headless: SDL's offscreen driver, Mesa's software renderer, no sound
// card; false (the run skipped) when SDL's video does not start.
bool startHeadless(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
        return true;
    state.SkipWithError(SDL_GetError());
    return false;
}

// The application and the platform configuration, made as the entry point
// makes them before the window (not timed).
template <class App>
App* newApplication(std::unique_ptr<PlatformConfig>& config)
{
    auto* application = new App();
    gApplication = application;
    config = std::make_unique<PlatformConfig>();
    return application;
}

// The timed part of a start as the entry point runs it, up to the frame loop.
void startGame(GameApplication* application)
{
    createAppWindow();
    application->createDevices();
    ZK::MemoryManager::createInstance();
    application->create();
    application->setRunning(true);
}

// Ends a started game and its window, for the next start.
void endGame(GameApplication* application, std::unique_ptr<PlatformConfig>& config)
{
    application->shutdown();
    ZK::MemoryManager::destroyInstance();
    if (WindowInfo* info = application->getWindowInfo(); info != nullptr && info->window != nullptr) {
        SDL_DestroyWindow(info->window);
        info->window = nullptr;
    }
    config.reset();
    delete application;
    gApplication = nullptr;
    resetWindowState();
}

void BM_StartUpToTheFirstMenuFrame(benchmark::State& state)
{
    MenuOnlyMedia media;
    if (!startHeadless(state))
        return;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PlatformConfig> config;
        auto* application = newApplication<GameApplication>(config);
        state.ResumeTiming();

        startGame(application);
        GameStateManager* states = GameStateManager::getInstance();
        IGameState* menu = states->getMainMenu();
        frames = 0;
        bool shown = false;
        while (!shown && frames < 100000) {
            // The frame that first finds the menu current and loaded draws it.
            shown = menu != nullptr && states->getCurrentState() == menu && menu->isLoaded();
            application->update();
            application->render();
            ++frames;
        }

        state.PauseTiming();
        endGame(application, config);
        if (!shown) {
            state.SkipWithError("the game did not reach the main menu");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
    SDL_Quit();
}
BENCHMARK(BM_StartUpToTheFirstMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ZKBench::passes(5));

// The logo state current, loaded and showing its first logo, aged past 0.
bool firstLogoShows()
{
    if (!GameStateManager::hasInstance())
        return false;
    auto* logo = dynamic_cast<LogoGameState*>(GameStateManager::getInstance()->getCurrentState());
    return logo != nullptr && logo->isLoaded() && logo->getCurrent() == 0 && !logo->getItems().empty() &&
           logo->getItems()[0].sprite != nullptr && logo->getItems()[0].elapsed > 0.0f;
}

// Counts the frames the application presents, and the first one that shows
// the first logo.
class FirstLogoWatch : public GameApplication
{
public:
    void onRender() override
    {
        GameApplication::onRender();
        ++frames;
        if (logoFrame < 0 && firstLogoShows())
            logoFrame = frames;
    }
    void renderLoading() override
    {
        GameApplication::renderLoading();
        ++frames;
    }
    int frames = 0;
    int logoFrame = -1;
};

void BM_StartUpToTheFirstLogoFrame(benchmark::State& state)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    if (!startHeadless(state))
        return;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PlatformConfig> config;
        auto* application = newApplication<FirstLogoWatch>(config);
        state.ResumeTiming();

        startGame(application);
        while (application->logoFrame < 0 && application->frames < 100000) {
            application->update();
            application->render();
        }

        state.PauseTiming();
        frames = application->logoFrame;
        endGame(application, config);
        if (frames < 0) {
            state.SkipWithError("the game showed no logo");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    SDL_Quit();
}
BENCHMARK(BM_StartUpToTheFirstLogoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ZKBench::passes(5));

} // namespace
