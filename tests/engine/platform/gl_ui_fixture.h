#pragma once
// Widgets on a real OpenGL context: the services the widget kinds use (files,
// fast sprites, fonts, commands and the UI manager) over the GL fixture, with
// textures made in memory and files of a temporary media root.
#include "fast_sprite.h"
#include "file_system.h"
#include "support/gl_render_fixture.h"
#include "lex_binder.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

class GLUITest : public GLRenderTest
{
protected:
    void SetUp() override
    {
        GLRenderTest::SetUp();
        files = std::make_unique<ZK::FileSystem>();
        fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
        fonts = std::make_unique<ZK::UIFontManager>();
        commands = std::make_unique<ZK::LexBindedFunctionManager>();
        manager = std::make_unique<ZK::UIManager>();
    }
    void TearDown() override
    {
        manager.reset();
        commands.reset();
        fonts.reset();
        fastSprites.reset();
        files.reset();
        GLRenderTest::TearDown();
    }
    // An in-memory RGBA texture found by its name, every texel `texel`.
    void image(const std::string& name, int w, int h, std::array<unsigned char, 4> texel)
    {
        image(name, w, h, [&](int, int) { return texel; });
    }
    // The same with the texel of each column and row.
    void image(const std::string& name, int w, int h,
               const std::function<std::array<unsigned char, 4>(int x, int y)>& texel)
    {
        std::vector<unsigned char> data;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::array<unsigned char, 4> t = texel(x, y);
                data.insert(data.end(), t.begin(), t.end());
            }
        ZK::Texture* t = textures->createTexture(ZK::Platform::PixelFormat::RGBA8, w, h, std::move(data), name,
                                                 "default");
        t->addRef();
        textures->processUploads();
    }
    void file(const std::string& id, const std::string& text, const std::string& ext)
    {
        media.write(id + ext, text);
        files->setFileLocation(id, "/" + id + ext, "default");
    }
    // Two frames: what the first one uploads shows in the second.
    void frames(const std::function<void()>& draws)
    {
        frame(draws);
        frame(draws);
    }

    TempMediaRoot media;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::SpriteManager<ZK::FastSprite>> fastSprites;
    std::unique_ptr<ZK::UIFontManager> fonts;
    std::unique_ptr<ZK::LexBindedFunctionManager> commands;
    std::unique_ptr<ZK::UIManager> manager;
};

} // namespace ZKTest
