// Layout of any UTF-16 text in any area, in a CJK language (its break rule
// covers the Western one): the first bytes choose the area and the settings,
// the rest is the text. Lines must stay within the text and the line array.
#include "config_manager.h"
#include "font_fuzz_support.h"
#include "ui/ui_font.h"

#include <cstdlib>
#include <cstring>

namespace {

// Copies the bytes because p need not be aligned for a float. Any bit pattern can come out,
// including NaN, infinities and negative values, and is passed on as it is.
float floatFrom(const std::uint8_t* p)
{
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each file is written before the object that needs it is built: the config before
    // ConfigManager, the glyph table before UIFont.
    static ZK::UIFont* font = [] {
        ZKFuzz::scratchFileSystem();
        const char* config = "config = { platforms = { { name = \"linux\", directories = {}, resolution = { 64, 48 } } },"
                             " currentPlatform = \"linux\", currentLanguage = \"ja\" }\n";
        ZKFuzz::writeInput("config.lua", reinterpret_cast<const std::uint8_t*>(config), std::strlen(config));
        new ZK::ConfigManager();
        const char* table = "Image = \"none\"\nCharList = { {32, 0, 0, 4, 8}, {10, 0, 0, 0, 8}, {65, 4, 0, 5, 8},"
                            " {0x4E00, 9, 0, 8, 8}, {0x3002, 17, 0, 8, 8}, {0xFF80, 25, 0, 3, 8} }\n";
        ZKFuzz::writeLuaInput("layout_fnt", reinterpret_cast<const std::uint8_t*>(table), std::strlen(table));
        return new ZK::UIFont("layout_fnt", "default");
    }();
    // The settings take 12 bytes; a shorter input would also make size - 12 wrap around below.
    if (size < 12)
        return 0;
    const float width = floatFrom(data);
    const float height = floatFrom(data + 4);
    // Gives 0 to 15.9375 in steps of 1/16, so a byte of 16 means 1.0.
    const float xCoeff = static_cast<float>(data[8]) / 16.0f;
    const int hAlign = data[9] % 3;
    const int vAlign = data[10] % 3;
    const bool snap = (data[11] & 1) != 0;
    // The upper seven bits give -20 to 107, so negative limits are tried too. A byte of 41 sets
    // snap and gives 20 - 20 = 0.
    const int maxGlyphs = static_cast<int>(data[11] >> 1) - 20;
    // An odd last byte is dropped: 15 bytes of input give one unit. Units may be zero;
    // layoutWideText gets the length, while measureText gets only the pointer.
    std::u16string text((size - 12) / 2, u'\0');
    std::memcpy(text.data(), data + 12, text.size() * 2);
    ZK::UIFont::TextLine lines[ZK::UIFont::kMaxLines];
    const int length = static_cast<int>(text.size());
    for (bool wrap : {false, true}) {
        const int count = font->layoutWideText(text.c_str(), length, wrap, width, xCoeff, lines);
        if (count < 0 || count > ZK::UIFont::kMaxLines)
            std::abort();
        // A line may start at the very end but its last index must lie inside the text, unless it
        // is kOpenLine. For length 3, first 3 passes and last 3 aborts.
        for (int i = 0; i < count; ++i)
            if (lines[i].first > length || (lines[i].last != ZK::UIFont::kOpenLine && lines[i].last >= length))
                std::abort();
        const ZK::Rect box = font->measureText({1, 2}, text.c_str(), wrap, width, height, hAlign, vAlign, xCoeff,
                                               1.0f, false, {}, snap, maxGlyphs);
        volatile float keep = box.left + box.bottom;
        (void)keep;
    }
    return 0;
}
