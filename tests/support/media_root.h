#pragma once
#include "support/temp_dir.h"

#include <string>

namespace ZKTest {

// A temporary content folder that is the media root while the object lives;
// the previous media root comes back afterwards.
class TempMediaRoot : public TempDir
{
public:
    TempMediaRoot();
    ~TempMediaRoot();

    // Runs `command` (through the shell) inside the media root; returns its exit status.
    int run(const std::string& command) const;

private:
    std::string mPrevious;
};

// Points the media root at an existing content folder (such as the shipped
// media) while the object lives; the previous media root comes back afterwards.
class MediaRootOverride
{
public:
    explicit MediaRootOverride(const std::string& folder);
    ~MediaRootOverride();
    MediaRootOverride(const MediaRootOverride&) = delete;
    MediaRootOverride& operator=(const MediaRootOverride&) = delete;

private:
    std::string mPrevious;
};

// Lays out in `dir` the content of `shipped` with its platform turned upright
// (the design resolution 768 x 1024): every entry linked but "config.lua",
// written with the resolution swapped and, when `fitType` is not 0, that
// fit (RenderSystem::computeFit) in place of the shipped 0. Returns the
// folder, or an empty string (with a test failure) when the shipped
// configuration does not name the landscape resolution and the fit 0.
std::string writeUprightMedia(const TempDir& dir, const std::string& shipped, int fitType = 0);

// Lays out in `dir` the content of `shipped` with its file `relative` (a
// path inside it, "levels/level_1.lua") reading `text`: every other entry
// linked. Returns the folder.
std::string writeMediaWithFile(const TempDir& dir, const std::string& shipped, const std::string& relative,
                               const std::string& text);

} // namespace ZKTest
