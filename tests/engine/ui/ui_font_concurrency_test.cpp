// Loading threads get, read and release fonts and presets while the main
// thread draws with a font it holds.
#include "ui_font_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using ZKTest::UIFontTest;

// Adds nothing to the font fixture; it only gives this test a suite name of its own.
class UIFontConcurrencyTest : public UIFontTest
{
};

TEST_F(UIFontConcurrencyTest, LoadingThreadsShareFontsWhileTheMainThreadDraws)
{
    file("presets_lua", "Label = { halign = 1, wordWrap = 1, font = \"test_fnt\" }\n"
                        "Other = { font = \"mip_fnt\" }\n");
    // Taken before the threads start, so the drawn font keeps one reference throughout, however
    // often the loaders release theirs.
    ZK::UIFont* held = font();
    std::atomic<bool> failed{false};
    std::vector<std::thread> loaders;
    for (int t = 0; t < 4; ++t)
        loaders.emplace_back([&, t] {
            // Odd threads take "test_fnt" through the preset and "mip_fnt" by name, even threads
            // the reverse. Each pass takes two references and gives both back.
            for (int i = 0; i < 60; ++i) {
                ZK::FontPreset preset;
                if (fonts->loadFontPreset("presets_lua", t % 2 ? "Label" : "Other", &preset) != 0 ||
                    preset.font == nullptr)
                    failed = true;
                ZK::UIFont* f = fonts->getFont(t % 2 ? "mip_fnt" : "test_fnt");
                if (f == nullptr || f->getGlyph(97) == nullptr || fonts->getFontPackage() != "default")
                    failed = true;
                fonts->releaseFont(f);
                fonts->releaseFont(preset.font);
            }
        });
    std::size_t glyphs = 0;
    for (int frame = 0; frame < 30; ++frame)
        glyphs += quads([&] {
                      held->drawWideText({0, 0}, u"aa bb", true, 40, 100, 0, 0, 0, 0, false, {}, false, 0);
                  }).size();
    // All threads must be done before the flag and the font count mean anything.
    for (std::thread& t : loaders)
        t.join();
    EXPECT_FALSE(failed);
    // "aa bb" draws 5 quads, its space included, so 30 frames give 150.
    EXPECT_EQ(glyphs, 30u * 5u);
    EXPECT_EQ(fonts->getFontCount(), 1u) << "only the main thread's font is left";
    fonts->releaseFont(held);
    EXPECT_EQ(fonts->getFontCount(), 0u);
}

} // namespace
