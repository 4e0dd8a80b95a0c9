#pragma once
#include "color.h"
#include "matrix3.h"
#include "rect.h"
#include "vector2.h"

#include <cstdint>
#include <string>

namespace ZK {

class FastSprite;

// A bitmap font read from a Lua font table ("..._fnt"): up to four detail
// levels (the same glyph set in images made for different screen scales), a
// character list per level placing each glyph in its image, and one table
// from 16-bit character codes to glyph indices. Text is laid out in an area
// (word wrap, alignment, spacing, clipping, snapping to screen pixels) and
// drawn glyph by glyph with the chosen level's fast sprite.
//
// Fonts are shared through the UIFontManager; one font may be drawn on the
// main thread while loading threads get and release references to it.
class UIFont
{
public:
    struct Glyph
    {
        float x = 0.0f; // top-left corner in the level's image, texels
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    struct MipLevel
    {
        FastSprite* sprite = nullptr; // made on first use, owned by the FastSprite manager
        float scale = 1.0f;           // the screen scale this level's image is made for
        Glyph* glyphs = nullptr;      // glyph-count records, owned
        std::string image;
        std::string package;
    };

    // One laid-out line: first and last (inclusive) character positions.
    struct TextLine
    {
        std::uint16_t first = 0;
        std::uint16_t last = 0; // kOpenLine while the line holds nothing yet
        float width = 0.0f;
    };

    struct BreakInfo
    {
        bool allowed = false;
        std::uint16_t character = 0;
    };

    static constexpr int kMaxLevels = 4;
    // A layout holds at most this many lines; further lines are not drawn.
    static constexpr int kMaxLines = 128;
    // Characters past this many are not laid out.
    static constexpr int kMaxTextLength = 65535;
    static constexpr std::uint16_t kOpenLine = 0xFFFF;
    static constexpr std::uint16_t kNoGlyph = 0xFFFF;

    // Loads the font table `name` of `package`; a missing or broken table is
    // a fatal error.
    UIFont(const std::string& name, const std::string& package);
    // The same without fatal errors: `loaded` tells whether the table is
    // sound, `error` holds the fatal error's description otherwise (the font
    // then has no levels and no glyphs).
    UIFont(const std::string& name, const std::string& package, bool& loaded, std::string& error);
    ~UIFont();
    UIFont(const UIFont&) = delete;
    UIFont& operator=(const UIFont&) = delete;

    // The glyph of `code` in `level` (-1: level 0), null when the code has none.
    const Glyph* getGlyph(std::uint16_t code, int level = -1) const;
    float getGlyphWidth(std::uint16_t code, int level = -1) const;
    float getGlyphHeight(std::uint16_t code, int level = -1) const;

    // All text of this font is drawn in this colour; it starts with alpha 0,
    // which draws nothing.
    void setColor(const Color& colour) { mColor = colour; }
    const Color& getColor() const { return mColor; }
    float getMaxGlyphHeight() const { return mMaxGlyphHeight; }
    float getMaxGlyphWidth() const { return mMaxGlyphWidth; }
    std::uint16_t getWidestGlyphCode() const { return mWidestCode; }
    // The name the UI code uses.
    std::uint16_t getWidestChar() const { return mWidestCode; }
    float getLetterSpacing() const { return mLetterSpacing; }
    float getLineSpacing() const { return mLineSpacing; }
    unsigned getGlyphCount() const { return mGlyphCount; }
    unsigned getLevelCount() const { return mLevelCount; }
    const MipLevel& getLevel(int i) const { return mLevels[i]; }

    // Width of a run of characters: per character with a level-0 glyph,
    // letter spacing x `xCoeff` + its width. Bytes are widened as signed
    // (0x80..0xFF stand for 0xFF80..0xFFFF).
    float getTextWidth(const char* begin, const char* end, float xCoeff) const;
    float getWideTextWidth(const char16_t* begin, const char16_t* end, float xCoeff) const;

    // The level whose scale is nearest the render system's fit scale (the
    // later one on a tie), with its sprite made; the other levels' sprites are
    // released. Null for a font without levels.
    MipLevel* selectMipLevel();

    // Whether a line may end after `c` (with `next` following, 0 at the end)
    // in the current language: Western text breaks after spaces and line
    // feeds; Japanese, Korean and Chinese also after any character above
    // 0xFF, but never before an ideographic comma or full stop or a
    // full-width question or exclamation mark.
    static BreakInfo breakAfter(std::uint16_t c, std::uint16_t next);

