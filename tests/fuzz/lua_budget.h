#pragma once
// Shared by the fuzz targets that run Lua content: a chunk may run without
// end, so it gets an instruction budget, and the string functions that can
// take unbounded time in one call (repetition, pattern matching) are removed.
#include <lua5.1/lua.hpp>

#include <string_view>

namespace ZKFuzz {

inline int luaBudget = 0;

inline void countLuaInstructions(lua_State* L, lua_Debug*)
{
    if (--luaBudget < 0)
        luaL_error(L, "instruction budget spent");
}

// About a million instructions from now on.
inline void boundLuaState(lua_State* L)
{
    luaBudget = 1000;
    lua_sethook(L, countLuaInstructions, LUA_MASKCOUNT, 1000);
    lua_getglobal(L, "string");
    for (const char* name : {"rep", "find", "match", "gmatch", "gsub"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

// Whether a target passes over the input `text` before running it as Lua: a
// precompiled chunk (ESC first) is trusted content, and a chunk naming
// guarded calls, random numbers, metatables, proxies, coroutines or the
// collector would not run the same way twice or would run Lua code while a
// loader reads it.
inline bool skippedLuaChunk(std::string_view text)
{
    if (!text.empty() && text[0] == '\x1b')
        return true;
    for (const char* word : {"pcall", "random", "metatable", "newproxy", "coroutine", "collectgarbage"})
        if (text.find(word) != std::string_view::npos)
            return true;
    return false;
}

} // namespace ZKFuzz
