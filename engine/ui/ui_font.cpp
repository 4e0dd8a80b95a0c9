/*
 * Loads a bitmap font from a Lua script, then lays out, measures and draws text with it. load()
 * fills one table from character code to glyph index, shared by the levels, and one glyph array
 * per level; getGlyph joins the two. Drawing picks the level nearest the fit scale, splits the
 * text with layout(), and walkGlyphs hands each glyph's offset to a lambda that renders it.
 * measureText takes the same walk, but after layoutForMeasure and without a sprite. Line widths
 * and pen steps come from level 0, whichever level is drawn.
 */
#include "ui/ui_font.h"

#include "config_manager.h"
#include "fast_sprite.h"
#include "lua_script.h"
#include "lua_script_2.h"
#include "render_system.h"
#include "report_assert.h"
#include "sprite_manager.h"
#include "string_utils.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ZK {

namespace {

constexpr int kCodeTableSize = 65536; // codes 0..65534; 0xFFFF never has a glyph

// The byte 0xE9 becomes code 0xFFE9, so narrow text outside ASCII finds a glyph only if the font
// lists it under such a code. No UTF-8 decoding takes place.
std::uint16_t codeOf(char c)
{
    // Bytes widen as signed: 0x80..0xFF stand for 0xFF80..0xFFFF.
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
}

std::uint16_t codeOf(char16_t c)
{
    return static_cast<std::uint16_t>(c);
}

bool isCJKLanguage()
{
    if (!ConfigManager::hasInstance())
        return false;
    const std::string& language = ConfigManager::getInstance()->getCurrentLanguage();
    // Just these spellings match: "Ja" or "ja-JP" would get the non-CJK break rules, as does a run
    // without a ConfigManager.
    return language == "ja" || language == "JA" || language == "ko" || language == "KO" || language == "ch" ||
           language == "CH";
}

UIFont::BreakInfo breakRule(std::uint16_t c, std::uint16_t next, bool cjk)
{
    UIFont::BreakInfo info;
    info.character = c;
    const bool spaceOrFeed = c == 0x20 || c == 0x0A;
    if (!cjk) {
        info.allowed = spaceOrFeed;
        return info;
    }
    // No break before an ideographic comma or full stop, or a fullwidth question or exclamation
    // mark, so that none of them starts a line. The test comes first and therefore also blocks a
    // break at a space in front of such a mark.
    if (next == 0x3001 || next == 0x3002 || next == 0xFF1F || next == 0xFF01)
        return info;
    info.allowed = spaceOrFeed || c > 0xFF;
    return info;
}

float fitScale()
{
    return RenderSystem::hasInstance() ? RenderSystem::getInstance()->getFitScale() : 1.0f;
}

// Rounds to whole screen pixels: a fraction above one half goes up (a half
// itself stays down); negative values keep their integer part.
float snapRound(float value, float fit)
{
    // With fit 2, 10.3 scales to 20.6, goes up to 21 and returns 10.5, while 10.25 scales to 20.5,
    // stays at 20 and returns 10. A fit of 0 returns the value unchanged instead of dividing by
    // it.
    const float scaled = value * fit;
    float whole = std::trunc(scaled);
    if (scaled - whole > 0.5f)
        whole += 1.0f;
    return fit != 0.0f ? whole / fit : value;
}

// Cuts towards zero on the screen pixel grid: with fit 2, 10.4 scales to 20.8, is cut to 20 and
// returns 10.
float snapTruncate(float value, float fit)
{
    return fit != 0.0f ? std::trunc(value * fit) / fit : value;
}

template <class Ch>
int textLength(const Ch* text)
{
    int length = 0;
    while (text[length] != 0 && length < UIFont::kMaxTextLength)
        ++length;
    return length;
}

} // namespace

UIFont::UIFont(const std::string& name, const std::string& package)
{
    std::string error;
    if (!load(name, package, error))
        ZK_FATAL(error);
}

