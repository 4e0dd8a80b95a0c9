/*
 * Checks how a font built from a list of character codes places its glyphs, and which lists it
 * accepts. The fixture supplies an image and a generated ASCII table by name; tests build a Font
 * from such a name and pass it to a helper that captures the quads of one text draw. Positions are
 * compared with a pen advanced by hand. Faulty tables go through a constructor that reports
 * success in a bool, and one also through the constructor that ends the process.
 */
#include "engine/ui/ui_font_fixture.h"
#include "font.h"
#include "support/fatal_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZK::Font;
using ZKTest::GlyphQuad;

class FontTest : public ZKTest::UIFontTest
{
protected:
    void SetUp() override
    {
        UIFontTest::SetUp();
        image("font2_image", 256, 256);
        // Codes 32..126, glyph c at x = c, width 1 + c % 3, height 12.
        std::string list = "Image = \"anything\"\nCharList = {\n";
        // The code doubles as the glyph's x, so u tells which glyph was drawn: 'A' is 65, at u
        // 65/256, and is 1 + 65 % 3 = 3 wide.
        for (int c = 32; c <= 126; ++c)
            list += "{ " + std::to_string(c) + ", " + std::to_string(c) + ", 0, " + std::to_string(1 + c % 3) +
                    ", 12 },\n";
        file("ascii_fnt", list + "}\n");
    }

    std::vector<GlyphQuad> draw(Font& font, const char* text, float scale = 1.0f, float x = 0.0f, float y = 0.0f)
    {
        textures->processUploads();
        return quads([&] { font.drawText({x, y}, text, scale, ZK::Color(255, 255, 255, 255)); });
    }
    // Must match the width formula of the table built in SetUp.
    static float width(int c) { return static_cast<float>(1 + c % 3); }
};

TEST_F(FontTest, AsciiTableDrawsEachGlyphAfterThePrevious)
{
    Font font("ascii_fnt");
    EXPECT_EQ(font.getFirstCode(), 32);
    EXPECT_EQ(font.getLastCode(), 126);
    EXPECT_EQ(font.getTableSize(), 95);
    const std::string text = "Loading...";
    const auto q = draw(font, text.c_str(), 1.0f, 0.0f, 20.0f);
    ASSERT_EQ(q.size(), text.size());
    // The pen puts 'L' (76, width 2) at x 0, 'o' (111, width 1) at 2 and 'a' at 3.
    float pen = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        EXPECT_FLOAT_EQ(q[i].x, pen) << i;
        EXPECT_FLOAT_EQ(q[i].y, 20.0f);
        EXPECT_FLOAT_EQ(q[i].right - q[i].x, width(c)) << "drawn at its own size";
        EXPECT_FLOAT_EQ(q[i].bottom - q[i].y, 12.0f);
        EXPECT_FLOAT_EQ(q[i].u, static_cast<float>(c) / 256.0f) << "its place in font2_image";
        pen += width(c);
    }
}

TEST_F(FontTest, BytesWithoutGlyphKeepThePenAndScaleOnlyMovesIt)
{
    Font font("ascii_fnt");
    // 0x1f and 0x7f lie just outside 32..126, and 0x10 wraps to place 240 of a table of 95. The
    // literal is split because \x10B would be read as one hex escape.
    const auto q = draw(font, "A\x1f\x7f\x10" "B");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[1].x, width('A'));
    const auto scaled = draw(font, "AB", 2.0f);
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_FLOAT_EQ(scaled[1].x, 2.0f * width('A'));
    EXPECT_FLOAT_EQ(scaled[1].right - scaled[1].x, width('B'));
}

TEST_F(FontTest, WrappedIndexReachesALongTable)
{
    // First code 32 and a table of 256 places: byte 0x10 wraps to place 240.
    file("wide_fnt", "Image = \"x\"\nCharList = { {32, 1, 0, 3, 5}, {272, 2, 0, 7, 5}, {287, 3, 0, 4, 5} }\n");
    Font font("wide_fnt");
    EXPECT_EQ(font.getTableSize(), 256);
    const auto q = draw(font, "\x10 ");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[0].right - q[0].x, 7.0f);
    EXPECT_FLOAT_EQ(q[1].x, 7.0f);
}

TEST_F(FontTest, TablesOutOfOrderOrBrokenReportTheirFatalErrors)
{
    // The table runs from the first accepted code to the last: 40 to 38 gives -1 places, and 0 to
    // 2147483647 gives one more than an int holds.
    file("descending_fnt", "Image = \"x\"\nCharList = { {40, 0, 0, 1, 1}, {35, 0, 0, 1, 1}, {38, 0, 0, 1, 1} }\n");
    file("unordered_fnt", "Image = \"x\"\nCharList = { {40, 0, 0, 1, 1}, {50, 0, 0, 1, 1}, {30, 0, 0, 1, 1}, {45, 0, 0, 1, 1} }\n");
    file("skipped_fnt", "Image = \"x\"\nCharList = { 5, {40, 0, 0, 2, 1}, {41, \"a\", 0, 1, 1}, {41, 0, 0, 3, 1},"
                        " {42, 0, 0, 1} }\n");
    file("noimage_fnt", "Image = {}\nCharList = { {40, 0, 0, 1, 1} }\n");
    file("nolist_fnt", "Image = \"x\"\n");
    file("huge_fnt", "Image = \"x\"\nCharList = { {0, 0, 0, 1, 1}, {2147483647, 0, 0, 1, 1} }\n");
    file("beyondint_fnt", "Image = \"x\"\nCharList = { {4294967296, 0, 0, 1, 1} }\n");
    file("empty_fnt", "Image = \"x\"\nCharList = {}\n");
    struct Case
    {
        const char* name;
        bool loads;
        int size;
    } cases[] = {
        {"descending_fnt", false, 0}, // fewer places than glyphs
        {"unordered_fnt", true, 6},   // 40 .. 45: 50 and 30 fall outside
        {"skipped_fnt", true, 2},
        {"noimage_fnt", false, 0},
        {"nolist_fnt", false, 0},
        {"huge_fnt", false, 0},
        {"beyondint_fnt", false, 0},
        {"empty_fnt", true, 0},
        {"missing_fnt", false, 0},
    };
    for (const Case& c : cases) {
        // Starts as the opposite answer, so the constructor has to write it.
        bool loaded = !c.loads;
        Font font(c.name, loaded);
        EXPECT_EQ(loaded, c.loads) << c.name;
        EXPECT_EQ(font.getTableSize(), c.size) << c.name;
    }
    Font unordered("unordered_fnt");
    // The place is the code minus 40: 40 and 45 are filled, 41 is a gap marked by a negative
    // value.
    EXPECT_GE(unordered.getGlyphTable()[0].present, 0);
    EXPECT_LT(unordered.getGlyphTable()[1].present, 0);
    EXPECT_GE(unordered.getGlyphTable()[5].present, 0);
    Font skipped("skipped_fnt");
    EXPECT_FLOAT_EQ(skipped.getGlyphTable()[0].width, 2.0f);

    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            Font font("descending_fnt");
        },
        testing::ExitedWithCode(255), "Description:");
}

} // namespace
