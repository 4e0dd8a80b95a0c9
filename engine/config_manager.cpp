#include "config_manager.h"

#include "file_system.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "report_assert.h"
#include "string_utils.h"

#include <lua.hpp>

namespace ZK {

namespace {

std::string gCurrentPlatformName;

// Reads the platform table that is the current table of the script.
PlatformInfo readPlatform(LuaScript& script)
{
    PlatformInfo info;
    if (!script.getString("name", &info.name))
        ZK_FATAL("");
    if (!script.openTable("directories"))
        ZK_FATAL("");
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // Only real strings name folders; numbers and tables are skipped.
        if (lua_type(script.getState(), -1) != LUA_TSTRING)
            continue;
        std::string directory;
        if (script.toString(&directory))
            info.directories.push_back(directory);
    }
    script.closeTable();
    if (!script.getIntVector2("resolution", &info.resolution.width, &info.resolution.height))
        ZK_FATAL("");
    if (!script.getInt("fullscreenFitType", &info.fullscreenFitType))
        info.fullscreenFitType = 0;
    if (!script.getFloat("fullscreenMinimalAspect", &info.fullscreenMinimalAspect))
        info.fullscreenMinimalAspect = 1.33f;
    info.workspaceZoom = 1.0f;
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
    load();
}

ConfigManager::~ConfigManager() = default;

void ConfigManager::load()
{
    LuaScript script;
    if (!script.load("config", "default"))
        ZK_FATAL("Failed to load config file");
    if (!script.openTable("config"))
        ZK_FATAL("Failed to open table");
    if (!script.openTable("platforms"))
        ZK_FATAL("");
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!script.openIteratedTable())
            ZK_FATAL("");
        mPlatforms.push_back(readPlatform(script));
        script.closeTable();
    }
    script.closeTable();

    if (!script.getString("currentPlatform", &gCurrentPlatformName))
        ZK_FATAL("");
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

void ConfigManager::selectPlatform(const std::string& name)
{
    for (const PlatformInfo& platform : mPlatforms) {
        if (platform.name == name) {
            mCurrentPlatform = &platform;
            return;
        }
    }
    ZK_FATAL("Failed to find platform with specified name");
}

const std::vector<std::string>* ConfigManager::getCurrentPlatformDirectories() const
{
    for (const PlatformInfo& platform : mPlatforms) {
        if (platform.name == gCurrentPlatformName)
            return &platform.directories;
    }
    return nullptr;
}

} // namespace ZK
