#pragma once
#include <string>

struct lua_State;

namespace ZK {

// A new Lua 5.1 state for content. Content is data, so only the base, table,
// string and math libraries are opened: a content file cannot reach the
// operating system (no io, os, package loading or debug library). The global
// `package` holds only the default `path` and `cpath` strings. An unprotected
// Lua error in such a state is a fatal error.
lua_State* newContentLuaState();

// Content Lua runs on an instruction budget, so a chunk that never ends (a
// loop without an exit in a data file) stops with a Lua error instead of
// holding its thread for good: loadLuaChunk gives every run this many
// instructions unless the state has a budget of its own already.
constexpr long long kContentLuaInstructions = 50'000'000;
// Gives `L` a budget of about `instructions` Lua instructions from now on
// (counted in steps of a thousand): once it is spent, the running chunk ends
// with the error "instruction budget spent", and so does any later one until
// the budget is set again or cleared. Calls into C (a pattern search, say)
// count as one instruction however long they take.
void setLuaInstructionBudget(lua_State* L, long long instructions);
void clearLuaInstructionBudget(lua_State* L);
bool hasLuaInstructionBudget(lua_State* L);

// Replaces the key on top of the stack with table[key] (metamethods apply),
// the table being at `tableIndex`. An error raised by a metamethod, a value at
// `tableIndex` that cannot be indexed, or a stack that cannot grow by the three
// slots this needs, gives nil instead.
void luaProtectedGetTable(lua_State* L, int tableIndex);

// Reads `resourceId` of `package` through the file system and runs it in `L`.
// With `allowPrecompiled`, a file whose first byte is 27 is loaded as a
// precompiled chunk; otherwise the text up to the first 0 byte is loaded.
// False when the file is missing or the chunk fails to load or run (the error
// message is not left on the stack); the chunk's results stay on the stack.
// `error`, when given, receives why: Lua's own message (named after the file's
// location, with its line number), or that the file was not found or not read.
bool loadLuaChunk(lua_State* L, const std::string& resourceId, const std::string& package, bool allowPrecompiled,
                  std::string* error = nullptr);

// Turns a Lua number into an integer without undefined behaviour: truncated
// toward zero, NaN as 0, values beyond the 64-bit range clamped to it.
long long luaNumberToInt64(double value);
// The same, low 32 bits as an int or as an unsigned int.
int luaNumberToInt(double value);
unsigned int luaNumberToUInt(double value);

// A handle on one slot of a Lua stack, valid while that slot is.
class LuaValue
{
public:
    LuaValue(lua_State* L, int index);

    lua_State* getState() const { return mState; }
    int getIndex() const { return mIndex; }

    bool isString() const;
    bool isNumber() const;
    bool isNil() const;
    bool isTable() const;

    float toFloat() const;
    // The text, owned by Lua and valid while the slot is; null for other types.
    const char* toString() const;

    // Pushes this table's field (no metamethods) and returns a handle on it; the
    // value stays on the stack (guard such reads with a LuaStackGuard). Nil when
    // this value is not a table.
    LuaValue getField(const char* key) const;
    LuaValue getAt(int index) const;

    // Items 1 and 2 (or 1 to 5) as floats when all of them are numbers; the
    // results stay unchanged otherwise. The stack height is restored.
    bool getFloat2(float* a, float* b) const;
    bool getFloat5(float* a, float* b, float* c, float* d, float* e) const;

private:
    // Items 1 to `count` (at most 5) into `results`, when all are numbers.
    bool getFloats(float* const* results, int count) const;

    lua_State* mState;
    int mIndex;
};

// A Lua state read by indexing its stack directly.
class LuaState
{
public:
    // A new owned content state.
    LuaState();
    // Wraps a state owned elsewhere.
    explicit LuaState(lua_State* L);
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // Loads and runs the text chunk of `resourceId` in package "default".
    bool load(const std::string& resourceId);

    LuaValue getGlobal(const char* name);
    LuaValue getValue(int index);
    int getTop();
    // lua_next over the table at `index`; 0 (key popped) when it is not a table.
    int next(int index);
    void pop();
    void pushNil();

    lua_State* getState() const { return mState; }

private:
    lua_State* mState;
    bool mOwned;
};

// Remembers the stack height and sets the stack back to it when it goes.
class LuaStackGuard
{
public:
    explicit LuaStackGuard(lua_State* L);
    explicit LuaStackGuard(const LuaValue& value);
    ~LuaStackGuard();
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
    lua_State* mState;
    int mTop;
};

} // namespace ZK
