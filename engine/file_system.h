#pragma once
#include "mutex.h"
#include "singleton.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ZK {

// One open piece of content. Returned by FileSystem::open and owned by the
// caller; deleting it closes it.
class File
{
public:
    virtual ~File() = default;
    // Reads up to `count` bytes into `buffer`. Returns the number of bytes read
    // (0 at the end), or a negative value on a read error, which also closes the file.
    virtual int read(void* buffer, int count) = 0;
    virtual int close() = 0;
    virtual int getSize() = 0;
    virtual int tell() = 0;
    virtual bool open(const std::string& path) = 0;
    // Whether getSize() has been checked against the bytes that hold the file
    // (a loose file's length, an entry found to lie inside its archive), so
    // that a buffer of that size may be allocated before reading. A size that
    // is only claimed, such as a zip entry's directory record, is not.
    virtual bool hasCheckedSize() { return false; }
};

// Turns a path of the content index into an open file.
class FileReader
{
public:
    virtual ~FileReader() = default;
    // A new file the caller owns, or null when this reader cannot open the path.
    virtual File* open(const std::string& path) = 0;
};

// Content by resource id and package: the index "filelist.lua" gives (package ->
// resource id -> path) and the readers that turn a path into a file, asked in
// order: the pack archive, the zip package, the loose files of the media root.
//
// Lock order: the file system's lock is taken before a reader's own lock, never
// the other way round.
class FileSystem : public Singleton<FileSystem>
{
public:
    // Creates the three readers (pack, zip, loose files) over the current media root.
    FileSystem();
    ~FileSystem() override;

    // The file of `resourceId` in `package` ("localization" stands for the current
    // language); an id the package does not list is looked up in "default".
    // Null when no package lists the id or no reader can open its path.
    File* open(const std::string& resourceId, const std::string& package);

    // Frees *buffer (delete[]) and clears it, then reads the whole file of
    // `resourceId` in package "default" into a new buffer of size + 1 bytes ending
    // in a 0 byte, which the caller frees with delete[]. Returns 0 on success, 1
    // when the file is missing, empty or cannot be read whole.
    int readFile(char** buffer, const std::string& resourceId);

    // Whether `package` itself lists `resourceId` (no fall-back).
    bool hasFile(const std::string& package, const std::string& resourceId);
    // index[package][resourceId] = path, replacing an earlier entry.
    void setFileLocation(const std::string& resourceId, const std::string& path, const std::string& package);
    // Appends a reader; the file system owns it from now on.
    void addReader(FileReader* reader);

    // Rebuilds the index from "filelist.lua" for each content directory of the
    // current platform, in order.
    void loadLocations();

    // The current language ("en" until set) that package "localization" names,
    // and the content directories of the current platform (none until set).
    // The configuration sets both once it has read "config.lua".
    void setCurrentLanguage(const std::string& language);
    std::string getCurrentLanguage();
    void setContentDirectories(const std::vector<std::string>& directories);
    void clearContentDirectories();

    // The path the index gives for `resourceId` in exactly `package`, or empty.
    std::string getFileLocation(const std::string& package, const std::string& resourceId);

    // For error messages a player can act on: where `resourceId` of `package`
    // was looked for (its path, the content folder as an absolute path and
    // whether it exists, the working folder), in one sentence.
    std::string describeSearch(const std::string& resourceId, const std::string& package);

private:
    void resetLocations();
    void loadContentDirectory(const std::string& directory);
    void loadPackageFile(const std::string& path);

    Mutex mMutex;
    std::vector<FileReader*> mReaders;
    std::map<std::string, std::map<std::string, std::string>> mLocations;
    std::string mCurrentLanguage = "en";
    std::optional<std::vector<std::string>> mContentDirectories;
};

// Reads the rest of `file` (from a fresh file: all of it) into a new buffer of
// getSize() + 1 bytes ending in a 0 byte, freed with delete[]. Null when the
// size is negative or the file gives fewer bytes than its size. A size the
// file has not checked is not allocated up front: the buffer grows with the
// bytes that arrive, so a claim the data does not back fails cheaply.
char* readWholeFile(File* file);

} // namespace ZK
