#pragma once
#include "file_system.h"
#include "mutex.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZK {

class ZipReader;

// One entry of the zip package, read through a minizip handle of its own.
class ZippedFile : public File
{
public:
    ZippedFile(void* handle, ZipReader* reader);
    ~ZippedFile() override;

    // Finds the entry (one leading "/" dropped; exact, case-sensitive name) and
    // opens it without a password.
    bool open(const std::string& path) override;
    // Bytes read, 0 at the end, negative on an error (which closes the file).
    int read(void* buffer, int count) override;
    // Closes the entry and gives the handle back to the reader.
    int close() override;
    int getSize() override;
    int tell() override;
    // Only a stored entry found to lie inside the archive has a checked size;
    // any other entry's size is what its directory record claims.
    bool hasCheckedSize() override { return mDirectOffset >= 0; }

private:
    void releaseHandle();

    void* mHandle;
    ZipReader* mReader;
    std::string mName;
    int mSize = 0;
    std::int64_t mRead = 0;
    bool mOpened = false;
    // A stored (uncompressed) entry is read straight from the archive file at
    // this offset instead of through minizip's buffer.
    std::int64_t mDirectOffset = -1;
};

// The zip package "data.zip" of the media root, opened on first use. Its
// central directory is walked once into a name -> position map; idle minizip
// handles are kept in a pool, one per file open at the same time.
class ZipReader : public FileReader
{
public:
    // Reads media root + "data.zip" (the media root as it is at the first open).
    ZipReader();
    // Reads the package at `archivePath`.
    explicit ZipReader(const std::string& archivePath);
    ~ZipReader() override;

    File* open(const std::string& path) override;

    bool isOpened() const { return mOpened; }
    // The number of idle handles in the pool.
    int getPoolSize();

    struct Position
    {
        std::uint64_t directoryOffset;
        std::uint64_t entryNumber;
    };
    // The position of the entry named exactly `name`, or null.
    const Position* findEntry(const std::string& name) const;

    // Takes an idle handle (or opens a new one); null when that fails.
    void* takeHandle();
    void giveBackHandle(void* handle);

    // The archive file for positioned reads of stored entries (-1 when not
    // open) and its size.
    int getDescriptor() const { return mDescriptor; }
    std::int64_t getArchiveSize() const { return mArchiveSize; }

private:
    bool openArchive();
    void cacheFileLocationInfo(void* handle);

    std::string mArchivePath;
    std::string mOpenedPath;
    bool mOpened = false;
    int mDescriptor = -1;
    std::int64_t mArchiveSize = 0;
    std::map<std::string, Position> mLocations;
    std::vector<void*> mPool;
    Mutex mMutex;
};

} // namespace ZK
