/*
 * Runs Lua data files in restricted states and reads what they leave through the Lua stack. A file
 * is opened, compiled and run in protected mode under an instruction budget, whose remainder lies
 * in the registry and is lowered by a count hook. Table reads push their result and return a
 * LuaValue, which holds just a state and a slot number and so goes stale once that slot is popped.
 * Callers pop such values themselves or put a LuaStackGuard around a group of reads.
 */
#include "lua_script.h"

#include "file_system.h"
#include "report_assert.h"

#include <lua5.1/lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace ZK {

namespace {

int onLuaPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    ZK_FATAL(std::string("Unprotected Lua error: ") + (message ? message : "?"));
    return 0;
}

// The count hook's period and the registry slot holding the steps left.
constexpr int kBudgetStep = 1000;
char gBudgetKey;

void countBudgetStep(lua_State* L, lua_Debug*)
{
    lua_pushlightuserdata(L, &gBudgetKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const lua_Number left = lua_tonumber(L, -1) - 1;
    lua_pop(L, 1);
    // The count is stored before the test and stays negative, so a chunk that catches the error
    // with pcall meets it again at the next hook call.
    lua_pushlightuserdata(L, &gBudgetKey);
    lua_pushnumber(L, left);
    lua_rawset(L, LUA_REGISTRYINDEX);
    if (left < 0) {
        // Level 0 inside a hook is the running function: the message names
        // its file and line.
        luaL_where(L, 0);
        lua_pushliteral(L, "instruction budget spent");
        lua_concat(L, 2);
        lua_error(L);
    }
}

// Called in protected mode with (table, key): returns table[key].
int getTableProtected(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

} // namespace

lua_State* newContentLuaState()
{
    lua_State* L = luaL_newstate();
    ZK_ASSERT(L != nullptr, "Failed to create a Lua state");
    // Set before the libraries are opened, as the lua_call below runs unprotected and an error
    // there ends in this handler.
    lua_atpanic(L, onLuaPanic);
    static const luaL_Reg kLibraries[] = {
        {"", luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
    };
    for (const luaL_Reg& library : kLibraries) {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    // Only the search paths: no loader is opened, so nothing can be required.
    lua_newtable(L);
    lua_pushstring(L, "./data/scripts/?.dat;./data/scripts/?.lua;./data/scripts/?/init.lua;");
    lua_setfield(L, -2, "path");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "cpath");
    lua_setglobal(L, "package");
    return L;
}

void setLuaInstructionBudget(lua_State* L, long long instructions)
{
    lua_pushlightuserdata(L, &gBudgetKey);
    // Whole steps only: 2500 instructions store 2, the hook counts 1, 0, -1, and the error comes
    // at its third call, after about 3000.
    lua_pushnumber(L, static_cast<lua_Number>(instructions / kBudgetStep));
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_sethook(L, countBudgetStep, LUA_MASKCOUNT, kBudgetStep);
}

void clearLuaInstructionBudget(lua_State* L)
{
    lua_sethook(L, nullptr, 0, 0);
    lua_pushlightuserdata(L, &gBudgetKey);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

bool hasLuaInstructionBudget(lua_State* L)
{
    // A spent budget still counts as one, since the hook stays set until it is cleared.
    return lua_gethook(L) == countBudgetStep;
}

void luaProtectedGetTable(lua_State* L, int tableIndex)
{
    // Made absolute because the pushes below would shift a relative index: with 5 values on the
    // stack, -2 becomes 4. Pseudo-indices such as LUA_GLOBALSINDEX lie at or below
    // LUA_REGISTRYINDEX and stay as they are.
    if (tableIndex < 0 && tableIndex > LUA_REGISTRYINDEX)
        tableIndex = lua_gettop(L) + tableIndex + 1;
    if (lua_istable(L, tableIndex) && lua_getmetatable(L, tableIndex) == 0) {
        // A plain table: no metamethod can run, so no error can be raised.
        lua_rawget(L, tableIndex);
        return;
    }
    if (lua_istable(L, tableIndex))
        lua_pop(L, 1); // the metatable
    // Three values go above the key (the function, the table, the key
    // again): more room than a caller that made room for the key and its
    // result has. A stack that cannot grow gives nil.
    if (!lua_checkstack(L, 3)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    // Stack: ..., key. Call getTableProtected(table, key) in protected mode.
    lua_pushcfunction(L, getTableProtected);
    lua_pushvalue(L, tableIndex);
    lua_pushvalue(L, -3);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    // Moves the result into the key's slot, so the height is the same as on entry.
    lua_replace(L, -2);
}

bool loadLuaChunk(lua_State* L, const std::string& resourceId, const std::string& package, bool allowPrecompiled,
                  std::string* error)
{
    FileSystem* fileSystem = FileSystem::getInstance();
    std::unique_ptr<File> file(fileSystem->open(resourceId, package));
    if (!file) {
        if (error != nullptr)
            *error = "the file was not found";
        return false;
    }
    const int size = file->getSize();
    std::unique_ptr<char[]> buffer(readWholeFile(file.get()));
    file.reset();
    if (!buffer) {
        if (error != nullptr)
            *error = "the file could not be read";
        return false;
    }
    // Lua names the chunk in its messages: the file's location reads best
    // ("config.lua:3: '}' expected").
    std::string chunkName = fileSystem->getFileLocation(package, resourceId);
    if (chunkName.empty())
        chunkName = fileSystem->getFileLocation("default", resourceId);
    if (chunkName.empty())
        chunkName = resourceId;
    if (!chunkName.empty() && chunkName[0] == '/')
        chunkName.erase(0, 1);
    // The '=' makes Lua show the name as it is instead of in the form [string "..."].
    chunkName.insert(0, "=");
    int status;
    // A precompiled chunk may hold 0 bytes, so its length comes from the file size. The text
    // branch needs a 0 after the content for strlen to stop at.
    if (allowPrecompiled && size > 0 && static_cast<unsigned char>(buffer[0]) == 27)
        status = luaL_loadbuffer(L, buffer.get(), static_cast<size_t>(size) + 1, chunkName.c_str());
    else // Text stops at the first 0 byte.
        status = luaL_loadbuffer(L, buffer.get(), std::strlen(buffer.get()), chunkName.c_str());
    if (status == 0) {
        // A budget the caller gave the state stands; otherwise this run gets
        // the content's own.
        const bool ownBudget = !hasLuaInstructionBudget(L);
        if (ownBudget)
            setLuaInstructionBudget(L, kContentLuaInstructions);
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
        // The budget is for this run alone; left in place, it would pass for the caller's own at
        // the next load.
        if (ownBudget)
            clearLuaInstructionBudget(L);
    }
    // Loading and running both leave one error value when they fail, so one pop restores the
    // stack.
    if (status != 0) {
        if (error != nullptr) {
            const char* message = lua_tostring(L, -1);
            *error = message != nullptr ? message : "a Lua error without a message";
        }
        lua_pop(L, 1);
        return false;
    }
    return true;
}

long long luaNumberToInt64(double value)
{
    // NaN fails both range tests below, and casting it would be undefined.
    if (std::isnan(value))
        return 0;
    // This constant rounds to 2^63 as a double, the first value that no longer fits, so >= is
    // needed.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<long long>(value);
}

int luaNumberToInt(double value)
{
    // Goes through 64 bits so that large numbers wrap: 4294967297 gives 1, 3000000000 gives
    // -1294967296, and 1e30, clamped first, gives -1.
    return static_cast<int>(luaNumberToUInt(value));
}

unsigned int luaNumberToUInt(double value)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(luaNumberToInt64(value)));
}

// The index must be positive or a pseudo-index, as getField pushes a key before using it and a
// relative index would then name another slot.
LuaValue::LuaValue(lua_State* L, int index) : mState(L), mIndex(index)
{
}

bool LuaValue::isString() const
{
    return lua_isstring(mState, mIndex) != 0;
}

bool LuaValue::isNumber() const
{
    // Also true for strings that Lua can convert, such as "12".
    return lua_isnumber(mState, mIndex) != 0;
}

bool LuaValue::isNil() const
{
    return lua_isnil(mState, mIndex);
}

bool LuaValue::isTable() const
{
    return lua_istable(mState, mIndex);
}

float LuaValue::toFloat() const
{
    return static_cast<float>(lua_tonumber(mState, mIndex));
}

const char* LuaValue::toString() const
{
    // A number is turned into a string in its own slot, so this must not be used on a key during a
    // next() walk.
    return lua_tostring(mState, mIndex);
}

LuaValue LuaValue::getField(const char* key) const
{
    if (isTable()) {
        lua_pushstring(mState, key);
        lua_rawget(mState, mIndex);
    } else {
        lua_pushnil(mState);
    }
    return LuaValue(mState, lua_gettop(mState));
}

LuaValue LuaValue::getAt(int index) const
{
    if (isTable())
        lua_rawgeti(mState, mIndex, index);
    else
        lua_pushnil(mState);
    return LuaValue(mState, lua_gettop(mState));
}

bool LuaValue::getFloats(float* const* results, int count) const
{
    LuaStackGuard guard(mState);
    // Values are gathered here first so that a bad item leaves the results untouched. A null
    // result is skipped, but its item must still be a number.
    float values[5];
    for (int i = 0; i < count; ++i) {
        const LuaValue item = getAt(i + 1);
        if (!item.isNumber())
            return false;
        values[i] = item.toFloat();
    }
    for (int i = 0; i < count; ++i)
        if (results[i])
            *results[i] = values[i];
    return true;
}

bool LuaValue::getFloat2(float* a, float* b) const
{
    float* const results[] = {a, b};
    return getFloats(results, 2);
}

bool LuaValue::getFloat5(float* a, float* b, float* c, float* d, float* e) const
{
    float* const results[] = {a, b, c, d, e};
    return getFloats(results, 5);
}

LuaState::LuaState() : mState(newContentLuaState()), mOwned(true)
{
}

LuaState::LuaState(lua_State* L) : mState(L), mOwned(false)
{
}

LuaState::~LuaState()
{
    if (mOwned && mState)
        lua_close(mState);
}

bool LuaState::load(const std::string& resourceId)
{
    return loadLuaChunk(mState, resourceId, "default", false);
}

LuaValue LuaState::getGlobal(const char* name)
{
    lua_pushstring(mState, name);
    luaProtectedGetTable(mState, LUA_GLOBALSINDEX);
    return LuaValue(mState, lua_gettop(mState));
}

LuaValue LuaState::getValue(int index)
{
    // A relative index is fixed now, so the handle keeps naming the same slot after later pushes.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(mState) + index + 1;
    return LuaValue(mState, index);
}

int LuaState::getTop()
{
    return lua_gettop(mState);
}

// `index` is taken with the key on top, so -2 is a table just below it. A walk starts with
// pushNil(), and each step ends with pop(), which leaves the key for the next call; the last call
// pops the key and pushes nothing.
int LuaState::next(int index)
{
    if (!lua_istable(mState, index)) {
        lua_pop(mState, 1);
        return 0;
    }
    return lua_next(mState, index);
}

void LuaState::pop()
{
    lua_pop(mState, 1);
}

void LuaState::pushNil()
{
    lua_pushnil(mState);
}

LuaStackGuard::LuaStackGuard(lua_State* L) : mState(L), mTop(lua_gettop(L))
{
}

LuaStackGuard::LuaStackGuard(const LuaValue& value) : LuaStackGuard(value.getState())
{
}

LuaStackGuard::~LuaStackGuard()
{
    lua_settop(mState, mTop);
}

} // namespace ZK
