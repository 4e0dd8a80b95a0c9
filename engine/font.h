#pragma once
#include "color.h"
#include "vector2.h"

#include <string>

namespace ZK {

class Sprite;

// A small bitmap font for text shown before or beside the UI fonts (the
// loading screen, the frame rate, statistics overlays): one line, no layout,
// one glyph table indexed by character code minus the first code. Its glyphs
// always come from the image "font2_image" of package "default".
class Font
{
public:
    struct Glyph
    {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        int present = -1; // -1: no glyph; else the glyph's place in the table
    };

    // Loads the font table `resourceId` of package "default"; every problem
    // of the file is a fatal error.
    explicit Font(const std::string& resourceId);
    // The same without a sprite and without fatal errors: `loaded` tells
    // whether the file is sound (a broken one leaves the font without glyphs).
    Font(const std::string& resourceId, bool& loaded);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Draws the bytes of `text` on one line from `position`, each glyph at its
    // own size; the pen moves by the glyph width times `scale`. Bytes without
    // a glyph take no room.
    void drawText(const Vector2& position, const char* text, float scale, const Color& colour);
    void drawText(const Vector2& position, const std::string& text, float scale, const Color& colour)
    {
        drawText(position, text.c_str(), scale, colour);
    }

    int getFirstCode() const { return mFirstCode; }
    int getLastCode() const { return mLastCode; }
    int getTableSize() const { return mTableSize; }
    const Glyph* getGlyphTable() const { return mGlyphs; }
    Sprite* getSprite() const { return mSprite; }

    // Codes may span at most this many places.
    static constexpr int kMaxTableSize = 65536;

private:
    bool load(const std::string& resourceId, bool makeSprite);

    Glyph* mGlyphs = nullptr;
    Sprite* mSprite = nullptr;
    int mFirstCode = 0;
    int mLastCode = 0;
    int mTableSize = 0;
};

} // namespace ZK
