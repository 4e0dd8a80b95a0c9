#include "platform/user_data_path.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/types.h>

namespace ZK {

namespace {

// The user's data folder, without a trailing '/'; empty when none is known.
std::string dataFolder()
{
    // Relative values of the variables are ignored, as the XDG rules ask.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        std::string folder = home;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return (folder == "/" ? std::string() : folder) + "/.local/share";
    }
    return std::string();
}

bool isFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates each level of path from the top; levels that exist are left alone.
bool makeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string level = path.substr(0, slash);
        if (!level.empty() && level.back() != '/') {
            if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
            if (!isFolder(level))
                return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

int getUserDataPath(std::string& out, const std::string& name, const char* subFolder)
{
    out.clear();
    std::string base = dataFolder();
    if (base.empty())
        return 1;
    std::string sub = subFolder != nullptr ? subFolder : "BrannowayEntertainment/Zorkel";
    for (char& c : sub) {
        if (c == '\\')
            c = '/';
    }
    if (sub.empty() || sub.front() != '/')
        sub.insert(sub.begin(), '/');
    if (sub.back() != '/')
        sub.push_back('/');
    std::string path = base + sub + name + "/";
    if (!makeFolders(path))
        return 1;
    out = path;
    return 0;
}

} // namespace ZK