// Reports a failed load through `loaded` and `error` instead of ending the program. Levels filled
// before the failure are dropped, so getGlyph then gives null for every code and the drawing calls
// do nothing.
UIFont::UIFont(const std::string& name, const std::string& package, bool& loaded, std::string& error)
{
    error.clear();
    loaded = load(name, package, error);
    if (!loaded) {
        clearLevels();
        mGlyphCount = 0;
    }
}

UIFont::~UIFont()
{
    clearLevels();
    delete[] mCodes;
}

// Visits every slot, not just the first mLevelCount, and nulls what it frees, so it can run again
// on a reload or in the destructor. The SpriteManager must still exist while a level holds a
// sprite.
void UIFont::clearLevels()
{
    for (MipLevel& level : mLevels) {
        if (level.sprite != nullptr)
            SpriteManager<FastSprite>::getInstance()->release(level.sprite);
        level.sprite = nullptr;
        delete[] level.glyphs;
        level.glyphs = nullptr;
        level.scale = 1.0f;
    }
    mLevelCount = 0;
}

bool UIFont::load(const std::string& name, const std::string& package, std::string& error)
{
    if (mCodes == nullptr) {
        mCodes = new std::uint16_t[kCodeTableSize];
        // Codes start out as kNoGlyph, which getGlyph turns away by its range test, so a character
        // the script does not list has no glyph.
        std::fill(mCodes, mCodes + kCodeTableSize, kNoGlyph);
    }
    LuaScript script;
    if (!script.load(name, package)) {
        error = formatString("Failed to load %s in %s package", name.c_str(), package.c_str());
        return false;
    }
    clearLevels();
    for (int i = 0; i < kMaxLevels; ++i) {
        std::string image;
        // Levels are packed: a key without an image takes no slot. With only "Image" and "MIP2"
        // present, MIP2 becomes level 1, with its scale from "MIP2Scale" and its glyphs from
        // "CharList1".
        const std::string key = i == 0 ? std::string("Image") : formatString("MIP%i", i);
        if (!script.getString(key.c_str(), &image) || image.empty())
            continue;
        MipLevel& level = mLevels[mLevelCount++];
        float scale = 1.0f;
        level.scale = script.getFloat(formatString("MIP%iScale", i).c_str(), &scale) ? scale : 1.0f;
        level.image = image;
        level.package = package;
    }

    if (!script.openTable("CharList")) {
        error.clear(); // a fatal error without description
        return false;
    }
    mGlyphCount = 0;
    // Counted in a pass of its own because the glyph array of every level is allocated with this
    // size.
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it)
        ++mGlyphCount;
    script.closeTable();

    for (unsigned j = 0; j < mLevelCount; ++j) {
        MipLevel& level = mLevels[j];
        delete[] level.glyphs;
        // The trailing () value-initialises the array, so slots that a shorter list does not reach
        // hold defined values.
        level.glyphs = new Glyph[mGlyphCount]();
        const std::string list = j == 0 ? std::string("CharList") : formatString("CharList%i", static_cast<int>(j));
        if (!script.openTable(list.c_str())) {
            error = "Failed to open font CharList table!";
            return false;
        }
        unsigned index = 0;
        bool broken = false;
        // A broken entry does not leave the loop: the iterator still steps to the end, and the
        // table is closed only after the full walk.
        for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it, ++index) {
            // A level's list holds at most as many glyphs as "CharList":
            // entries past that have no place and are ignored.
            if (broken || index >= mGlyphCount)
                continue;
            if (!it->openIteratedTable()) {
                broken = true;
                continue;
            }
            float values[5] = {};
            std::uint16_t code = 0;
            int position = 0;
            // An entry is a code followed by the four numbers of its Glyph. Further values are
            // ignored, a missing or unreadable number counts as 0, and a code is cut to 16 bits.
            for (LuaScript::Iterator value = it->begin(); value != it->end(); ++value, ++position) {
                if (position == 0) {
                    unsigned int number = 0;
                    code = value->toUInt(&number) ? static_cast<std::uint16_t>(number) : 0;
                } else if (position < 5) {
                    float number = 0.0f;
                    values[position] = value->toFloat(&number) ? number : 0.0f;
                }
            }
            it->closeTable();
            if (code == kNoGlyph) {
                broken = true;
                continue;
            }
            // The levels share this table, so their lists must name the characters in the same
            // order; where they differ, the index from the last level read wins. A code listed
            // twice points to its later entry.
            mCodes[code] = static_cast<std::uint16_t>(index);
            level.glyphs[index] = Glyph{values[1], values[2], values[3], values[4]};
        }
        script.closeTable();
        if (broken) {
            error.clear(); // an entry that is no table, or the code 0xFFFF
            return false;
        }
    }

    // Extents over level 0; the widest glyph is named by its lowest code.
    mMaxGlyphWidth = 0.0f;
    mMaxGlyphHeight = 0.0f;
    mWidestCode = 0;
    if (mLevelCount > 0 && mGlyphCount > 0) {
        // Inverts the code table. Codes are tried upwards and only an empty slot is filled, so
        // each glyph keeps its lowest code. A glyph that no code points to stays at -1: its width
        // still counts, but mWidestCode is left as it was.
        std::vector<std::int32_t> lowestCode(mGlyphCount, -1);
        for (int code = 0; code < kCodeTableSize - 1; ++code) {
            const std::uint16_t index = mCodes[code];
            if (index < mGlyphCount && lowestCode[index] < 0)
                lowestCode[index] = code;
        }
        for (unsigned i = 0; i < mGlyphCount; ++i) {
            const Glyph& g = mLevels[0].glyphs[i];
            if (g.width > mMaxGlyphWidth) {
                mMaxGlyphWidth = g.width;
                if (lowestCode[i] >= 0)
                    mWidestCode = static_cast<std::uint16_t>(lowestCode[i]);
            }
            if (g.height > mMaxGlyphHeight)
                mMaxGlyphHeight = g.height;
        }
    }
    return true;
}

