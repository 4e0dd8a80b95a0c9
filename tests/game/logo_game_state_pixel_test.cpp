// The logo state drawn by OpenGL (Mesa's software renderer under SDL's
// offscreen driver) in the pixel fixture's 64 x 48 design.
#include "logo_game_state.h"

#include "engine_allocators.h"
#include "game_application.h"
#include "platform/gl_device.h"
#include "timer_manager.h"
#include "file_system.h"
#include "lex_binder.h"
#include "support/game_window.h"
#include "support/gl_render_fixture.h"
#include "support/image_writers.h"
#include "support/media_root.h"
#include "tutorial/tutorial_manager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZKTest::Rgb;

// A 32 x 24 picture: a blue band over its top 4 rows, a grey 8 x 8 square
// in its middle, red on the left and green on the right of the rest.
std::string markedPicture()
{
    ZKTest::PngSpec png;
    png.width = 32;
    png.height = 24;
    png.colorType = 6;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            if (y < 4)
                png.rows.insert(png.rows.end(), {0, 0, 255, 255});
            else if (x >= 12 && x < 20 && y >= 8 && y < 16)
                png.rows.insert(png.rows.end(), {200, 200, 200, 255});
            else if (x < 16)
                png.rows.insert(png.rows.end(), {255, 0, 0, 255});
            else
                png.rows.insert(png.rows.end(), {0, 255, 0, 255});
        }
    return ZKTest::writePng(png);
}

class LogoPixelTest : public ZKTest::GLRenderTest
{
protected:
    void SetUp() override
    {
        GLRenderTest::SetUp();
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        files = std::make_unique<ZK::FileSystem>();
        commands = std::make_unique<ZK::LexBindedFunctionManager>();
    }
    void TearDown() override
    {
        states.reset();
        TutorialManager::destroyInstance();
        commands.reset();
        files.reset();
        allocators.reset();
        GLRenderTest::TearDown();
    }

    ZKTest::TempMediaRoot root;
    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::LexBindedFunctionManager> commands;
    std::unique_ptr<GameStateManager> states;
};

// The 32 x 24 picture is drawn twice its size over the whole 64 x 48 design:
// its band along the top, its square in the middle, its halves left and
// right, nothing over the window's bars. Half a second into a 3 s logo every
// pixel is half its value; a second later it is whole.
TEST_F(LogoPixelTest, TheLogoCoversTheDesignCentredAndFadesIn)
{
    root.write("logo.xml", "<root><logo file=\"pic_image\" duration=\"3\"/></root>");
    root.write("pic.png", markedPicture());
    files->setFileLocation("logo_xml", "/logo.xml", "default");
    files->setFileLocation("pic_image", "/pic.png", "default");
    states = std::make_unique<GameStateManager>();
    textures->processUploads();

    struct Probe
    {
        int x, y;
        Rgb full;
        const char* what;
    } probes[] = {
        {32, 24, {200, 200, 200}, "the centre"},  {26, 17, {200, 200, 200}, "inside the square's corner"},
        {22, 24, {255, 0, 0}, "left of the square"}, {42, 24, {0, 255, 0}, "right of the square"},
        {2, 44, {255, 0, 0}, "bottom left"},        {61, 44, {0, 255, 0}, "bottom right"},
        {1, 1, {0, 0, 255}, "top left"},            {62, 6, {0, 0, 255}, "the band's bottom right"},
        {20, 9, {255, 0, 0}, "under the band"},
    };
    struct Moment
    {
        float step;
        float share;
    } moments[] = {{0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const Moment& m : moments) {
        states->update(m.step);
        frame([&] { states->render(); });
        for (const Probe& p : probes) {
            const Rgb want{static_cast<int>(p.full.r * m.share), static_cast<int>(p.full.g * m.share),
                           static_cast<int>(p.full.b * m.share)};
            expectNear(ws(p.x, p.y), want, 3, std::string(p.what) + " at share " + std::to_string(m.share));
        }
        expectNear(at(2, 24), {0, 0, 0}, 0, "the left bar");
        expectNear(at(kWindowW - 3, 24), {0, 0, 0}, 0, "the right bar");
    }
}

} // namespace

namespace {

// The frame clock of the whole game: 33 ms a frame.
int64_t sPixelTicks = 0;
int64_t steppedTicks()
{
    return sPixelTicks += 33;
}

// The whole game over the shipped media on a 1024 x 768 window: once the
// studio's sign has faded in it is as wide as the design and centred on it,
// black above and below, the green chip at the middle.
TEST(ShippedLogoPixelTest, TheStudioSignFillsTheWidthCentred)
{
    static bool loaded = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    ASSERT_TRUE(loaded) << SDL_GetError();
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::setClockSource(steppedTicks, 1000);
    auto* app = new GameApplication();
    SDL_Window* window = ZKTest::giveWindow(app, "game", 1024, 768);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    app->createDevices();
    app->create();
    ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
    std::vector<unsigned char> pixels;
    // Frames up to the `last`-th, keeping the last frame's pixels.
    int framesRun = 0;
    auto runUntilFrame = [&](int last) {
        for (; framesRun < last; ++framesRun) {
            app->update();
            if (!renderer->beginFrame())
                return false;
            GameStateManager::getInstance()->render();
            renderer->endFrame();
            if (framesRun + 1 == last)
                pixels = renderer->getGLDevice()->readPixels(0, 0, 1024, 768);
            renderer->present();
        }
        return true;
    };
    // 1.5 s: past the fade-in of the 3 s sign.
    ASSERT_TRUE(runUntilFrame(46));
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 1024 + x) * 4;
        return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    auto expectNear = [](const Rgb& got, const Rgb& want, int tolerance, const char* what) {
        EXPECT_NEAR(got.r, want.r, tolerance) << what;
        EXPECT_NEAR(got.g, want.g, tolerance) << what;
        EXPECT_NEAR(got.b, want.b, tolerance) << what;
    };
    // 480 x 270 drawn 1024 x 576 from y 96 down to 672.
    for (int x : {0, 511, 1023}) {
        SCOPED_TRACE(x);
        expectNear(at(x, 94), {0, 0, 0}, 0, "above");
        expectNear(at(x, 98), {18, 16, 34}, 2, "the top row");
        expectNear(at(x, 670), {44, 30, 70}, 2, "the bottom row");
        expectNear(at(x, 674), {0, 0, 0}, 0, "below");
    }
    const Rgb chip = at(512, 400);
    EXPECT_TRUE(chip.g > chip.r + 50 && chip.g > chip.b + 50) << chip.r << "," << chip.g << "," << chip.b;

    // 4.5 s: the title, a loose 400 x 225 PNG widened to 512 x 256 when
    // loaded, shows whole and only its own rectangle: drawn 1024 x 576 from
    // y 96 as the sign was, its gold coin at (175, 100) lands at (448, 352).
    ASSERT_TRUE(runUntilFrame(136));
    expectNear(at(448, 352), {230, 191, 100}, 6, "the coin");
    expectNear(at(2, 98), {10, 20, 60}, 4, "the sky's top left");
    expectNear(at(5, 664), {69, 40, 109}, 6, "the bottom left below the hill");
    expectNear(at(512, 674), {0, 0, 0}, 0, "below");
    app->shutdown();
    delete app;
    gApplication = nullptr;
    SDL_DestroyWindow(window);
    ZK::setClockSource(nullptr, 0);
}

} // namespace
