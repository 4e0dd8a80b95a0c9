// 10,000 sprites a frame with mixed rotation, clipping and mirroring, through
// Sprite::render and through FastSprite::render, on a device that only takes
// the vertices: the engine's CPU cost per frame.
#include "fast_sprite.h"
#include "null_render_device.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <benchmark/benchmark.h>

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
    int frameIndex = 0;
    for (auto _ : state) {
        // Moving items: every frame recomputes their vertices.
        const float shift = static_cast<float>(frameIndex++ % 2);
        scene.frame([&] {
            for (int i = 0; i < kSprites; ++i) {
                T* item = items[static_cast<size_t>(i)];
                move(*item, place(i, 1000) + shift, place(i + 1, 750));
                item->render();
            }
        });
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