// Gives null for a code without a glyph, for the reserved code and for a level that is not loaded;
// a negative level reads as level 0. The pointer leads into the level's own array and ends with
// the next load.
const UIFont::Glyph* UIFont::getGlyph(std::uint16_t code, int level) const
{
    if (level < 0)
        level = 0;
    if (mCodes == nullptr || code == kNoGlyph || static_cast<unsigned>(level) >= mLevelCount)
        return nullptr;
    const unsigned index = mCodes[code];
    if (index >= mGlyphCount)
        return nullptr;
    return &mLevels[level].glyphs[index];
}

float UIFont::getGlyphWidth(std::uint16_t code, int level) const
{
    const Glyph* g = getGlyph(code, level);
    return g ? g->width : 0.0f;
}

float UIFont::getGlyphHeight(std::uint16_t code, int level) const
{
    const Glyph* g = getGlyph(code, level);
    return g ? g->height : 0.0f;
}

// Both ends are inclusive, and last < first gives 0. The letter spacing is added for each glyph,
// the final one too: three glyphs of width 10 with spacing 2 and xCoeff 1 give 36. Characters
// without a glyph add nothing.
template <class Ch>
float UIFont::widthOf(const Ch* text, int first, int last, float xCoeff) const
{
    float width = 0.0f;
    for (int i = first; i <= last; ++i)
        if (const Glyph* g = getGlyph(codeOf(text[i])))
            width += mLetterSpacing * xCoeff + g->width;
    return width;
}

float UIFont::getTextWidth(const char* begin, const char* end, float xCoeff) const
{
    // `end` is exclusive here while widthOf takes an inclusive last index, hence the -1.
    return begin && end > begin ? widthOf(begin, 0, static_cast<int>(end - begin) - 1, xCoeff) : 0.0f;
}

