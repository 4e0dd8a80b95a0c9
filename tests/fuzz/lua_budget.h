#pragma once
// Shared by the fuzz targets that run Lua content: a chunk may run without
// end, so it gets an instruction budget, and the string functions that can
// take unbounded time in one call (repetition, pattern matching) are removed.
#include "lua_script.h"

#include <lua5.1/lua.hpp>

#include <initializer_list>
#include <string_view>

namespace ZKFuzz {

// Takes the named functions out of the state's string library.
inline void removeStringFunctions(lua_State* L, std::initializer_list<const char*> names)
{
    lua_getglobal(L, "string");
    for (const char* name : names) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

// About a million instructions from now on (the engine's content budget,
// made small), and none of the string calls that run long in one step.
inline void boundLuaState(lua_State* L)
{
    ZK::setLuaInstructionBudget(L, 1'000'000);
    removeStringFunctions(L, {"rep", "find", "match", "gmatch", "gsub"});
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
