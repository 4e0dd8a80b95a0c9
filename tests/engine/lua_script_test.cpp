/*
 * Checks how ZK::LuaScript and ZK::LuaState load Lua chunks and turn their values into C++ ones. A
 * test writes its script into a temporary media root, lists it with the file system under an id in
 * package "default", loads it by that id and reads it back with the getters. Reads start from the
 * globals, and openTable and closeTable move the place they start from, so the two have to be
 * paired. Many tests end by comparing the height of the Lua stack, since a getter that left a
 * value behind would shift what later reads see.
 */
#include "file_system.h"
#include "lua_script.h"
#include "lua_script_2.h"
#include "support/fatal_answer.h"
#include "support/media_root.h"

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

#include <climits>
#include <cstdio>
#include <memory>

namespace {

// The media root is a member and so exists before SetUp makes the file system, and TearDown drops
// the file system while the root's folder is still there. No test hands mFileSystem to a script,
// so it has to be in place before the first load.
class LuaScriptTest : public testing::Test
{
protected:
    void SetUp() override { mFileSystem = std::make_unique<ZK::FileSystem>(); }
    void TearDown() override { mFileSystem.reset(); }

    // Writes `text` as a loose file and lists it as `id` in package "default".
    void addScript(const std::string& id, const std::string& text)
    {
        // The id "values" becomes the file values.lua in the root and the location "/values.lua".
        // The package given here has to match the one the tests pass to load.
        mRoot.write(id + ".lua", text);
        mFileSystem->setFileLocation(id, "/" + id + ".lua", "default");
    }

    ZKTest::TempMediaRoot mRoot;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
};

// Lua 5.1 numbers are doubles, so 4294967295 (the largest 32-bit unsigned value) is held exactly,
// and 0/0 gives NaN without an error. The last items of `items` and `nested` are of another kind
// than their neighbours on purpose: they feed the misses in the tests below.
const char* const kValues = R"(
values = {
  one = 1, zero = 0, yes = true, half = 0.5,
  pos = 2.9, neg = -2.9, big = 4294967295, b300 = 300, huge = 1e300, nan = 0/0,
  five = 5, numtext = "12.5", text = "hello",
  vec = { 3.5, -4 }, short = { 1 },
  items = { "a", 7, 8.75, 300, true },
  nested = { { name = "first", n = 1 }, { name = "second", n = 2 }, "not a table" },
}
)";

