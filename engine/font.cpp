/*
 * Builds a glyph table from a Lua font description and draws text with it through one sprite.
 * load() collects the entries of the global CharList, takes the code range from the first and last
 * of them, and fills a table indexed by code minus first code. drawText() looks each byte up in
 * that table and points the shared sprite at the glyph's rectangle before rendering it.
 */
#include "font.h"

#include "lua_script.h"
#include "report_assert.h"
#include "sprite.h"
#include "sprite_manager.h"

#include <cmath>
#include <vector>

namespace ZK {

namespace {

// Holds an entry until the whole list is read, since the table size depends on the last code.
struct ReadGlyph
{
    int code;
    float x, y, width, height;
};

} // namespace

Font::Font(const std::string& resourceId)
{
    // Every problem of the file is a fatal error without description.
    if (!load(resourceId, true))
        ZK_FATAL("");
}

Font::Font(const std::string& resourceId, bool& loaded)
{
    loaded = load(resourceId, false);
    if (!loaded) {
        delete[] mGlyphs;
        mGlyphs = nullptr;
        mTableSize = 0;
    }
}

Font::~Font()
{
    delete[] mGlyphs;
}

bool Font::load(const std::string& resourceId, bool makeSprite)
{
    LuaState lua;
    if (!lua.load(resourceId))
        return false;
    {
        LuaStackGuard guard(lua.getState());
        if (!lua.getGlobal("Image").isString())
            return false;
    }
    if (makeSprite)
        mSprite = SpriteManager<Sprite>::getInstance()->createFromImage("font2_image", "default");

    LuaStackGuard guard(lua.getState());
    LuaValue list = lua.getGlobal("CharList");
    if (!list.isTable())
        return false;
    std::vector<ReadGlyph> read;
    // nil starts the traversal; the pop at the end of each round drops the value and leaves the
    // key that next() needs.
    lua.pushNil();
    while (lua.next(list.getIndex()) != 0) {
        LuaValue entry = lua.getValue(-1);
        float values[5];
        if (entry.isTable() && entry.getFloat5(&values[0], &values[1], &values[2], &values[3], &values[4])) {
            // A code must be an int; codes outside it make no table.
            const double code = std::trunc(static_cast<double>(values[0]));
            // Written as a negation so that NaN, which fails both comparisons, is rejected too.
            if (!(code >= -2147483648.0 && code <= 2147483647.0))
                return false;
            read.push_back({static_cast<int>(code), values[1], values[2], values[3], values[4]});
        }
        lua.pop();
    }
    if (read.empty())
        return true;
    // The list is expected with its lowest code first and its highest last: 32 to 126 gives 126 -
    // 32 + 1 = 95 places, while 126 to 32 gives -93 and is refused below.
    mFirstCode = read.front().code;
    mLastCode = read.back().code;
    const long long size = static_cast<long long>(mLastCode) - mFirstCode + 1;
    // Fewer places than glyphs (codes out of order), or a range no font
    // needs, is a broken file.
    if (size < static_cast<long long>(read.size()) || size > kMaxTableSize)
        return false;
    mTableSize = static_cast<int>(size);
    mGlyphs = new Glyph[mTableSize];
    // Each place takes the first glyph read with its code.
    for (const ReadGlyph& r : read) {
        const long long place = static_cast<long long>(r.code) - mFirstCode;
        if (place < 0 || place >= mTableSize || mGlyphs[place].present >= 0)
            continue;
        mGlyphs[place] = Glyph{r.x, r.y, r.width, r.height, static_cast<int>(place)};
    }
    return true;
}

void Font::drawText(const Vector2& position, const char* text, float scale, const Color& colour)
{
    if (text == nullptr || mSprite == nullptr || mGlyphs == nullptr)
        return;
    float penX = 0.0f;
    for (const char* p = text; *p != 0; ++p) {
        // The subtraction wraps modulo 256: with first code 32, byte 65 gives place 33 and byte 10
        // gives 234, which a table of 95 places skips.
        const auto index =
            static_cast<unsigned char>(static_cast<unsigned char>(*p) - static_cast<unsigned>(mFirstCode));
        if (index >= mTableSize || mGlyphs[index].present < 0)
            continue;
        const Glyph& g = mGlyphs[index];
        mSprite->setSrcRect(Rect(g.x, g.y, g.x + g.width, g.y + g.height), 0, true);
        mSprite->setPos(Vector2(position.x + penX, position.y));
        mSprite->setSize(Vector2(g.width, g.height));
        mSprite->setColor(colour);
        mSprite->render();
        penX += scale == 1.0f ? g.width : g.width * scale;
    }
}

} // namespace ZK
