#pragma once
#include "rect.h"
#include "ui/ui_font_manager.h"
#include "vector2.h"

#include <string>
#include <vector>

namespace ZK {

class UIFont;
class XmlDataReader;

// The timed text lines of one movie, drawn in a band at the bottom of the
// workspace: the line whose interval holds the playback time shows, in the
// description's font preset or in the system UI font.
//
// Holds one font reference; moving hands it over, clear() gives it back.
class Subtitles
{
public:
    struct Line
    {
        // Owned by the text manager.
        const std::u16string* text = nullptr;
        float begin = 0.0f;
        float end = 0.0f;
        Rect measured;
        bool isMeasured = false;
        Vector2 boxSize;
        Vector2 boxPosition;
    };

    static constexpr float kBandHeightPercent = 12.5f;

    Subtitles() = default;
    ~Subtitles();
    Subtitles(const Subtitles&) = delete;
    Subtitles& operator=(const Subtitles&) = delete;
    Subtitles(Subtitles&& other) noexcept;
    Subtitles& operator=(Subtitles&& other) noexcept;

    // Reads the band, the font and the lines; the reader stands on "Movie"
    // and is left there. Returns 0.
    int load(XmlDataReader& reader);
    // Gives the font back and drops the lines.
    void clear();
    void setTime(float seconds) { mTime = seconds; }
    // The first line, in file order, with begin <= seconds < end; null when none.
    Line* findLine(float seconds);
    // The line of the current time, measured on its first draw.
    void draw();

    int getLineCount() const { return static_cast<int>(mLines.size()); }
    const Line& getLine(int index) const { return mLines[static_cast<std::size_t>(index)]; }
    const Vector2& getBandOrigin() const { return mBandOrigin; }
    const Vector2& getBandSize() const { return mBandSize; }
    UIFont* getFont() const { return mFont; }
    bool usesPreset() const { return mUsesPreset; }
    const FontPreset& getPreset() const { return mPreset; }

private:
    void take(Subtitles& other);
    // The layout the lines are measured and drawn with.
    FontPreset layoutPreset() const;

    std::vector<Line> mLines;
    float mTime = 0.0f;
    Vector2 mBandOrigin;
    Vector2 mBandSize;
    UIFont* mFont = nullptr;
    FontPreset mPreset;
    bool mUsesPreset = false;
    float mBandHeightPercent = kBandHeightPercent;
};

// Draws the text with the preset's font, word wrap, alignments and
// coefficients; nothing without a font.
void drawPresetText(const Vector2& position, const char16_t* text, const FontPreset& preset, const Vector2& area,
                    bool clip, const Rect& clipRect, bool snap, int maxGlyphs);

// The localised text of `key` (the shared error text without a text manager).
const std::u16string& localisedText(const std::string& key);

} // namespace ZK