TEST_F(LuaScriptTest, KeyedGettersConvertAsSpecified)
{
    addScript("values", kValues);
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("values", "default"));
    ASSERT_TRUE(script.openTable("values"));

    bool flag = true;
    EXPECT_TRUE(script.getBool("one", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(script.getBool("zero", &flag));
    EXPECT_FALSE(flag);
    flag = true;
    // The flag is set to true just before, so the false that follows proves that a failed keyed
    // read writes its default.
    EXPECT_FALSE(script.getBool("yes", &flag)) << "a Lua boolean is not a number";
    EXPECT_FALSE(flag);
    EXPECT_TRUE(script.getBool("half", &flag));
    EXPECT_FALSE(flag) << "0.5 truncates to 0";

    int i = 0;
    EXPECT_TRUE(script.getInt("pos", &i));
    EXPECT_EQ(i, 2);
    // Conversion truncates toward zero; rounding down would give -3.
    EXPECT_TRUE(script.getInt("neg", &i));
    EXPECT_EQ(i, -2);
    // Lua's own conversion from string to number applies first, "12.5" to 12.5, and the truncation
    // after it gives 12.
    EXPECT_TRUE(script.getInt("numtext", &i));
    EXPECT_EQ(i, 12);
    // Numbers beyond the int range and NaN convert without undefined behaviour.
    EXPECT_TRUE(script.getInt("huge", &i));
    EXPECT_EQ(i, -1) << "clamped to INT64_MAX, low 32 bits kept";
    EXPECT_TRUE(script.getInt("nan", &i));
    EXPECT_EQ(i, 0);
    // 4294967295 has its low 32 bits all set, which reads as -1 in an int; getUInt below keeps the
    // same bits as 4294967295.
    EXPECT_TRUE(script.getInt("big", &i));
    EXPECT_EQ(i, -1);

    unsigned int u = 0;
    EXPECT_TRUE(script.getUInt("big", &u));
    EXPECT_EQ(u, 4294967295u);
    unsigned char byte = 0;
    // Only the low 8 bits stay: 300 - 256 = 44.
    EXPECT_TRUE(script.getByte("b300", &byte));
    EXPECT_EQ(byte, 44);

    std::string text;
    // Lua writes a whole number without a decimal part, hence "5" and not "5.0".
    EXPECT_TRUE(script.getString("five", &text));
    EXPECT_EQ(text, "5");
    EXPECT_TRUE(script.getString("text", &text));
    EXPECT_EQ(text, "hello");
    float f = 0;
    EXPECT_TRUE(script.getFloat("numtext", &f));
    EXPECT_FLOAT_EQ(f, 12.5f);
    EXPECT_FALSE(script.getFloat("text", &f));
    EXPECT_EQ(f, 0.0f);

    int x = 9, y = 9;
    EXPECT_TRUE(script.getIntVector2("vec", &x, &y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -4);
    // One item is not enough for a pair, and the result is not half filled: x becomes 0, not the 1
    // the table holds.
    EXPECT_FALSE(script.getIntVector2("short", &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    script.closeTable();
    // One closeTable undoes the one openTable, and none of the reads above, failed ones included,
    // may leave a value on the stack.
    EXPECT_EQ(script.getDepth(), 0);
    EXPECT_EQ(lua_gettop(script.getState()), 0);
}

TEST_F(LuaScriptTest, EveryGetterGivesItsDefaultOnAMissingKey)
{
    addScript("values", kValues);
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("values", "default"));
    // The first round reads from the globals, the second from inside an open table, so both places
    // a keyed read can start from are covered.
    for (int depth = 0; depth < 2; ++depth) {
        if (depth == 1) {
            ASSERT_TRUE(script.openTable("values"));
        }
        const int top = lua_gettop(script.getState());
        // Each result starts at something other than its default, otherwise a getter that wrote
        // nothing would pass unnoticed.
        std::string s = "x";
        float f = 1;
        int i = 1;
        unsigned int u = 1;
        unsigned char b = 1;
        bool flag = true;
        int x = 1, y = 1;
        EXPECT_FALSE(script.getString("missing", &s));
        EXPECT_EQ(s, "");
        EXPECT_FALSE(script.getFloat("missing", &f));
        EXPECT_EQ(f, 0.0f);
        EXPECT_FALSE(script.getInt("missing", &i));
        EXPECT_EQ(i, 0);
        EXPECT_FALSE(script.getUInt("missing", &u));
        EXPECT_EQ(u, 0u);
        EXPECT_FALSE(script.getByte("missing", &b));
        EXPECT_EQ(b, 0);
        EXPECT_FALSE(script.getBool("missing", &flag));
        EXPECT_FALSE(flag);
        EXPECT_FALSE(script.getIntVector2("missing", &x, &y));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        ZK::Vector2 v(1, 1);
        ZK::Color c(1, 2, 3, 4);
        ZK::Rect r(1, 2, 3, 4);
        EXPECT_FALSE(script.getVector2("missing", &v));
        EXPECT_EQ(v, ZK::Vector2());
        EXPECT_FALSE(script.getColor("missing", &c));
        EXPECT_EQ(c.getValue(), 0u) << "transparent black";
        EXPECT_FALSE(script.getRect("missing", &r));
        EXPECT_EQ(r, ZK::Rect());
        // A null result touches nothing and reports false.
        EXPECT_FALSE(script.getString("text", nullptr));
        // In the second round the key "one" does exist, so the false comes from the null result
        // and not from a missing key.
        EXPECT_FALSE(script.getInt("one", nullptr));
        EXPECT_EQ(lua_gettop(script.getState()), top) << "depth " << depth;
    }
}

// Positions count from 1, as in Lua. Unlike the keyed getters, these leave the result as it was on
// a miss, so a caller can put its own default there first.
TEST_F(LuaScriptTest, PositionalGettersReadRawItemsAndKeepResultsOnMiss)
{
    addScript("values", kValues);
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("values", "default"));
    ASSERT_TRUE(script.openTable("values"));
    ASSERT_TRUE(script.openTable("items"));
    std::string s;
    float f = 0;
    int i = 0;
    unsigned char b = 0;
    EXPECT_TRUE(script.getStringAt(1, &s));
    EXPECT_EQ(s, "a");
    EXPECT_TRUE(script.getStringAt(2, &s));
    EXPECT_EQ(s, "7");
    EXPECT_TRUE(script.getNumberAt(3, &f));
    EXPECT_FLOAT_EQ(f, 8.75f);
    EXPECT_TRUE(script.getIntAt(3, &i));
    EXPECT_EQ(i, 8);
    EXPECT_TRUE(script.getByteAt(4, &b));
    EXPECT_EQ(b, 44);
    i = 77;
    // Three kinds of miss: item 5 is a boolean, item 6 is past the end, and item 1 is the text
    // "a", which is no number. The 77 has to survive all three.
    EXPECT_FALSE(script.getIntAt(5, &i));
    EXPECT_FALSE(script.getIntAt(6, &i));
    EXPECT_FALSE(script.getIntAt(1, &i));
    EXPECT_EQ(i, 77);
    s = "kept";
    EXPECT_FALSE(script.getStringAt(5, &s));
    EXPECT_EQ(s, "kept");
    // Closes `items` first, then `values`, which leaves the stack empty.
    script.closeTable();
    script.closeTable();
    EXPECT_EQ(lua_gettop(script.getState()), 0);
}

TEST_F(LuaScriptTest, IteratingATableOfTablesRestoresTheDepth)
{
    addScript("values", kValues);
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("values", "default"));
    ASSERT_TRUE(script.openTable("values"));
    ASSERT_TRUE(script.openTable("nested"));
    const int top = lua_gettop(script.getState());
    std::vector<std::string> names;
    int notTables = 0;
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // A value that is no table opens nothing, so this branch must go on without a closeTable;
        // one here would close `nested` itself in the middle of its iteration.
        if (!it->openIteratedTable()) {
            std::string text;
            EXPECT_TRUE(it->toString(&text));
            EXPECT_EQ(text, "not a table");
            ++notTables;
            continue;
        }
        std::string name;
        int n = 0;
        EXPECT_TRUE(it->getString("name", &name));
        EXPECT_TRUE(it->getInt("n", &n));
        names.push_back(name + std::to_string(n));
        // Has to come before the iterator moves on: the step must start from the depth at which
        // the iteration began, not from inside the item.
        it->closeTable();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first1", "second2"}));
    EXPECT_EQ(notTables, 1);
    // Both `values` and `nested` are still open, and the iteration left neither its key nor its
    // value on the stack.
    EXPECT_EQ(script.getDepth(), 2);
    EXPECT_EQ(lua_gettop(script.getState()), top);
    // The global table is not iterated.
    script.closeTable();
    script.closeTable();
    EXPECT_TRUE(script.begin() == script.end());
}

TEST_F(LuaScriptTest, ConversionsOfTheIterationValue)
{
    addScript("list", "list = { 4294967295, -7.5, 'word' }");
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("list", "default"));
    ASSERT_TRUE(script.openTable("list"));
    std::vector<std::string> seen;
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // Set afresh to 1 in each round, so the zeros expected for 'word' must have been written
        // by the failed conversions and are not left from the item before.
        unsigned int u = 1;
        int i = 1;
        float f = 1;
        std::string s;
        const bool number = it->toUInt(&u);
        it->toInt(&i);
        it->toFloat(&f);
        it->toString(&s);
        seen.push_back(std::to_string(number) + ":" + std::to_string(u) + ":" + std::to_string(i) + ":" + s);
    }
    // Each entry is success:unsigned:int:text. For -7.5 the truncated value is -7, which wraps to
    // 4294967296 - 7 = 4294967289 as unsigned.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:4294967295:-1:4294967295", "1:4294967289:-7:-7.5", "0:0:0:word"}));
}

