/*
 * Reads config.lua once, during construction, into a list of platforms, then picks the current
 * platform and language from the same script. Missing required entries end in a fatal error that
 * names the entry, while optional ones fall back to defaults. The results are handed on to the
 * file system, which needs the language and the platform's content folders. The current platform's
 * name is kept at file scope, where the free function and the methods share it.
 */
#include "config_manager.h"

#include "file_system.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "report_assert.h"
#include "string_utils.h"

#include <lua.hpp>

namespace ZK {

namespace {

// Empty until load() reads it; it outlives the ConfigManager.
std::string gCurrentPlatformName;

// The text of a fatal error about "config.lua": the short message the game
// has always given as its first line (empty for some), then what to mend.
std::string configError(const char* message, const std::string& detail)
{
    return std::string(message) + "\nconfig.lua: " + detail;
}

// Reads the platform table that is the current table of the script.
PlatformInfo readPlatform(LuaScript& script, int index)
{
    PlatformInfo info;
    // The name is read first because the later error messages quote it.
    if (!script.getString("name", &info.name))
        ZK_FATAL(configError("", formatString("platform %i of config.platforms has no string 'name'", index)));
    const std::string where = "platform '" + info.name + "'";
    if (!script.openTable("directories"))
        ZK_FATAL(configError("", where + " has no table 'directories'"));
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // Only real strings name folders; numbers and tables are skipped.
        if (lua_type(script.getState(), -1) != LUA_TSTRING)
            continue;
        std::string directory;
        if (script.toString(&directory))
            info.directories.push_back(directory);
    }
    // Back to the platform's own table, where the keys below are looked up.
    script.closeTable();
    if (!script.getIntVector2("resolution", &info.resolution.width, &info.resolution.height))
        ZK_FATAL(configError("", where + " has no 'resolution' of two numbers"));
    if (!script.getInt("fullscreenFitType", &info.fullscreenFitType))
        info.fullscreenFitType = 0;
    if (!script.getFloat("fullscreenMinimalAspect", &info.fullscreenMinimalAspect))
        info.fullscreenMinimalAspect = 1.33f;
    info.workspaceZoom = 1.0f;
    // The zoom is read only for fit type 2; with another type a value in the script is ignored and
    // 1.0 stays.
    if (info.fullscreenFitType == 2 && !script.getFloat("workspaceZoom", &info.workspaceZoom))
        info.workspaceZoom = 1.0f;
    return info;
}

} // namespace

const std::string& getCurrentPlatformName()
{
    return gCurrentPlatformName;
}

ConfigManager::ConfigManager()
{
    mVertexFormat = 21;
    // Application::init creates the file system before this object and calls its loadLocations()
    // later, so the language and folders set here are in place by then.
    load();
}

ConfigManager::~ConfigManager() = default;

void ConfigManager::load()
{
    LuaScript script;
    if (!script.load("config", "default")) {
        std::string detail = script.getLoadError();
        // The search description is added only when a file system exists to give it.
        if (FileSystem::hasInstance())
            detail += "\n" + FileSystem::getInstance()->describeSearch("config", "default");
        ZK_FATAL(configError("Failed to load config file", detail));
    }
    if (!script.openTable("config"))
        ZK_FATAL(configError("Failed to open table", "it sets no global table 'config'"));
    if (!script.openTable("platforms"))
        ZK_FATAL(configError("", "config.platforms is missing or not a table"));
    int index = 0;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // Counts from 1 and serves only the error messages.
        ++index;
        if (!script.openIteratedTable())
            ZK_FATAL(configError("", formatString("item %i of config.platforms is not a table", index)));
        mPlatforms.push_back(readPlatform(script, index));
        script.closeTable();
    }
    script.closeTable();

    // With "platforms" closed, "config" is the current table again, so this key and
    // currentLanguage are read from it.
    if (!script.getString("currentPlatform", &gCurrentPlatformName))
        ZK_FATAL(configError("", "config.currentPlatform is missing or not a string"));
    // Must follow the loop above: the platform is looked up in the finished list.
    selectPlatform(gCurrentPlatformName);
    logMessage(formatString("Current platform: %s", gCurrentPlatformName.c_str()));

    if (!script.getString("currentLanguage", &mCurrentLanguage))
        mCurrentLanguage = "en";
    logMessage(formatString("Current language: %s", mCurrentLanguage.c_str()));
    script.closeTable();

    // The file system resolves package "localization" to this language and
    // builds its index from this platform's content folders.
    if (FileSystem::hasInstance()) {
        FileSystem* fileSystem = FileSystem::getInstance();
        fileSystem->setCurrentLanguage(mCurrentLanguage);
        if (const std::vector<std::string>* directories = getCurrentPlatformDirectories())
            fileSystem->setContentDirectories(*directories);
    }
}

// The comparison is exact, including case, and the first of two platforms with the same name wins.
void ConfigManager::selectPlatform(const std::string& name)
{
    for (const PlatformInfo& platform : mPlatforms) {
        if (platform.name == name) {
            // Points into mPlatforms rather than at a copy, so the list must not change
            // afterwards.
            mCurrentPlatform = &platform;
            return;
        }
    }
    std::string known;
    // Builds a quoted list for the message: platforms a and b give 'a', 'b'.
    for (const PlatformInfo& platform : mPlatforms)
        known += (known.empty() ? "'" : ", '") + platform.name + "'";
    ZK_FATAL(configError("Failed to find platform with specified name",
                         "currentPlatform is '" + name + "'; the platforms are " +
                             (known.empty() ? std::string("none") : known)));
}

// Searches by the shared name, not through mCurrentPlatform. The result points into the platform's
// entry and is null when no name matches.
const std::vector<std::string>* ConfigManager::getCurrentPlatformDirectories() const
{
    for (const PlatformInfo& platform : mPlatforms) {
        if (platform.name == gCurrentPlatformName)
            return &platform.directories;
    }
    return nullptr;
}

} // namespace ZK
