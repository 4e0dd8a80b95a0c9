// System font tables of any shape: a broken table is refused (the fatal
// decision, seen here as a result); a sound one gives a glyph table whose
// every place is in bounds.
#include "font.h"
#include "font_fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ZKFuzz::takeLuaInput("input_fnt", data, size))
        return 0;
    bool loaded = false;
    ZK::Font font("input_fnt", loaded);
    const int size_ = font.getTableSize();
    if (!loaded) {
        if (size_ != 0 || font.getGlyphTable() != nullptr)
            std::abort();
        return 0;
    }
    if (size_ < 0 || size_ > ZK::Font::kMaxTableSize || (size_ > 0) != (font.getGlyphTable() != nullptr))
        std::abort();
    float sum = 0.0f;
    for (int i = 0; i < size_; ++i) {
        const ZK::Font::Glyph& g = font.getGlyphTable()[i];
        if (g.present >= 0 && g.present != i)
            std::abort();
        sum += g.width;
    }
    volatile float keep = sum;
    (void)keep;
    return 0;
}
