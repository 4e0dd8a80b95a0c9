/*
 * Finds resources by package name and id in the index mLocations and opens the resulting path with
 * the first reader that accepts it. loadLocations builds the index from "filelist.lua" and the
 * package files it lists; these are scripts looked up by id themselves, so each needs its entry in
 * "default" before it is loaded. mMutex guards the shared state. Methods that hold it call others
 * that lock it too, so it must let the same thread lock it again.
 */
#include "file_system.h"

#include "alloc_operators.h"
#include "application.h"
#include "local_reader.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "report_assert.h"
#include "string_utils.h"
#include "timer_manager.h"
#include "zip_reader.h"
#include "zkp_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>


namespace ZK {

FileSystem::FileSystem()
{
    // Comes first because addReader locks it.
    mMutex.initialize(1);
    resetLocations();
    // open asks the readers in this order, so a copy in an archive hides a loose file with the
    // same path.
    addReader(ZK_NEW ZKPReader());
    addReader(ZK_NEW ZipReader());
    addReader(ZK_NEW LocalReader());
}

FileSystem::~FileSystem()
{
    {
        // The inner block releases the lock before the mutex is destroyed.
        ScopedLock lock(&mMutex);
        for (FileReader* reader : mReaders)
            delete reader;
        mReaders.clear();
    }
    mMutex.destroy();
}

// Takes no lock itself: loadLocations already holds it, and in the constructor no other thread has
// the object yet. The two entries make the configuration and the file list reachable before
// anything is indexed.
void FileSystem::resetLocations()
{
    mLocations.clear();
    mLocations["default"]["config"] = "/config.lua";
    mLocations["default"]["filelist.lua"] = "/filelist.lua";
}

// With the language "fr", package "localization" means package "fr"; an id not listed there is
// looked up in "default". The fallback depends on the index alone: if a package lists the id but
// no reader opens its path, the result is null with a warning. The caller deletes the file.
File* FileSystem::open(const std::string& resourceId, const std::string& package)
{
    ScopedLock lock(&mMutex);
    std::string searched = package == "localization" ? mCurrentLanguage : package;
    auto packageIt = mLocations.find(searched);
    if (packageIt == mLocations.end() || packageIt->second.count(resourceId) == 0) {
        searched = "default";
        packageIt = mLocations.find(searched);
        if (packageIt == mLocations.end() || packageIt->second.count(resourceId) == 0)
            return nullptr;
    }
    // Copied: a reader may re-enter the file system and change the index.
    const std::string path = packageIt->second.at(resourceId);
    for (FileReader* reader : mReaders) {
        if (File* file = reader->open(path))
            return file;
    }
    logMessage(formatString("WARNING: Failed to find '%s' in package '%s'. Content directory: %s",
                                   resourceId.c_str(), searched.c_str(), mediaRoot.c_str()));
    return nullptr;
}

int FileSystem::readFile(char** buffer, const std::string& resourceId)
{
    ScopedLock lock(&mMutex);
    if (buffer == nullptr)
        return 1;
    // The old buffer is freed even if the read then fails, so *buffer must be null or come from
    // new[]. An empty file counts as a failure.
    delete[] *buffer;
    *buffer = nullptr;
    File* file = open(resourceId, "default");
    if (file == nullptr)
        return 1;
    char* data = file->getSize() > 0 ? readWholeFile(file) : nullptr;
    delete file;
    if (data == nullptr)
        return 1;
    *buffer = data;
    return 0;
}

namespace {

// The first buffer of a whole-file read whose size is only claimed; it
// doubles whenever it fills, up to the claimed size.
constexpr int kFirstUncheckedBlock = 1 << 20;

} // namespace

// Returns the contents with a closing zero byte, to be freed with delete[], or null. The file
// stays the caller's; a size of 0 gives an empty string.
char* readWholeFile(File* file)
{
    const int size = file->getSize();
    if (size < 0)
        return nullptr;
    // Prevents a damaged zip record that claims 2 GB from allocating 2 GB
    // before the first byte arrives.
    int capacity = file->hasCheckedSize() ? size : std::min(size, kFirstUncheckedBlock);
    char* data = ZK_NEW char[static_cast<size_t>(capacity) + 1];
    // The whole file or nothing: a short read (a damaged entry) is a failure.
    int total = 0;
    while (total < size) {
        if (total == capacity) {
            // Comparing with half the size keeps the doubling from overflowing an int. A claimed 5
            // MB grows through 1, 2 and 4 MB, then to 5 MB because 4 exceeds 2.5.
            const int grown = capacity > size / 2 ? size : capacity * 2;
            char* bigger = ZK_NEW char[static_cast<size_t>(grown) + 1];
            std::memcpy(bigger, data, static_cast<size_t>(total));
            delete[] data;
            data = bigger;
            capacity = grown;
        }
        const int got = file->read(data + total, capacity - total);
        if (got <= 0)
            break;
        total += got;
    }
    if (total != size) {
        delete[] data;
        return nullptr;
    }
    data[size] = '\0';
    return data;
}

// Looks in exactly the named package, without the language or "default" steps of open, and does
// not check that the file can be opened.
bool FileSystem::hasFile(const std::string& package, const std::string& resourceId)
{
    ScopedLock lock(&mMutex);
    const auto packageIt = mLocations.find(package);
    return packageIt != mLocations.end() && packageIt->second.count(resourceId) != 0;
}

std::string FileSystem::getFileLocation(const std::string& package, const std::string& resourceId)
{
    ScopedLock lock(&mMutex);
    const auto packageIt = mLocations.find(package);
    if (packageIt == mLocations.end())
        return {};
    const auto it = packageIt->second.find(resourceId);
    return it == packageIt->second.end() ? std::string() : it->second;
}

// Repeats the lookup steps of open without opening anything, to explain a failure in an error
// message.
std::string FileSystem::describeSearch(const std::string& resourceId, const std::string& package)
{
    ScopedLock lock(&mMutex);
    std::string searched = package == "localization" ? mCurrentLanguage : package;
    std::string path = getFileLocation(searched, resourceId);
    if (path.empty() && searched != "default") {
        searched = "default";
        path = getFileLocation(searched, resourceId);
    }
    // The error_code overloads report a missing folder here instead of throwing while a message is
    // being built.
    std::error_code error;
    const std::filesystem::path workingFolder = std::filesystem::current_path(error);
    std::string folder = std::filesystem::absolute(mediaRoot, error).lexically_normal().string();
    const bool folderExists = std::filesystem::is_directory(mediaRoot, error);
    if (path.empty()) {
        return formatString("No content package lists '%s' (package '%s'); content folder '%s', working folder '%s'.",
                            resourceId.c_str(), package.c_str(), folder.c_str(), workingFolder.c_str());
    }
    return formatString("Looked for '%s' (resource '%s' of package '%s') in the content folder '%s'%s: in its "
                        "data.zkp, its data.zip and as a loose file. Working folder: '%s'.",
                        path.c_str(), resourceId.c_str(), searched.c_str(), folder.c_str(),
                        folderExists ? "" : ", which does not exist", workingFolder.c_str());
}

// Replaces an earlier path for the same id. The entry lasts until loadLocations resets the index.
void FileSystem::setFileLocation(const std::string& resourceId, const std::string& path, const std::string& package)
{
    ScopedLock lock(&mMutex);
    mLocations[package][resourceId] = path;
}

// Takes ownership: the destructor deletes the reader. Later readers are asked last.
void FileSystem::addReader(FileReader* reader)
{
    ScopedLock lock(&mMutex);
    mReaders.push_back(reader);
}

void FileSystem::setCurrentLanguage(const std::string& language)
{
    ScopedLock lock(&mMutex);
    mCurrentLanguage = language;
}

std::string FileSystem::getCurrentLanguage()
{
    ScopedLock lock(&mMutex);
    return mCurrentLanguage;
}

void FileSystem::setContentDirectories(const std::vector<std::string>& directories)
{
    ScopedLock lock(&mMutex);
    mContentDirectories = directories;
}

void FileSystem::clearContentDirectories()
{
    ScopedLock lock(&mMutex);
    mContentDirectories.reset();
}

void FileSystem::loadLocations()
{
    ScopedLock lock(&mMutex);
    const WTimer timer;
    resetLocations();
    if (!mContentDirectories)
        return;
    // Copied so that the loop stays valid if the list is changed on this thread while the scripts
    // load.
    const std::vector<std::string> directories = *mContentDirectories;
    for (const std::string& directory : directories)
        loadContentDirectory(directory);
    const double ms = timer.getElapsed() * 1000.0;
    logMessage(formatString("Filesystem:: load files location info in %.2f msec", ms));
}

// Expects directories.<folder> to be a list of tables, each with a package file path as its first
// item; anything else is fatal.
void FileSystem::loadContentDirectory(const std::string& directory)
{
    ScopedLock lock(&mMutex);
    LuaScript script;
    if (!script.load("filelist.lua", "default")) {
        ZK_FATAL("Failed to load filelist.lua\nfilelist.lua: " + script.getLoadError() + "\n" +
                 describeSearch("filelist.lua", "default"));
    }
    if (!script.openTable("directories"))
        ZK_FATAL("\nfilelist.lua: it sets no global table 'directories'");
    if (!script.openTable(directory.c_str())) {
        ZK_FATAL("\nfilelist.lua: directories has no table '" + directory +
                 "' (the content folder that config.lua names for this platform)");
    }
    // The paths are collected first, so that the package files load only after the walk through
    // this script's tables has ended.
    std::vector<std::string> packageFiles;
    int index = 0;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        ++index;
        if (!script.openIteratedTable())
            ZK_FATAL(formatString("\nfilelist.lua: item %i of directories.%s is not a table", index, directory.c_str()));
        std::string path;
        if (!script.getStringAt(1, &path)) {
            ZK_FATAL(formatString("\nfilelist.lua: item %i of directories.%s does not begin with a package file path",
                                  index, directory.c_str()));
        }
        script.closeTable();
        packageFiles.push_back(path);
    }
    // One call closes the folder's table, the other "directories".
    script.closeTable();
    script.closeTable();
    for (const std::string& path : packageFiles) {
        // The path serves as its own id, under which loadPackageFile asks for the script.
        mLocations["default"][path] = path;
        loadPackageFile(path);
    }
}

