#pragma once
// Shared by the font fuzz targets: a scratch media root with the file system,
// and a check that an input chunk runs to its end within a budget (a data
// file that runs without end is not a reader fault).
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "lua_budget.h"
#include "lua_script_2.h"

#include <lua5.1/lua.hpp>

#include <string>

namespace ZKFuzz {

inline ZK::FileSystem* scratchFileSystem()
{
    static ZK::FileSystem* fileSystem = [] {
        mediaRoot = scratchFolder() + "/";
        return new ZK::FileSystem();
    }();
    return fileSystem;
}

// Writes the input as the Lua file `id` of package "default".
inline void writeLuaInput(const std::string& id, const std::uint8_t* data, std::size_t size)
{
    writeInput(id + ".lua", data, size);
    scratchFileSystem()->setFileLocation(id, "/" + id + ".lua", "default");
}

// Whether the Lua file `id` loads and runs to its end within a small budget,
// without string repetition, formatting or pattern matching; the loaders,
// which run it without such bounds, then finish too.
inline bool runsBounded(const std::string& id)
{
    ZK::LuaScript script;
    lua_State* L = script.getState();
    ZK::setLuaInstructionBudget(L, 1'000'000);
    removeStringFunctions(L, {"rep", "find", "match", "gmatch", "gsub", "format"});
    return script.load(id, "default");
}

// Writes the input as the Lua file `id`; false when the harness skips it: a
// precompiled chunk (trusted content: Lua 5.1 does not verify it fully), or
// one that does not run to its end within the budget.
inline bool takeLuaInput(const std::string& id, const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == 27)
        return false;
    scratchFileSystem();
    writeLuaInput(id, data, size);
    return runsBounded(id);
}

} // namespace ZKFuzz
