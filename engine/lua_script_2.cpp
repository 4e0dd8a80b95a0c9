/*
 * Reads named and numbered values out of one Lua data file by moving a cursor through its nested
 * tables. The cursor is a depth count kept in step with the Lua stack: opening a table leaves it
 * on top and adds one, closing pops it and takes one off. A getter pushes the field, copies the
 * converted value out and pops it, so the current table is on top again. Iteration adds a key and
 * a value above the table, and a table opened during a step must be closed before the iterator
 * advances.
 */
#include "lua_script_2.h"

#include "file_system.h"
#include "lua_script.h"
#include "report_assert.h"

#include <lua5.1/lua.hpp>

#include <cstdint>

namespace ZK {

namespace {

// The current table: the globals at depth 0, the top of the stack otherwise.
int currentTableIndex(int depth)
{
    return depth == 0 ? LUA_GLOBALSINDEX : -1;
}

} // namespace

LuaScript::Iterator& LuaScript::Iterator::operator++()
{
    lua_State* L = mScript->mState;
    // Drops the value and keeps the key, from which lua_next finds the following entry; the table
    // is then at -2. At the end lua_next pops the key too and the table is back on top. A loop
    // left early keeps both on the stack.
    lua_pop(L, 1);
    mFound = lua_next(L, -2) != 0;
    return *this;
}

LuaScript::LuaScript() : mState(newContentLuaState())
{
}

LuaScript::~LuaScript()
{
    lua_close(mState);
}

bool LuaScript::load(const std::string& resourceId, const std::string& package)
{
    // Load with no table open: values the chunk returns stay on the stack and would otherwise
    // cover the current table. At depth 0 keyed reads go to the globals and do not notice them.
    mLoadError.clear();
    return loadLuaChunk(mState, resourceId, package, true, &mLoadError);
}

void LuaScript::reserveStack(int slots)
{
    // Deeply nested tables keep one or more values per level on the stack,
    // beyond the few slots Lua guarantees.
    if (!lua_checkstack(mState, slots))
        ZK_FATAL("Lua tables nested too deeply");
}

void LuaScript::pushField(const char* key)
{
    // One slot takes the key and then its value, the other an item read from that value, as in
    // readNumberItems.
    reserveStack(2);
    lua_pushstring(mState, key);
    luaProtectedGetTable(mState, mDepth == 0 ? LUA_GLOBALSINDEX : -2);
}

bool LuaScript::openTable(const char* name)
{
    if (name == nullptr)
        return false;
    pushField(name);
    if (lua_istable(mState, -1)) {
        ++mDepth;
        return true;
    }
    lua_pop(mState, 1);
    return false;
}

bool LuaScript::openIteratedTable()
{
    if (mDepth == 0)
        ZK_FATAL("Невозможно читать текущую таблицу из глобального пространства.");
    if (!lua_istable(mState, -1))
        return false;
    reserveStack(1);
    // A copy, so that closeTable() pops it and leaves the step's own value for ++ to pop.
    lua_pushvalue(mState, -1);
    ++mDepth;
    return true;
}

void LuaScript::closeTable()
{
    --mDepth;
    if (mDepth < 0)
        ZK_FATAL("LuaScript::closeTable() вызван излишнее кол-во раз");
    lua_pop(mState, 1);
}

LuaScript::Iterator LuaScript::begin()
{
    if (mDepth == 0)
        return end();
    reserveStack(3);
    // A nil key asks for the first entry. An empty table gives false with the nil already popped,
    // so the stack is unchanged.
    lua_pushnil(mState);
    const bool found = lua_next(mState, -2) != 0;
    return Iterator(this, found);
}

LuaScript::Iterator LuaScript::end()
{
    // Only the flag is compared, so a running iterator differs from this one until lua_next finds
    // nothing.
    return Iterator(this, false);
}

bool LuaScript::readNumber(const char* key, double* value)
{
    pushField(key);
    // Strings that convert, such as "1.5", count as numbers here; `value` is left alone otherwise.
    const bool isNumber = lua_isnumber(mState, -1) != 0;
    if (isNumber)
        *value = lua_tonumber(mState, -1);
    lua_pop(mState, 1);
    return isNumber;
}

bool LuaScript::getString(const char* key, std::string* result)
{
    if (result == nullptr || key == nullptr)
        return false;
    pushField(key);
    // A number is accepted and copied as text. The length is passed on so that 0 bytes inside a
    // string survive.
    const bool found = lua_isstring(mState, -1) != 0;
    if (found) {
        size_t length = 0;
        const char* text = lua_tolstring(mState, -1, &length);
        result->assign(text, length);
    } else {
        result->clear();
    }
    lua_pop(mState, 1);
    return found;
}

bool LuaScript::getFloat(const char* key, float* result)
{
    if (result == nullptr || key == nullptr)
        return false;
    double value = 0.0;
    const bool found = readNumber(key, &value);
    *result = found ? static_cast<float>(value) : 0.0f;
    return found;
}

bool LuaScript::getInt(const char* key, int* result)
{
    if (result == nullptr || key == nullptr)
        return false;
    double value = 0.0;
    const bool found = readNumber(key, &value);
    *result = found ? luaNumberToInt(value) : 0;
    return found;
}

bool LuaScript::getUInt(const char* key, unsigned int* result)
{
    if (result == nullptr || key == nullptr)
        return false;
    // A negative number wraps: -1 gives 4294967295.
    double value = 0.0;
    const bool found = readNumber(key, &value);
    *result = found ? luaNumberToUInt(value) : 0u;
    return found;
}

bool LuaScript::getByte(const char* key, unsigned char* result)
{
    if (result == nullptr || key == nullptr)
        return false;
    // The low 8 bits are kept, so 300 gives 44 and -1 gives 255.
    double value = 0.0;
    const bool found = readNumber(key, &value);
    *result = found ? static_cast<unsigned char>(luaNumberToInt(value) & 0xFF) : 0;
    return found;
}

bool LuaScript::getBool(const char* key, bool* result)
{
    if (result == nullptr || key == nullptr)
        return false;
    // 0.5 truncates to 0 and gives false in `result`, while the return value is still true.
    double value = 0.0;
    const bool found = readNumber(key, &value);
    *result = found && luaNumberToInt(value) != 0;
    return found;
}

bool LuaScript::readNumberItems(const char* key, double* values, int count)
{
    pushField(key);
    // Stops at the first item that is not a number, with the earlier ones already written, so
    // callers use `values` only on true. Items past `count` are ignored.
    bool found = lua_istable(mState, -1);
    for (int i = 0; found && i < count; ++i) {
        lua_rawgeti(mState, -1, i + 1);
        found = lua_isnumber(mState, -1) != 0;
        if (found)
            values[i] = lua_tonumber(mState, -1);
        lua_pop(mState, 1);
    }
    lua_pop(mState, 1);
    return found;
}

bool LuaScript::getVector2(const char* key, Vector2* result)
{
    if (result == nullptr || key == nullptr)
        return false;
    double v[2];
    const bool found = readNumberItems(key, v, 2);
    *result = found ? Vector2(static_cast<float>(v[0]), static_cast<float>(v[1])) : Vector2();
    return found;
}

bool LuaScript::getIntVector2(const char* key, int* x, int* y)
{
    if (x == nullptr || y == nullptr || key == nullptr)
        return false;
    double v[2];
    const bool found = readNumberItems(key, v, 2);
    *x = found ? luaNumberToInt(v[0]) : 0;
    *y = found ? luaNumberToInt(v[1]) : 0;
    return found;
}

bool LuaScript::getColor(const char* key, Color* result)
{
    if (result == nullptr || key == nullptr)
        return false;
    double v[4];
    const bool found = readNumberItems(key, v, 4);
    *result = found ? Color(luaNumberToInt(v[0]), luaNumberToInt(v[1]), luaNumberToInt(v[2]), luaNumberToInt(v[3]))
                    : Color();
    return found;
}

bool LuaScript::getRect(const char* key, Rect* result)
{
    if (result == nullptr || key == nullptr)
        return false;
    *result = Rect();
    double v[4];
    if (readNumberItems(key, v, 4)) {
        *result = Rect(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                       static_cast<float>(v[3]));
        return true;
    }
    // The linked form: { resource id, global name, package }.
    pushField(key);
    std::string link[3];
    bool linked = lua_istable(mState, -1);
    for (int i = 0; linked && i < 3; ++i) {
        lua_rawgeti(mState, -1, i + 1);
        // lua_isstring would accept numbers too and take { 1, 2, 3 } for a link.
        linked = lua_type(mState, -1) == LUA_TSTRING;
        if (linked)
            link[i] = lua_tostring(mState, -1);
        lua_pop(mState, 1);
    }
    lua_pop(mState, 1);
    if (!linked)
        return false;
    loadRect(result, link[0], link[1], link[2]);
    return true;
}

bool LuaScript::loadRect(Rect* result, const std::string& resourceId, const std::string& name,
                         const std::string& package)
{
    // Each link loads a whole file; a chain deeper than this is a loop.
    constexpr int kMaxLinkDepth = 16;
    // getRect and loadRect call each other through a new script at each link, so the count is kept
    // per thread, outside the objects. A file that links to itself is loaded 16 times; the 17th
    // nested call returns false with a default rectangle, and the getRect calls above it still
    // return true.
    static thread_local int linkDepth = 0;
    if (result == nullptr)
        return false;
    *result = Rect();
    if (linkDepth >= kMaxLinkDepth)
        return false;
    ++linkDepth;
    LuaScript script;
    // The new script is at depth 0, so `name` is looked up among its globals; a failed load skips
    // the read.
    const bool found = script.load(resourceId, package) && script.getRect(name.c_str(), result);
    --linkDepth;
    return found;
}

bool LuaScript::readNumberAt(int index, double* value)
{
    // A raw read runs no metamethod, so it needs no protected call as pushField does.
    lua_rawgeti(mState, currentTableIndex(mDepth), index);
    const bool isNumber = lua_isnumber(mState, -1) != 0;
    if (isNumber)
        *value = lua_tonumber(mState, -1);
    lua_pop(mState, 1);
    return isNumber;
}

bool LuaScript::getStringAt(int index, std::string* result)
{
    if (result == nullptr)
        return false;
    lua_rawgeti(mState, currentTableIndex(mDepth), index);
    const bool found = lua_isstring(mState, -1) != 0;
    if (found) {
        size_t length = 0;
        const char* text = lua_tolstring(mState, -1, &length);
        result->assign(text, length);
    }
    lua_pop(mState, 1);
    return found;
}

bool LuaScript::getNumberAt(int index, float* result)
{
    double value = 0.0;
    if (result == nullptr || !readNumberAt(index, &value))
        return false;
    *result = static_cast<float>(value);
    return true;
}

bool LuaScript::getIntAt(int index, int* result)
{
    double value = 0.0;
    if (result == nullptr || !readNumberAt(index, &value))
        return false;
    *result = luaNumberToInt(value);
    return true;
}

bool LuaScript::getByteAt(int index, unsigned char* result)
{
    double value = 0.0;
    if (result == nullptr || !readNumberAt(index, &value))
        return false;
    *result = static_cast<unsigned char>(luaNumberToInt(value) & 0xFF);
    return true;
}

bool LuaScript::toString(std::string* result)
{
    if (result == nullptr)
        return false;
    if (lua_gettop(mState) == 0 || !lua_isstring(mState, -1)) {
        result->clear();
        return false;
    }
    size_t length = 0;
    // A number on the stack becomes a string in place; toInt() and the others still read it, as
    // they accept numeric strings.
    const char* text = lua_tolstring(mState, -1, &length);
    result->assign(text, length);
    return true;
}

bool LuaScript::toFloat(float* result)
{
    if (result == nullptr)
        return false;
    const bool found = lua_gettop(mState) > 0 && lua_isnumber(mState, -1);
    *result = found ? static_cast<float>(lua_tonumber(mState, -1)) : 0.0f;
    return found;
}

bool LuaScript::toInt(int* result)
{
    if (result == nullptr)
        return false;
    const bool found = lua_gettop(mState) > 0 && lua_isnumber(mState, -1);
    *result = found ? luaNumberToInt(lua_tonumber(mState, -1)) : 0;
    return found;
}

bool LuaScript::toUInt(unsigned int* result)
{
    if (result == nullptr)
        return false;
    // An empty stack has no slot -1, so the height is tested first.
    const bool found = lua_gettop(mState) > 0 && lua_isnumber(mState, -1);
    *result = found ? luaNumberToUInt(lua_tonumber(mState, -1)) : 0u;
    return found;
}

} // namespace ZK
