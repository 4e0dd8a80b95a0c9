// One frame of a level in play: the shipped 12 x 12 field with every chip
// kind of the shipped prototypes placed on it, 20 wave effects playing (those
// that end replaced between frames), the move hint shown, a running distortion, updated and drawn through the field
// renderer. BM_ChainReaction destroys every chip of the field at once (each
// bomb, wave and chain kind going off on its neighbours, with its destroy and
// wave effects and distortions) and reports the first frame after it and, of
// the rest of the next two seconds, the most draw calls and the most
// main-thread CPU a frame takes.
//
// Each runs twice: "/1" draws through the OpenGL device in a 1024x768 window
// (run with SDL_VIDEODRIVER=offscreen on a machine without a display; on
// Mesa's llvmpipe) and gives the figures of the game's frame: the frame ends,
// is presented and flushed as in frame_bench. "/0" draws on a device that
// only takes the vertices: the engine's and the game's own share of the
// frame, without the driver. "main_cpu_ms" is the main thread's CPU per frame
// (update, drawing, and with OpenGL the frame's end and present),
// "process_cpu_ms" adds the renderer's own threads; "draws" and "triangles"
// are the render system's statistics of the frame's drawing (the copy of
// the scene texture into the window at the frame's end not counted).
#include "passes.h"
#include "behavior.h"
#include "bench_engine.h"
#include "chip.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "config_manager.h"
#include "file_system.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "hint_finder.h"
#include "log_system.h"
#include "null_render_device.h"
#include "platform/gl_device.h"
#include "quad_frame.h"
#include "object_factory.h"
#include "particle_fx_drawable.h"
#include "particle_system.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "support/field_fixture.h"
#include "support/media_root.h"
#include "texture_manager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKBench::cpuSeconds;

// Where a level draws: a window with the OpenGL device, or a device that
// only takes the vertices.
class Screen
{
public:
    explicit Screen(bool openGL)
        : mWanted(openGL)
    {
        if (!openGL)
            return;
        mWindow = ZKBench::makeWindow();
        if (mWindow != nullptr)
            mGL = std::make_unique<ZK::Platform::GLDevice>(mWindow);
    }
    ~Screen()
    {
        mGL.reset();
        if (mWindow != nullptr)
            SDL_DestroyWindow(mWindow);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Null when a window was asked for and none could be made.
    ZK::Platform::RenderDevice* device()
    {
        if (mGL)
            return mGL.get();
        return mWanted ? nullptr : &mNull;
    }
    bool openGL() const { return mGL != nullptr; }

private:
    bool mWanted;
    NullRenderDevice mNull{1024, 768};
    SDL_Window* mWindow = nullptr;
    std::unique_ptr<ZK::Platform::GLDevice> mGL;
};

// The frame's cost: main-thread CPU and the render system's statistics.
struct FrameCost
{
    double mainMs = 0.0;
    int draws = 0;
    int triangles = 0;
    // Field effects playing as the frame began.
    int effects = 0;
};

// The shipped media copied into a folder of its own (the level is written
// beside it), the engine services in the application's order, the chip
// manager over the shipped prototypes and a field with its renderer.
struct Level : ZKBench::BenchEngine
{
    explicit Level(Screen& screen)
        : BenchEngine("bench_level_lua", "/levels/bench_level.lua")
        , screen(screen)
    {
        startRendering(screen.device());
        ChipManager::createInstance();
        root.write("levels/bench_level.lua", levelText());
        level.setMode(&mode);
        field = std::make_unique<GameField>(&level);
        renderer = std::make_unique<GameFieldRenderer>(field.get(), field->getCellSize());
        field->setRenderer(renderer.get());
        renderer->setPosition(254.0f, 60.0f);
        if (!field->loadLevel("bench_level_lua"))
            std::abort();
        // Land everything, then rest until the hint shows.
        for (int frame = 0; frame < 1200 && !field->getHintFinder()->isShown(); ++frame)
            step(0.1f);
        keepEffects();
        renderer->addDistortion(ZK::Vector2(258, 258), ZK::Vector2(0.1f, 0.1f), 1000.0f, 1);
    }
    ~Level()
    {
        renderer.reset();
        field.reset();
        level.setMode(nullptr);
        ChipManager::destroyInstance();
        ChipSelector::clearRegistry();
        clearBehaviorPrototypes();
        stopRendering();
    }

    // Every prototype the shipped file holds, one after another over the
    // grid (the counters of the kinds that need them given).
    static std::string levelText()
    {
        std::string chips;
        std::string available;
        int cell = 0;
        for (const auto& [name, prototype] : ChipManager::getInstance()->getPrototypes()) {
            if (name.rfind("Simple_", 0) == 0)
                available += "'" + name + "',";
            const int x = cell % 12;
            const int y = 1 + (cell / 12) % 12;
            ++cell;
            chips += "{Type = '" + name + "', PosX = " + std::to_string(x) + ", PosY = " + std::to_string(y) +
                     ", Radius = 1, data = {limit = 3, chains = 2, radius = 1}},";
        }
        return "GameField = { Grid = {}, AvailableChips = {" + available + "}, Chips = {" + chips + "} }\n";
    }

