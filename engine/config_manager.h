#pragma once
#include "singleton.h"

#include <string>
#include <vector>

namespace ZK {

// One platform of "config.lua": its content folders, design resolution and
// how the design resolution is fitted into the window and the screen.
struct PlatformInfo
{
    std::string name;
    std::vector<std::string> directories;
    struct
    {
        int width = 0;
        int height = 0;
    } resolution;
    int fullscreenFitType = 0;
    float fullscreenMinimalAspect = 1.33f;
    // Only fit type 2 reads it from the file; 1.0 otherwise.
    float workspaceZoom = 1.0f;

    bool isPortrait() const { return resolution.height >= resolution.width; }
};

// Reads "config.lua" once, at construction: the platforms, the current
// platform and the current language. Read-only afterwards, so any thread may
// ask.
class ConfigManager : public Singleton<ConfigManager>
{
public:
    ConfigManager();
    ~ConfigManager() override;

    const PlatformInfo& getCurrentPlatform() const { return *mCurrentPlatform; }
    const std::string& getCurrentLanguage() const { return mCurrentLanguage; }
    const std::vector<PlatformInfo>& getPlatforms() const { return mPlatforms; }

    // The first platform of that name becomes current; none is fatal.
    void selectPlatform(const std::string& name);
    // The content folders of the platform named current in "config.lua", or
    // null when no platform has that name.
    const std::vector<std::string>* getCurrentPlatformDirectories() const;

    void setVertexFormat(int format) { mVertexFormat = format; }
    int getVertexFormat() const { return mVertexFormat; }

private:
    void load();

    // Position (1) + diffuse colour (4) + first texture coordinate (0x10).
    int mVertexFormat = 21;
    std::vector<PlatformInfo> mPlatforms;
    const PlatformInfo* mCurrentPlatform = nullptr;
    std::string mCurrentLanguage;
};

// The name of the current platform as "config.lua" gives it.
const std::string& getCurrentPlatformName();

} // namespace ZK
