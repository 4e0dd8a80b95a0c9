/*
 * Checks a media folder of game content and returns its problems as lines of text. A first pass
 * reads the package index into a map from resource id to file, a second runs each Lua file and
 * parses each XML file, and the checks after that only look things up in those maps, so this order
 * must hold. Problems go through one method that drops repeats. The ids and text keys written in
 * the program's own sources are gathered separately and passed in, to be tested against the same
 * maps. XML, PNG and Ogg files are finally handed to external programs.
 */
#include "content_check.h"

#include <lua.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace ZKContent {

namespace fs = std::filesystem;

namespace {

// A value read back from a Lua file: what content tables hold (strings,
// numbers, booleans, tables); functions and other values read as nil.
struct LuaValue
{
    // The kind tells which of the members below holds the value; the others keep their defaults.
    // Functions and userdata end up as Nil, so a field can be present and still be of kind Nil.
    enum class Kind { Nil, Boolean, Number, String, Table };
    Kind kind = Kind::Nil;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    // A Lua table's string keys go here and its whole-number keys into the map below, so a mixed
    // table fills both. Both maps are ordered, which makes a walk over them, and so the order of
    // reports, the same on each run.
    std::map<std::string, LuaValue> fields;
    std::map<long long, LuaValue> items;

    bool isTable() const { return kind == Kind::Table; }
    bool isString() const { return kind == Kind::String; }
    // Gives null for a missing field, and also for a value that is no table, since its map is
    // empty. The pointer belongs to this value and lives no longer than it.
    const LuaValue* field(const std::string& name) const
    {
        auto it = fields.find(name);
        return it == fields.end() ? nullptr : &it->second;
    }
    std::string string(const std::string& name) const
    {
        const LuaValue* value = field(name);
        // Missing and wrongly typed fields both give an empty string, and a number is not
        // converted. Callers that must tell these cases apart have to use field() instead.
        return value != nullptr && value->isString() ? value->text : std::string();
    }
    // A flag as the game reads one: a number, not zero; anything else is
    // left out and gives `fallback`.
    bool flag(const std::string& name, bool fallback) const
    {
        // With a fallback of true, a field of 0 gives false, a field of 1 gives true, and a Lua
        // boolean false still gives true, because only numbers count.
        const LuaValue* value = field(name);
        if (value == nullptr || value->kind != Kind::Number)
            return fallback;
        return value->number != 0.0;
    }
};

// Nesting deeper than this is not content (and would be a cycle).
constexpr int kMaxDepth = 64;

// Copies the value at `index` into plain C++ data, tables with all they hold, so the result
// outlives the Lua state. The stack is left at the height it had on entry.
LuaValue readValue(lua_State* L, int index, int depth)
{
    LuaValue value;
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        value.kind = LuaValue::Kind::Boolean;
        value.boolean = lua_toboolean(L, index) != 0;
        break;
    case LUA_TNUMBER:
        value.kind = LuaValue::Kind::Number;
        value.number = lua_tonumber(L, index);
        break;
    case LUA_TSTRING: {
        value.kind = LuaValue::Kind::String;
        size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        // The length is passed on because a Lua string may hold zero bytes, at which a plain C
        // string copy would end.
        value.text.assign(text, size);
        break;
    }
    case LUA_TTABLE: {
        value.kind = LuaValue::Kind::Table;
        // At the limit the value stays an empty table instead of going deeper. This ends the
        // recursion for a table that contains itself, such as a global that points back to its own
        // parent.
        if (depth >= kMaxDepth)
            break;
        // A negative index counts from the top and would point elsewhere once the loop pushes
        // keys, so it is made absolute first: with 5 values on the stack, -1 becomes 5 - 1 + 1 =
        // 5.
        const int table = index < 0 ? lua_gettop(L) + index + 1 : index;
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            if (lua_type(L, -2) == LUA_TNUMBER) {
                const double key = lua_tonumber(L, -2);
                // The range test comes first because casting a double too large for long long is
                // undefined. The comparison then keeps whole numbers only: 3 is stored, 2.5 is
                // dropped.
                if (key >= -1e15 && key <= 1e15 && key == static_cast<double>(static_cast<long long>(key)))
                    value.items[static_cast<long long>(key)] = readValue(L, -1, depth + 1);
            } else if (lua_type(L, -2) == LUA_TSTRING) {
                // A copy: lua_tostring on the key itself would confuse lua_next.
                lua_pushvalue(L, -2);
                // With the copied key on top, the value has moved from -1 to -2.
                value.fields[lua_tostring(L, -1)] = readValue(L, -2, depth + 1);
                lua_pop(L, 1);
            }
            // Drops the value but leaves the key, from which lua_next finds the next pair.
            lua_pop(L, 1);
        }
        break;
    }
    default:
        break;
    }
    return value;
}

// Content is data: a file still running after this many instructions is
// stopped (and reported) instead of holding the check up for ever.
constexpr int kInstructionLimit = 50000000;

// The hook lua_sethook installs below. The error it raises unwinds to the lua_pcall that runs the
// file, so an endless loop ends as an ordinary load error with this message.
void stopLongRun(lua_State* L, lua_Debug*)
{
    luaL_error(L, "still running after %d instructions", kInstructionLimit);
}

// Runs a Lua file in a state with the four base libraries; its new globals
// as the fields of a table, or the interpreter's message in `error`.
LuaValue runLuaFile(const fs::path& file, const std::string& chunkName, std::string* error)
{
    // A file that cannot be opened reads as empty text, which is a valid Lua chunk: the result is
    // an empty table and no error. A missing filelist.lua therefore shows up as a missing
    // "directories" table.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lua_State* L = luaL_newstate();
    LuaValue globals;
    globals.kind = LuaValue::Kind::Table;
    if (L == nullptr) {
        *error = "no Lua state";
        return globals;
    }
    const struct
    {
        lua_CFunction open;
        const char* name;
    } libraries[] = {{luaopen_base, ""}, {luaopen_table, LUA_TABLIBNAME}, {luaopen_string, LUA_STRLIBNAME},
                     {luaopen_math, LUA_MATHLIBNAME}};
    // Lua 5.1 expects a library's open function to be called from Lua with the library's name as
    // its argument, hence lua_call and not a direct C call.
    for (const auto& library : libraries) {
        lua_pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    // A copy of the libraries' globals: a file may set one of their names
    // ("load" is a base function and a content key).
    lua_newtable(L);
    const int before = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        // The stack goes from key, value to key, key, value. lua_rawset then takes the upper two
        // and leaves one key for lua_next.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, before);
    }
    // Set only after the libraries are open, so the count covers the content file alone.
    lua_sethook(L, stopLongRun, LUA_MASKCOUNT, kInstructionLimit);
    // The leading "@" tells Lua that the chunk name is a file name, so messages begin with the
    // file and line instead of quoting the source text.
    const std::string name = "@" + chunkName;
    // Loading catches syntax errors and the call catches errors at run time; both leave their
    // message on top of the stack, and a chunk that did not load is never called.
    if (luaL_loadbuffer(L, text.data(), text.size(), name.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        // The message is owned by the Lua state, so it is copied into `error` before lua_close
        // frees it. It is null when the file raised a value that is neither a string nor a number.
        const char* message = lua_tostring(L, -1);
        *error = message != nullptr ? message : "unknown Lua error";
        lua_close(L);
        return globals;
    }
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            lua_pushvalue(L, -2);
            const std::string key = lua_tostring(L, -1);
            // Replaces the copied key on top with the value this name had before the file ran, or
            // nil if it had none.
            lua_rawget(L, before);
            // Compares by identity: a library function that was left alone is skipped, while a
            // name the file has set to something else is kept. tutorial_lua relies on this, as its
            // "load" list hides the base function of that name.
            const bool unchanged = lua_rawequal(L, -1, -2) != 0;
            lua_pop(L, 1);
            if (!unchanged)
                globals.fields[key] = readValue(L, -1, 0);
        }
        lua_pop(L, 1);
    }
    lua_close(L);
    return globals;
}

