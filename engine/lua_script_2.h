#pragma once
#include "color.h"
#include "rect.h"
#include "vector2.h"

#include <string>

struct lua_State;

namespace ZK {

// Reads one Lua data file: a chunk runs once in a private Lua state and leaves
// global tables behind, which are walked with a cursor into nested tables.
// The current table is the global table at depth 0 and the table on top of the
// stack at depth 1 or more. Every getter leaves the stack as it found it.
class LuaScript
{
public:
    // Walks the current table with lua_next; dereferencing gives the script,
    // positioned on the step's value (the top of the stack).
    class Iterator
    {
    public:
        Iterator(LuaScript* script, bool found) : mScript(script), mFound(found) {}
        LuaScript& operator*() const { return *mScript; }
        LuaScript* operator->() const { return mScript; }
        Iterator& operator++();
        // Unequal while the found-flags differ.
        bool operator!=(const Iterator& other) const { return mFound != other.mFound; }
        bool operator==(const Iterator& other) const { return mFound == other.mFound; }

    private:
        LuaScript* mScript;
        bool mFound;
    };

    LuaScript();
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // Loads and runs the chunk of `resourceId` in `package` (a precompiled chunk
    // when the first byte is 27, otherwise text). False when the file is missing
    // or the chunk fails to load or run.
    bool load(const std::string& resourceId, const std::string& package);
    // Why the last load failed: Lua's message with the file and line, or that
    // the file was not found or not read. Empty after a load that worked.
    const std::string& getLoadError() const { return mLoadError; }

    // The value named so in the current table becomes the current table when it
    // is a table.
    bool openTable(const char* name);
    // Inside an iteration: the step's value becomes the current table when it
    // is a table. Fatal at depth 0.
    bool openIteratedTable();
    // Back to the enclosing table. Fatal when no table is open.
    void closeTable();
    int getDepth() const { return mDepth; }

    // Iterates the current table (depth 1 or more; the global table is not iterated).
    Iterator begin();
    Iterator end();

    // Keyed getters: true when the value had the expected type; otherwise the
    // result takes the default (empty, 0, false). A null result gives false.
    bool getString(const char* key, std::string* result);
    bool getFloat(const char* key, float* result);
    // Truncated toward zero; a number beyond the int range keeps its low 32 bits.
    bool getInt(const char* key, int* result);
    // Truncated through a 64-bit integer, low 32 bits kept.
    bool getUInt(const char* key, unsigned int* result);
    bool getByte(const char* key, unsigned char* result);
    // Numbers only: a Lua boolean reads as missing. True when the truncated int is not 0.
    bool getBool(const char* key, bool* result);
    // A table whose items 1 and 2 are numbers.
    bool getVector2(const char* key, Vector2* result);
    bool getIntVector2(const char* key, int* x, int* y);
    // A table of four numbers red, green, blue, alpha (each truncated, low 8
    // bits); transparent black otherwise.
    bool getColor(const char* key, Color* result);
    // A table of four numbers (left, top, right, bottom), or of three strings
    // naming a rectangle kept in another Lua file (resource id, global name,
    // package): then true whatever that file gives (all 0 when it has none).
    bool getRect(const char* key, Rect* result);

    // Loads `resourceId` of `package` into a script of its own and reads its
    // global `name` with getRect. Links nested deeper than a few files (a file
    // naming itself, say) read as missing.
    static bool loadRect(Rect* result, const std::string& resourceId, const std::string& name,
                         const std::string& package);

    // Array items of the current table, read raw; the result stays unchanged when
    // the item is missing or of another type.
    bool getStringAt(int index, std::string* result);
    bool getNumberAt(int index, float* result);
    bool getIntAt(int index, int* result);
    bool getByteAt(int index, unsigned char* result);

    // Conversions of the value on top of the stack (the iteration value), which stays.
    bool toString(std::string* result);
    bool toFloat(float* result);
    bool toInt(int* result);
    bool toUInt(unsigned int* result);

    lua_State* getState() const { return mState; }

private:
    // Room for `slots` more values on the stack (fatal when Lua has none left).
    void reserveStack(int slots);
    void pushField(const char* key);
    // Pushes the field; when it is a number, stores it and pops it.
    bool readNumber(const char* key, double* value);
    bool readNumberAt(int index, double* value);
    // Items 1 to `count` of the table named `key`, when all are numbers.
    bool readNumberItems(const char* key, double* values, int count);

    lua_State* mState;
    int mDepth = 0;
    std::string mLoadError;
};

} // namespace ZK
