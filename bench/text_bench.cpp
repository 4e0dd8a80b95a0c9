// 5,000 glyphs a frame: 100 strings of 50 characters in the three shipped
// fonts, half of them wrapped in 300-wide areas, through the fonts' layout and
// fast sprites into the batch. With a device that only takes the vertices
// (the engine's own CPU cost) and with OpenGL (run with
// SDL_VIDEODRIVER=offscreen on a machine without a display).
#include "config_manager.h"
#include "fast_sprite.h"
#include "file_system.h"
#include "null_render_device.h"
#include "platform/gl_device.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "texture_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kStrings = 100;
constexpr int kLength = 50;

// Each string is a 50-character window on the 66-character sentence, starting 7 characters after
// the previous one and wrapping at its end: string 1 starts at index 7, string 10 at 70 % 66 = 4.
// The sentence's closing space keeps words apart across the wrap.
std::vector<std::u16string> strings()
{
    const std::u16string words = u"The quick brown fox jumps over the lazy dog again and again while ";
    std::vector<std::u16string> out;
    for (int i = 0; i < kStrings; ++i) {
        std::u16string s;
        for (int c = 0; s.size() < static_cast<std::size_t>(kLength); ++c)
            s += words[(i * 7 + c) % words.size()];
        out.push_back(s);
    }
    return out;
}

// Shared body of both benchmarks. Set-up and teardown stay outside the timed loop, and the
// caller's device must outlive the call, since the renderer built here draws to it.
void textFrames(benchmark::State& state, ZK::Platform::RenderDevice* device, bool finish)
{
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::ScreenFitSettings settings;
    settings.designWidth = kWidth;
    settings.designHeight = kHeight;
    // The settings are a local, so the override is cleared again before returning.
    ZK::RenderSystem::setScreenFitOverride(&settings);
    auto files = std::make_unique<ZK::FileSystem>();
    auto config = std::make_unique<ZK::ConfigManager>();
    files->loadLocations();
    auto textures = std::make_unique<ZK::TextureManager>();
    auto sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
    auto fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
    auto renderer = std::make_unique<ZK::RenderSystem>(nullptr);
    renderer->initialize(device);
    auto fonts = std::make_unique<ZK::UIFontManager>();
    std::vector<ZK::UIFont*> used;
    for (const char* name : {"font2_fnt", "system_font_fnt", "small_font_fnt"}) {
        ZK::UIFont* f = fonts->getFont(name);
        f->setColor(ZK::Color(255, 255, 255, 255));
        f->selectMipLevel();
        used.push_back(f);
    }
    textures->processUploads();
    const std::vector<std::u16string> text = strings();
    int glyphs = 0;
    for (auto _ : state) {
        renderer->beginFrame();
        // Restarted each frame so the counter reports one frame's figure, 100 * 50 = 5000, spaces
        // included.
        glyphs = 0;
        for (int i = 0; i < kStrings; ++i) {
            // Font and column both follow i % 3, so each column keeps one font, while wrapping
            // follows parity: string 4 uses the second font at x = 340, y = 22, wrapped. The last
            // string, 99, lands at y = 33 * 22 = 726, still inside the height.
            ZK::UIFont* f = used[i % used.size()];
            const bool wrap = i % 2 == 0;
            const float x = static_cast<float>((i % 3) * 340);
            const float y = static_cast<float>((i / 3) * 22 % kHeight);
            f->drawWideText({x, y}, text[i], wrap, wrap ? 300.0f : 1000.0f, 100.0f, 0, 0, 0.0f, 0.0f, false, {},
                            true, 0);
            glyphs += kLength;
        }
        renderer->endFrame();
        renderer->present();
        // Waits for the GL commands to complete, so their cost falls within the measured frame. It
        // needs a current context, which the vertex-only run doesn't create.
        if (finish)
            glFinish();
    }
    state.counters["glyphs"] = glyphs;
    for (ZK::UIFont* f : used)
        fonts->releaseFont(f);
    // Explicit resets keep the renderer alive until the sprites and textures are gone; plain
    // reverse destruction of the locals would end it before them.
    fonts.reset();
    renderer->clearRenderData();
    fastSprites.reset();
    sprites.reset();
    textures.reset();
    renderer.reset();
    config.reset();
    files.reset();
    ZK::RenderSystem::setScreenFitOverride(nullptr);
}

void BM_TextCpuOnly(benchmark::State& state)
{
    NullRenderDevice device(kWidth, kHeight);
    textFrames(state, &device, false);
}
BENCHMARK(BM_TextCpuOnly)->Unit(benchmark::kMillisecond);

void BM_TextOpenGL(benchmark::State& state)
{
    // Static, so SDL starts once even when the library calls this function repeatedly to settle
    // its iteration count.
    static bool sdl = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    SDL_Window* window = sdl ? SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL) : nullptr;
    if (window == nullptr) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    {
        // The inner block destroys the device before the window it was built on.
        ZK::Platform::GLDevice device(window);
        textFrames(state, &device, true);
    }
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_TextOpenGL)->Unit(benchmark::kMillisecond);

} // namespace
