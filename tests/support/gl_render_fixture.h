#pragma once
// The fixture of the pixel tests of the OpenGL layer on a real context
// (Mesa's software renderer under SDL's offscreen driver). They fail, never
// skip, when no OpenGL 3.3 context can be made.
#include "platform/gl_device.h"
#include "support/fatal_answer.h"
#include "support/render_quads.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace ZKTest {

using ZK::RenderSystem;
using ZK::Texture;
using ZK::Platform::PixelFormat;
using ZKTest::makeQuads;

struct Rgb
{
    int r, g, b;
};

// A 64x48 workspace in an 80x48 window: pillar bars of 8 pixels each side.
class GLRenderTest : public ::testing::Test
{
protected:
    static constexpr int kWindowW = 80;
    static constexpr int kWindowH = 48;
    static constexpr int kBar = 8;

    // SDL and its OpenGL library stay loaded for the whole program: the
    // drivers it would unload keep allocations that LeakSanitizer could then
    // no longer attribute to their library.
    static void SetUpTestSuite()
    {
        static bool loaded = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(loaded) << SDL_GetError();
    }

    void SetUp() override
    {
        window = SDL_CreateWindow("gl test", 0, 0, windowSize.w, windowSize.h, SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        device = std::make_unique<ZK::Platform::GLDevice>(window);
        settings.designWidth = designSize.w;
        settings.designHeight = designSize.h;
        RenderSystem::setScreenFitOverride(&settings);
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        renderer = std::make_unique<RenderSystem>(nullptr);
        renderer->initialize(device.get());
    }
    void TearDown() override
    {
        drawn.clear();
        if (renderer)
            renderer->clearRenderData();
        sprites.reset();
        testing::internal::CaptureStdout();
        textures.reset();
        testing::internal::GetCapturedStdout();
        renderer.reset();
        device.reset();
        RenderSystem::setScreenFitOverride(nullptr);
        if (window)
            SDL_DestroyWindow(window);
    }

    Texture* texture(PixelFormat format, int w, int h, std::vector<unsigned char> pixels)
    {
        static int counter = 0;
        Texture* t = textures->createTexture(format, w, h, std::move(pixels), "t" + std::to_string(counter++), "test");
        textures->processUploads();
        EXPECT_TRUE(t->isReady());
        return t;
    }

    // A texture of `name` in "default", every texel from `texel(x, y)` as RGBA.
    template <class F>
    void image(const std::string& name, int w, int h, F&& texel)
    {
        std::vector<unsigned char> data;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (unsigned char c : texel(x, y))
                    data.push_back(c);
        Texture* t = textures->createTexture(PixelFormat::RGBA8, w, h, std::move(data), name, "default");
        t->addRef();
        textures->processUploads();
    }

    // Queues a quad in workspace coordinates; kept alive until the test ends.
    void quad(float x, float y, float w, float h, std::uint32_t argb, Texture* t = nullptr, int blend = 0,
              int address = 0)
    {
        drawn.push_back(makeQuads(1, x, y, w, h, argb, t, blend, address));
        renderer->draw(drawn.back().get());
    }

    // One frame; returns the window's pixels read back before the swap.
    void frame(const std::function<void()>& draws)
    {
        ASSERT_TRUE(renderer->beginFrame());
        draws();
        renderer->endFrame();
        int w = 0, h = 0;
        device->getWindowSize(w, h);
        pixels = device->readPixels(0, 0, w, h);
        windowWidth = w;
        renderer->present();
    }

    Rgb at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * windowWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // A workspace pixel (1:1 in this window).
    Rgb ws(int x, int y) const { return at(x + kBar, y); }

    static void expectNear(const Rgb& got, const Rgb& want, int tolerance, const std::string& what)
    {
        EXPECT_NEAR(got.r, want.r, tolerance) << what;
        EXPECT_NEAR(got.g, want.g, tolerance) << what;
        EXPECT_NEAR(got.b, want.b, tolerance) << what;
    }

    struct Size
    {
        int w, h;
    };
    // The window and the design screen; a fixture that needs others sets
    // them in its constructor.
    Size windowSize{kWindowW, kWindowH};
    Size designSize{64, 48};

    SDL_Window* window = nullptr;
    std::unique_ptr<ZK::Platform::GLDevice> device;
    ZK::ScreenFitSettings settings;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<RenderSystem> renderer;
    std::vector<std::unique_ptr<ZK::RenderData>> drawn;
    std::vector<unsigned char> pixels;
    int windowWidth = kWindowW;
};

} // namespace ZKTest
