#include "support/media_root.h"

#include "application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ZKTest {

TempMediaRoot::TempMediaRoot() : mPrevious(mediaRoot)
{
    mediaRoot = path().string() + "/";
}

TempMediaRoot::~TempMediaRoot()
{
    mediaRoot = mPrevious;
}

int TempMediaRoot::run(const std::string& command) const
{
    const std::string line = "cd '" + path().string() + "' && " + command;
    return std::system(line.c_str());
}

MediaRootOverride::MediaRootOverride(const std::string& folder) : mPrevious(mediaRoot)
{
    mediaRoot = folder + "/";
}

MediaRootOverride::~MediaRootOverride()
{
    mediaRoot = mPrevious;
}

std::string writeUprightMedia(const TempDir& dir, const std::string& shipped, int fitType)
{
    const std::filesystem::path from = shipped;
    std::string config = readWholeFile(from / "config.lua");
    const std::string landscape = "resolution = { 1024, 768 }";
    const std::string shippedFit = "fullscreenFitType = 0";
    const std::size_t at = config.find(landscape);
    if (at == std::string::npos || config.find(shippedFit) == std::string::npos) {
        ADD_FAILURE() << from / "config.lua" << " does not name " << landscape << " and " << shippedFit;
        return std::string();
    }
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from))
        if (entry.path().filename() != "config.lua")
            std::filesystem::create_symlink(entry.path(), dir.path() / entry.path().filename());
    config.replace(at, landscape.size(), "resolution = { 768, 1024 }");
    if (fitType != 0)
        config.replace(config.find(shippedFit), shippedFit.size(), "fullscreenFitType = " + std::to_string(fitType));
    dir.write("config.lua", config);
    return dir.path().string();
}

} // namespace ZKTest
