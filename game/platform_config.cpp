#include "platform_config.h"

#include "file_system.h"
#include "lua_script_2.h"
#include "report_assert.h"

namespace {

const char* const kResourceId = "platform_config_lua";

// Reads the "params" list of the mode entry that is the current table.
void readParams(ZK::LuaScript& script, std::map<std::string, std::string>& params)
{
    if (!script.openTable("params"))
        return;
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!script.openIteratedTable())
            continue;
        std::string key;
        std::string value;
        script.getString("key", &key);
        script.getString("val", &value);
        script.closeTable();
        params[key] = value;
    }
    script.closeTable();
}

} // namespace

PlatformConfig::PlatformConfig()
{
    load();
}

void PlatformConfig::load()
{
    ZK::LuaScript script;
    // The game cannot start without its modes: say which file failed and why.
    if (!script.load(kResourceId, "default")) {
        std::string detail = script.getLoadError();
        if (ZK::FileSystem::hasInstance())
            detail += "\n" + ZK::FileSystem::getInstance()->describeSearch(kResourceId, "default");
        // Appended piece by piece: GCC 12 took the literal-plus-string chain
        // for an out-of-bounds copy (-Warray-bounds) at -O2.
        std::string message = "Failed to load platform configuration\n";
        message += kResourceId;
        message += ": ";
        message += detail;
        ZK_FATAL(message);
    }
    script.getUInt("platformCode", &mPlatformCode);
    if (!script.openTable("modes"))
        ZK_FATAL(std::string("Failed to open table\n") + kResourceId + ": it sets no global table 'modes'");
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // Only tables describe modes; an entry without "class" names none.
        if (!script.openIteratedTable())
            continue;
        ModeEntry entry;
        script.getString("class", &entry.className);
        readParams(script, entry.params);
        script.closeTable();
        mModeEntries.push_back(std::move(entry));
    }
    script.closeTable();
}
