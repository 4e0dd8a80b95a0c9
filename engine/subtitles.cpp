/*
 * Loads a movie's timed lines from XML, lays out a band for them and draws the line that matches
 * the current time. load() fills the band, the font and the lines; setTime() then selects the
 * moment and draw() looks the line up, measures it once and reuses the stored box. The font
 * reference sits in mFont, and clear() and the moves keep it released exactly once.
 */
#include "subtitles.h"

#include "render_system.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "xml_data_reader.h"

#include <algorithm>
#include <cmath>

namespace ZK {

const std::u16string& localisedText(const std::string& key)
{
    return TextManager::hasInstance() ? TextManager::getInstance()->getText(key) : TextManager::getErrorText();
}

void drawPresetText(const Vector2& position, const char16_t* text, const FontPreset& preset, const Vector2& area,
                    bool clip, const Rect& clipRect, bool snap, int maxGlyphs)
{
    if (preset.font == nullptr)
        return;
    preset.font->drawWideText(position, text, preset.wordWrap, area.x, area.y, preset.hAlign, preset.vAlign,
                              preset.xCoeff, preset.yCoeff, clip, clipRect, snap, maxGlyphs);
}

Subtitles::~Subtitles()
{
    clear();
}

Subtitles::Subtitles(Subtitles&& other) noexcept
{
    take(other);
}

Subtitles& Subtitles::operator=(Subtitles&& other) noexcept
{
    if (this != &other) {
        clear();
        take(other);
    }
    return *this;
}

// Expects this object to hold no font, as after construction or clear(), because mFont is
// overwritten without a release. The source loses its font pointers, so its destructor releases
// nothing.
void Subtitles::take(Subtitles& other)
{
    mLines = std::move(other.mLines);
    other.mLines.clear();
    mTime = other.mTime;
    mBandOrigin = other.mBandOrigin;
    mBandSize = other.mBandSize;
    mFont = other.mFont;
    mPreset = other.mPreset;
    mUsesPreset = other.mUsesPreset;
    mBandHeightPercent = other.mBandHeightPercent;
    other.mFont = nullptr;
    other.mPreset.font = nullptr;
    other.mUsesPreset = false;
}

// With a preset, mPreset.font is the same pointer as mFont, so only mFont is released and both are
// nulled. The time and the band are kept.
void Subtitles::clear()
{
    if (mFont != nullptr && UIFontManager::hasInstance())
        UIFontManager::getInstance()->releaseFont(mFont);
    mFont = nullptr;
    mPreset.font = nullptr;
    mLines.clear();
}

int Subtitles::load(XmlDataReader& reader)
{
    clear();
    mPreset = FontPreset();
    mUsesPreset = false;
    int designWidth = 0;
    int designHeight = 0;
    RenderSystem::getDesignResolution(designWidth, designHeight);
    const float width = static_cast<float>(designWidth);
    const float height = static_cast<float>(designHeight);
    const float bandHeight = height * mBandHeightPercent * 0.01f;
    // The band is two thirds of the design width, centred, and touches the bottom edge. For 960 x
    // 640 at 12.5 percent it is 640 x 80 with its origin at (160, 560).
    mBandOrigin = Vector2((width - width / 1.5f) / 2.0f, height - bandHeight);
    mBandSize = Vector2(width / 1.5f, bandHeight);

    UIFontManager* fonts = UIFontManager::hasInstance() ? UIFontManager::getInstance() : nullptr;
    if (reader.openNode("FontProperties")) {
        std::string file;
        std::string table;
        reader.getString("FontPresetFile", &file);
        reader.getString("FontPresetTable", &table);
        reader.closeNode();
        FontPreset preset;
        // A preset that does not load leaves the lines without a font.
        if (fonts != nullptr && fonts->loadFontPreset(file, table, &preset) == 0)
            mPreset = preset;
        mFont = mPreset.font;
        mPreset.wordWrap = true;
        // Set even when the preset failed to load: mFont is then null and draw() shows nothing,
        // rather than falling back to the system font.
        mUsesPreset = true;
    } else if (fonts != nullptr) {
        mFont = fonts->getFont("system_font_fnt");
    }

    if (reader.openNode("Subtitles")) {
        // One pass counts the entries so that the lines are sized once; the second fills them in
        // file order, which findLine() relies on when intervals overlap.
        std::size_t count = 0;
        for (auto it = reader.begin(); it != reader.end(); ++it)
            ++count;
        mLines.resize(count);
        std::size_t index = 0;
        for (auto it = reader.begin(); it != reader.end() && index < count; ++it, ++index) {
            Line& line = mLines[index];
            reader.getFloat("beg", &line.begin);
            reader.getFloat("end", &line.end);
            std::string key;
            reader.getString("text", &key);
            line.text = &localisedText(key);
        }
        reader.closeNode();
    }
    return 0;
}

Subtitles::Line* Subtitles::findLine(float seconds)
{
    for (Line& line : mLines) {
        // The end is exclusive, so of two lines that meet at 5.0 seconds the second shows at
        // exactly 5.0.
        if (line.begin <= seconds && seconds < line.end)
            return &line;
    }
    return nullptr;
}

FontPreset Subtitles::layoutPreset() const
{
    if (mUsesPreset)
        return mPreset;
    FontPreset plain;
    plain.wordWrap = true;
    plain.hAlign = 1;
    plain.vAlign = 1;
    plain.font = mFont;
    plain.color = Color(255, 255, 255, 255);
    return plain;
}

void Subtitles::draw()
{
    Line* line = findLine(mTime);
    if (line == nullptr || line->text == nullptr || mFont == nullptr)
        return;
    const FontPreset layout = layoutPreset();
    // The box depends on the band, the font and the text, which stay fixed until the next load(),
    // so it is kept in the line. load() starts with fresh lines and so measures again.
    if (!line->isMeasured) {
        line->measured = mFont->measureText(mBandOrigin, line->text->c_str(), layout.wordWrap, mBandSize.x,
                                            mBandSize.y, layout.hAlign, layout.vAlign, layout.xCoeff,
                                            layout.yCoeff, false, Rect(), true, 0);
        const float w = std::fabs(line->measured.right - line->measured.left);
        const float h = std::fabs(line->measured.bottom - line->measured.top);
        line->boxSize = Vector2(std::max(mBandSize.x, w), std::max(mBandSize.y, h));
        // A text larger than the band grows the box left and up, keeping its right and bottom
        // edges. With the band at (160, 560) sized 640 x 80, a 700 x 100 text gets its box at
        // (100, 540), still ending at (800, 640).
        line->boxPosition = mBandOrigin - (line->boxSize - mBandSize);
        line->isMeasured = true;
    }
    // drawPresetText() does not pass the preset's colour on, so it is set on the font beforehand.
    mFont->setColor(layout.color);
    drawPresetText(line->boxPosition, line->text->c_str(), layout, line->boxSize, false, Rect(), true, 0);
}

} // namespace ZK