float UIFont::getWideTextWidth(const char16_t* begin, const char16_t* end, float xCoeff) const
{
    return begin && end > begin ? widthOf(begin, 0, static_cast<int>(end - begin) - 1, xCoeff) : 0.0f;
}

UIFont::BreakInfo UIFont::breakAfter(std::uint16_t c, std::uint16_t next)
{
    return breakRule(c, next, isCJKLanguage());
}

float UIFont::getLineHeight(float yCoeff) const
{
    // The first glyph of the list sets the line step, not the tallest one, so the order of
    // "CharList" affects line spacing.
    const float first = mLevelCount > 0 && mGlyphCount > 0 ? mLevels[0].glyphs[0].height : 0.0f;
    return mLineSpacing * yCoeff + first;
}

float UIFont::getTextHeight(int lineCount, float yCoeff) const
{
    const float line = getLineHeight(yCoeff);
    // From two lines on, the spacing below the last line is taken off; a single line keeps it.
    // With a glyph height of 20 and a spacing of 4, one line gives 24 and three give 72 - 4 = 68.
    return lineCount < 2 ? line : lineCount * line - mLineSpacing * yCoeff;
}

int UIFont::findLevel(const MipLevel* level) const
{
    for (unsigned i = 0; i < mLevelCount; ++i)
        if (&mLevels[i] == level)
            return static_cast<int>(i);
    return -1;
}

// Chooses the level whose scale is nearest the fit scale and makes sure it has a sprite. On a tie
// the later level wins: scales 1.0 and 0.5 at a fit of 0.75 are both 0.25 away, so the second is
// taken.
UIFont::MipLevel* UIFont::selectMipLevel()
{
    if (mLevelCount == 0)
        return nullptr;
    const float fit = fitScale();
    unsigned chosen = 0;
    float best = std::fabs(mLevels[0].scale - fit);
    for (unsigned i = 1; i < mLevelCount; ++i) {
        const float d = std::fabs(mLevels[i].scale - fit);
        if (d <= best) {
            best = d;
            chosen = i;
        }
    }
    // Only the chosen level keeps a sprite. When the fit scale changes, the next draw swaps
    // sprites here, so a sprite pointer must not be kept across calls.
    for (unsigned i = 0; i < mLevelCount; ++i)
        if (i != chosen && mLevels[i].sprite != nullptr) {
            SpriteManager<FastSprite>::getInstance()->release(mLevels[i].sprite);
            mLevels[i].sprite = nullptr;
        }
    MipLevel& level = mLevels[chosen];
    if (level.sprite == nullptr)
        level.sprite = SpriteManager<FastSprite>::getInstance()->createFromImage(level.image, level.package);
    return &level;
}

// The break record at position i, with the end-of-text rule: the last
// character ends its line as a space once the line has a break point.
template <class Ch>
static UIFont::BreakInfo breakAt(const Ch* text, int i, int length, bool cjk, bool lineHasBreak)
{
    const bool lastPosition = i == length - 1;
    // At the last position 0 stands in for the next code, so nothing past `length` is read, which
    // matters when a long text was cut.
    UIFont::BreakInfo info = breakRule(codeOf(text[i]), lastPosition ? 0 : codeOf(text[i + 1]), cjk);
    // Because the character is replaced too, a line feed that ends the text after an earlier break
    // on its line no longer counts as a feed and opens no further line.
    if (lastPosition && lineHasBreak) {
        info.allowed = true;
        info.character = 0x20;
    }
    return info;
}