TEST_F(LuaScriptTest, FailedOpenTableDoesNotGrowTheStack)
{
    addScript("values", kValues);
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("values", "default"));
    // A single leaked slot is easy to miss, but a thousand failures would leave the stack a
    // thousand slots or more high. Lua promises a C caller only a small number of free slots, so
    // such a leak would end in an overrun.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(script.openTable("missing"));
        // Whether the dot is taken as a path or as part of a plain name, no table is found:
        // values.one is a number, and there is no global of that whole name.
        EXPECT_FALSE(script.openTable("values.one"));
    }
    EXPECT_EQ(lua_gettop(script.getState()), 0);
    ASSERT_TRUE(script.openTable("values"));
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(script.openTable("one"));
    // The one slot is the open `values` table.
    EXPECT_EQ(lua_gettop(script.getState()), 1);
}

// A load fails when the chunk does not compile, when it raises an error as it runs, or when its id
// is not listed ("missing" is never added). An empty chunk and one that returns values both count
// as loaded.
TEST_F(LuaScriptTest, LoadResults)
{
    addScript("syntax", "values = { 1, 2");
    addScript("raises", "error('boom')");
    addScript("empty", "");
    addScript("returns", "return 1, 2, 3");
    // Built from a std::string because a literal with a zero byte inside would be cut there on
    // conversion. The words after the zero are not valid Lua, so the load can succeed only if the
    // chunk ends at that byte.
    addScript("holds_zero", std::string("answer = 42") + '\0' + " garbage after the zero byte");
    struct Case
    {
        const char* id;
        bool loads;
    } cases[] = {{"syntax", false}, {"raises", false}, {"missing", false}, {"empty", true}, {"returns", true},
                 {"holds_zero", true}};
    for (const Case& c : cases) {
        ZK::LuaScript script;
        EXPECT_EQ(script.load(c.id, "default"), c.loads) << c.id;
    }
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("holds_zero", "default"));
    int answer = 0;
    EXPECT_TRUE(script.getInt("answer", &answer));
    EXPECT_EQ(answer, 42);
}

