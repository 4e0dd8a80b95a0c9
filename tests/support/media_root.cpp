#include "support/media_root.h"

#include "application.h"

#include <cstdlib>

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

} // namespace ZKTest
