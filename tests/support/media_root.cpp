/*
 * Swaps the global mediaRoot for the life of a test object and builds content folders out of
 * symlinks to a shipped one. Each guard object keeps the value it found and puts it back when
 * destroyed, so overlapping ones must end in reverse order of creation. The two writers first link
 * everything but one file, then write that file into the temporary folder.
 */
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
    // The && keeps the command from running in some other folder when the cd fails.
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

namespace {

// Links every entry of `from` into `to` but the one on the way to
// `relative`, and, below it, every entry of its folders but the next one
// on the way: only the file `relative` is left to write.
void linkAllBut(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::filesystem::path& relative)
{
    // For "levels/level_1.lua" the first call has first "levels" and rest "level_1.lua"; the
    // second has first "level_1.lua" and rest ".", which ends the recursion.
    const std::filesystem::path first = *relative.begin();
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from))
        if (entry.path().filename() != first)
            std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
    const std::filesystem::path rest = relative.lexically_relative(first);
    if (rest.empty() || rest == ".")
        return;
    // A real folder, not a link: writing the file through a linked folder would change the shipped
    // content.
    std::filesystem::create_directories(to / first);
    linkAllBut(from / first, to / first, rest);
}

} // namespace

std::string writeUprightMedia(const TempDir& dir, const std::string& shipped, int fitType)
{
    const std::filesystem::path from = shipped;
    std::string config = readWholeFile(from / "config.lua");
    const std::string landscape = "resolution = { 1024, 768 }";
    const std::string shippedFit = "fullscreenFitType = 0";
    const std::size_t at = config.find(landscape);
    // Checked before anything is linked, so a failure leaves the folder as it was.
    if (at == std::string::npos || config.find(shippedFit) == std::string::npos) {
        ADD_FAILURE() << from / "config.lua" << " does not name " << landscape << " and " << shippedFit;
        return std::string();
    }
    linkAllBut(from, dir.path(), "config.lua");
    config.replace(at, landscape.size(), "resolution = { 768, 1024 }");
    if (fitType != 0)
        config.replace(config.find(shippedFit), shippedFit.size(), "fullscreenFitType = " + std::to_string(fitType));
    dir.write("config.lua", config);
    return dir.path().string();
}

std::string writeMediaWithFile(const TempDir& dir, const std::string& shipped, const std::string& relative,
                               const std::string& text)
{
    linkAllBut(shipped, dir.path(), relative);
    dir.write(relative, text);
    return dir.path().string();
}

} // namespace ZKTest
