// Subtitles: the band at the bottom of the workspace, the line of the
// playback time, the box measured once, the font and its reference.
#include "engine/ui/ui_font_fixture.h"
#include "engine_allocators.h"
#include "subtitles.h"
#include "ui/text_manager.h"
#include "xml_data_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Gives each test a Subtitles object with its texts, fonts and preset file. A test sets the
// workspace with design() if 800 x 600 does not suit it, then calls load(), then draws.
class SubtitlesTest : public ZKTest::UIFontTest
{
protected:
    void SetUp() override
    {
        UIFontTest::SetUp();
        allocators.initialize();
        // 10 x 40 glyphs: three lines overflow a 75-high band.
        file("system_font_fnt", "Image = \"test_image\"\nCharList = { {32, 0, 0, 10, 20}, {97, 10, 0, 10, 20} }\n");
        file("tall_fnt", "Image = \"test_image\"\nCharList = { {32, 0, 0, 10, 40}, {97, 10, 0, 10, 40} }\n");
        file("presets_lua", "tall = { font = \"tall_fnt\", halign = 1, valign = 1, wordWrap = 0,"
                            " color = { 10, 20, 30, 255 } }\n");
        // The texts use only the letter a, since apart from the space (32) the fonts above have no
        // other glyph (97).
        texts.setText("ONE", u"a");
        texts.setText("TWO", u"aa");
        texts.setText("LONG", u"aaa\naaa\naaa");
        design(800, 600);
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown, so without this call the font reference would
        // outlast the base fixture's teardown.
        subtitles.clear();
        UIFontTest::TearDown();
    }
    // The workspace, shown 1:1 (glyphs snap to whole workspace units).
    void design(int width, int height)
    {
        settings.designWidth = device.windowWidth = width;
        settings.designHeight = device.windowHeight = height;
    }
    // Loads the subtitles from the children of "Movie".
    void load(const std::string& movieChildren)
    {
        // The text and the reader end with this call, so the subtitles are later used without
        // them. A failed ASSERT leaves only load(), not the test that called it.
        const std::string text = "<root><Movie>" + movieChildren + "</Movie></root>";
        ZK::XmlDataReader reader;
        ASSERT_TRUE(reader.loadText(text.data(), text.size(), "movie"));
        ASSERT_TRUE(reader.openNode("Movie"));
        EXPECT_EQ(subtitles.load(reader), 0);
    }
    // Builds one numbered node, such as v0 with beg 1.000000 and end 2.000000. The text attribute
    // holds a key for the text manager, not the words shown.
    static std::string line(int i, float begin, float end, const std::string& key)
    {
        return "<v" + std::to_string(i) + "><beg v=\"" + std::to_string(begin) + "\"/><end v=\"" +
               std::to_string(end) + "\"/><text v=\"" + key + "\"/></v" + std::to_string(i) + ">";
    }
    static std::string tallPreset()
    {
        return "<FontProperties><FontPresetFile v=\"presets_lua\"/><FontPresetTable v=\"tall\"/></FontProperties>";
    }

    ZK::EngineAllocators allocators;
    ZK::TextManager texts;
    ZK::Subtitles subtitles;
};

} // namespace

TEST_F(SubtitlesTest, BandIsTheBottomEighthOfTheMiddleTwoThirds)
{
    // For 800 x 600 the band is 800 * 2/3 = 533.333 wide, with (800 - 533.333) / 2 = 133.333 left
    // on each side. It is 600 / 8 = 75 high, so it starts at 600 - 75 = 525.
    load("");
    EXPECT_NEAR(subtitles.getBandOrigin().x, 133.333f, 1e-3);
    EXPECT_FLOAT_EQ(subtitles.getBandOrigin().y, 525.0f);
    EXPECT_NEAR(subtitles.getBandSize().x, 533.333f, 1e-3);
    EXPECT_FLOAT_EQ(subtitles.getBandSize().y, 75.0f);
    EXPECT_EQ(subtitles.getLineCount(), 0);
}

TEST_F(SubtitlesTest, TheFirstLineHoldingTheTimeShows)
{
    // Nodes are read as v0, v1 and so on up to the first missing number, so v5 is not loaded and
    // 7.5 finds no line.
    load("<Subtitles>" + line(0, 1.0f, 2.0f, "ONE") + line(1, 2.0f, 3.0f, "TWO") + line(2, 2.5f, 4.0f, "ONE") +
         line(3, 5.0f, 6.0f, "MISSING") + line(5, 7.0f, 8.0f, "ONE") + "</Subtitles>");
    ASSERT_EQ(subtitles.getLineCount(), 4) << "v5 follows a gap";
    struct Case
    {
        float time;
        int line; // -1: none
    };
    // At 2.5 the second and third overlap: the earlier wins.
    const Case cases[] = {{0.99f, -1}, {1.0f, 0}, {1.99f, 0}, {2.0f, 1}, {2.5f, 1}, {3.0f, 2},
                          {4.0f, -1}, {5.5f, 3}, {7.5f, -1}};
    for (const Case& c : cases) {
        const ZK::Subtitles::Line* found = subtitles.findLine(c.time);
        if (c.line < 0)
            EXPECT_EQ(found, nullptr) << c.time;
        else
            EXPECT_EQ(found, &subtitles.getLine(c.line)) << c.time;
    }
    EXPECT_EQ(*subtitles.getLine(1).text, u"aa");
    EXPECT_EQ(*subtitles.getLine(3).text, u"!ERROR!") << "a missing key";
}

