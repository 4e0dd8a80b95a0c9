/*
 * Checks how fonts read their tables, break text into lines, place glyphs, choose a detail level
 * and are shared by name, and how presets and the font package are found. Line breaks are read
 * directly through layout(), while placement is read from the vertices that a recorded frame
 * receives through the fixture's quads(). The shared tables use glyphs of 10 x 20, from which the
 * expected positions follow. A font must have a colour and uploaded textures before it draws,
 * which the fixture's font() sees to, and a font taken from the manager is held until it is
 * released.
 */
#include "config_manager.h"
#include "matrix3.h"
#include "support/fatal_answer.h"
#include "ui_font_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZK::Rect;
using ZK::UIFont;
using ZK::Vector2;
using ZKTest::GlyphQuad;
using ZKTest::UIFontTest;

using Lines = std::vector<std::pair<int, int>>;

// Returns each line as its first and last character index, both inclusive. "aa bb" in a width of
// 40 gives {0, 2} and {3, 4}: the space stays with the line it ends. The array has room for the
// most lines that a layout can return.
Lines layout(const UIFont& f, const std::u16string& text, bool wrap, float width, float xCoeff = 0.0f)
{
    UIFont::TextLine lines[UIFont::kMaxLines];
    const int n = f.layoutWideText(text.c_str(), static_cast<int>(text.size()), wrap, width, xCoeff, lines);
    Lines out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(lines[i].first, lines[i].last);
    return out;
}

// Left edges in the order the glyphs were queued, so a drop back to a smaller value marks a new
// line.
std::vector<float> xs(const std::vector<GlyphQuad>& quads)
{
    std::vector<float> out;
    for (const GlyphQuad& q : quads)
        out.push_back(q.x);
    return out;
}

std::vector<float> ys(const std::vector<GlyphQuad>& quads)
{
    std::vector<float> out;
    for (const GlyphQuad& q : quads)
        out.push_back(q.y);
    return out;
}

// A default rectangle for the draws that clip nothing.
const Rect kNoClip;

TEST_F(UIFontTest, TableGivesGlyphsCodesAndExtents)
{
    UIFont* f = font();
    EXPECT_EQ(f->getGlyphCount(), 8u);
    ASSERT_EQ(f->getLevelCount(), 1u);
    // The list starts with space, a and b, so A is the glyph at index 3.
    EXPECT_EQ(f->getGlyph(65), &f->getLevel(0).glyphs[3]);
    EXPECT_EQ(f->getGlyph(65, 0), &f->getLevel(0).glyphs[3]);
    EXPECT_EQ(f->getGlyph(66), nullptr) << "a code no list holds";
    EXPECT_EQ(f->getGlyph(0xFFFF), nullptr);
    EXPECT_EQ(f->getGlyph(65, 1), nullptr) << "a level the font does not have";
    EXPECT_FLOAT_EQ(f->getGlyphWidth(97), 10.0f);
    EXPECT_FLOAT_EQ(f->getGlyphHeight(97), 20.0f);
    EXPECT_FLOAT_EQ(f->getGlyphWidth(66), 0.0f);
    EXPECT_FLOAT_EQ(f->getMaxGlyphHeight(), 20.0f);
    EXPECT_EQ(f->getWidestGlyphCode(), 32) << "the first glyph of the greatest width, by its lowest code";
    EXPECT_EQ(f->getColor().getValue(), 0xFFFFFFFFu);

    const std::string ab = "ab";
    // With a coefficient of 1 each glyph takes 5 of spacing on top of its width of 10, which makes
    // 30 for two; with 0 only the widths count.
    EXPECT_FLOAT_EQ(f->getTextWidth(ab.data(), ab.data() + 2, 1.0f), 5.0f + 10.0f + 5.0f + 10.0f);
    EXPECT_FLOAT_EQ(f->getTextWidth(ab.data(), ab.data() + 2, 0.0f), 20.0f);
    const std::string high = "a\xff\x80";
    // The two high bytes find no glyph and add neither width nor spacing, so only the 15 of the
    // "a" is left.
    EXPECT_FLOAT_EQ(f->getTextWidth(high.data(), high.data() + 3, 1.0f), 15.0f) << "bytes widen as signed";
    const std::u16string wide = u"a\u4E00?";
    // The question mark is not in the list, so two glyphs of 15 make the 30.
    EXPECT_FLOAT_EQ(f->getWideTextWidth(wide.data(), wide.data() + 3, 1.0f), 30.0f);
    fonts->releaseFont(f);
}