// A chunk that never ends is stopped by its budget, whichever way it loops,
// with the error naming the file; the state is then fit for the next chunk,
// and a caller's own smaller budget stands over the content's.
TEST_F(LuaScriptTest, ARunawayChunkEndsOnItsInstructionBudget)
{
    addScript("loops", "while true do end");
    // A tail call reuses its stack frame, so this recursion never overflows the stack and only the
    // budget can stop it.
    addScript("recurses", "local function f() return f() end\nf()");
    // n starts at 0 and only grows, so the condition is never met.
    addScript("counts", "n = 0\nrepeat n = n + 1 until n < 0");
    // This loop does end. Its two million rounds fit the budget a load gets by default but not the
    // 100'000 instructions set further down.
    addScript("busy", "n = 0\nfor i = 1, 2000000 do n = n + i end");
    for (const char* id : {"loops", "recurses", "counts"}) {
        ZK::LuaScript script;
        EXPECT_FALSE(script.load(id, "default")) << id;
        // The first letter of the id picks the line where the chunk loops: "counts" spins on its
        // second line, giving "counts.lua:2: instruction budget spent", and the other two on their
        // first.
        EXPECT_EQ(script.getLoadError(), std::string(id) + ".lua:" + (id[0] == 'r' ? "1" : id[0] == 'c' ? "2" : "1") +
                                             ": instruction budget spent")
            << id;
        EXPECT_FALSE(ZK::hasLuaInstructionBudget(script.getState())) << "the run's budget goes with it";
        ASSERT_TRUE(script.load("busy", "default")) << "a later chunk gets a budget of its own";
        int n = 0;
        // Only the success is checked: the sum is 2000001000000, beyond the range of an int.
        EXPECT_TRUE(script.getInt("n", &n));
    }

    ZK::LuaScript bounded;
    // A budget set before the load belongs to the caller: it is still there after the run and is
    // not refilled for the next chunk. Only clearing it lets "busy" load, on the default budget
    // again.
    ZK::setLuaInstructionBudget(bounded.getState(), 100'000);
    EXPECT_FALSE(bounded.load("busy", "default")) << "the caller's budget is the smaller";
    EXPECT_TRUE(ZK::hasLuaInstructionBudget(bounded.getState()));
    EXPECT_FALSE(bounded.load("counts", "default")) << "a spent budget stays spent";
    ZK::clearLuaInstructionBudget(bounded.getState());
    EXPECT_TRUE(bounded.load("busy", "default"));
}

// Compiles `source` with luac5.1 into `out`.
bool compileChunk(const ZKTest::TempDir& dir, const std::string& source, const std::string& out)
{
    // The source file is overwritten by each call; only `out` stays for the test.
    dir.write("src.lua", source);
    // Needs luac5.1 on the search path. The quotes keep a path with spaces in one piece for the
    // shell, and a compiler that is absent or fails gives a status other than 0, hence false.
    const std::string command =
        "luac5.1 -o '" + (dir.path() / out).string() + "' '" + (dir.path() / "src.lua").string() + "'";
    return std::system(command.c_str()) == 0;
}

TEST_F(LuaScriptTest, PrecompiledChunksLoadAndRun)
{
    // The compiler writes straight into the media root, so addScript is not used and the files are
    // listed by hand below.
    ASSERT_TRUE(compileChunk(mRoot, "compiled = { width = 640, name = 'chunk' }", "compiled.lua"));
    ASSERT_TRUE(compileChunk(mRoot, "error('precompiled failure')", "failing.lua"));
    mFileSystem->setFileLocation("compiled", "/compiled.lua", "default");
    mFileSystem->setFileLocation("failing", "/failing.lua", "default");
    // Lua's precompiled chunks begin with the escape byte. Without this check a text file in its
    // place would load as well and the test would prove nothing.
    ASSERT_EQ(ZKTest::readWholeFile(mRoot.path() / "compiled.lua")[0], '\x1b');

    ZK::LuaScript script;
    ASSERT_TRUE(script.load("compiled", "default"));
    ASSERT_TRUE(script.openTable("compiled"));
    int width = 0;
    std::string name;
    EXPECT_TRUE(script.getInt("width", &width));
    EXPECT_TRUE(script.getString("name", &name));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(name, "chunk");

    ZK::LuaScript failing;
    EXPECT_FALSE(failing.load("failing", "default"));

    // A damaged precompiled chunk is refused, not run.
    std::string bytes = ZKTest::readWholeFile(mRoot.path() / "compiled.lua");
    // The first half keeps the signature, so the file is still taken for a precompiled chunk, and
    // its body then ends too early.
    mRoot.write("cut.lua", bytes.substr(0, bytes.size() / 2));
    mFileSystem->setFileLocation("cut", "/cut.lua", "default");
    ZK::LuaScript cut;
    EXPECT_FALSE(cut.load("cut", "default"));
}

TEST_F(LuaScriptTest, ContentStatesOpenOnlyTheDataLibraries)
{
    // The probes give 1 or 0 instead of true or false because getInt does not read a Lua boolean.
    // The `package and` in front of package.loadlib keeps the probe from raising an error if there
    // is no package table.
    addScript("probe", R"(
has_io = io ~= nil and 1 or 0
has_os = os ~= nil and 1 or 0
has_require = require ~= nil and 1 or 0
has_loadlib = (package and package.loadlib) ~= nil and 1 or 0
has_debug = debug ~= nil and 1 or 0
has_string = string.format('%d', 3) == '3' and 1 or 0
has_math = math.floor(2.5) == 2 and 1 or 0
has_table = table.concat({1, 2}, ',') == '1,2' and 1 or 0
path = package.path
cpath = package.cpath
)");
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("probe", "default"));
    const char* absent[] = {"has_io", "has_os", "has_require", "has_loadlib", "has_debug"};
    const char* present[] = {"has_string", "has_math", "has_table"};
    for (const char* key : absent) {
        // Starts at -1, so that 0 can only come from the script's own answer.
        int value = -1;
        EXPECT_TRUE(script.getInt(key, &value));
        EXPECT_EQ(value, 0) << key;
    }
    for (const char* key : present) {
        int value = -1;
        EXPECT_TRUE(script.getInt(key, &value));
        EXPECT_EQ(value, 1) << key;
    }
    // cpath starts as "x" to show that the empty string was really read.
    std::string path, cpath = "x";
    EXPECT_TRUE(script.getString("path", &path));
    EXPECT_EQ(path, "./data/scripts/?.dat;./data/scripts/?.lua;./data/scripts/?/init.lua;");
    EXPECT_TRUE(script.getString("cpath", &cpath));
    EXPECT_EQ(cpath, "");
}