TEST_F(SubtitlesTest, WithoutPresetTheSystemFontDrawsWhiteAndCentred)
{
    load("<Subtitles>" + line(0, 0.0f, 1.0f, "ONE") + "</Subtitles>");
    ZK::UIFont* font = subtitles.getFont();
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(subtitles.usesPreset());
    // No frame loop runs here, so the test picks the font's level and runs the upload pass itself
    // before drawing.
    font->selectMipLevel();
    textures->processUploads();
    subtitles.setTime(0.5f);
    const auto glyphs = quads([&] { subtitles.draw(); });
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(font->getColor(), ZK::Color(255, 255, 255, 255));
    // One 10 x 20 glyph in the middle of the band.
    EXPECT_NEAR(glyphs[0].x, 400.0f - 5.0f, 0.5f);
    // The exact place is 525 + 27.5 = 552.5; the tolerance of 0.5 leaves room for the snap to a
    // whole unit.
    EXPECT_NEAR(glyphs[0].y, 525.0f + (75.0f - 20.0f) / 2.0f, 0.5f);
    // Drawing is what measures the line. Text that fits takes the whole band as its box.
    const ZK::Subtitles::Line& shown = subtitles.getLine(0);
    EXPECT_TRUE(shown.isMeasured);
    EXPECT_EQ(shown.boxSize, subtitles.getBandSize());
    EXPECT_EQ(shown.boxPosition, subtitles.getBandOrigin());

    subtitles.setTime(1.0f);
    EXPECT_TRUE(quads([&] { subtitles.draw(); }).empty()) << "no line at 1.0";
}

TEST_F(SubtitlesTest, TextTallerThanTheBandGrowsItsBoxUpwards)
{
    // 75 * 2/3 = 50 wide, starting at 12.5. A row of three 10-wide glyphs takes 30, so wrapping
    // adds no rows.
    design(75, 600); // a band 50 wide
    load(tallPreset() + "<Subtitles>" + line(0, 0.0f, 1.0f, "LONG") + "</Subtitles>");
    ASSERT_TRUE(subtitles.usesPreset());
    // The preset file says wordWrap = 0; loading the subtitles overrides it.
    EXPECT_TRUE(subtitles.getPreset().wordWrap) << "forced on";
    ZK::UIFont* font = subtitles.getFont();
    ASSERT_NE(font, nullptr);
    font->selectMipLevel();
    textures->processUploads();
    const float textHeight = font->getTextHeight(3, 0.0f);
    ASSERT_GT(textHeight, 75.0f);

    // No setTime is needed: a line that begins at 0.0 shows at the time a loaded object starts
    // with.
    const auto glyphs = quads([&] { subtitles.draw(); });
    ASSERT_EQ(glyphs.size(), 9u) << "three lines of three";
    EXPECT_EQ(font->getColor(), ZK::Color(10, 20, 30, 255)) << "the preset's colour";
    const ZK::Subtitles::Line& shown = subtitles.getLine(0);
    EXPECT_FLOAT_EQ(shown.boxSize.y, textHeight);
    // The box grows by the excess and moves up by the same amount, so its bottom stays at 600. A
    // text height of 120, for instance, would give 525 - 45 = 480.
    EXPECT_FLOAT_EQ(shown.boxPosition.y, 525.0f - (textHeight - 75.0f));
    EXPECT_FLOAT_EQ(shown.boxSize.x, 50.0f) << "the lines fit the width";
    EXPECT_FLOAT_EQ(shown.boxPosition.x, 12.5f);
    // Centred in the box, which ends at the band's bottom.
    float top = 1e9f;
    float bottom = -1e9f;
    for (const auto& g : glyphs) {
        top = std::min(top, g.y);
        bottom = std::max(bottom, g.bottom);
    }
    EXPECT_NEAR(top, shown.boxPosition.y, 0.5f);
    EXPECT_NEAR(bottom, 600.0f, 0.5f);

    // Drawn again, the line keeps its box.
    const ZK::Vector2 kept = shown.boxPosition;
    // Applying the upward shift again would move the box higher with each draw.
    quads([&] { subtitles.draw(); });
    EXPECT_EQ(subtitles.getLine(0).boxPosition, kept);
}

TEST_F(SubtitlesTest, ClearGivesTheFontBackAndAPresetThatFailsDrawsNothing)
{
    load(tallPreset());
    EXPECT_EQ(fonts->getFontCount(), 1u);
    subtitles.clear();
    EXPECT_EQ(fonts->getFontCount(), 0u) << "the preset's font";
    load("");
    EXPECT_EQ(fonts->getFontCount(), 1u);
    {
        // The move hands over the font reference. If the source kept it too, both objects would
        // give back the same one. The emptied source can be loaded again, as below.
        ZK::Subtitles moved(std::move(subtitles));
        EXPECT_EQ(subtitles.getFont(), nullptr);
        EXPECT_EQ(fonts->getFontCount(), 1u);
    }
    EXPECT_EQ(fonts->getFontCount(), 0u) << "the system font, by the destructor";

    // The file exists but has no table "none". The load still returns 0 and there is no fallback
    // to the system font, so even a line that is due draws nothing.
    load("<FontProperties><FontPresetFile v=\"presets_lua\"/><FontPresetTable v=\"none\"/></FontProperties>"
         "<Subtitles>" +
         line(0, 0.0f, 1.0f, "ONE") + "</Subtitles>");
    EXPECT_EQ(subtitles.getFont(), nullptr);
    EXPECT_TRUE(quads([&] { subtitles.draw(); }).empty());
}