// Texts are laid out up to kMaxTextLength characters; without word wrap the
// whole text is one line. True when that settles the layout.
template <class Ch>
bool UIFont::startLayout(const Ch* text, int& length, bool wordWrap, float xCoeff, TextLine* lines, int& count) const
{
    count = 0;
    if (length <= 0)
        return true;
    // `length` is a reference, so the caller's loop runs to the capped length as well.
    if (length > kMaxTextLength)
        length = kMaxTextLength;
    lines[0] = TextLine{0, 0, 0.0f};
    if (wordWrap)
        return false;
    // Line feeds do not split the text here; they are treated like any other character of the
    // single line.
    lines[0] = TextLine{0, static_cast<std::uint16_t>(length - 1), widthOf(text, 0, length - 1, xCoeff)};
    count = 1;
    return true;
}

// The layout of the drawing operations. Lines end after break points (spaces,
// line feeds, CJK characters); a line takes words while its width stays
// strictly below the area's; a word wider than the area stands alone.
template <class Ch>
int UIFont::layout(const Ch* text, int length, bool wordWrap, float width, float xCoeff, TextLine* lines) const
{
    int count = 0;
    if (startLayout(text, length, wordWrap, xCoeff, lines, count))
        return count;
    const bool cjk = isCJKLanguage();
    int current = 0;
    int breaks = 0;
    // A full line array ends the layout; a line opened but still empty does not count.
    const auto full = [&] { return lines[current].last != kOpenLine ? current + 1 : current; };
    // Example with glyphs 10 wide, no spacing and an area of 55, for "ab cd ef": "ab " measures 30
    // and fits; adding "cd " makes 60, so it opens line two; "ef" brings that line to 50 and
    // stays. The space at a line's end counts towards its width.
    for (int i = 0; i < length; ++i) {
        const BreakInfo info = breakAt(text, i, length, cjk, breaks >= 1);
        const bool lineBreak = info.character == 0x0A;
        // The last character goes on even without a break point, so a text that is one long word
        // still gets its line.
        if (!info.allowed && i != length - 1)
            continue;
        ++breaks;
        TextLine& line = lines[current];
        const float w = widthOf(text, line.first, i, xCoeff);
        if (w < width) {
            line.last = static_cast<std::uint16_t>(i);
            line.width = w;
            if (!lineBreak)
                continue;
        } else if (breaks == 1) {
            // The first word of a line is kept although it is too wide. Control then falls through
            // to closing the line, so the next word starts a new one.
            line.last = static_cast<std::uint16_t>(i);
            line.width = w;
        } else {
            if (current + 1 >= kMaxLines)
                return full();
            // The word that did not fit starts right after the previous break point. It is already
            // the new line's first break, so `breaks` becomes 1, not 0; with 0, a too wide
            // following word would join it.
            const int first = line.last + 1;
            lines[++current] = TextLine{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(i),
                                        widthOf(text, first, i, xCoeff)};
            breaks = 1;
            if (!lineBreak)
                continue;
        }
        // Close the line: the next one starts after this character.
        if (current + 1 >= kMaxLines)
            return full();
        // kOpenLine marks a line that has no characters yet; the next break point fills in its
        // end.
        lines[++current] = TextLine{static_cast<std::uint16_t>(i + 1), kOpenLine, 0.0f};
        breaks = 0;
    }
    return full();
}

int UIFont::layoutText(const char* text, int length, bool wordWrap, float width, float xCoeff, TextLine* lines) const
{
    return layout(text, length, wordWrap, width, xCoeff, lines);
}

int UIFont::layoutWideText(const char16_t* text, int length, bool wordWrap, float width, float xCoeff,
                           TextLine* lines) const
{
    return layout(text, length, wordWrap, width, xCoeff, lines);
}

