// One frame of a level in play: the shipped 12 x 12 field with every chip
// kind of the shipped prototypes placed on it, 20 wave effects playing, the
// move hint shown, a running distortion, updated and drawn through the field
// renderer on a device that only takes the vertices. "ms" counters are the
// main thread's CPU time per frame (the engine's and the game's share, no
// driver), "draws" the device's draw calls per frame. BM_ChainReaction
// destroys every chip of the field at once (each bomb, wave and chain kind
// going off on its neighbours, with its destroy and wave effects and
// distortions) and reports the frame of the next two seconds with the most
// draw calls and the most CPU time.
#include "behavior.h"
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
#include "object_factory.h"
#include "particle_fx_drawable.h"
#include "particle_system.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "support/field_fixture.h"
#include "support/media_root.h"
#include "texture_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Counts the draw calls the render system sends.
class CountingDevice : public NullRenderDevice
{
public:
    CountingDevice() : NullRenderDevice(1024, 768) {}
    void drawQuads(const void* v, unsigned n) override
    {
        ++draws;
        vertices += n;
        NullRenderDevice::drawQuads(v, n);
    }
    int draws = 0;
    // Vertices sent since the device was made.
    double vertices = 0;
};

// The shipped media copied into a folder of its own (the level is written
// beside it), the engine services in the application's order, the chip
// manager over the shipped prototypes and a field with its renderer.
struct Level
{
    Level()
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        std::filesystem::copy(ZK_MEDIA_DIR, root.path(), std::filesystem::copy_options::recursive);
        log = std::make_unique<ZK::LogSystem>();
        files = std::make_unique<ZK::FileSystem>();
        configuration = std::make_unique<ZK::ConfigManager>();
        files->loadLocations();
        files->setFileLocation("bench_level_lua", "/levels/bench_level.lua", "default");
        sound = std::make_unique<ZK::SoundManager>();
        factory = std::make_unique<ZK::ObjectFactory>();
        particles = std::make_unique<ZK::ParticleSystem>();
        particles->setUpdateEnabled(false);
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        renderSystem = std::make_unique<ZK::RenderSystem>(nullptr);
        renderSystem->initialize(&device);
        renderSystem->setDistortionEnabled(true);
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
        for (int i = 0; i < 20; ++i) {
            Drawable* wave = field->getWaveEffect(i % 8)->clone();
            field->getFieldEffects().push_back({wave, 43.0f * static_cast<float>(i % 12), 43.0f * 6, 20});
        }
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
        renderSystem->clearRenderData();
        particles.reset();
        sprites.reset();
        textures.reset();
        renderSystem.reset();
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

    void step(float dt)
    {
        field->update(dt);
        renderer->update(dt);
        particles->updateLayers(dt);
    }

    // One frame: update and draw; the draw calls it made.
    int frame()
    {
        device.draws = 0;
        device.vertices = 0;
        step(1.0f / 60.0f);
        renderSystem->beginFrame();
        renderer->render();
        renderSystem->endFrame();
        return device.draws;
    }

    ZKTest::TempMediaRoot root;
    CountingDevice device;
    std::unique_ptr<ZK::LogSystem> log;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::ConfigManager> configuration;
    std::unique_ptr<ZK::SoundManager> sound;
    std::unique_ptr<ZK::ObjectFactory> factory;
    std::unique_ptr<ZK::ParticleSystem> particles;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::RenderSystem> renderSystem;
    ZKTest::RecordingMode mode;
    ZKTest::GameLevelForTests level;
    std::unique_ptr<GameField> field;
    std::unique_ptr<GameFieldRenderer> renderer;
};

void BM_FieldFrame(benchmark::State& state)
{
    Level level;
    double cpu = 0.0;
    int draws = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        draws = level.frame();
        cpu += cpuSeconds() - start;
    }
    state.counters["ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.counters["draws"] = draws;
    int chips = 0;
    for (const Chip* chip : level.field->getChips())
        chips += chip->mDead ? 0 : 1;
    state.counters["chips"] = chips;
    state.counters["hinted"] = static_cast<double>(level.field->getHintFinder()->getHintPositions().size());
    state.counters["vertices"] = level.device.vertices;
}
BENCHMARK(BM_FieldFrame)->Unit(benchmark::kMillisecond);

void BM_ChainReaction(benchmark::State& state)
{
    double heaviestMs = 0.0;
    int heaviestDraws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level>();
        const std::vector<Chip*> chips = level->field->getChips();
        state.ResumeTiming();
        for (Chip* chip : chips)
            level->field->destroyChip(chip, true, false);
        for (int frame = 0; frame < 120; ++frame) {
            const double start = cpuSeconds();
            const int draws = level->frame();
            const double ms = (cpuSeconds() - start) * 1000.0;
            heaviestDraws = std::max(heaviestDraws, draws);
            heaviestMs = std::max(heaviestMs, ms);
        }
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    state.counters["heaviest_ms"] = heaviestMs;
    state.counters["heaviest_draws"] = heaviestDraws;
}
BENCHMARK(BM_ChainReaction)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
