// The fonts the game ships: what the loaders read from each table is what
// Lua itself reads from it.
#include "config_manager.h"
#include "file_system.h"
#include "font.h"
#include "support/media_root.h"
#include "ui/ui_font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The codes of a list of the table, in order, as the stand-alone Lua reads them.
std::vector<int> luaCodes(const std::string& path, const std::string& list)
{
    // Single quotes keep the Lua program whole for the shell, and the double quotes inside it
    // delimit the path for dofile. The program prints the first field of each entry, each followed
    // by a space.
    const std::string command = "lua5.1 -e 'dofile(\"" + path + "\") for _, e in ipairs(" + list +
                                ") do io.write(e[1], \" \") end'";
    std::vector<int> codes;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return codes;
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // A missing interpreter, a table that fails to run or a list that does not exist gives a
    // non-zero status, so the failure shows here and not only as a short list of codes.
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::istringstream in(out);
    for (int code; in >> code;)
        codes.push_back(code);
    return codes;
}

TEST(ShippedFontsTest, EveryTableLoadsWhatLuaReadsFromIt)
{
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::FileSystem files;
    ZK::ConfigManager config;
    files.loadLocations();
    struct Case
    {
        const char* id;
        const char* file;
        unsigned levels;
    } cases[] = {
        {"font2_fnt", "/fonts/font2.lua", 1},
        {"system_font_fnt", "/fonts/system_font.lua", 1},
        {"small_font_fnt", "/fonts/small_font.lua", 2},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(ZK_MEDIA_DIR) + c.file;
        const std::vector<int> codes = luaCodes(path, "CharList");
        ASSERT_FALSE(codes.empty()) << c.id;
        EXPECT_EQ(codes.front(), 32) << c.id << ": the space comes first";
        bool loaded = false;
        std::string error;
        ZK::UIFont font(c.id, "default", loaded, error);
        ASSERT_TRUE(loaded) << c.id << ": " << error;
        EXPECT_EQ(font.getGlyphCount(), codes.size()) << c.id;
        EXPECT_EQ(font.getLevelCount(), c.levels) << c.id;
        for (unsigned level = 0; level < c.levels; ++level) {
            // The base level is the list "CharList" itself; higher levels add their number, as in
            // "CharList1", and must repeat the same codes in the same order.
            if (level > 0) {
                EXPECT_EQ(luaCodes(path, "CharList" + std::to_string(level)), codes) << c.id;
            }
            // Addresses are compared, not contents: the lookup by code must end at the very glyph
            // that stands at the code's place in the Lua list.
            for (std::size_t i = 0; i < codes.size(); ++i)
                EXPECT_EQ(font.getGlyph(static_cast<std::uint16_t>(codes[i]), static_cast<int>(level)),
                          &font.getLevel(static_cast<int>(level)).glyphs[i])
                    << c.id << " code " << codes[i];
        }
        // Only small_font_fnt has two levels here, so the level count picks the image; the other
        // two fonts both expect font2_image.
        EXPECT_EQ(font.getLevel(0).image, c.levels == 2 ? "small_font_image" : "font2_image");

        bool sound = false;
        ZK::Font system(c.id, sound);
        EXPECT_TRUE(sound) << c.id;
        EXPECT_EQ(system.getFirstCode(), codes.front());
        EXPECT_EQ(system.getLastCode(), codes.back());
        int present = 0;
        // A negative `present` marks a code between the first and the last that the table lacks,
        // so only real glyphs are counted.
        for (int i = 0; i < system.getTableSize(); ++i)
            present += system.getGlyphTable()[i].present >= 0 ? 1 : 0;
        EXPECT_EQ(present, static_cast<int>(codes.size())) << c.id;
    }
    EXPECT_FLOAT_EQ(ZK::UIFont("small_font_fnt", "default").getLevel(1).scale, 2.0f);
}

} // namespace
