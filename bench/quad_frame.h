#pragma once
// The frame the drawing benchmarks share: the engine's renderer at 1024x768
// with the workspace at the design size, and 10,000 textured 16x16 quads a
// frame, five textures in runs of 2,000, each quad its own render data.
#include "render_data.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace ZKBench {

constexpr int kQuads = 10000;
constexpr int kTextures = 5; // quads come in runs of 2000 per texture
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct QuadPlace
{
    float x, y;
};

// The quads' top left corners: the same pseudo-random spread every run.
inline std::vector<QuadPlace> quadPlaces()
{
    std::vector<QuadPlace> p;
    unsigned seed = 12345;
    for (int i = 0; i < kQuads; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float x = static_cast<float>((seed >> 8) % (kWidth - 16));
        seed = seed * 1103515245u + 12345u;
        const float y = static_cast<float>((seed >> 8) % (kHeight - 16));
        p.push_back({x, y});
    }
    return p;
}

// A 16x16 RGBA checkerboard of grey and white.
inline std::vector<unsigned char> checker()
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 16 * 16; ++i) {
        const unsigned char v = ((i / 16 + i % 16) % 2) ? 255 : 64;
        pixels.insert(pixels.end(), {v, v, v, 255});
    }
    return pixels;
}

// A 1024x768 OpenGL window (SDL_VIDEODRIVER=offscreen needs no display).
inline SDL_Window* makeWindow()
{
    static bool sdl = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    if (!sdl)
        return nullptr;
    return SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
}

// The renderer and its services on a device, the workspace at the window's
// size unless told, and the quads' render data built once.
class QuadFrame
{
public:
    explicit QuadFrame(ZK::Platform::RenderDevice* device, int designWidth = kWidth, int designHeight = kHeight)
    {
        mSettings.designWidth = designWidth;
        mSettings.designHeight = designHeight;
        ZK::RenderSystem::setScreenFitOverride(&mSettings);
        mTextureManager = std::make_unique<ZK::TextureManager>();
        mSprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        mRenderer = std::make_unique<ZK::RenderSystem>(nullptr);
        mRenderer->initialize(device);
        for (int t = 0; t < kTextures; ++t)
            mTextures.push_back(mTextureManager->createTexture(ZK::Platform::PixelFormat::RGBA8, 16, 16, checker(),
                                                               "bench" + std::to_string(t), "bench"));
        mTextureManager->processUploads();
        const auto p = quadPlaces();
        for (int i = 0; i < kQuads; ++i) {
            auto d = std::make_unique<ZK::RenderData>();
            d->vertexBuffer = new ZK::VertexBuffer(4, ZK::kDefaultVertexFormat);
            const float x = p[i].x, y = p[i].y;
            d->vertexBuffer->setVertex(0, x, y, 0xFFFFFFFF, 0, 0);
            d->vertexBuffer->setVertex(1, x + 16, y, 0xFFFFFFFF, 1, 0);
            d->vertexBuffer->setVertex(2, x + 16, y + 16, 0xFFFFFFFF, 1, 1);
            d->vertexBuffer->setVertex(3, x, y + 16, 0xFFFFFFFF, 0, 1);
            d->addTexture(mTextures[static_cast<std::size_t>(i * kTextures / kQuads)]);
            mItems.push_back(std::move(d));
        }
    }
    ~QuadFrame()
    {
        mItems.clear();
        mRenderer->clearRenderData();
        mSprites.reset();
        mTextureManager.reset();
        mRenderer.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }
    QuadFrame(const QuadFrame&) = delete;
    QuadFrame& operator=(const QuadFrame&) = delete;

    ZK::RenderSystem& renderer() { return *mRenderer; }
    ZK::Texture* texture(int i) const { return mTextures[static_cast<std::size_t>(i)]; }

    // Queues the 10,000 quads and sends the last batch; the draw calls.
    int drawQuads()
    {
        for (const auto& d : mItems)
            mRenderer->draw(d.get());
        mRenderer->flush();
        return mRenderer->getDrawCallCount();
    }

private:
    ZK::ScreenFitSettings mSettings;
    std::unique_ptr<ZK::TextureManager> mTextureManager;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> mSprites;
    std::unique_ptr<ZK::RenderSystem> mRenderer;
    std::vector<ZK::Texture*> mTextures;
    std::vector<std::unique_ptr<ZK::RenderData>> mItems;
};

// Seconds of CPU the calling thread and the whole process (with the
// renderer's own threads) have used.
inline double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Measures main-thread and process CPU between construction and report().
class CpuCounters
{
public:
    CpuCounters()
        : mThread(cpuSeconds(CLOCK_THREAD_CPUTIME_ID))
        , mProcess(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID))
    {
    }
    // Milliseconds per iteration, as the counters "main_cpu_ms" and
    // "process_cpu_ms".
    void report(benchmark::State& state) const
    {
        const double n = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
        state.counters["main_cpu_ms"] = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mThread) * 1000.0 / n;
        state.counters["process_cpu_ms"] = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - mProcess) * 1000.0 / n;
    }

private:
    double mThread;
    double mProcess;
};

} // namespace ZKBench
