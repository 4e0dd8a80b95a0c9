#pragma once
#include "singleton.h"

#include <map>
#include <string>
#include <vector>

// The platform configuration "platform_config_lua" (package "default"): the
// platform code that every save file's header tag carries, and the game modes
// this platform offers. main makes it once the file system has its index and
// before the window opens; it lives until the process ends. Read on the main
// thread; nothing changes it after construction.
class PlatformConfig : public ZK::Singleton<PlatformConfig>
{
public:
    // One mode of the file: its class name and its string parameters.
    struct ModeEntry
    {
        std::string className;
        std::map<std::string, std::string> params;
    };

    // Reads the file at once. A file that is missing or does not run, or that
    // sets no table "modes", is a fatal error naming the resource and why.
    PlatformConfig();

    // "platformCode"; 0 when the file has none.
    unsigned getPlatformCode() const { return mPlatformCode; }
    // The entries of "modes" in the file's order.
    const std::vector<ModeEntry>& getModeEntries() const { return mModeEntries; }

private:
    void load();

    unsigned mPlatformCode = 0;
    std::vector<ModeEntry> mModeEntries;
};
