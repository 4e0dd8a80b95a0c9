#pragma once
// Shared by the fuzz targets that run Lua content: a chunk may run without
// end, so it gets an instruction budget, and the string functions that can
// take unbounded time in one call (repetition, pattern matching) are removed.
#include <lua5.1/lua.hpp>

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

} // namespace ZKFuzz