// The measuring layout: a line takes words while its width is at most the
// area's.
template <class Ch>
int UIFont::layoutForMeasure(const Ch* text, int length, bool wordWrap, float width, float xCoeff,
                             TextLine* lines) const
{
    // Lines can break elsewhere than in layout(): a word that brings a line to exactly 50 in an
    // area of 50 stays here but wraps there. A change to one loop does not carry over to the
    // other.
    int count = 0;
    if (startLayout(text, length, wordWrap, xCoeff, lines, count))
        return count;
    const bool cjk = isCJKLanguage();
    int current = 0;
    int words = 0;
    int pending = 0;
    for (int i = 0; i < length; ++i) {
        const BreakInfo info = breakAt(text, i, length, cjk, words >= 1);
        const bool lineBreak = info.character == 0x0A;
        if (!info.allowed)
            continue;
        TextLine& line = lines[current];
        const float w = widthOf(text, line.first, i, xCoeff);
        if (w <= width || words == 0) {
            line.last = static_cast<std::uint16_t>(i);
            line.width = w;
            ++words;
        } else {
            if (current + 1 >= kMaxLines)
                return current + 1;
            // `pending` is the index after the last break point, so pending..i is exactly the word
            // that did not fit.
            lines[++current] = TextLine{static_cast<std::uint16_t>(pending), static_cast<std::uint16_t>(i),
                                        widthOf(text, pending, i, xCoeff)};
            if (!lineBreak)
                words = 0;
        }
        if (lineBreak && words >= 1) {
            if (current + 1 >= kMaxLines)
                return current + 1;
            lines[++current] = TextLine{static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 1), 0.0f};
            words = 0;
        }
        pending = i + 1;
        if (pending >= length)
            break;
    }
    // The last line is stretched to the end of the text, whatever the loop left in it. For "a\n"
    // the feed has opened a line with first = 2 and last becomes 1: an empty line of width 0 that
    // still counts in the result.
    TextLine& last = lines[current];
    last.last = static_cast<std::uint16_t>(length - 1);
    last.width = last.first <= length - 1 ? widthOf(text, last.first, length - 1, xCoeff) : 0.0f;
    return current + 1;
}

// Walks the glyphs of laid-out lines in the area: for each character with a
// level-0 glyph, `place` gets its code, that glyph and its offset in the
// area, and tells whether it took the glyph (then the pen moves on and it
// counts towards the glyph limit).
template <class Ch, class Place>
void UIFont::walkGlyphs(const Ch* text, int length, const TextLine* lines, int count, const Vector2& area,
                        int hAlign, int vAlign, float xCoeff, float yCoeff, int maxGlyphs, Place&& place) const
{
    const float lineHeight = getLineHeight(yCoeff);
    const float textHeight = getTextHeight(count, yCoeff);
    // Alignment 1 centres, 2 moves to the far edge, and other values stay at the near one: a line
    // of 60 in an area of 100 starts at 20, 40 or 0. Text larger than the area gets a negative
    // offset and sticks out.
    const float top = vAlign == 1 ? (area.y - textHeight) / 2.0f : vAlign == 2 ? area.y - textHeight : 0.0f;
    const float advance = mLetterSpacing * xCoeff;
    int taken = 0;
    float lineY = 0.0f;
    for (int l = 0; l < count; ++l) {
        const TextLine& line = lines[l];
        const float left = hAlign == 1 ? (area.x - line.width) / 2.0f : hAlign == 2 ? area.x - line.width : 0.0f;
        float penX = 0.0f;
        for (int i = line.first; i <= line.last && i < length; ++i) {
            // The limit covers all lines together and counts only glyphs that `place` took; 0 or
            // less means no limit.
            if (maxGlyphs > 0 && taken >= maxGlyphs)
                return;
            const std::uint16_t code = codeOf(text[i]);
            const Glyph* base = getGlyph(code, 0);
            // A character without a glyph, or one that `place` refuses, leaves the pen where it
            // is, so no gap appears.
            if (base == nullptr || !place(code, *base, Vector2(left + penX, top + lineY)))
                continue;
            penX += advance + base->width;
            ++taken;
        }
        lineY += lineHeight;
    }
}

// Null tells the caller to draw nothing. The text and alpha tests come before selectMipLevel, so
// empty or fully transparent text creates no sprite.
UIFont::MipLevel* UIFont::prepareDraw(bool hasText)
{
    if (!hasText || mColor.getAlphaByte() == 0)
        return nullptr;
    MipLevel* level = selectMipLevel();
    if (level == nullptr || level->sprite == nullptr)
        return nullptr;
    level->sprite->setColor(mColor);
    return level;
}

