// Text on a real OpenGL context: detail levels follow the window size, and
// the loading screen's glyphs land where the system font places them.
#include "application.h"
#include "fast_sprite.h"
#include "file_system.h"
#include "font.h"
#include "support/gl_render_fixture.h"
#include "png_image.h"
#include "config_manager.h"
#include "engine_allocators.h"
#include "lua_script_2.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "subtitles.h"
#include "support/image_writers.h"
#include "support/media_root.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

#include <gtest/gtest.h>
#include <png.h>

#include "xml_data_reader.h"

namespace {

// Checks text by the pixels it lights. The first fixture writes one-colour images and small Lua
// font tables into a temporary media root and registers them by id, so a glyph is a solid block
// whose colour names its image. Each check draws two frames, as a texture first used in one frame
// is uploaded at its end. The loading-screen test does without that fixture: it runs the
// application in its own window, keeps the picture through a capturing device and compares it with
// the font image's alpha.
class GLTextTest : public ZKTest::GLRenderTest
{
protected:
    void SetUp() override
    {
        GLRenderTest::SetUp();
        files = std::make_unique<ZK::FileSystem>();
        fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
        fonts = std::make_unique<ZK::UIFontManager>();
    }
    // Reverse order of SetUp(), so that each manager goes while those made before it still exist.
    void TearDown() override
    {
        fonts.reset();
        fastSprites.reset();
        files.reset();
        GLRenderTest::TearDown();
    }
    // Writes an opaque square PNG of one colour; registering it lets a font table name it by id.
    void solidImage(const std::string& id, int side, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        ZKTest::PngSpec spec;
        spec.width = spec.height = side;
        spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        for (int i = 0; i < side * side; ++i)
            spec.rows.insert(spec.rows.end(), {r, g, b, 255});
        root.write(id + ".png", ZKTest::writePng(spec));
        files->setFileLocation(id, "/" + id + ".png", "default");
    }

    ZKTest::TempMediaRoot root;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::SpriteManager<ZK::FastSprite>> fastSprites;
    std::unique_ptr<ZK::UIFontManager> fonts;
};

TEST_F(GLTextTest, DetailLevelFollowsAResize)
{
    solidImage("red_image", 16, 255, 0, 0);
    solidImage("green_image", 32, 0, 255, 0);
    // Code 97 is 'a'. Level 1 has a glyph of 16 x 16 texels at scale 2, which is again 8 x 8
    // design units, so only the colour tells the levels apart.
    root.write("mip.lua", "Image = \"red_image\"\nMIP1 = \"green_image\"\nMIP1Scale = 2\n"
                          "CharList = { {97, 0, 0, 8, 8} }\nCharList1 = { {97, 0, 0, 16, 16} }\n");
    files->setFileLocation("mip_fnt", "/mip.lua", "default");
    ZK::UIFont* font = fonts->getFont("mip_fnt");
    font->setColor(ZK::Color(255, 255, 255, 255));
    const auto draw = [&] {
        font->drawWideText({10, 10}, u"a", false, 64, 48, 0, 0, 0, 0, false, {}, true, 0);
    };
    frame(draw); // the level's texture is uploaded at the end of the frame
    frame(draw);
    expectNear(ws(13, 13), {255, 0, 0}, 0, "level 0 at fit scale 1");
    expectNear(ws(20, 20), {0, 0, 0}, 0, "the glyph is 8 x 8");

    // A 32 x 24 workspace in the same window: fit scale 2 (the offscreen
    // driver cannot grow a window), shown as 64 x 48 pixels from x = 8.
    settings.designWidth = 32;
    settings.designHeight = 24;
    // The new design size takes effect through reset(). The window is 80 x 48, so the fit is the
    // smaller of 80 / 32 = 2.5 and 48 / 24 = 2.
    renderer->reset();
    frame(draw);
    frame(draw);
    EXPECT_EQ(font->getLevel(0).sprite, nullptr);
    // In window pixels the glyph now runs from 10 x 2 = 20 to 36 past the bar. Offset 26 is inside
    // and 40 outside; a level 1 glyph drawn without its scale would reach 52 and cover both.
    expectNear(at(8 + 26, 26), {0, 255, 0}, 0, "level 1 at fit scale 2");
    expectNear(at(8 + 40, 40), {0, 0, 0}, 0, "still 8 x 8 design units");
    fonts->releaseFont(font);
}

// Keeps what the window shows just before each swap.
class CapturingDevice : public ZK::Platform::GLDevice
{
public:
    using GLDevice::GLDevice;
    // Reads before the base class swaps, because OpenGL leaves the back buffer undefined after a
    // swap. Each call replaces the picture, so the last frame presented remains.
    void present() override
    {
        int w = 0, h = 0;
        getWindowSize(w, h);
        shown = readPixels(0, 0, w, h);
        GLDevice::present();
    }
    std::vector<unsigned char> shown;
};

TEST_F(GLTextTest, SubtitleLightsTheBand)
{
    // The 64 x 48 workspace's band: from (10.67, 42), 42.67 x 6. An 8 x 8
    // glyph is taller: its box grows up to y = 40 and it shows centred.
    solidImage("red_image", 16, 255, 0, 0);
    root.write("band.lua", "Image = \"red_image\"\nCharList = { {97, 0, 0, 8, 8} }\n");
    // The subtitles are given no font, so the one-glyph table is registered under the system
    // font's id.
    files->setFileLocation("system_font_fnt", "/band.lua", "default");
    ZK::TextManager texts;
    texts.setText("LINE", u"a");
    const std::string description = "<root><Movie><Subtitles><v0><beg v=\"1\"/><end v=\"2\"/><text v=\"LINE\"/>"
                                     "</v0></Subtitles></Movie></root>";
    ZK::EngineAllocators allocators;
    allocators.initialize();
    ZK::XmlDataReader reader;
    ASSERT_TRUE(reader.loadText(description.data(), description.size(), "movie"));
    // load() is called with the reader on Movie, the parent of the Subtitles node.
    ASSERT_TRUE(reader.openNode("Movie"));
    ZK::Subtitles subtitles;
    subtitles.load(reader);
    const auto draw = [&] { subtitles.draw(); };

    // Time 0.5 is before the line's begin at 1. Two frames are drawn here too, so black cannot
    // merely mean a texture not yet uploaded.
    subtitles.setTime(0.5f);
    frame(draw);
    frame(draw);
    for (int x = 0; x < 64; ++x)
        for (int y = 36; y < 48; ++y)
            expectNear(ws(x, y), {0, 0, 0}, 0, "before its line " + std::to_string(x) + "," + std::to_string(y));
    subtitles.setTime(1.5f);
    frame(draw); // the glyph image is uploaded at the end of the frame
    frame(draw);
    // The band's centre is 10.67 + 42.67 / 2 = 32, so the glyph covers columns 28 to 35 and rows
    // 40 to 47. The checks take two opposite corners and the pixels just outside.
    expectNear(ws(28, 40), {255, 0, 0}, 0, "the glyph in the band's middle, top left");
    expectNear(ws(35, 47), {255, 0, 0}, 0, "bottom right");
    expectNear(ws(27, 44), {0, 0, 0}, 0, "left of the glyph");
    expectNear(ws(36, 44), {0, 0, 0}, 0, "right of the glyph");
    expectNear(ws(31, 39), {0, 0, 0}, 0, "above the grown box");
}

// The application's loading screen over the shipped content.
class GLLoadingScreenTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The static runs the initialisation once per process, and the GL library is loaded only
        // if the video subsystem came up.
        static bool loaded = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(loaded) << SDL_GetError();
    }
};