TEST_F(LuaScriptTest, MetamethodErrorsReadAsMissing)
{
    addScript("meta", R"(
proxy = setmetatable({}, { __index = function(t, k) if k == 'ok' then return 5 end error('no ' .. k) end })
setmetatable(_G, { __index = function(t, k) error('undefined global ' .. k) end })
)");
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("meta", "default"));
    int value = 0;
    // The __index of the globals raises an error here. The read has to catch it, because a Lua
    // error outside a protected call ends the program.
    EXPECT_FALSE(script.getInt("undefined", &value));
    ASSERT_TRUE(script.openTable("proxy"));
    EXPECT_TRUE(script.getInt("ok", &value)) << "metamethods apply to keyed reads";
    EXPECT_EQ(value, 5);
    // The error replaces the 5 of the read before with the default 0, just as a missing key would,
    // and its message must not stay on the stack.
    EXPECT_FALSE(script.getInt("bad", &value));
    EXPECT_EQ(value, 0);
    script.closeTable();
    EXPECT_EQ(lua_gettop(script.getState()), 0);
}

// Here values are slots of the Lua stack: getGlobal and getField push and do not clean up, so the
// code that uses them keeps the count or leaves it to a guard.
TEST_F(LuaScriptTest, LuaStateIndexesTheStackDirectly)
{
    addScript("glyphs", R"(
glyphs = { a = { 1, 2, 3, 4, 5 }, b = { 1, 2, 'x', 4, 5 } }
pair = { 0.5, 1.5 }
)");
    ZK::LuaState state;
    ASSERT_TRUE(state.load("glyphs"));
    const int top = state.getTop();
    {
        // Puts the stack back to its height at this point when the block ends, however many values
        // were pushed; the last check of the test relies on it.
        ZK::LuaStackGuard guard(state.getState());
        ZK::LuaValue glyphs = state.getGlobal("glyphs");
        ASSERT_TRUE(glyphs.isTable());
        float v[5] = {-1, -1, -1, -1, -1};
        const int before = state.getTop();
        EXPECT_TRUE(glyphs.getField("a").getFloat5(&v[0], &v[1], &v[2], &v[3], &v[4]));
        EXPECT_EQ(v[4], 5.0f);
        v[0] = -1;
        // The third item of `b` is text. The two numbers before it are not stored either: the
        // results are written all together or not at all.
        EXPECT_FALSE(glyphs.getField("b").getFloat5(&v[0], &v[1], &v[2], &v[3], &v[4]));
        EXPECT_EQ(v[0], -1.0f) << "unchanged on failure";
        EXPECT_EQ(state.getTop(), before + 2) << "getField leaves its value";
        int count = 0;
        // The iteration starts from a nil key. Each step replaces the key on top with the next key
        // and its value, and the last one removes the key and returns 0.
        state.pushNil();
        // Two fields and the key now lie above `glyphs`, so its index must still name the same
        // slot although the top has moved.
        while (state.next(glyphs.getIndex()) != 0) {
            EXPECT_TRUE(state.getValue(-1).isTable());
            EXPECT_TRUE(state.getValue(-2).isString());
            ++count;
            // Removes the value only; the key has to stay on top, as the next step starts from it.
            state.pop();
        }
        EXPECT_EQ(count, 2);
        ZK::LuaValue pair = state.getGlobal("pair");
        float a = 0, b = 0;
        EXPECT_TRUE(pair.getFloat2(&a, &b));
        EXPECT_EQ(a, 0.5f);
        EXPECT_EQ(b, 1.5f);
        // The table has two items, so position 3 reads as nil and is no error.
        EXPECT_TRUE(pair.getAt(3).isNil());
        EXPECT_TRUE(state.getGlobal("missing").getField("x").isNil()) << "a nil has no fields";
    }
    EXPECT_EQ(state.getTop(), top);
}