// The size is given apart from the source rectangle, so a glyph from a larger level can be shown
// at its level 0 size. Clipping is switched on or off each time because one sprite serves all
// glyphs of the level.
void UIFont::placeGlyph(FastSprite* sprite, const Glyph& glyph, const Vector2& size, bool clip, const Rect& clipRect)
{
    sprite->setSize(size);
    sprite->setSrcRect(Rect(glyph.x, glyph.y, glyph.x + glyph.width, glyph.y + glyph.height), 0);
    sprite->setClipEnabled(clip);
    if (clip)
        sprite->setClipRect(clipRect);
}

template <class Ch>
void UIFont::draw(const Vector2& origin, const Ch* text, bool wordWrap, float width, float height, int hAlign,
                  int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect, bool snap, int maxGlyphs)
{
    MipLevel* level = prepareDraw(text != nullptr && text[0] != 0);
    if (level == nullptr)
        return;
    const int levelIndex = findLevel(level);
    FastSprite* sprite = level->sprite;
    TextLine lines[kMaxLines];
    const int length = textLength(text);
    const int count = layout(text, length, wordWrap, width, xCoeff, lines);
    const float fit = snap ? fitScale() : 1.0f;
    walkGlyphs(text, length, lines, count, Vector2(width, height), hAlign, vAlign, xCoeff, yCoeff, maxGlyphs,
               [&](std::uint16_t code, const Glyph& base, const Vector2& offset) {
                   // The picture comes from the chosen level but is drawn at the level 0 size: a
                   // glyph 40 wide there fills the 20 of its level 0 glyph, so changing level does
                   // not move the text.
                   const Glyph* glyph = getGlyph(code, levelIndex);
                   if (glyph == nullptr)
                       return false;
                   Vector2 position(origin.x + offset.x, origin.y + offset.y);
                   // The final position is rounded, not the pen, so rounding errors do not add up
                   // along a line.
                   if (snap)
                       position = Vector2(snapRound(position.x, fit), snapRound(position.y, fit));
                   placeGlyph(sprite, *glyph, Vector2(base.width, base.height), clip, clipRect);
                   sprite->setPosition(position);
                   sprite->render();
                   return true;
               });
}

void UIFont::drawText(const Vector2& origin, const char* text, bool wordWrap, float width, float height, int hAlign,
                      int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect, bool snap,
                      int maxGlyphs)
{
    draw(origin, text, wordWrap, width, height, hAlign, vAlign, xCoeff, yCoeff, clip, clipRect, snap, maxGlyphs);
}

void UIFont::drawWideText(const Vector2& origin, const char16_t* text, bool wordWrap, float width, float height,
                          int hAlign, int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect,
                          bool snap, int maxGlyphs)
{
    draw(origin, text, wordWrap, width, height, hAlign, vAlign, xCoeff, yCoeff, clip, clipRect, snap, maxGlyphs);
}