void FileSystem::loadPackageFile(const std::string& path)
{
    ScopedLock lock(&mMutex);
    LuaScript script;
    // A package file that does not load is passed over, whereas one that loads but lacks a
    // required field is fatal.
    if (!script.load(path, "default"))
        return;
    std::string packageName;
    if (!script.getString("name", &packageName))
        ZK_FATAL("\npackage file '" + path + "': it sets no string 'name'");
    if (!script.openTable("filelist"))
        ZK_FATAL("\npackage file '" + path + "': it sets no table 'filelist'");
    int index = 0;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        ++index;
        if (!script.openIteratedTable())
            ZK_FATAL(formatString("\npackage file '%s': item %i of filelist is not a table", path.c_str(), index));
        std::string resourceId;
        std::string filename;
        if (!script.getString("name", &resourceId) || !script.getString("filename", &filename)) {
            ZK_FATAL(formatString("\npackage file '%s': item %i of filelist lacks the string 'name' or 'filename'",
                                  path.c_str(), index));
        }
        script.closeTable();
        // Package "ui" with an item named "logo" sets mLocations["ui"]["logo"] to the item's
        // filename. Package files that share a name fill one package, and a repeated id takes the
        // last filename.
        mLocations[packageName][resourceId] = filename;
    }
    script.closeTable();
}

} // namespace ZK