// LuaScript accepts a precompiled chunk, as PrecompiledChunksLoadAndRun shows; LuaState refuses
// the same kind of file.
TEST_F(LuaScriptTest, LuaStateLoadsTextChunksOnly)
{
    ASSERT_TRUE(compileChunk(mRoot, "compiled = 1", "compiled.lua"));
    mFileSystem->setFileLocation("compiled", "/compiled.lua", "default");
    addScript("syntax", "x = ");
    ZK::LuaState state;
    EXPECT_FALSE(state.load("compiled"));
    EXPECT_FALSE(state.load("syntax"));
    EXPECT_FALSE(state.load("missing"));
}

TEST_F(LuaScriptTest, VectorsColoursAndRectangles)
{
    addScript("shapes", R"(
shapes = {
  vec = { 1.5, -2 }, vecText = { 'a', 2 },
  colour = { 255, 128, 300, 64 }, colour3 = { 1, 2, 3 },
  rect = { 1, 2.5, 30, 40 }, rect3 = { 1, 2, 3 },
  linked = { 'rects', 'button', 'default' },
  linkedMissingGlobal = { 'rects', 'nothing', 'default' },
  linkedMissingFile = { 'no_file', 'button', 'default' },
  loop = { 'loop', 'self', 'default' },
}
)");
    addScript("rects", "button = { 10, 20, 110, 60 }");
    // This link names itself, so following links must stop by itself; the test would not end
    // otherwise.
    addScript("loop", "self = { 'loop', 'self', 'default' }");
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("shapes", "default"));
    ASSERT_TRUE(script.openTable("shapes"));

    ZK::Vector2 v(9, 9);
    EXPECT_TRUE(script.getVector2("vec", &v));
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -2.0f);
    // The second item is a number, yet both halves become 0, replacing the 1.5 and -2 read before.
    EXPECT_FALSE(script.getVector2("vecText", &v));
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);

    ZK::Color c;
    EXPECT_TRUE(script.getColor("colour", &c));
    // Each component keeps its low 8 bits, so the 300 in the script becomes 44. Three components
    // are not enough: there is no default alpha, and the result is 0.
    EXPECT_EQ(c.getValue(), ZK::Color(255, 128, 44, 64).getValue());
    EXPECT_FALSE(script.getColor("colour3", &c));
    EXPECT_EQ(c.getValue(), 0u);

    // Four numbers are a rectangle; three strings are a link to a file, a global in it and a
    // package, so `linked` gives the `button` of rects.lua. A link that leads nowhere still counts
    // as found, with an empty rectangle, while a key that is missing or holds too few numbers
    // gives false.
    struct Case
    {
        const char* key;
        bool found;
        ZK::Rect rect;
    } cases[] = {
        {"rect", true, {1, 2.5f, 30, 40}},
        {"rect3", false, {}},
        {"linked", true, {10, 20, 110, 60}},
        {"linkedMissingGlobal", true, {}},
        {"linkedMissingFile", true, {}},
        {"loop", true, {}},
        {"missing", false, {}},
    };
    for (const Case& k : cases) {
        // Starts as neither empty nor one of the expected rectangles, so each case shows that the
        // result was written.
        ZK::Rect r(7, 7, 7, 7);
        EXPECT_EQ(script.getRect(k.key, &r), k.found) << k.key;
        EXPECT_EQ(r, k.rect) << k.key;
    }
    ZK::Rect r;
    // Reaches the target of `linked` directly, with no script of the caller's own.
    EXPECT_TRUE(ZK::LuaScript::loadRect(&r, "rects", "button", "default"));
    EXPECT_EQ(r, ZK::Rect(10, 20, 110, 60));
    script.closeTable();
    EXPECT_EQ(lua_gettop(script.getState()), 0);
}

using LuaScriptDeathTest = LuaScriptTest;

// The suite has a name of its own because GoogleTest runs suites ending in DeathTest before the
// others; the fixture is the same.
TEST_F(LuaScriptDeathTest, MisusedTablesAreFatal)
{
    addScript("values", kValues);
    // The statement runs in a child process, so the answer set for fatal errors does not reach the
    // other tests. The text is a regular expression matched against the child's error output,
    // hence the escaped parentheses.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZK::LuaScript script;
            script.closeTable();
        },
        testing::ExitedWithCode(255), "LuaScript::closeTable\\(\\) вызван излишнее кол-во раз");
    // The script is loaded but no table is open, so there is no iteration whose value could be
    // opened: at the global level this is fatal, where a value that is no table just gives false.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZK::LuaScript script;
            script.load("values", "default");
            script.openIteratedTable();
        },
        testing::ExitedWithCode(255), "Невозможно читать текущую таблицу из глобального пространства.");
}

} // namespace