TEST_F(GLLoadingScreenTest, GlyphsLightInPlace)
{
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::ScreenFitSettings settings;
    // The design size equals the window size, so the scale is 1 with no bars, and window pixels
    // can be indexed as design units below.
    settings.designWidth = 160;
    settings.designHeight = 48;
    ZK::RenderSystem::setScreenFitOverride(&settings);
    SDL_Window* window = SDL_CreateWindow("loading", 0, 0, 160, 48, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr);
    std::vector<unsigned char> pixels;
    {
        auto device = std::make_unique<CapturingDevice>(window);
        Application app;
        ZK::RenderSystem::getInstance()->initialize(device.get());
        app.renderLoading(); // uploads the font image at the end of the frame
        app.renderLoading();
        // Copied out while the device exists; the application shuts down first, then the device
        // goes, and the window last.
        pixels = device->shown;
        app.shutdown();
        device.reset();
    }
    // The override was given the address of a local, so it is cleared before that local ends.
    ZK::RenderSystem::setScreenFitOverride(nullptr);
    SDL_DestroyWindow(window);

    // What the glyph of 'L' (the first of "Loading...") covers in the font image.
    ZK::FileSystem files;
    ZK::ConfigManager config;
    files.loadLocations();
    ZK::LuaScript table;
    ASSERT_TRUE(table.load("system_font_fnt", "default"));
    ASSERT_TRUE(table.openTable("CharList"));
    float glyph[4] = {};
    for (ZK::LuaScript::Iterator it = table.begin(); it != table.end(); ++it) {
        ASSERT_TRUE(it->openIteratedTable());
        int code = 0;
        // An entry holds the code at index 1 and x, y, width and height at 2 to 5, hence i + 2
        // below. Each opened entry is closed before the iterator moves on.
        it->getIntAt(1, &code);
        if (code == 'L')
            for (int i = 0; i < 4; ++i)
                it->getNumberAt(i + 2, &glyph[i]);
        it->closeTable();
    }
    table.closeTable();
    // Without an 'L' in the table the array stays zero and the pixel loops below would compare
    // nothing.
    ASSERT_GT(glyph[2], 0.0f);
    ZK::PngImage image;
    ASSERT_EQ(image.load("font2_image", "default"), 0);

    int lit = 0;
    for (int y = 0; y < static_cast<int>(glyph[3]); ++y)
        for (int x = 0; x < static_cast<int>(glyph[2]); ++x) {
            // Both buffers have four bytes per pixel; the + 3 picks the image's alpha.
            const int alpha = image.getData()[((static_cast<int>(glyph[1]) + y) * image.getWidth() +
                                               static_cast<int>(glyph[0]) + x) * 4 + 3];
            // The text starts at column 0, row 20. White on black makes the red channel equal the
            // glyph's alpha; for x = 3, y = 2 the index is (22 * 160 + 3) * 4 = 14092.
            const int shown = pixels[((20 + y) * 160 + x) * 4];
            EXPECT_NEAR(shown, alpha, 2) << x << "," << y;
            lit += shown > 128 ? 1 : 0;
        }
    EXPECT_GT(lit, 10) << "the L is drawn";
    // The digits depend on timing, so only the number of lit pixels is checked, not their shape.
    int fpsLine = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x)
            fpsLine += pixels[(y * 160 + x) * 4] > 128 ? 1 : 0;
    EXPECT_GT(fpsLine, 20) << "the frame-rate line at the top";
}

} // namespace
