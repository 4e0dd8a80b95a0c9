// The cost of whole frames through the application's renderer on OpenGL
// (begin, drawing, end, present) in a 1024x768 window with the workspace at
// the design size: an empty frame, one full-screen sprite, and 10,000
// textured quads; and an empty frame of an 800x600 workspace, which is drawn
// into the scene texture and copied into the window scaled. Run with
// SDL_VIDEODRIVER=offscreen on a machine without a display.
//
// Mesa's software renderer draws on threads of its own, so the counters give
// both the main thread's CPU ("main_cpu_ms") and the whole process's
// ("process_cpu_ms") per frame. Frames are not waited for one by one, as in
// the game; the last one is finished before the clocks are read. A window's
// swap hands each frame to the renderer; the offscreen driver's swap does
// not, so every frame is flushed after it, or frames would pile up unseen.
// bench/love/compare.py sets the same frames beside LÖVE 11's.
#include "platform/gl_device.h"
#include "quad_frame.h"
#include "sprite.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <functional>

namespace {

using namespace ZKBench;

// Frames of `draw` on the OpenGL device in a fresh window.
void frames(benchmark::State& state, const std::function<void(QuadFrame&)>& setUp,
            const std::function<void(QuadFrame&)>& draw, const std::function<void()>& tearDown = {},
            int designWidth = kWidth, int designHeight = kHeight)
{
    SDL_Window* window = makeWindow();
    if (window == nullptr) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    {
        ZK::Platform::GLDevice device(window);
        QuadFrame scene(&device, designWidth, designHeight);
        setUp(scene);
        // One frame before the clocks start: the shaders are compiled then.
        scene.renderer().beginFrame();
        draw(scene);
        scene.renderer().endFrame();
        scene.renderer().present();
        glFinish();
        int drawCalls = 0;
        const CpuCounters cpu;
        for (auto _ : state) {
            scene.renderer().beginFrame();
            draw(scene);
            drawCalls = scene.renderer().getDrawCallCount();
            scene.renderer().endFrame();
            scene.renderer().present();
            glFlush();
        }
        glFinish();
        cpu.report(state);
        state.counters["draw_calls"] = drawCalls;
        if (tearDown)
            tearDown();
    }
    SDL_DestroyWindow(window);
}

void BM_EmptyFrame(benchmark::State& state)
{
    frames(state, [](QuadFrame&) {}, [](QuadFrame&) {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyScaledFrame(benchmark::State& state)
{
    frames(state, [](QuadFrame&) {}, [](QuadFrame&) {}, {}, 800, 600);
}
BENCHMARK(BM_EmptyScaledFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// One sprite of a 1024x768 opaque texture over the whole workspace.
void BM_FullScreenSpriteFrame(benchmark::State& state)
{
    ZK::Sprite* sprite = nullptr;
    ZK::Texture* picture = nullptr;
    frames(
        state,
        [&](QuadFrame&) {
            std::vector<unsigned char> pixels;
            pixels.reserve(static_cast<std::size_t>(kWidth) * kHeight * 4);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    pixels.insert(pixels.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                                 static_cast<unsigned char>(x ^ y), 255});
            ZK::TextureManager* textures = ZK::TextureManager::getInstance();
            picture = textures->createTexture(ZK::Platform::PixelFormat::RGBA8, kWidth, kHeight, std::move(pixels),
                                              "picture", "bench");
            textures->processUploads();
            sprite = ZK::SpriteManager<ZK::Sprite>::getInstance()->createFromTexture(picture);
            sprite->setPos(0.0f, 0.0f);
            sprite->setSize(ZK::Vector2(static_cast<float>(kWidth), static_cast<float>(kHeight)));
        },
        [&](QuadFrame& scene) {
            sprite->render();
            scene.renderer().flush();
        },
        [&] { ZK::SpriteManager<ZK::Sprite>::getInstance()->release(sprite); });
}
BENCHMARK(BM_FullScreenSpriteFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuadFrame(benchmark::State& state)
{
    frames(state, [](QuadFrame&) {}, [](QuadFrame& scene) { scene.drawQuads(); });
}
BENCHMARK(BM_QuadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