void UIFont::drawTransformedText(const Matrix3& world, const char16_t* text, bool wordWrap, const Vector2& area,
                                 int hAlign, int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect,
                                 bool snap, int maxGlyphs)
{
    MipLevel* level = prepareDraw(text != nullptr && text[0] != 0);
    if (level == nullptr)
        return;
    const int levelIndex = findLevel(level);
    FastSprite* sprite = level->sprite;
    TextLine lines[kMaxLines];
    const int length = textLength(text);
    const int count = layout(text, length, wordWrap, area.x, xCoeff, lines);
    const float fit = snap ? fitScale() : 1.0f;
    const float levelScale = level->scale;
    const bool scaledLevel = std::fabs(levelScale - 1.0f) > 1.1754944e-38f;

    // The matrix alone must place the glyphs, so the position that draw() may have left in the
    // same sprite is reset first.
    sprite->setRotationCenter(Vector2(0.0f, 0.0f));
    sprite->setPosition(Vector2(0.0f, 0.0f));
    sprite->setAngle(0.0f);
    // The world's linear part; the translation is set per glyph.
    Matrix3 glyphMatrix = world;
    glyphMatrix.m[2][0] = 0.0f;
    glyphMatrix.m[2][1] = 0.0f;
    walkGlyphs(text, length, lines, count, area, hAlign, vAlign, xCoeff, yCoeff, maxGlyphs,
               [&](std::uint16_t code, const Glyph&, const Vector2& offset) {
                   const Glyph* glyph = getGlyph(code, levelIndex);
                   if (glyph == nullptr)
                       return false;
                   // The offset is turned and scaled by the linear part only, and the world's
                   // translation is then added, so the sum can be snapped before it goes into the
                   // matrix.
                   const Vector2 moved = glyphMatrix.transformPoint(offset);
                   Vector2 translation(moved.x + world.m[2][0], moved.y + world.m[2][1]);
                   // Dividing by the level's scale brings the glyph back to layout units: 40 on a
                   // level of scale 2 gives 20. Sizes from a level of scale 1 are not snapped.
                   Vector2 size(glyph->width / levelScale, glyph->height / levelScale);
                   if (snap && scaledLevel)
                       size = Vector2(snapTruncate(size.x, fit), snapTruncate(size.y, fit));
                   // Truncates where draw() rounds: with fit 2, 10.4 becomes 10 here but 10.5
                   // there.
                   if (snap)
                       translation = Vector2(snapTruncate(translation.x, fit), snapTruncate(translation.y, fit));
                   glyphMatrix.m[2][0] = translation.x;
                   glyphMatrix.m[2][1] = translation.y;
                   placeGlyph(sprite, *glyph, size, clip, clipRect);
                   sprite->renderTransformed(glyphMatrix);
                   // The next offset passes through this same matrix, so a translation left in it
                   // would be added a second time.
                   glyphMatrix.m[2][0] = 0.0f;
                   glyphMatrix.m[2][1] = 0.0f;
                   return true;
               });
}

Rect UIFont::measureText(const Vector2& origin, const char16_t* text, bool wordWrap, float width, float height,
                         int hAlign, int vAlign, float xCoeff, float yCoeff, bool, const Rect&, bool snap,
                         int maxGlyphs)
{
    // The box starts at the origin with no size and only grows, so it contains the origin even
    // when alignment moves the text away: glyphs from 20 to 80 with origin 0 give 0 to 80. Empty
    // text returns this starting box.
    Rect box(origin.x, origin.y, origin.x, origin.y);
    if (text == nullptr || text[0] == 0)
        return box;
    TextLine lines[kMaxLines];
    const int length = textLength(text);
    const int count = layoutForMeasure(text, length, wordWrap, width, xCoeff, lines);
    const float fit = snap ? fitScale() : 1.0f;
    // Each glyph found is accepted, and its level 0 size widens the box. Positions are snapped as
    // in draw(), and maxGlyphs cuts the measured text too, but the clip arguments play no part.
    walkGlyphs(text, length, lines, count, Vector2(width, height), hAlign, vAlign, xCoeff, yCoeff, maxGlyphs,
               [&](std::uint16_t, const Glyph& base, const Vector2& offset) {
                   Vector2 position(origin.x + offset.x, origin.y + offset.y);
                   if (snap)
                       position = Vector2(snapRound(position.x, fit), snapRound(position.y, fit));
                   box.left = std::min(box.left, position.x);
                   box.top = std::min(box.top, position.y);
                   box.right = std::max(box.right, position.x + base.width);
                   box.bottom = std::max(box.bottom, position.y + base.height);
                   return true;
               });
    return box;
}

} // namespace ZK