// A resource id as the content and the code write one.
const std::regex& idPattern()
{
    // Static because building a std::regex is costly and this one is used for very many strings.
    // Capitals do not match, which keeps ids apart from text keys.
    static const std::regex pattern("[a-z0-9_]+_(lua|xml|ui|sxml|sprites|image|fx|sound|fnt|ogv)");
    return pattern;
}

bool looksLikeId(const std::string& text)
{
    // The whole text has to match, so "chip_prototypes_lua" is an id, but a path or a sentence
    // that contains one is not.
    return std::regex_match(text, idPattern());
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string shellQuoted(const std::string& text)
{
    // Inside single quotes the shell takes each character as it stands except the quote itself.
    // That one closes the string, is added escaped, and opens the string again: it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs a shell command with its output thrown away; its exit status.
int runQuietly(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    // No shell, or a command ended by a signal, gives -1. Callers compare with 0, so such a run
    // counts as a failure.
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool haveProgram(const std::string& program)
{
    // "command -v" is the shell's own lookup: it succeeds if the name can be run and does not
    // start the program.
    return runQuietly("command -v " + shellQuoted(program)) == 0;
}

// The files among `files` that `command` (run with them appended) rejects:
// one run over all of them, and halves of a rejected list until each
// rejected file stands alone.
void findRejected(const std::string& command, const std::vector<fs::path>& files, std::vector<fs::path>* rejected)
{
    if (files.empty())
        return;
    std::string line = command;
    for (const fs::path& file : files)
        line += " " + shellQuoted(file.string());
    // Any non-zero status counts as a rejection, whatever its cause, so the program has to exist
    // before this is called; otherwise each file would be reported.
    if (runQuietly(line) == 0)
        return;
    if (files.size() == 1) {
        rejected->push_back(files.front());
        return;
    }
    // Five files split into two and three. With one bad file among eight, the runs cover 8, 4, 4,
    // 2, 2, 1 and 1 files, seven in all, while a list without faults costs a single run.
    const auto middle = files.begin() + static_cast<std::ptrdiff_t>(files.size() / 2);
    // The first half goes first, so rejected files come out in the order of the input. A list that
    // fails as a whole while both halves pass adds nothing.
    findRejected(command, std::vector<fs::path>(files.begin(), middle), rejected);
    findRejected(command, std::vector<fs::path>(middle, files.end()), rejected);
}

// One resource as a package file lists it.
struct Listing
{
    std::string package;
    std::string path;   // relative to the media root, without the leading '/'
    // The package file that holds the entry; reports of a missing file name it, since that is
    // where the entry has to be changed.
    std::string listedIn;
};

// Does one check of one media folder. The maps are filled by readPackages() and loadFiles() and
// are only read afterwards, so the pointers that luaOf() and xmlOf() return stay good for the rest
// of the run.
class Checker
{
public:
    explicit Checker(const fs::path& media) : mMedia(media) {}

    std::vector<std::string> run(const std::vector<CodeReference>& code)
    {
        if (!fs::is_directory(mMedia)) {
            report("no media folder " + mMedia.string());
            return mProblems;
        }
        // The packages come first because the reports of loadFiles() already add the ids of a file
        // through place(), which looks them up in mIds.
        readPackages();
        loadFiles();
        checkListedFiles();
        checkGenericNames();
        checkLayouts();
        checkScenes();
        checkLogos();
        checkXmlTables();
        checkMainMode();
        checkChipPrototypes();
        checkFusionRules();
        checkTutorial();
        checkSpritePairs();
        // References from the program's sources pass the same two tests as those in the content;
        // textKey tells which one applies.
        for (const CodeReference& reference : code) {
            if (reference.textKey)
                requireKey(reference.name, reference.where);
            else
                requireId(reference.name, reference.where);
        }
        runPrograms();
        return mProblems;
    }

private:
    void report(const std::string& problem)
    {
        // Two checks may find the same fault, for instance a sprite named by several nodes of one
        // name. Only an identical text is dropped; the same fault seen from another place is kept.
        if (mReported.insert(problem).second)
            mProblems.push_back(problem);
    }

    std::string relative(const fs::path& file) const
    {
        // Written with forward slashes and no leading one, the same form as Listing::path. The
        // look-ups in mLua and mXml depend on the two being equal.
        return fs::relative(file, mMedia).generic_string();
    }

    // The package index: "filelist.lua" and the package files it names.
    void readPackages()
    {
        std::string error;
        const LuaValue filelist = runLuaFile(mMedia / "filelist.lua", "filelist.lua", &error);
        if (!error.empty()) {
            report("filelist.lua does not load: " + error);
            return;
        }
        const LuaValue* directories = filelist.field("directories");
        if (directories == nullptr || !directories->isTable()) {
            report("filelist.lua: no table \"directories\"");
            return;
        }
        mIndexFiles.insert("filelist.lua");
        // Each directory is a list of entries, and the first item of an entry is the path of a
        // package file. Entries without a string there are passed over.
        for (const auto& [directory, packages] : directories->fields) {
            for (const auto& [n, entry] : packages.items) {
                const LuaValue* first = entry.items.count(1) != 0 ? &entry.items.at(1) : nullptr;
                if (first == nullptr || !first->isString())
                    continue;
                // Paths in the index begin with "/", meaning the media root. It has to go, because
                // joining a path that starts with "/" to mMedia would replace the media folder.
                std::string packageFile = first->text;
                if (!packageFile.empty() && packageFile.front() == '/')
                    packageFile.erase(0, 1);
                // Remembered so that the walks over Lua content skip the index files.
                mIndexFiles.insert(packageFile);
                readPackage(packageFile, "filelist.lua (" + directory + ")");
            }
        }
    }

    void readPackage(const std::string& packageFile, const std::string& where)
    {
        if (!fs::is_regular_file(mMedia / packageFile)) {
            report(where + ": package file " + quoted(packageFile) + " does not exist");
            return;
        }
        std::string error;
        // The package is run here for its entries and again by loadFiles(), which reports a load
        // error together with the file's ids.
        const LuaValue package = runLuaFile(mMedia / packageFile, packageFile, &error);
        if (!error.empty())
            return; // reported with the other Lua files
        const std::string name = package.string("name");
        const LuaValue* list = package.field("filelist");
        if (list == nullptr || !list->isTable()) {
            report(packageFile + ": no table \"filelist\"");
            return;
        }
        for (const auto& [n, entry] : list->items) {
            // An entry that is no table has no fields, so it gives two empty strings and is
            // reported like one that lacks them.
            const std::string id = entry.string("name");
            std::string path = entry.string("filename");
            if (id.empty() || path.empty()) {
                report(packageFile + ": entry " + std::to_string(n) + " lacks its name or file name");
                continue;
            }
            if (path.front() == '/')
                path.erase(0, 1);
            // Appended, not assigned: the same id may be listed by several packages, and each
            // listing is kept so that checkListedFiles() can test them all.
            mIds[id].push_back({name, path, packageFile});
        }
    }

    // Runs every Lua file and parses every XML file of the folder once.
    void loadFiles()
    {
        for (const auto& entry : fs::recursive_directory_iterator(mMedia)) {
            if (!entry.is_regular_file())
                continue;
            const std::string extension = entry.path().extension().string();
            const std::string name = relative(entry.path());
            if (extension == ".lua") {
                std::string error;
                mLua[name] = runLuaFile(entry.path(), name, &error);
                // A file that fails is taken out again, so luaOf() gives null for it and the later
                // checks pass it by. The fault is then reported once, here, and not again as
                // missing tables.
                if (!error.empty()) {
                    mLua.erase(name);
                    report(place(name) + ": does not load in Lua 5.1: " + error);
                }
            } else if (extension == ".xml") {
                mXmlFiles.push_back(entry.path());
                // Held by pointer because a pugi document cannot be copied, and its nodes have to
                // stay in place while other documents are added.
                auto document = std::make_unique<pugi::xml_document>();
                // A document that does not parse is left out without a report. Its path is already
                // in mXmlFiles, so xmllint gets to judge it in runPrograms().
                if (document->load_file(entry.path().c_str()))
                    mXml[name] = std::move(document);
            } else if (extension == ".png") {
                mPngFiles.push_back(entry.path());
            } else if (extension == ".ogg" || extension == ".ogv") {
                mOggFiles.push_back(entry.path());
            }
        }
        // The order in which a directory iterator visits files is unspecified; sorting gives the
        // programs the same lists on each run.
        for (auto* list : {&mXmlFiles, &mPngFiles, &mOggFiles})
            std::sort(list->begin(), list->end());
    }

    // A file with the ids the packages give it: "ui/x.lua (x_ui)".
    std::string place(const std::string& path) const { return path + describeIds(path); }

    // " (id a, id b)" for a file that packages list; empty otherwise.
    std::string describeIds(const std::string& path) const
    {
        // Goes through all listings, as the map leads from id to path and not back. This is done
        // per report or per file and not per string, so the cost stays small.
        std::string ids;
        for (const auto& [id, listings] : mIds)
            for (const Listing& listing : listings)
                if (listing.path == path)
                    ids += (ids.empty() ? "" : ", ") + id;
        return ids.empty() ? std::string() : " (" + ids + ")";
    }

    void checkListedFiles()
    {
        // Each listing is tested on its own, even if another listing of the same id has a file and
        // pathOf() would be content with that.
        for (const auto& [id, listings] : mIds)
            for (const Listing& listing : listings)
                if (!fs::is_regular_file(mMedia / listing.path))
                    report(listing.listedIn + ": " + quoted(id) + " names the file " + quoted(listing.path) +
                           ", which does not exist");
    }

    // The file of an id, relative to the media root; empty when no package
    // lists it or its file is missing (reported once as such).
    std::string pathOf(const std::string& id) const
    {
        auto it = mIds.find(id);
        if (it == mIds.end())
            return std::string();
        // The first listing whose file exists wins, in the order the packages were read.
        for (const Listing& listing : it->second)
            if (fs::is_regular_file(mMedia / listing.path))
                return listing.path;
        return std::string();
    }

    bool requireId(const std::string& id, const std::string& where)
    {
        // The two failures get different reports, since one is mended in a package and the other
        // by adding a file. True means that pathOf() gives a usable path, though the file may
        // still have failed to load.
        if (mIds.count(id) == 0) {
            report(where + ": names " + quoted(id) + ", which no package lists");
            return false;
        }
        if (pathOf(id).empty()) {
            report(where + ": names " + quoted(id) + ", whose file does not exist");
            return false;
        }
        return true;
    }

    const std::set<std::string>& textKeys()
    {
        // The keys are collected on the first call and kept. That call must come after
        // loadFiles(), or an empty set would be kept for the rest of the run.
        if (mKeysRead)
            return mKeys;
        mKeysRead = true;
        // Matches "strings_xml" as well as numbered files such as "strings2_xml".
        static const std::regex stringsId("strings[0-9]*_xml");
        for (const auto& [id, listings] : mIds) {
            if (!std::regex_match(id, stringsId))
                continue;
            for (const Listing& listing : listings) {
                auto it = mXml.find(listing.path);
                if (it == mXml.end())
                    continue;
                // The keys of all strings files go into one set, so a key counts as known if any
                // one of them holds it.
                for (pugi::xml_node item : it->second->document_element().children("item"))
                    mKeys.insert(item.child_value("text"));
            }
        }
        return mKeys;
    }

    void requireKey(const std::string& key, const std::string& where)
    {
        if (textKeys().count(key) == 0)
            report(where + ": names the text key " + quoted(key) + ", which no strings file holds");
    }

    // The globals of the Lua file behind `id`, or null.
    const LuaValue* luaOf(const std::string& id) const
    {
        // An unknown id gives an empty path, under which no file is ever stored, so the search
        // fails and the result is null.
        const std::string path = pathOf(id);
        auto it = mLua.find(path);
        return it == mLua.end() ? nullptr : &it->second;
    }

    const pugi::xml_document* xmlOf(const std::string& id) const
    {
        const std::string path = pathOf(id);
        auto it = mXml.find(path);
        return it == mXml.end() ? nullptr : it->second.get();
    }

    // A table of a Lua file; false when the file is not there to read.
    bool requireTable(const std::string& file, const std::string& table, const std::string& what,
                      const std::string& where)
    {
        if (file.empty() || !requireId(file, where))
            return false;
        const LuaValue* globals = luaOf(file);
        // An empty table name ends the check without a report, after the file itself has been
        // tested.
        if (globals == nullptr || table.empty())
            return false; // a file that does not load is reported as such
        // A missing table is reported but still gives true: the result speaks of the file only.
        // This lets requireSprite() go on and test the XML twin as well.
        const LuaValue* value = globals->field(table);
        if (value == nullptr || !value->isTable())
            report(where + ": names the " + what + " " + quoted(table) + " of " + quoted(file) +
                   ", which it does not hold");
        return true;
    }

    // A sprite table of a sprite file, in the file and in its XML twin.
    void requireSprite(const std::string& file, const std::string& table, const std::string& where)
    {
        if (!requireTable(file, table, "sprite table", where))
            return;
        // The twin's id swaps the ending: "chips_sprites" has the twin "chips_sxml". An id without
        // "_sprites" gets "_sxml" added to its full name.
        const size_t at = file.rfind("_sprites");
        const std::string twin = (at == std::string::npos ? file : file.substr(0, at)) + "_sxml";
        // A twin is optional, so an id that no package lists is no fault.
        if (mIds.count(twin) == 0)
            return;
        const pugi::xml_document* document = xmlOf(twin);
        if (document != nullptr && !document->document_element().child(table.c_str()))
            report(where + ": names the sprite table " + quoted(table) + " of " + quoted(file) +
                   ", which its XML twin " + quoted(twin) + " does not hold");
    }

    // Sprite table names are not resource ids, whatever they end with.
    static bool namesTable(const std::string& key)
    {
        return key == "table" || key == "tablename" || key == "maskTable";
    }

    void walkStrings(const LuaValue& value, const std::string& where)
    {
        // Only strings with the form of an id are tested; other texts in the content may be
        // anything.
        if (value.isString() && looksLikeId(value.text))
            requireId(value.text, where);
        // The test on the key skips the whole child, not just a string. List items have no name
        // and are always walked.
        for (const auto& [key, child] : value.fields)
            if (!namesTable(key))
                walkStrings(child, where);
        for (const auto& [key, child] : value.items)
            walkStrings(child, where);
    }

    // Every id-like string of the Lua content and every id-like attribute of
    // the XML content resolves (the package files define ids, not name them).
    void checkGenericNames()
    {
        for (const auto& [path, globals] : mLua)
            if (mIndexFiles.count(path) == 0)
                walkStrings(globals, place(path));
        // Picks the elements that have at least one attribute, at any depth, so scenes, strings
        // and movies are all covered without knowing their structure.
        for (const auto& [path, document] : mXml)
            for (pugi::xpath_node node : document->select_nodes("//*[@*]"))
                for (pugi::xml_attribute attribute : node.node().attributes())
                    if (!namesTable(attribute.name()) && looksLikeId(attribute.value()))
                        requireId(attribute.value(), place(path));
    }

    // The ids of one kind, with their files.
    std::vector<std::pair<std::string, std::string>> idsEndingWith(const std::string& suffix) const
    {
        std::vector<std::pair<std::string, std::string>> out;
        // The strict size test leaves out an id that is nothing but the suffix. Ids without an
        // existing file are dropped as well, since checkListedFiles() has reported them.
        for (const auto& [id, listings] : mIds)
            if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0) {
                const std::string path = pathOf(id);
                if (!path.empty())
                    out.emplace_back(id, path);
            }
        return out;
    }

    // Whether the objects under `objects` hold the path `segments[at..]`; a
    // segment matches a node whose name begins with it, as the UI's lookup
    // of "@parent" paths matches.
    static bool holdsPath(pugi::xml_node objects, const std::vector<std::string>& segments, size_t at)
    {
        // All segments have been matched. A path with no node after the scene id gets here at once
        // and holds.
        if (at == segments.size())
            return true;
        for (pugi::xml_node object : objects.children("Object")) {
            const std::string name = object.attribute("name").value();
            // A name may begin with the segment and still lack the rest of the path below it, so
            // the search goes on to the next sibling: "btn" tries "btn_back" and then "btn_ok"
            // until one has the remaining nodes.
            if (name.rfind(segments[at], 0) == 0 && holdsPath(object.child("Childs"), segments, at + 1))
                return true;
        }
        return false;
    }

    void walkLayout(const LuaValue& value, const std::string& where)
    {
        const std::string scene = value.string("scene");
        static const std::string parent = "@parent";
        if (scene.rfind(parent, 0) == 0) {
            // "@parent<scene id>/<node>/...": a node of an ancestor's scene.
            std::vector<std::string> segments;
            // "@parentmap_xml/panel/ok" is cut into "map_xml", "panel" and "ok". The first is the
            // scene's id; holdsPath() starts at index 1 with the others.
            std::stringstream path(scene.substr(parent.size()));
            for (std::string segment; std::getline(path, segment, '/');)
                segments.push_back(segment);
            if (!segments.empty() && requireId(segments.front(), where)) {
                const pugi::xml_document* document = xmlOf(segments.front());
                // A scene that did not parse has no document here and is passed over, as its nodes
                // cannot be known.
                if (document != nullptr && !holdsPath(document->document_element(), segments, 1))
                    report(where + ": names the node " + quoted(scene) + ", which its scene does not hold");
            }
        } else if (!scene.empty()) {
            // Here the string has to be an id whatever it looks like, so a scene name that misses
            // the usual endings, and so slips past checkGenericNames(), is caught.
            requireId(scene, where);
        }
        for (const auto& [key, child] : value.fields)
            if (child.isTable())
                walkLayout(child, where);
        for (const auto& [key, child] : value.items)
            walkLayout(child, where);
    }

    void checkLayouts()
    {
        for (const auto& [id, path] : idsEndingWith("_ui")) {
            auto it = mLua.find(path);
            if (it == mLua.end())
                continue;
            walkLayout(it->second, place(path));
            // A global table with a "class" is the root of a widget tree. Each root gets its own
            // empty chain of ancestors, so states of one tree never count for another.
            for (const auto& [name, table] : it->second.fields)
                if (table.isTable() && !table.string("class").empty()) {
                    std::vector<const LuaValue*> above;
                    checkWidgetsShown(table, above, place(path));
                }
        }
    }

    // The kinds of widget that draw something of their own.
    static bool drawsItself(const std::string& kind)
    {
        return kind == "UISprite" || kind == "UILabel" || kind == "UISceneNode" || kind == "UIParticleFX" ||
               kind == "UIProgressBar" || kind == "UISceneList";
    }

    // Whether a state of `widget` raises the transparency of the widget
    // named `target` above 0.
    static bool raisesTransparency(const LuaValue& widget, const std::string& target)
    {
        const LuaValue* states = widget.field("states");
        if (states == nullptr)
            return false;
        for (const auto& [n, state] : states->items) {
            const LuaValue* changes = state.field("propertyChanges");
            // A state without an id is not counted.
            if (state.string("id").empty() || changes == nullptr)
                continue;
            for (const auto& [m, change] : changes->items) {
                const LuaValue* value = change.field("value");
                if (change.string("target") == target && change.string("property") == "transparency" &&
                    value != nullptr && value->kind == LuaValue::Kind::Number && value->number > 0.0)
                    return true;
            }
        }
        return false;
    }

    // The loader hides every widget it makes, and showing one applies only
    // the states it has: a widget that draws stays transparent unless a state
    // of its own or of a widget above it makes it visible.
    void checkWidgetsShown(const LuaValue& widget, std::vector<const LuaValue*>& above, const std::string& where)
    {
        const std::string id = widget.string("id");
        // The widget joins the chain before the test, so its own states count along with those of
        // its ancestors.
        above.push_back(&widget);
        // Widgets with an "instance" are exempt. For the others one raising state anywhere in the
        // chain is enough; the state must name this widget's id as its target.
        if (drawsItself(widget.string("class")) && widget.string("instance").empty() &&
            std::none_of(above.begin(), above.end(), [&](const LuaValue* w) { return raisesTransparency(*w, id); }))
            report(where + ": the widget " + quoted(id) + " draws, but no state of its own or above it shows it");
        if (const LuaValue* children = widget.field("childs"))
            for (const auto& [n, child] : children->items)
                if (child.isTable())
                    checkWidgetsShown(child, above, where);
        // Undoes the push above, so that siblings see only their common ancestors.
        above.pop_back();
    }

    // Scenes: the sprite tables of their sprites and the keys of their
    // localised texts.
    void checkScenes()
    {
        for (const auto& [path, document] : mXml) {
            if (std::string(document->document_element().name()) != "Scene")
                continue;
            for (pugi::xpath_node node : document->select_nodes("//Object")) {
                const pugi::xml_node object = node.node();
                const std::string type = object.attribute("type").value();
                const std::string where = place(path) + " node " + quoted(object.attribute("name").value());
                // In a scene "filename" holds the id of a sprite file, not a path, and "tablename"
                // the table within it. A node without a file name is passed over by
                // requireTable().
                if (type == "Sprite")
                    requireSprite(object.attribute("filename").value(), object.attribute("tablename").value(), where);
            }
            for (pugi::xpath_node node : document->select_nodes("//*[@LocaleEnable='1']")) {
                const std::string text = node.node().attribute("Text").value();
                if (!text.empty())
                    requireKey(text, place(path));
            }
            // A text key in a text shown as it stands reaches the player raw.
            for (pugi::xpath_node node : document->select_nodes("//*[@LocaleEnable='0']")) {
                // The reverse of the test above: here a text that happens to be a known key is the
                // fault, and any other text is fine.
                const std::string text = node.node().attribute("Text").value();
                if (!text.empty() && textKeys().count(text) != 0)
                    report(place(path) + ": shows the text key " + quoted(text) + " raw, without its localisation");
            }
        }
    }

    // Other XML content: movies' subtitle keys, and Lua tables named by a
    // pair of elements "<x>File" and "<x>Table" (the movies' font presets).
    void checkXmlTables()
    {
        for (const auto& [path, document] : mXml) {
            for (pugi::xpath_node node : document->select_nodes("//Subtitles//text[@v]"))
                requireKey(node.node().attribute("v").value(), place(path));
            for (pugi::xpath_node node : document->select_nodes("//*[@v]")) {
                const std::string name = node.node().name();
                static const std::string file = "File";
                // The name has to end with "File" and have something before it; a bare "File" is
                // skipped.
                if (name.size() <= file.size() || name.compare(name.size() - file.size(), file.size(), file) != 0)
                    continue;
                // "FontFile" leads to "FontTable", looked up among the children of the same
                // parent. Without such a sibling there is no pair to test.
                const std::string tableName = name.substr(0, name.size() - file.size()) + "Table";
                const pugi::xml_node table = node.node().parent().child(tableName.c_str());
                if (table)
                    requireTable(node.node().attribute("v").value(), table.attribute("v").value(), "table",
                                 place(path));
            }
        }
    }

    // "logo_xml": a sprite ("file" the sprite, "table" its sprite file) or a
    // picture (an image id or a PNG of logo_ch/).
    void checkLogos()
    {
        const pugi::xml_document* document = xmlOf("logo_xml");
        if (document == nullptr)
            return;
        const std::string where = place(pathOf("logo_xml"));
        for (pugi::xml_node logo : document->document_element().children("logo")) {
            const std::string file = logo.attribute("file").value();
            const std::string table = logo.attribute("table").value();
            // The arguments are swapped on purpose: for a sprite logo "table" holds the sprite
            // file and "file" the table in it. A "file" that looks like an id is left to
            // checkGenericNames().
            if (!table.empty())
                requireSprite(table, file, where);
            else if (!looksLikeId(file) && !fs::is_regular_file(mMedia / "logo_ch" / file))
                report(where + ": names the picture " + quoted(file) + ", which logo_ch/ does not hold");
        }
    }

    // The chip kinds "chip_prototypes_lua" defines, as the game names them.
    std::set<std::string> prototypeNames()
    {
        std::set<std::string> names;
        const LuaValue* globals = luaOf("chip_prototypes_lua");
        const LuaValue* list = globals != nullptr ? globals->field("ChipPrototypes") : nullptr;
        if (list == nullptr)
            return names;
        for (const auto& [n, entry] : list->items) {
            const std::string name = entry.string("Name");
            // A coloured kind exists only under its coloured names: a kind "Simple" with colours
            // gives "Simple_R", "Simple_G" and so on, but not "Simple" itself.
            if (isMultiColour(entry)) {
                for (const char* suffix : kColourSuffixes)
                    names.insert(name + suffix);
            } else {
                names.insert(name);
            }
        }
        return names;
    }

    // The one list of colours for names, traits and sprite tables. A colour missing here would
    // make levels that place it look wrong, and one too many would demand sprites for it.
    static constexpr const char* kColourSuffixes[] = {"_R", "_G", "_B", "_M", "_Y", "_O"};

    // The first behaviour that is a table decides.
    static bool isMultiColour(const LuaValue& prototype)
    {
        const LuaValue* behaviours = prototype.field("Behavior");
        if (behaviours == nullptr)
            return false;
        // Items come in ascending key order, so this is the layer with the lowest index. If it has
        // no "MultipleColors" number the kind is colourless, even if a later layer has one.
        for (const auto& [n, behaviour] : behaviours->items)
            if (behaviour.isTable())
                return behaviour.flag("MultipleColors", false);
        return false;
    }

    // What the level checks need of a chip kind: whether it falls (every
    // layer lets it) and its colour suffix ("_R"; empty for a colourless
    // kind).
    struct KindTraits
    {
        // A kind falls unless a layer forbids it.
        bool falls = true;
        std::string colour;
    };

    // The main mode's levels: their files, map placeholders, titles, and the
    // chip kinds they place, their colours and whether they rest where placed.
    void checkMainMode()
    {
        const LuaValue* globals = luaOf("main_mode_lua");
        if (globals == nullptr) {
            // Reports a mode file that is not listed or does not exist. If the file is there but
            // failed to load, this adds nothing, as loadFiles() has reported it.
            requireId("main_mode_lua", "the main mode");
            return;
        }
        const std::string where = place(pathOf("main_mode_lua"));
        const std::set<std::string> prototypes = prototypeNames();
        const std::map<std::string, KindTraits> traits = kindTraits();
        const LuaValue* episodes = globals->field("episodes");
        if (episodes == nullptr)
            return;
        for (const auto& [e, episode] : episodes->items) {
            const std::string mapScene = episode.string("mapScene");
            std::set<std::string> placeholders;
            // The names of all nodes of the map at any depth, collected once per episode and then
            // used for each of its levels.
            if (requireId(mapScene, where)) {
                if (const pugi::xml_document* map = xmlOf(mapScene))
                    for (pugi::xpath_node node : map->select_nodes("//Object"))
                        placeholders.insert(node.node().attribute("name").value());
            }
            const LuaValue* parts = episode.field("parts");
            if (parts == nullptr)
                continue;
            for (const auto& [p, part] : parts->items) {
                const LuaValue* levels = part.field("levels");
                if (levels == nullptr)
                    continue;
                for (const auto& [l, level] : levels->items) {
                    const std::string file = level.string("file");
                    const std::string title = level.string("title");
                    // A leading "#" marks a title as a text key: "#LEVEL_ONE" requires the key
                    // LEVEL_ONE. Any other title is plain text and is not looked up.
                    if (title.size() > 1 && title.front() == '#')
                        requireKey(title.substr(1), where + " (" + file + ")");
                    // Only a map that could be read is searched. Otherwise one missing map would
                    // bring a report for each of the episode's levels.
                    if (!mapScene.empty() && pathOf(mapScene).size() > 0 && xmlOf(mapScene) != nullptr &&
                        placeholders.count("#" + file) == 0)
                        report(where + ": the level " + quoted(file) + " has no placeholder " + quoted("#" + file) +
                               " in its map " + quoted(mapScene));
                    // A level is named without its ending: the file "level_01" has the resource id
                    // "level_01_lua".
                    const std::string id = file + "_lua";
                    if (requireId(id, where))
                        checkLevel(id, prototypes, traits);
                }
            }
        }
    }

    void checkLevel(const std::string& id, const std::set<std::string>& prototypes,
                    const std::map<std::string, KindTraits>& traits)
    {
        const LuaValue* globals = luaOf(id);
        if (globals == nullptr)
            return;
        const std::string where = place(pathOf(id));
        const LuaValue* field = globals->field("GameField");
        if (field == nullptr || !field->isTable()) {
            report(where + ": no table \"GameField\"");
            return;
        }
        // An empty type and "Random" leave the choice of chip to the game, so they need no
        // prototype.
        auto requireKind = [&](const std::string& kind) {
            if (!kind.empty() && kind != "Random" && prototypes.count(kind) == 0)
                report(where + ": places the chip kind " + quoted(kind) + ", which " +
                       quoted("chip_prototypes_lua") + " does not define");
        };
        if (const LuaValue* available = field->field("AvailableChips"))
            for (const auto& [n, kind] : available->items)
                if (kind.isString())
                    requireKind(kind.text);
        if (const LuaValue* chips = field->field("Chips"))
            for (const auto& [n, chip] : chips->items)
                requireKind(chip.string("Type"));
        // Both checks pass over kinds without traits, since an unknown kind has been reported just
        // above.
        checkPlacedColours(*field, traits, where);
        checkPlacedChipsRest(*field, traits, where);
    }

    std::map<std::string, KindTraits> kindTraits()
    {
        std::map<std::string, KindTraits> traits;
        const LuaValue* globals = luaOf("chip_prototypes_lua");
        const LuaValue* list = globals != nullptr ? globals->field("ChipPrototypes") : nullptr;
        if (list == nullptr)
            return traits;
        for (const auto& [n, entry] : list->items) {
            KindTraits kind;
            // One layer that forbids falling is enough to hold the whole kind. A layer without the
            // "CanFalling" number allows it, which is the opposite default to "MultipleColors".
            if (const LuaValue* layers = entry.field("Behavior"))
                for (const auto& [b, behaviour] : layers->items)
                    if (behaviour.isTable() && !behaviour.flag("CanFalling", true))
                        kind.falls = false;
            const std::string name = entry.string("Name");
            if (isMultiColour(entry)) {
                for (const char* suffix : kColourSuffixes) {
                    // The same record is stored again for each colour with only the suffix
                    // changed; the map keeps copies, so earlier entries are not touched.
                    kind.colour = suffix;
                    traits[name + suffix] = kind;
                }
            } else {
                traits[name] = kind;
            }
        }
        return traits;
    }

    // A placed chip of a colour the level never deals joins no group: a
    // click on it does nothing, and a bonus there is never set off.
    void checkPlacedColours(const LuaValue& field, const std::map<std::string, KindTraits>& traits,
                            const std::string& where)
    {
        // Holds suffixes, underscore included: "Simple_R" cut at position 6 leaves "_R", the form
        // KindTraits::colour has, so the two can be compared directly.
        std::set<std::string> dealt;
        if (const LuaValue* available = field.field("AvailableChips"))
            for (const auto& [n, kind] : available->items)
                if (kind.isString() && kind.text.rfind("Simple_", 0) == 0)
                    dealt.insert(kind.text.substr(6));
        const LuaValue* chips = field.field("Chips");
        if (chips == nullptr)
            return;
        for (const auto& [n, chip] : chips->items) {
            const std::string type = chip.string("Type");
            const auto kind = traits.find(type);
            // Colourless kinds are skipped, since they have no colour that could be missing from
            // the deal.
            if (kind == traits.end() || kind->second.colour.empty() || dealt.count(kind->second.colour) != 0)
                continue;
            report(where + ": places " + quoted(type) + " of a colour its " + quoted("AvailableChips") +
                   " does not deal; it never joins a group");
        }
    }

    // The field lets every placed chip that can fall drop as soon as the
    // level starts, before the refill: a chip falls down its column past
    // the gaps (cells of Solidity 0) and the chips that never fall (walls,
    // generators, chained or rising chips) into the first open cell, and
    // rests only on the bottom row or on a chip that rests itself. A chip
    // placed over an open cell thus starts elsewhere than its level says.
    void checkPlacedChipsRest(const LuaValue& field, const std::map<std::string, KindTraits>& traits,
                              const std::string& where)
    {
        const LuaValue* chips = field.field("Chips");
        if (chips == nullptr)
            return;
        // The size used when "gamefield_lua" does not give one; each side is replaced on its own.
        int width = 12;
        int height = 12;
        if (const LuaValue* tuning = luaOf("gamefield_lua"))
            if (const LuaValue* parameters = tuning->field("Parameters")) {
                // A value that is no number or lies outside 1 to 255 leaves the default in place,
                // which keeps the vectors below at a sane size.
                auto number = [&](const char* key, int* out) {
                    const LuaValue* value = parameters->field(key);
                    if (value != nullptr && value->kind == LuaValue::Kind::Number && value->number >= 1 &&
                        value->number <= 255)
                        *out = static_cast<int>(value->number);
                };
                number("gridWidth", &width);
                number("gridHeight", &height);
            }
        // Columns count from 0 and rows from 1, with row 1 at the top: on a 12 x 12 field x runs
        // from 0 to 11 and y from 1 to 12. at() may only be called for cells that pass this test.
        auto inside = [&](int x, int y) { return x >= 0 && x < width && y >= 1 && y <= height; };
        auto coordinate = [](const LuaValue& entry, const char* key) {
            const LuaValue* value = entry.field(key);
            // A missing coordinate becomes 0. For a row that lies outside the field, so the entry
            // is ignored; for a column it is the leftmost one.
            return value != nullptr && value->kind == LuaValue::Kind::Number ? static_cast<int>(value->number) : 0;
        };
        // Row-major from row 1; 0 a gap.
        std::vector<bool> gap(static_cast<size_t>(width * height), false);
        // With a width of 12 the cell (3, 2) has the index (2 - 1) * 12 + 3 = 15.
        auto at = [&](int x, int y) { return static_cast<size_t>((y - 1) * width + x); };
        if (const LuaValue* grid = field.field("Grid"))
            if (const LuaValue* cells = grid->field("Cells"))
                for (const auto& [n, cell] : cells->items) {
                    const int x = coordinate(cell, "PosX");
                    const int y = coordinate(cell, "PosY");
                    const LuaValue* solidity = cell.field("Solidity");
                    // True marks a gap. Cells the grid does not list, or lists without a numeric
                    // Solidity, stay ordinary open cells.
                    if (inside(x, y))
                        gap[at(x, y)] =
                            solidity != nullptr && solidity->kind == LuaValue::Kind::Number && solidity->number <= 0;
                }
        // 0 no chip, 1 a chip that falls, 2 one that never falls.
        std::vector<int> placed(static_cast<size_t>(width * height), 0);
        std::vector<std::string> names(static_cast<size_t>(width * height));
        for (const auto& [n, chip] : chips->items) {
            const int x = coordinate(chip, "PosX");
            const int y = coordinate(chip, "PosY");
            const std::string type = chip.string("Type");
            const auto kind = traits.find(type);
            // Which kind a random chip becomes is not known here, so it is taken as one that
            // falls.
            const bool random = type.empty() || type == "Random";
            if (!inside(x, y) || (!random && kind == traits.end()))
                continue;
            // The test for a random chip comes first because `kind` may then be the end iterator,
            // which must not be read.
            placed[at(x, y)] = random || kind->second.falls ? 1 : 2;
            names[at(x, y)] = random ? "Random" : type;
        }
        for (int x = 0; x < width; ++x) {
            // Bottom-up: whether the falling chip lowest so far rests.
            bool rests = true;
            // The lowest open cell of the column, for the report; 0 means none yet, as rows begin
            // at 1.
            int open = 0;
            for (int y = height; y >= 1; --y) {
                const int chip = placed[at(x, y)];
                // Take chips in rows 12 and 9, a wall in row 10 and nothing in row 11. Row 12
                // rests, row 11 is open, the wall changes nothing, and the chip in row 9 is
                // reported with the open cell in row 11.
                if (chip == 1 && !rests)
                    report(where + ": places " + ZKContent::quoted(names[at(x, y)]) + formatCell(" at (%d, %d)", x, y) +
                           ", which falls at the start: the cell" + formatCell(" (%d, %d)", x, open) +
                           " below it is open");
                // Once a cell is open, nothing higher in the column rests, so this is never set
                // back to true. A chip that never falls gives no support, because falling chips
                // pass it.
                if (chip == 0 && !gap[at(x, y)]) {
                    rests = false;
                    if (open == 0)
                        open = y;
                }
            }
        }
    }

    static std::string formatCell(const char* format, int x, int y)
    {
        // Ample for the short formats used here with coordinates of at most three digits; snprintf
        // would cut a longer text, not overrun the buffer.
        char text[64];
        std::snprintf(text, sizeof text, format, x, y);
        return text;
    }

    // The sprite tables chip drawables draw, with the colour suffix a
    // colour kind appends.
    void checkChipPrototypes()
    {
        const LuaValue* globals = luaOf("chip_prototypes_lua");
        const LuaValue* list = globals != nullptr ? globals->field("ChipPrototypes") : nullptr;
        if (list == nullptr)
            return;
        const std::string path = pathOf("chip_prototypes_lua");
        std::set<std::string> layerNames;
        std::set<std::string> kinds;
        // Only the layer names are used here, for checkActions(); the kinds are filled in because
        // the method gives both.
        chipNames(&layerNames, &kinds);
        static const char* const kLists[] = {"OnIdleDrawables",  "OnSelectDrawables", "OnDestroyDrawables",
                                             "HotspotDrawables", "InGroupDrawables",  "OnDetonateDrawables"};
        for (const auto& [n, entry] : list->items) {
            const std::string where = place(path) + " kind " + quoted(entry.string("Name"));
            const bool colours = isMultiColour(entry);
            const LuaValue* behaviours = entry.field("Behavior");
            if (behaviours == nullptr)
                continue;
            for (const auto& [b, behaviour] : behaviours->items) {
                checkActions(behaviour, layerNames, where);
                // Colours need both the kind and the layer: a layer of a coloured kind takes part
                // unless it sets "MultipleColors" to 0.
                const bool suffixed = colours && behaviour.flag("MultipleColors", true);
                for (const char* key : kLists) {
                    const LuaValue* drawables = behaviour.field(key);
                    if (drawables == nullptr)
                        continue;
                    for (const auto& [d, entryValue] : drawables->items) {
                        const LuaValue& drawable = entryValue;
                        // Drawables are lists read by position: 1 is the type, 2 the sprite file
                        // and 3 the table. An item that is missing or no string gives an empty
                        // text.
                        auto at = [&](long long i) {
                            auto it = drawable.items.find(i);
                            return it != drawable.items.end() && it->second.isString() ? it->second.text : "";
                        };
                        const std::string kind = at(1);
                        if (kind != "Sprite" && kind != "AnimSprite")
                            continue;
                        auto noSuffix = drawable.items.find(5);
                        // A non-zero number in the fifth place means that the table name is used
                        // as written, even on a coloured layer.
                        const bool plain = noSuffix != drawable.items.end() &&
                                           noSuffix->second.kind == LuaValue::Kind::Number &&
                                           noSuffix->second.number != 0.0;
                        // For a coloured layer the table "chip" has to exist as "chip_R", "chip_G"
                        // and so on through the whole list; a single missing colour is reported by
                        // its full name.
                        if (suffixed && !plain) {
                            for (const char* suffix : kColourSuffixes)
                                requireSprite(at(2), at(3) + suffix, where);
                        } else {
                            requireSprite(at(2), at(3), where);
                        }
                    }
                }
            }
        }
    }

    // The behaviour names and the kinds' base names of "chip_prototypes_lua".
    void chipNames(std::set<std::string>* behaviours, std::set<std::string>* kinds) const
    {
        const LuaValue* globals = luaOf("chip_prototypes_lua");
        const LuaValue* list = globals != nullptr ? globals->field("ChipPrototypes") : nullptr;
        if (list == nullptr)
            return;
        for (const auto& [n, entry] : list->items) {
            // The name without a colour suffix, unlike in prototypeNames(), because the fusion
            // rules name kinds without their colour.
            kinds->insert(entry.string("Name"));
            if (const LuaValue* layers = entry.field("Behavior"))
                for (const auto& [b, behaviour] : layers->items)
                    behaviours->insert(behaviour.string("Name"));
        }
    }

    // "ShowEffect:<scene>[,...]" plays a scene; "AddBehavior:<name>" adds a
    // layer that some kind defines.
    void checkActions(const LuaValue& behaviour, const std::set<std::string>& behaviours, const std::string& where)
    {
        for (const char* list : {"OnDestroyActions", "OnIdleActions"}) {
            const LuaValue* actions = behaviour.field(list);
            if (actions == nullptr)
                continue;
            for (const auto& [n, action] : actions->items) {
                if (!action.isString())
                    continue;
                static const std::string effect = "ShowEffect:";
                static const std::string layer = "AddBehavior:";
                // The scene's id ends at the first comma: from "ShowEffect:boom_xml,2" the text
                // after the 11 characters of the prefix and before the comma is "boom_xml".
                // Without a comma the count becomes huge, and substr then takes all that is left.
                if (action.text.rfind(effect, 0) == 0)
                    requireId(action.text.substr(effect.size(), action.text.find(',') - effect.size()), where);
                else if (action.text.rfind(layer, 0) == 0 && behaviours.count(action.text.substr(layer.size())) == 0)
                    report(where + ": adds the layer " + quoted(action.text.substr(layer.size())) +
                           ", which no kind of " + quoted("chip_prototypes_lua") + " defines");
            }
        }
    }

    // "main_mode_bonus_lua": the behaviours a rule counts and the kinds it
    // makes.
    void checkFusionRules()
    {
        const LuaValue* globals = luaOf("main_mode_bonus_lua");
        const LuaValue* rules = globals != nullptr ? globals->field("bonuses") : nullptr;
        if (rules == nullptr)
            return;
        std::set<std::string> behaviours;
        std::set<std::string> kinds;
        chipNames(&behaviours, &kinds);
        const std::string where = place(pathOf("main_mode_bonus_lua"));
        for (const auto& [n, rule] : rules->items) {
            if (const LuaValue* needs = rule.field("needChips"))
                for (const auto& [i, need] : needs->items) {
                    // These types are names of layers, not of kinds, so they are compared with the
                    // other of the two sets.
                    const std::string type = need.string("type");
                    if (!type.empty() && behaviours.count(type) == 0)
                        report(where + ": counts the behaviour " + quoted(type) + ", which no kind of " +
                               quoted("chip_prototypes_lua") + " has");
                }
            if (const LuaValue* made = rule.field("chipTypes"))
                for (const auto& [i, kind] : made->items) {
                    // An entry may be the name itself or a table that holds it under "type".
                    const std::string name = kind.isString() ? kind.text : kind.string("type");
                    if (!name.empty() && kinds.count(name) == 0)
                        report(where + ": makes the chip kind " + quoted(name) + ", which " +
                               quoted("chip_prototypes_lua") + " does not define");
                }
        }
    }

    void walkLesson(const LuaValue& value, const std::string& where)
    {
        for (const auto& [key, child] : value.fields) {
            // Any field whose name begins with "text" counts, so "text" and "text2" are both
            // tested. Only tables are followed further down.
            if (key.rfind("text", 0) == 0 && child.isString() && !child.text.empty())
                requireKey(child.text, where);
            else if (child.isTable())
                walkLesson(child, where);
        }
        for (const auto& [key, child] : value.items)
            walkLesson(child, where);
    }

    // The lessons' texts (their masks are sprite pairs).
    void checkTutorial()
    {
        const LuaValue* globals = luaOf("tutorial_lua");
        const LuaValue* sequences = globals != nullptr ? globals->field("load") : nullptr;
        if (sequences == nullptr)
            return;
        for (const auto& [n, sequence] : sequences->items) {
            if (!sequence.isString())
                continue;
            // An id that leads to no loaded file is passed over here; checkGenericNames() has
            // tested the ids in this list.
            if (const LuaValue* lessons = luaOf(sequence.text))
                walkLesson(*lessons, place(pathOf(sequence.text)));
        }
    }

    void walkPairs(const LuaValue& value, const std::string& where)
    {
        // The content uses several spellings for the same pair. A new spelling has to be added
        // here, and its table key to namesTable() as well, or a table named like an id would be
        // taken for one.
        static const std::pair<const char*, const char*> kPairs[] = {
            {"file", "table"}, {"imagename", "tablename"}, {"maskFile", "maskTable"}};
        for (const auto& [fileKey, tableKey] : kPairs) {
            const LuaValue* file = value.field(fileKey);
            const LuaValue* table = value.field(tableKey);
            // Both halves have to be strings; a table under "file" or a lone "table" is no pair
            // and is left alone.
            if (file != nullptr && table != nullptr && file->isString() && table->isString())
                requireSprite(file->text, table->text, where);
        }
        for (const auto& [key, child] : value.fields)
            if (child.isTable())
                walkPairs(child, where);
        for (const auto& [key, child] : value.items)
            if (child.isTable())
                walkPairs(child, where);
    }

    // Sprite file and table pairs of the Lua content: cell lists, layouts'
    // pictures, lessons' masks.
    void checkSpritePairs()
    {
        for (const auto& [path, globals] : mLua)
            if (mIndexFiles.count(path) == 0)
                walkPairs(globals, place(path));
    }

    void runProgram(const std::string& program, const std::string& command, const std::vector<fs::path>& files,
                    const std::string& what)
    {
        // Comes before the search for the program: a folder without Ogg files does not need
        // ogginfo.
        if (files.empty())
            return;
        // A missing program is a problem in its own right. Passing over it would make unchecked
        // files look correct.
        if (!haveProgram(program)) {
            report("the program " + quoted(program) + " is not installed: it checks every " + what +
                   " (Debian package: " + packageOf(program) + ")");
            return;
        }
        std::vector<fs::path> rejected;
        findRejected(command, files, &rejected);
        for (const fs::path& file : rejected) {
            const std::string name = relative(file);
            report(place(name) + ": " + command + " rejects it");
        }
    }

    static std::string packageOf(const std::string& program)
    {
        if (program == "xmllint")
            return "libxml2-utils";
        if (program == "identify")
            return "imagemagick";
        return "vorbis-tools";
    }

    void runPrograms()
    {
        runProgram("xmllint", "xmllint --noout", mXmlFiles, "XML file");
        // By default ImageMagick does not let warnings affect its exit status; with this option a
        // PNG that only causes a warning is rejected too.
        runProgram("identify", "identify -regard-warnings", mPngFiles, "PNG");
        runProgram("ogginfo", "ogginfo", mOggFiles, "Ogg file");
    }

    fs::path mMedia;
    std::vector<std::string> mProblems;
    std::set<std::string> mReported;
    // From resource id to the listings of that id; filled by readPackage() alone.
    std::map<std::string, std::vector<Listing>> mIds;
    std::set<std::string> mIndexFiles;
    // Keyed by path relative to the media root, and holding only files that ran without error; the
    // map of XML documents below works the same way.
    std::map<std::string, LuaValue> mLua;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> mXml;
    std::vector<fs::path> mXmlFiles;
    std::vector<fs::path> mPngFiles;
    std::vector<fs::path> mOggFiles;
    std::set<std::string> mKeys;
    // Separate from the set, because a set that is still empty after reading must not be read
    // again.
    bool mKeysRead = false;
};

// Upper-case literals of the code that are not text keys.
const char* const kNotTextKeys[] = {
    "XDG_DATA_HOME", // the environment variable of the data folder
};

// A source line without its "//" comment (names in comments are examples).
std::string withoutComment(const std::string& line)
{
    // Whether the scan is inside a string literal, where "//" is text and no comment.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Steps over an escaped character, so that \" does not end the string. Outside a string a
        // character literal is jumped as a whole, 2 further characters for '"' and 3 for '\"', or
        // its quote would be taken for the start of a string.
        if (line[i] == '\\' && quoted)
            ++i;
        else if (line[i] == '\'' && !quoted)
            i += line.compare(i, 2, "'\\") == 0 ? 3 : 2; // a character literal: '"' or '\"'
        else if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line.compare(i, 2, "//") == 0)
            return line.substr(0, i);
    }
    return line;
}

} // namespace