    // Lays out and draws the text in the area whose top-left corner is
    // `origin`. Alignments: 0 left/top, 1 centred, 2 right/bottom. `maxGlyphs`
    // <= 0 draws every glyph. With `snap` every glyph lands on whole screen
    // pixels.
    void drawText(const Vector2& origin, const char* text, bool wordWrap, float width, float height, int hAlign,
                  int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect, bool snap,
                  int maxGlyphs);
    void drawWideText(const Vector2& origin, const char16_t* text, bool wordWrap, float width, float height,
                      int hAlign, int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect, bool snap,
                      int maxGlyphs);
    void drawWideText(const Vector2& origin, const std::u16string& text, bool wordWrap, float width, float height,
                      int hAlign, int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect, bool snap,
                      int maxGlyphs)
    {
        drawWideText(origin, text.c_str(), wordWrap, width, height, hAlign, vAlign, xCoeff, yCoeff, clip, clipRect,
                     snap, maxGlyphs);
    }
    // The same placed through `world` (text scene nodes).
    void drawTransformedText(const Matrix3& world, const char16_t* text, bool wordWrap, const Vector2& area,
                             int hAlign, int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect,
                             bool snap, int maxGlyphs);
    // The rectangle the text's glyphs cover, from the empty rectangle at the
    // origin; uses level 0 and its own wrap rule (a line exactly as wide as
    // the area fits). The clip arguments are not used.
    Rect measureText(const Vector2& origin, const char16_t* text, bool wordWrap, float width, float height,
                     int hAlign, int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect, bool snap,
                     int maxGlyphs);

    // Line height and text height of a layout of `lineCount` lines.
    float getLineHeight(float yCoeff) const;
    float getTextHeight(int lineCount, float yCoeff) const;

    // The layout the drawing operations use (exposed for the tests and the
    // measuring code): fills `lines` (kMaxLines records) and returns how many.
    int layoutText(const char* text, int length, bool wordWrap, float width, float xCoeff, TextLine* lines) const;
    int layoutWideText(const char16_t* text, int length, bool wordWrap, float width, float xCoeff,
                       TextLine* lines) const;

private:
    bool load(const std::string& name, const std::string& package, std::string& error);
    void clearLevels();
    int findLevel(const MipLevel* level) const;
    template <class Ch>
    float widthOf(const Ch* text, int first, int last, float xCoeff) const;
    template <class Ch>
    bool startLayout(const Ch* text, int& length, bool wordWrap, float xCoeff, TextLine* lines, int& count) const;
    template <class Ch>
    int layout(const Ch* text, int length, bool wordWrap, float width, float xCoeff, TextLine* lines) const;
    template <class Ch>
    int layoutForMeasure(const Ch* text, int length, bool wordWrap, float width, float xCoeff,
                         TextLine* lines) const;
    template <class Ch, class Place>
    void walkGlyphs(const Ch* text, int length, const TextLine* lines, int count, const Vector2& area, int hAlign,
                    int vAlign, float xCoeff, float yCoeff, int maxGlyphs, Place&& place) const;
    // The level to draw with, its sprite coloured; null when nothing draws.
    MipLevel* prepareDraw(bool hasText);
    static void placeGlyph(FastSprite* sprite, const Glyph& glyph, const Vector2& size, bool clip,
                           const Rect& clipRect);
    template <class Ch>
    void draw(const Vector2& origin, const Ch* text, bool wordWrap, float width, float height, int hAlign,
              int vAlign, float xCoeff, float yCoeff, bool clip, const Rect& clipRect, bool snap, int maxGlyphs);

    unsigned mGlyphCount = 0;
    std::uint16_t* mCodes = nullptr; // code -> glyph index, kNoGlyph for none
    Color mColor;
    float mLetterSpacing = 5.0f;
    float mLineSpacing = 5.0f;
    int mReferences = 0; // kept by the manager
    float mMaxGlyphWidth = 0.0f;
    float mMaxGlyphHeight = 0.0f;
    std::uint16_t mWidestCode = 0;
    MipLevel mLevels[kMaxLevels];
    unsigned mLevelCount = 0;

    friend class UIFontManager;
};

} // namespace ZK
