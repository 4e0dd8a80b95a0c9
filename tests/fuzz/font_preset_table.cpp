// Font preset tables of any shape, read as "Preset": a missing table reports
// 1 and leaves the preset alone. Presets naming a font other than the two this
// harness provides are skipped (a missing font table is fatal by design).
#include "font_fuzz_support.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ZK::UIFontManager* fonts = [] {
        ZKFuzz::scratchFileSystem();
        const char* table = "Image = \"none\"\nCharList = { {32, 0, 0, 4, 8}, {65, 4, 0, 5, 8} }\n";
        for (const char* id : {"system_font_fnt", "known_fnt"})
            ZKFuzz::writeLuaInput(id, reinterpret_cast<const std::uint8_t*>(table), std::strlen(table));
        return new ZK::UIFontManager();
    }();
    if (!ZKFuzz::takeLuaInput("input_lua", data, size))
        return 0;
    {
        ZK::LuaScript script;
        if (script.load("input_lua", "default") && script.openTable("Preset")) {
            std::string font;
            if (script.getString("font", &font) && font != "system_font_fnt" && font != "known_fnt")
                return 0;
        }
    }
    ZK::FontPreset preset;
    preset.hAlign = 77;
    const int result = fonts->loadFontPreset("input_lua", "Preset", &preset);
    if (result == 0) {
        if (preset.font == nullptr)
            std::abort();
        fonts->releaseFont(preset.font);
    } else if (result != 1 || preset.hAlign != 77 || preset.font != nullptr) {
        std::abort();
    }
    return 0;
}
