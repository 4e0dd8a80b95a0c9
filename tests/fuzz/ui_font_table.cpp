// UI font tables of any shape: a table that is broken on purpose is refused
// with the fatal error's text (seen here as a result); every other table must
// load, and every lookup, width and layout on it must stay in bounds.
#include "font_fuzz_support.h"
#include "ui/ui_font.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ZKFuzz::takeLuaInput("input_fnt", data, size))
        return 0;
    bool loaded = false;
    std::string error;
    ZK::UIFont font("input_fnt", "default", loaded, error);
    if (!loaded) {
        // Refused: no glyph may remain reachable.
        if (font.getGlyphCount() != 0 || font.getLevelCount() != 0)
            std::abort();
        return 0;
    }
    float sum = 0.0f;
    for (unsigned code = 0; code <= 0xFFFF; ++code)
        for (int level = -1; level <= ZK::UIFont::kMaxLevels; ++level)
            if (const ZK::UIFont::Glyph* g = font.getGlyph(static_cast<std::uint16_t>(code), level))
                sum += g->width;
    const std::u16string text = u"Ab c\nd\u00e9\uffff\u4e00";
    const std::string narrow = "Ab c\n\xff\x80";
    sum += font.getWideTextWidth(text.data(), text.data() + text.size(), 1.0f);
    sum += font.getTextWidth(narrow.data(), narrow.data() + narrow.size(), 1.0f);
    ZK::UIFont::TextLine lines[ZK::UIFont::kMaxLines];
    font.layoutWideText(text.c_str(), static_cast<int>(text.size()), true, 12.0f, 1.0f, lines);
    const ZK::Rect box = font.measureText({0, 0}, text.c_str(), true, 12.0f, 40.0f, 1, 1, 1.0f, 1.0f, false, {}, true, 0);
    volatile float keep = sum + box.right + font.getMaxGlyphHeight() + font.getWidestGlyphCode();
    (void)keep;
    return 0;
}