    // Starts wave effects in the row across the middle until 20 play.
    void keepEffects()
    {
        std::vector<PlacedDrawable>& effects = field->getFieldEffects();
        while (effects.size() < 20) {
            const int i = nextEffect++;
            Drawable* wave = field->getWaveEffect(i % 8)->clone();
            effects.push_back({wave, 43.0f * static_cast<float>(i % 12), 43.0f * 6, 20});
        }
    }

    void step(float dt)
    {
        field->update(dt);
        renderer->update(dt);
        particles->updateLayers(dt);
    }

    // One frame: update, draw, end (and on OpenGL present and flush, as
    // a window's swap would hand the frame on).
    FrameCost frame()
    {
        FrameCost cost;
        cost.effects = static_cast<int>(field->getFieldEffects().size());
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        step(1.0f / 60.0f);
        renderSystem->beginFrame();
        renderer->render();
        renderSystem->flush();
        cost.draws = renderSystem->getDipCount();
        cost.triangles = renderSystem->getTriesCount();
        renderSystem->endFrame();
        if (screen.openGL()) {
            renderSystem->present();
            glFlush();
        }
        cost.mainMs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start) * 1000.0;
        return cost;
    }

    Screen& screen;
    int nextEffect = 0;
    ZKTest::RecordingMode mode;
    ZKTest::GameLevelForTests level;
    std::unique_ptr<GameField> field;
    std::unique_ptr<GameFieldRenderer> renderer;
};

void BM_FieldFrame(benchmark::State& state)
{
    Screen screen(state.range(0) != 0);
    if (screen.device() == nullptr) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    Level level(screen);
    // One frame before the clocks start: the shaders are compiled then.
    level.frame();
    if (screen.openGL())
        glFinish();
    double mainMs = 0.0;
    double draws = 0.0;
    double triangles = 0.0;
    int mostDraws = 0;
    int fewestEffects = 20;
    const ZKBench::CpuCounters cpu;
    for (auto _ : state) {
        // Effects that ended are replaced outside the frame's clock.
        level.keepEffects();
        const FrameCost cost = level.frame();
        mainMs += cost.mainMs;
        draws += cost.draws;
        triangles += cost.triangles;
        mostDraws = std::max(mostDraws, cost.draws);
        fewestEffects = std::min(fewestEffects, cost.effects);
    }
    if (screen.openGL())
        glFinish();
    cpu.report(state);
    // The effects' particles come and go, so the statistics are means over
    // the frames, with the most draw calls one frame took.
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["main_cpu_ms"] = mainMs / frames;
    state.counters["draws"] = draws / frames;
    state.counters["most_draws"] = mostDraws;
    state.counters["triangles"] = triangles / frames;
    state.counters["effects"] = fewestEffects;
    int chips = 0;
    for (const Chip* chip : level.field->getChips())
        chips += chip->mDead ? 0 : 1;
    state.counters["chips"] = chips;
    state.counters["hinted"] = static_cast<double>(level.field->getHintFinder()->getHintPositions().size());
}
BENCHMARK(BM_FieldFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChainReaction(benchmark::State& state)
{
    FrameCost heaviest;
    double firstMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<Screen>(state.range(0) != 0);
        if (screen->device() == nullptr) {
            state.SkipWithError("no OpenGL window");
            state.ResumeTiming();
            break;
        }
        auto level = std::make_unique<Level>(*screen);
        level->frame();
        if (screen->openGL())
            glFinish();
        const std::vector<Chip*> chips = level->field->getChips();
        state.ResumeTiming();
        for (Chip* chip : chips)
            level->field->destroyChip(chip, true, false);
        for (int frame = 0; frame < 120; ++frame) {
            const FrameCost cost = level->frame();
            // The first frame starts the effects of the whole destruction at
            // once; it is reported on its own, apart from the drawing frames.
            if (frame == 0) {
                firstMs = std::max(firstMs, cost.mainMs);
                continue;
            }
            heaviest.draws = std::max(heaviest.draws, cost.draws);
            heaviest.triangles = std::max(heaviest.triangles, cost.triangles);
            heaviest.mainMs = std::max(heaviest.mainMs, cost.mainMs);
        }
        state.PauseTiming();
        if (screen->openGL())
            glFinish();
        level.reset();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["first_main_cpu_ms"] = firstMs;
    state.counters["heaviest_main_cpu_ms"] = heaviest.mainMs;
    state.counters["heaviest_draws"] = heaviest.draws;
    state.counters["heaviest_triangles"] = heaviest.triangles;
}
BENCHMARK(BM_ChainReaction)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(ZKBench::passes(3));

} // namespace