std::vector<CodeReference> codeReferences(const fs::path& sources)
{
    std::vector<CodeReference> out;
    // The quotes are part of the pattern, so only a literal made up entirely of letters, digits
    // and underscores is taken; a sentence or a path that contains an id is not.
    static const std::regex literal("\"([A-Za-z0-9_]+)\"");
    // At least one underscore is required: "MENU_PLAY" is taken for a text key, while a single
    // word such as "MENU" is not.
    static const std::regex key("[A-Z][A-Z0-9]*(_[A-Z0-9]+)+");
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
            files.push_back(entry.path());
    }
    // Sorted so that references, and the problems that come from them, have the same order on each
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            line = withoutComment(line);
            const std::string where =
                (sources.filename() / fs::relative(file, sources)).generic_string() + ":" + std::to_string(number);
            // One line may hold several literals, so all matches are visited; group 1 is the text
            // without its quotes.
            for (auto it = std::sregex_iterator(line.begin(), line.end(), literal); it != std::sregex_iterator();
                 ++it) {
                const std::string name = (*it)[1].str();
                // Ids are lower case and keys upper case, so a literal can never be both; the last
                // argument tells run() which of the two it is.
                if (looksLikeId(name)) {
                    out.push_back({name, where, false});
                } else if (std::regex_match(name, key) &&
                           std::find(std::begin(kNotTextKeys), std::end(kNotTextKeys), name) ==
                               std::end(kNotTextKeys)) {
                    out.push_back({name, where, true});
                }
            }
        }
    }
    return out;
}

std::vector<std::string> checkContent(const fs::path& media, const std::vector<CodeReference>& code)
{
    // Each call has its own Checker, so neither files read nor problems found carry over from an
    // earlier call.
    return Checker(media).run(code);
}

} // namespace ZKContent
