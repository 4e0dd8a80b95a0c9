// Lua data files of any shape, walked the way content loaders walk them.
// A data file that runs without end is not a reader fault, so the harness
// bounds the chunk: an instruction budget, and no string repetition or
// pattern matching (single library calls that can take unbounded time).
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "lua_budget.h"
#include "lua_script_2.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

void walk(ZK::LuaScript& script, int level)
{
    std::string s;
    float f;
    int i, x, y;
    unsigned int u;
    unsigned char b;
    bool flag;
    ZK::Vector2 v;
    ZK::Color c;
    ZK::Rect r;
    for (const char* key : {"name", "filename", "x", "value", "flag", "size", "color", "rect", "1"}) {
        script.getString(key, &s);
        script.getFloat(key, &f);
        script.getInt(key, &i);
        script.getUInt(key, &u);
        script.getByte(key, &b);
        script.getBool(key, &flag);
        script.getVector2(key, &v);
        script.getIntVector2(key, &x, &y);
        script.getColor(key, &c);
        script.getRect(key, &r);
    }
    for (int index = 1; index <= 4; ++index) {
        script.getStringAt(index, &s);
        script.getNumberAt(index, &f);
        script.getIntAt(index, &i);
        script.getByteAt(index, &b);
    }
    if (level == 0 || level > 4)
        return;
    int steps = 0;
    ZK::LuaScript::Iterator it = script.begin();
    for (; it != script.end() && steps < 64; ++it, ++steps) {
        it->toString(&s);
        it->toFloat(&f);
        it->toInt(&i);
        it->toUInt(&u);
        if (it->openIteratedTable()) {
            walk(*it, level + 1);
            it->closeTable();
        }
    }
    // A loop left early leaves its key and value: drop them. Only the iterator
    // knows: a table of exactly 64 entries has ended and left nothing.
    if (it != script.end())
        lua_settop(script.getState(), lua_gettop(script.getState()) - 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == '\x1b')
        return 0; // precompiled chunks are trusted content: Lua 5.1 does not verify them fully
    static ZK::FileSystem* fileSystem = [] {
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        return new ZK::FileSystem();
    }();
    ZKFuzz::writeInput("input.lua", data, size);
    fileSystem->setFileLocation("input", "/input.lua", "default");
    ZK::LuaScript script;
    ZKFuzz::boundLuaState(script.getState());
    const bool loaded = script.load("input", "default");
    // Rectangles linked from the input must not load it again unbounded.
    fileSystem->setFileLocation("input", "/no/such/file.lua", "default");
    if (!loaded)
        return 0;
    walk(script, 0);
    for (const char* name : {"t", "a", "directories", "filelist", "config", "data"}) {
        if (script.openTable(name)) {
            walk(script, 1);
            script.closeTable();
        }
    }
    return 0;
}