TEST_F(UIFontTest, NewFontsDrawNothingUntilGivenAColour)
{
    // Taken from the manager and not through font(), which would set a colour and hide the
    // starting state.
    UIFont* f = fonts->getFont("test_fnt");
    EXPECT_EQ(f->getColor().getAlphaByte(), 0);
    const auto none = quads([&] { f->drawWideText({0, 0}, u"ab", false, 100, 100, 0, 0, 0, 0, false, kNoClip, false, 0); });
    EXPECT_TRUE(none.empty());
    f->setColor(ZK::Color(0, 0, 0, 1));
    textures->processUploads();
    // The quads of this draw are dropped. The font's level was not selected by hand as in font(),
    // so one draw and another round of uploads come before the draw that is counted.
    quads([&] { f->drawWideText({0, 0}, u"ab", false, 100, 100, 0, 0, 0, 0, false, kNoClip, false, 0); });
    textures->processUploads();
    const auto all = quads([&] { f->drawWideText({0, 0}, u"ab", false, 100, 100, 0, 0, 0, 0, false, kNoClip, false, 0); });
    EXPECT_EQ(all.size(), 2u) << "alpha 1 draws every glyph";
    fonts->releaseFont(f);
}

TEST_F(UIFontTest, WesternWrapLinesAndHeights)
{
    UIFont* f = font();
    // Each glyph is 10 wide, so "aa bb" needs 50. It breaks in an area of 50 and fits in 60,
    // because a line must be narrower than the area. A line feed belongs to the line it ends, and
    // a final one opens no empty line after it.
    struct Case
    {
        const char* name;
        std::u16string text;
        bool wrap;
        float width;
        Lines lines;
    } cases[] = {
        {"two words", u"aa bb", true, 40, {{0, 2}, {3, 4}}},
        {"exactly the area's width does not fit", u"aa bb", true, 50, {{0, 2}, {3, 4}}},
        {"wide area", u"aa bb", true, 60, {{0, 4}}},
        {"unwrapped line feed", u"a\nb", false, 100, {{0, 2}}},
        {"wrapped line feed", u"a\nb", true, 100, {{0, 1}, {2, 2}}},
        {"final line feed", u"a\n", true, 100, {{0, 1}}},
        {"a word wider than the area stands alone", u"aaaaaa b", true, 30, {{0, 6}, {7, 7}}},
        {"one character", u"a", true, 100, {{0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout(*f, c.text, c.wrap, c.width), c.lines) << c.name;

    EXPECT_FLOAT_EQ(f->getLineHeight(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(f->getLineHeight(1.0f), 25.0f);
    EXPECT_FLOAT_EQ(f->getTextHeight(1, 1.0f), 25.0f);
    // The spacing of 5 counts once in the height of a text: 20 + 5 for one line and 2 x 20 + 5 for
    // two, although the lines are drawn 25 apart.
    EXPECT_FLOAT_EQ(f->getTextHeight(2, 1.0f), 45.0f);
    fonts->releaseFont(f);
}

TEST_F(UIFontTest, DrawnGlyphsFollowLinesAlignmentAndLimit)
{
    UIFont* f = font();
    const auto wrapped = quads([&] { f->drawWideText({0, 0}, u"aa bb", true, 40, 100, 0, 0, 0, 1, false, kNoClip, false, 0); });
    // Five quads for five characters: the space has a glyph and is queued too. The pen starts
    // again at 0 on the second line.
    EXPECT_EQ(xs(wrapped), (std::vector<float>{0, 10, 20, 0, 10}));
    EXPECT_EQ(ys(wrapped), (std::vector<float>{0, 0, 0, 25, 25})) << "line height 20 + 5 x 1";

    const auto exact = quads([&] { f->drawWideText({0, 0}, u"aa bb", true, 50, 100, 0, 0, 0, 0, false, kNoClip, false, 0); });
    EXPECT_EQ(ys(exact), (std::vector<float>{0, 0, 0, 20, 20}));
    // The same text and area as the draw above, which took two lines. Measuring keeps it on one,
    // so the box is 20 high and not 40.
    const Rect measured = f->measureText({0, 0}, u"aa bb", true, 50, 100, 0, 0, 0, 0, false, kNoClip, false, 0);
    EXPECT_EQ(measured, Rect(0, 0, 50, 20)) << "measuring fits a line exactly as wide as the area";

    const auto right = quads([&] { f->drawWideText({0, 0}, u"aa bb", true, 40, 100, 2, 0, 0, 0, false, kNoClip, false, 0); });
    // "aa " is 30 wide and starts at 40 - 30 = 10, while "bb" is 20 wide and starts at 20.
    EXPECT_EQ(xs(right), (std::vector<float>{10, 20, 30, 20, 30})) << "each line's right edge, trailing space included";

    const auto centred = quads([&] { f->drawWideText({5, 7}, u"ab", false, 40, 100, 1, 1, 0, 0, false, kNoClip, false, 0); });
    // x is 5 + (40 - 20) / 2 = 15, and y is 7 + (100 - 20) / 2 = 47.
    EXPECT_EQ(xs(centred), (std::vector<float>{15, 25}));
    EXPECT_EQ(ys(centred), (std::vector<float>{47, 47}));
    const auto bottom = quads([&] { f->drawWideText({0, 0}, u"a\nb", true, 40, 100, 0, 2, 0, 1, false, kNoClip, false, 0); });
    // The text of two lines is 45 high, so it starts at 55 and its second line follows 25 lower.
    // The line feed has no glyph and gives no quad.
    EXPECT_EQ(ys(bottom), (std::vector<float>{55, 80})) << "100 - 45";

    // The last argument limits the glyphs drawn. The accented letter has no glyph, takes no width
    // and does not count, so the limit of 3 is used up by "a", the space and the first "b" on the
    // next line. A limit of 0 or -1 draws them all.
    const auto limited = quads([&] { f->drawWideText({0, 0}, u"a\u00e9 bb", true, 25, 100, 0, 0, 0, 0, false, kNoClip, false, 3); });
    EXPECT_EQ(xs(limited), (std::vector<float>{0, 10, 0})) << "the first three glyphs that exist, across lines";
    EXPECT_EQ(ys(limited), (std::vector<float>{0, 0, 20}));

    const auto spaced = quads([&] { f->drawText({0, 0}, "ab", false, 100, 100, 0, 0, 1, 0, false, kNoClip, false, -1); });
    // The second glyph starts after the width of 10 and the spacing of 5; the glyphs themselves
    // are not stretched.
    EXPECT_EQ(xs(spaced), (std::vector<float>{0, 15}));
    ASSERT_EQ(spaced.size(), 2u);
    EXPECT_FLOAT_EQ(spaced[1].right - spaced[1].x, 10.0f);
    EXPECT_FLOAT_EQ(spaced[1].bottom - spaced[1].y, 20.0f);
    // The "b" starts at pixel 20 of an image 64 wide, so its left coordinate is 0.3125.
    EXPECT_FLOAT_EQ(spaced[1].u, 20.0f / 64.0f) << "the glyph's place in the image";
    fonts->releaseFont(f);
}

TEST_F(UIFontTest, SnapRoundsToScreenPixelsAndTransformedTextTruncates)
{
    UIFont* f = font();
    // 10.5 goes down and 10.51 goes up, while -3.7 goes to -3, towards zero, and not to the nearer
    // -4.
    struct Case
    {
        float x;
        float expected;
    } cases[] = {{10.5f, 10.0f}, {10.51f, 11.0f}, {-3.7f, -3.0f}, {10.49f, 10.0f}};
    for (const Case& c : cases) {
        const auto q = quads([&] { f->drawWideText({c.x, 0}, u"a", false, 100, 100, 0, 0, 0, 0, false, kNoClip, true, 0); });
        ASSERT_EQ(q.size(), 1u);
        EXPECT_FLOAT_EQ(q[0].x, c.expected) << c.x;
        // The same draw without the snap flag keeps the fraction, so the rounding above comes from
        // the flag alone.
        const auto unsnapped = quads([&] { f->drawWideText({c.x, 0}, u"a", false, 100, 100, 0, 0, 0, 0, false, kNoClip, false, 0); });
        EXPECT_FLOAT_EQ(unsnapped[0].x, c.x);
    }
    // The same 10.51 that plain text snaps to 11 becomes 10 here, and 3.9 becomes 3: under a
    // matrix the fraction is cut off.
    const Matrix3 world = Matrix3::makeTranslation(10.51f, 3.9f);
    const auto transformed = quads([&] { f->drawTransformedText(world, u"ab", false, {100, 100}, 0, 0, 0, 0, false, kNoClip, true, 0); });
    ASSERT_EQ(transformed.size(), 2u);
    EXPECT_FLOAT_EQ(transformed[0].x, 10.0f);
    EXPECT_FLOAT_EQ(transformed[0].y, 3.0f);
    EXPECT_FLOAT_EQ(transformed[1].x, 20.0f);
    EXPECT_FLOAT_EQ(transformed[1].right - transformed[1].x, 10.0f);
    // The scale applies before the translation: the second glyph's pen offset of 10 becomes 10 x 2
    // + 1 = 21, and its height 20 x 2 = 40.
    const Matrix3 doubled = Matrix3::makeScale(2.0f, 2.0f) * Matrix3::makeTranslation(1.0f, 2.0f);
    const auto scaled = quads([&] { f->drawTransformedText(doubled, u"ab", false, {100, 100}, 0, 0, 0, 0, false, kNoClip, false, 0); });
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_FLOAT_EQ(scaled[1].x, 21.0f) << "the pen offset goes through the matrix";
    EXPECT_FLOAT_EQ(scaled[1].bottom - scaled[1].y, 40.0f);
    fonts->releaseFont(f);
}

TEST_F(UIFontTest, LongTextsKeepToTheLayoutLimits)
{
    UIFont* f = font();
    std::u16string manyLines;
    // Makes 300 lines of one glyph each, so that the count of drawn glyphs is also the count of
    // drawn lines.
    for (int i = 0; i < 300; ++i)
        manyLines += u"a\n";
    EXPECT_EQ(layout(*f, manyLines, true, 100).size(), static_cast<std::size_t>(UIFont::kMaxLines));
    const auto drawn = quads([&] { f->drawWideText({0, 0}, manyLines, true, 100, 100, 0, 0, 0, 0, false, kNoClip, false, 0); });
    EXPECT_EQ(drawn.size(), static_cast<std::size_t>(UIFont::kMaxLines)) << "only the first 128 lines draw";

    const std::u16string longText(70000, u'a');
    const Lines one = layout(*f, longText, false, 100);
    ASSERT_EQ(one.size(), 1u);
    // The last index is inclusive, so a text cut to the longest length ends one below that length.
    EXPECT_EQ(one[0].second, UIFont::kMaxTextLength - 1);
    // Each "ab " is wider than the area of 20, so every word needs a line and the text has far
    // more words than a layout has lines.
    const std::u16string longWords = [] {
        std::u16string s;
        while (s.size() < 70000)
            s += u"ab ";
        return s;
    }();
    EXPECT_EQ(layout(*f, longWords, true, 20).size(), static_cast<std::size_t>(UIFont::kMaxLines));
    const Rect box = f->measureText({0, 0}, longWords.c_str(), true, 20, 100, 0, 0, 0, 0, false, kNoClip, false, 0);
    EXPECT_GT(box.bottom, 0.0f);
    // The quads are not looked at; the draw only has to get through a text longer than the limit.
    quads([&] { f->drawWideText({0, 0}, longText, false, 100, 100, 0, 0, 0, 0, false, kNoClip, false, 0); });
    fonts->releaseFont(f);
}

// Line breaking depends on the current language, so this fixture adds a configuration whose
// language a test can change.
class UIFontCJKTest : public UIFontTest
{
protected:
    // Drops the old configuration first, so two never exist together, and writes the file before
    // the new one is built from it. Call it before the layout that should follow the language.
    void language(const std::string& code)
    {
        config.reset();
        root.write("config.lua", "config = { platforms = { { name = \"linux\", directories = { \"common\" }, "
                                 "resolution = { 100, 100 } } }, currentPlatform = \"linux\", currentLanguage = \"" +
                                     code + "\" }\n");
        config = std::make_unique<ZK::ConfigManager>();
    }
    void TearDown() override
    {
        // The configuration goes before the base fixture takes down its services.
        config.reset();
        UIFontTest::TearDown();
    }
    std::unique_ptr<ZK::ConfigManager> config;
};

TEST_F(UIFontCJKTest, IdeographsBreakAnywhereButBeforeClosingMarks)
{
    UIFont* f = font();
    // Two glyphs of 10 fit into the width of 25. A third ideograph moves to the next line, but a
    // full stop may not begin a line, so it takes the ideograph before it along: {0, 0}, {1, 2}.
    // In "en" only spaces allow a break, and the text stays on one line that is too wide. "KO" is
    // recognised in capitals, while the mixed "Ja" is not.
    struct Case
    {
        const char* language;
        std::u16string text;
        Lines lines;
    } cases[] = {
        {"ja", u"\u4E00\u4E8C\u4E09", {{0, 1}, {2, 2}}},
        {"ja", u"\u4E00\u4E8C\u3002", {{0, 0}, {1, 2}}},
        {"KO", u"\u4E00\u4E8C\u4E09", {{0, 1}, {2, 2}}},
        {"ch", u"\u4E00\u4E8C\u3002", {{0, 0}, {1, 2}}},
        {"en", u"\u4E00\u4E8C\u4E09", {{0, 2}}},
        {"Ja", u"\u4E00\u4E8C\u4E09", {{0, 2}}},
    };
    for (const Case& c : cases) {
        language(c.language);
        EXPECT_EQ(layout(*f, c.text, true, 25), c.lines) << c.language;
    }
    // breakAfter is static and has no font to ask, so the language has to be set for it as well.
    language("ja");
    EXPECT_TRUE(UIFont::breakAfter(0x4E00, 0x4E8C).allowed);
    EXPECT_FALSE(UIFont::breakAfter(0x4E00, 0xFF01).allowed);
    // A space normally allows a break, but the full-width question mark after it may not start a
    // line.
    EXPECT_FALSE(UIFont::breakAfter(0x20, 0xFF1F).allowed);
    EXPECT_FALSE(UIFont::breakAfter(0x41, 0x42).allowed);
    // The result also carries the first of the two characters, here the line feed.
    EXPECT_EQ(UIFont::breakAfter(0x0A, 0x42).character, 0x0A);
    fonts->releaseFont(f);
}

TEST_F(UIFontTest, FontsAreSharedByNameAndDieOnTheLastRelease)
{
    UIFont* a = fonts->getFont("test_fnt");
    UIFont* b = fonts->getFont("test_fnt");
    // Both calls return one object with two references, so it takes two releases before the count
    // falls to 0.
    EXPECT_EQ(a, b);
    EXPECT_EQ(fonts->getFont(""), nullptr);
    fonts->releaseFont(a);
    EXPECT_EQ(fonts->getFontCount(), 1u);
    fonts->releaseFont(b);
    EXPECT_EQ(fonts->getFontCount(), 0u);
    UIFont stranger("test_fnt", "default");
    // It has the name of a font the manager could know, so only its address can tell that it is
    // not the manager's.
    fonts->releaseFont(&stranger); // not the manager's: ignored
    fonts->getFont("test_fnt");
    fonts->getFont("mip_fnt");
    EXPECT_EQ(fonts->getFontCount(), 2u); // the manager deletes what is left
}

TEST_F(UIFontTest, DetailLevelFollowsTheFitScale)
{
    UIFont* f = fonts->getFont("mip_fnt");
    ASSERT_EQ(f->getLevelCount(), 2u);
    EXPECT_FLOAT_EQ(f->getLevel(1).scale, 2.0f);
    // Both lists have the codes in the same order, so the "a" is at index 1 on either level.
    EXPECT_EQ(f->getGlyph(97, 1), &f->getLevel(1).glyphs[1]);
    struct Case
    {
        int window;
        int level;
    } cases[] = {{100, 0}, {150, 1}, {140, 0}, {200, 1}, {100, 0}};
    // The design is 100 x 100, so the fit scale is the window size over 100. Level 1 is chosen
    // from 1.5 on, while 1.4 still takes level 0. The windows go up and down, so that the release
    // of the other sprite is seen in both directions.
    for (const Case& c : cases) {
        device.windowWidth = device.windowHeight = c.window;
        UIFont::MipLevel* chosen = f->selectMipLevel();
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen, &f->getLevel(c.level)) << c.window;
        EXPECT_NE(chosen->sprite, nullptr);
        EXPECT_EQ(f->getLevel(1 - c.level).sprite, nullptr) << c.window << ": the other level's sprite is released";
    }
    // Drawn with level 1: level-0 sizes, level-1 source rectangles.
    device.windowWidth = device.windowHeight = 200;
    f->setColor(ZK::Color(255, 255, 255, 255));
    f->selectMipLevel();
    textures->processUploads();
    const auto q = quads([&] { f->drawWideText({0, 0}, u"b", false, 100, 100, 0, 0, 0, 0, false, {}, false, 0); });
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].right - q[0].x, 10.0f);
    // Level 1 has the "b" at pixel 40 of an image 128 wide, while the width above is the 10 of
    // level 0 and not the 20 of the larger list.
    EXPECT_FLOAT_EQ(q[0].u, 40.0f / 128.0f);
    fonts->releaseFont(f);
}

TEST_F(UIFontTest, LevelListsAreReadInKeyOrderAndExtraEntriesIgnored)
{
    // No "Image": the "MIP2" image is the first level; its list is "CharList".
    file("odd_fnt", "MIP2 = \"test_2x_image\"\nMIP2Scale = 3\nMIP3 = \"test_image\"\n"
                    "CharList = { {65, 1, 2, 30, 40}, {66, 0, 0, 8, 9} }\n"
                    "CharList1 = { {65, 5, 6, 7, 8}, {66, 0, 0, 1, 1}, {67, 0, 0, 50, 50}, {68, 0, 0, 1, 1} }\n");
    // Built directly and not by the manager, so there is nothing to release.
    UIFont f("odd_fnt", "default");
    ASSERT_EQ(f.getLevelCount(), 2u);
    // Levels are numbered by their order and not by the number in the key: "MIP2" becomes level 0
    // with its scale of 3, and "MIP3", which has no scale key, becomes level 1 with scale 1.
    EXPECT_EQ(f.getLevel(0).image, "test_2x_image");
    EXPECT_FLOAT_EQ(f.getLevel(0).scale, 3.0f);
    EXPECT_EQ(f.getLevel(1).image, "test_image");
    EXPECT_FLOAT_EQ(f.getLevel(1).scale, 1.0f);
    // The first level's list sets the count, so codes 67 and 68 of the second list are dropped.
    EXPECT_EQ(f.getGlyphCount(), 2u);
    EXPECT_EQ(f.getGlyph(67, 1), nullptr) << "entries past the glyph count have no place";
    EXPECT_FLOAT_EQ(f.getGlyph(65, 1)->x, 5.0f);
    // The 30 comes from the first list; the dropped entry with its width of 50 does not count.
    EXPECT_FLOAT_EQ(f.getMaxGlyphWidth(), 30.0f);
    EXPECT_EQ(f.getWidestGlyphCode(), 65);
}

TEST_F(UIFontTest, BrokenTablesReportTheirFatalErrors)
{
    // Each table has one flaw, apart from the last, which has odd values that still load.
    // "nolevellist_fnt" has a second image but no "CharList1" for it.
    file("noimage_fnt", "CharList = { {65, 0, 0, 1, 1} }\n");
    file("nolist_fnt", "Image = \"test_image\"\n");
    file("nolevellist_fnt", "Image = \"test_image\"\nMIP1 = \"test_image\"\nCharList = { {65, 0, 0, 1, 1} }\n");
    file("entry_fnt", "Image = \"test_image\"\nCharList = { {65, 0, 0, 1, 1}, 7 }\n");
    file("ffff_fnt", "Image = \"test_image\"\nCharList = { {65535, 0, 0, 1, 1} }\n");
    file("strings_fnt", "Image = \"test_image\"\nCharList = { {\"x\", \"y\", 0, 4, 5}, {131137, 0, 0, 1, 1} }\n");
    struct Case
    {
        const char* name;
        bool loads;
        const char* error;
    } cases[] = {
        {"x_fnt", false, "Failed to load x_fnt in default package"},
        {"noimage_fnt", true, ""},
        {"nolist_fnt", false, ""},
        {"nolevellist_fnt", false, "Failed to open font CharList table!"},
        {"entry_fnt", false, ""},
        {"ffff_fnt", false, ""},
        {"strings_fnt", true, ""},
    };
    for (const Case& c : cases) {
        std::string error = "unset";
        // Both results start with values that no case expects, so the constructor has to write
        // them for a case to pass.
        bool loaded = !c.loads;
        // This constructor hands the failure back to its caller, which lets one process go through
        // all the broken tables.
        UIFont f(c.name, "default", loaded, error);
        EXPECT_EQ(loaded, c.loads) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        if (!c.loads) {
            // A table that fails part of the way, such as the one with a bad second entry, must
            // not leave its first glyph behind.
            EXPECT_EQ(f.getGlyphCount(), 0u) << c.name;
        }
    }
    UIFont strings("strings_fnt", "default");
    EXPECT_NE(strings.getGlyph(0), nullptr) << "a code that is no number reads as 0";
    EXPECT_FLOAT_EQ(strings.getGlyph(0)->width, 4.0f);
    // 131137 is 2 x 65536 + 65, so its low 16 bits are the code of A.
    EXPECT_NE(strings.getGlyph(65), nullptr) << "codes are cut to 16 bits";

    // Without the two result arguments a failed load is fatal and ends the process. The block runs
    // in a child process, so the test itself goes on.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            UIFont missing("x_fnt", "default");
        },
        testing::ExitedWithCode(255), "Failed to load x_fnt in default package");
}

