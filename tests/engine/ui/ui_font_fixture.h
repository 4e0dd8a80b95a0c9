#pragma once
// A render system over the recording device with the services fonts use
// (files, textures, sprite managers, the font manager), and small font tables
// written into a temporary media root.
#include "fast_sprite.h"
#include "file_system.h"
#include "support/recording_render_device.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "support/image_writers.h"
#include "support/media_root.h"
#include "texture_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

// Where each glyph quad landed: corner 0 (top left), corner 2 (bottom right)
// and the texture coordinates of corner 0.
struct GlyphQuad
{
    float x, y, right, bottom, u, v;
};

class UIFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.designWidth = 100;
        settings.designHeight = 100;
        device.windowWidth = 100;
        device.windowHeight = 100;
        ZK::RenderSystem::setScreenFitOverride(&settings);
        files = std::make_unique<ZK::FileSystem>();
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(&device);
        fonts = std::make_unique<ZK::UIFontManager>();
        image("test_image", 64, 64);
        image("test_2x_image", 128, 128);
        // 10 x 20 glyphs: space first (it sets the line height), then a, b,
        // A (glyph 3), three ideographs and the ideographic full stop.
        const std::string list = "{ {32, 0, 0, 10, 20}, {97, 10, 0, 10, 20}, {98, 20, 0, 10, 20}, {65, 30, 0, 10, 20},"
                                 " {0x4E00, 0, 20, 10, 20}, {0x4E8C, 10, 20, 10, 20}, {0x4E09, 20, 20, 10, 20},"
                                 " {0x3002, 30, 20, 10, 20} }";
        const std::string list2x = "{ {32, 0, 0, 20, 40}, {97, 20, 0, 20, 40}, {98, 40, 0, 20, 40}, {65, 60, 0, 20, 40},"
                                   " {0x4E00, 0, 40, 20, 40}, {0x4E8C, 20, 40, 20, 40}, {0x4E09, 40, 40, 20, 40},"
                                   " {0x3002, 60, 40, 20, 40} }";
        file("test_fnt", "Image = \"test_image\"\nCharList = " + list + "\n");
        file("mip_fnt", "Image = \"test_image\"\nMIP1 = \"test_2x_image\"\nMIP1Scale = 2.0\nCharList = " + list +
                            "\nCharList1 = " + list2x + "\n");
    }
    void TearDown() override
    {
        fonts.reset();
        renderer->clearRenderData();
        fastSprites.reset();
        sprites.reset();
        testing::internal::CaptureStdout();
        textures.reset();
        testing::internal::GetCapturedStdout();
        renderer.reset();
        files.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }

    void file(const std::string& id, const std::string& text, const std::string& package = "default")
    {
        root.write(id + ".lua", text);
        files->setFileLocation(id, "/" + id + ".lua", package);
    }
    // An opaque white RGBA image.
    void image(const std::string& id, int w, int h)
    {
        PngSpec spec;
        spec.width = w;
        spec.height = h;
        spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        spec.rows.assign(static_cast<std::size_t>(w) * h * 4, 255);
        root.write(id + ".png", writePng(spec));
        files->setFileLocation(id, "/" + id + ".png", "default");
    }

    // A font with an opaque white colour whose textures are uploaded.
    ZK::UIFont* font(const std::string& name = "test_fnt")
    {
        ZK::UIFont* f = fonts->getFont(name);
        f->setColor(ZK::Color(255, 255, 255, 255));
        f->selectMipLevel();
        textures->processUploads();
        return f;
    }

    // Runs the draws in a frame and returns the glyph quads they queued.
    template <class F>
    std::vector<GlyphQuad> quads(F&& draws)
    {
        device.draws.clear();
        EXPECT_TRUE(renderer->beginFrame());
        draws();
        renderer->flush();
        std::vector<GlyphQuad> out;
        for (const auto& d : device.draws) {
            for (unsigned q = 0; q + 3 < d.vertexCount; q += 4) {
                const unsigned char* v0 = &d.vertices[static_cast<std::size_t>(q) * device.stride];
                const unsigned char* v2 = &d.vertices[static_cast<std::size_t>(q + 2) * device.stride];
                float p0[2], p2[2], uv[2];
                std::memcpy(p0, v0, 8);
                std::memcpy(p2, v2, 8);
                std::memcpy(uv, v0 + 16, 8);
                out.push_back({p0[0], p0[1], p2[0], p2[1], uv[0], uv[1]});
            }
        }
        renderer->endFrame();
        renderer->present();
        return out;
    }

    ZKTest::TempMediaRoot root;
    ZK::ScreenFitSettings settings;
    RecordingRenderDevice device;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::RenderSystem> renderer;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::SpriteManager<ZK::FastSprite>> fastSprites;
    std::unique_ptr<ZK::UIFontManager> fonts;
};

} // namespace ZKTest
