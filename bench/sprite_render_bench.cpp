// 10,000 sprites a frame with mixed rotation, clipping and mirroring, through
// Sprite::render and through FastSprite::render, on a device that only takes
// the vertices: the engine's CPU cost per frame. The batch's own work for the
// same 10,000 quads (ready render data, only queued) is measured alongside:
// BM_BatchAlone on its own, and inside each sprite benchmark one batch-only
// frame after every sprite frame (not counted in its time), so "batch_ms" and
// "x_batch" (sprite CPU over batch CPU) compare the two under the same load.
#include "fast_sprite.h"
#include "null_render_device.h"
#include "render_data.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kSprites = 10000;

struct Scene
{
    Scene()
    {
        settings.designWidth = 1024;
        settings.designHeight = 768;
        ZK::RenderSystem::setScreenFitOverride(&settings);
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(&device);
        texture = textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 16, 16,
                                          std::vector<unsigned char>(16 * 16 * 4, 255), "bench", "bench");
        textures->processUploads();
    }
    ~Scene()
    {
        renderer->clearRenderData();
        sprites.reset();
        fastSprites.reset();
        textures.reset();
        renderer.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }
    // Every third item turned, every fifth clipped, every other one mirrored.
    template <class T>
    static void vary(T& item, int i)
    {
        item.setAngle(i % 3 == 0 ? static_cast<float>(i % 360) : 0.0f);
        item.setClipRect(ZK::Rect(0, 0, 900, 700));
        item.setClipEnabled(i % 5 == 0);
        item.setMirror(i % 2 == 0, false);
    }
    void frame(const std::function<void()>& draws)
    {
        renderer->beginFrame();
        draws();
        renderer->flush();
        renderer->endFrame();
    }

    NullRenderDevice device{1024, 768};
    ZK::ScreenFitSettings settings;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::SpriteManager<ZK::FastSprite>> fastSprites;
    std::unique_ptr<ZK::RenderSystem> renderer;
    ZK::Texture* texture = nullptr;
};

float place(int i, int span)
{
    return static_cast<float>((i * 7919) % span);
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The batch's own work: kSprites ready 16 x 16 quads of the sprites' texture,
// at the sprites' places, only queued.
struct ReadyQuads
{
    explicit ReadyQuads(ZK::Texture* texture)
    {
        for (int i = 0; i < kSprites; ++i) {
            auto d = std::make_unique<ZK::RenderData>();
            d->vertexBuffer = new ZK::VertexBuffer(4, ZK::configuredVertexFormat());
            const float x = place(i, 1000), y = place(i + 1, 750);
            d->vertexBuffer->setVertex(0, x, y, 0xFFFFFFFF, 0, 0);
            d->vertexBuffer->setVertex(1, x + 16, y, 0xFFFFFFFF, 1, 0);
            d->vertexBuffer->setVertex(2, x + 16, y + 16, 0xFFFFFFFF, 1, 1);
            d->vertexBuffer->setVertex(3, x, y + 16, 0xFFFFFFFF, 0, 1);
            d->addTexture(texture);
            items.push_back(std::move(d));
        }
    }
    void frame(Scene& scene) const
    {
        scene.frame([&] {
            for (const auto& d : items)
                scene.renderer->draw(d.get());
        });
    }
    std::vector<std::unique_ptr<ZK::RenderData>> items;
};

void BM_BatchAlone(benchmark::State& state)
{
    Scene scene;
    {
        const ReadyQuads quads(scene.texture);
        for (auto _ : state)
            quads.frame(scene);
    }
}
BENCHMARK(BM_BatchAlone)->Unit(benchmark::kMillisecond);

// Frames of kSprites moving items, made by `create`, placed by `place`.
template <class T, class Create, class Move>
void renderFrames(benchmark::State& state, Scene& scene, Create&& create, Move&& move)
{
    std::vector<T*> items;
    for (int i = 0; i < kSprites; ++i) {
        T* s = create();
        Scene::vary(*s, i);
        items.push_back(s);
    }
    const ReadyQuads quads(scene.texture);
    double spriteSeconds = 0.0;
    double batchSeconds = 0.0;
    int frameIndex = 0;
    for (auto _ : state) {
        // Moving items: every frame recomputes their vertices.
        const float shift = static_cast<float>(frameIndex++ % 2);
        const double start = threadSeconds();
        scene.frame([&] {
            for (int i = 0; i < kSprites; ++i) {
                T* item = items[static_cast<size_t>(i)];
                move(*item, place(i, 1000) + shift, place(i + 1, 750));
                item->render();
            }
        });
        const double drawn = threadSeconds();
        state.PauseTiming();
        const double batchStart = threadSeconds();
        quads.frame(scene);
        batchSeconds += threadSeconds() - batchStart;
        spriteSeconds += drawn - start;
        state.ResumeTiming();
    }
    if (frameIndex > 0 && batchSeconds > 0.0) {
        state.counters["batch_ms"] = batchSeconds * 1e3 / frameIndex;
        state.counters["x_batch"] = spriteSeconds / batchSeconds;
    }
}

void BM_SpriteRender(benchmark::State& state)
{
    Scene scene;
    renderFrames<ZK::Sprite>(
        state, scene, [&] { return scene.sprites->createFromTexture(scene.texture); },
        [](ZK::Sprite& s, float x, float y) { s.setPos(x, y); });
}
BENCHMARK(BM_SpriteRender)->Unit(benchmark::kMillisecond);

void BM_FastSpriteRender(benchmark::State& state)
{
    Scene scene;
    renderFrames<ZK::FastSprite>(
        state, scene, [&] { return scene.fastSprites->createFromImage("bench", "bench"); },
        [](ZK::FastSprite& s, float x, float y) { s.setPosition(x, y); });
}
BENCHMARK(BM_FastSpriteRender)->Unit(benchmark::kMillisecond);

} // namespace