TEST_F(UIFontTest, PresetsReadTheirKeysAndDefaults)
{
    file("presets_lua",
         "Empty = {}\n"
         "Full = { halign = 2, valign = 1, xcoeff = 0.5, ycoeff = 1.5, wordWrap = 1, color = { 10, 20, 30, 40 },"
         " font = \"test_fnt\" }\n"
         "Boolean = { wordWrap = true, font = \"test_fnt\" }\n");
    // "Empty" names no font and falls back to this one, so the table has to exist before that
    // preset is loaded.
    file("system_font_fnt", "Image = \"test_image\"\nCharList = { {32, 0, 0, 4, 4} }\n");
    ZK::FontPreset empty;
    ASSERT_EQ(fonts->loadFontPreset("presets_lua", "Empty", &empty), 0);
    EXPECT_EQ(empty.hAlign, 0);
    EXPECT_EQ(empty.vAlign, 0);
    EXPECT_FLOAT_EQ(empty.xCoeff, 0.0f);
    EXPECT_FLOAT_EQ(empty.yCoeff, 0.0f);
    EXPECT_FALSE(empty.wordWrap);
    EXPECT_EQ(empty.color.getValue(), 0xFFFFFFFFu);
    // Asking by name gives the same object and takes one more reference, which is left for the
    // manager to clean up.
    EXPECT_EQ(empty.font, fonts->getFont("system_font_fnt"));

    ZK::FontPreset full;
    ASSERT_EQ(fonts->loadFontPreset("presets_lua", "Full", &full), 0);
    EXPECT_EQ(full.hAlign, 2);
    EXPECT_EQ(full.vAlign, 1);
    EXPECT_FLOAT_EQ(full.xCoeff, 0.5f);
    EXPECT_FLOAT_EQ(full.yCoeff, 1.5f);
    EXPECT_TRUE(full.wordWrap);
    EXPECT_EQ(full.color.getValue(), ZK::Color(10, 20, 30, 40).getValue());
    EXPECT_EQ(full.font, fonts->getFont("test_fnt"));

    ZK::FontPreset boolean;
    ASSERT_EQ(fonts->loadFontPreset("presets_lua", "Boolean", &boolean), 0);
    // Only the number form, as in "Full", turns wrapping on.
    EXPECT_FALSE(boolean.wordWrap) << "Lua booleans are not read";

    ZK::FontPreset untouched;
    // A value that no preset here contains, so any write by the failing loads below would show.
    untouched.hAlign = 7;
    EXPECT_EQ(fonts->loadFontPreset("presets_lua", "Missing", &untouched), 1);
    EXPECT_EQ(fonts->loadFontPreset("absent_lua", "Full", &untouched), 1);
    // A missing place for the result is reported as 1, like a missing preset or file.
    EXPECT_EQ(fonts->loadFontPreset("presets_lua", "Full", nullptr), 1);
    EXPECT_EQ(untouched.hAlign, 7);
    EXPECT_EQ(untouched.font, nullptr);
}

TEST_F(UIFontTest, FontPackageComesFromTheLanguagesSettings)
{
    EXPECT_EQ(fonts->getFontPackage(), "default");
    // Each settings file is read by a new manager, as the one above has already answered with its
    // package.
    fonts.reset();
    root.write("font_settings.xml", "<root><package value=\"fonts_en\"/></root>");
    files->setFileLocation("font_settings_xml", "/font_settings.xml", "en");
    file("local_fnt", "Image = \"test_image\"\nCharList = { {32, 0, 0, 3, 3} }\n", "fonts_en");
    fonts = std::make_unique<ZK::UIFontManager>();
    EXPECT_EQ(fonts->getFontPackage(), "fonts_en");
    UIFont* f = fonts->getFont("local_fnt");
    // The table exists only in "fonts_en", so loading it at all shows that the package was used,
    // and the level carries the package on for its image.
    EXPECT_EQ(f->getLevel(0).package, "fonts_en");
    fonts->releaseFont(f);

    fonts.reset();
    root.write("font_settings.xml", "<root><package value=");
    // Building the manager does not read the broken file yet; the first question for the package
    // does, which is why only that call is inside the exit check.
    fonts = std::make_unique<ZK::UIFontManager>();
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            fonts->getFontPackage();
        },
        testing::ExitedWithCode(255), "Failed to parse XML");
}

} // namespace
