#include "zip_reader.h"

#include "alloc_operators.h"
#include "application.h"
#include "file_system_posix.h"
#include "log_system.h"
#include "string_utils.h"
#include "timer_manager.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <climits>

namespace ZK {

namespace {

// Entry names as the archive stores them, up to 255 bytes (a 256-byte buffer).
constexpr size_t kMaxEntryName = 255;

// Debian's minizip 1.1 compares the 32-bit marker 0xFFFFFFFF with an unsigned
// long -1 and so never takes a Zip64 entry's uncompressed size from its extra
// field on 64-bit systems: the size stays 0xFFFFFFFF. Read it from the central
// directory's Zip64 extra field (header id 1) ourselves.
bool readZip64UncompressedSize(unzFile handle, const unz_file_info64& info, ZPOS64_T* size)
{
    std::vector<unsigned char> extra(info.size_file_extra);
    if (extra.empty())
        return false;
    unz_file_info64 again{};
    if (unzGetCurrentFileInfo64(handle, &again, nullptr, 0, extra.data(), static_cast<uLong>(extra.size()),
                                nullptr, 0) != UNZ_OK)
        return false;
    size_t at = 0;
    while (at + 4 <= extra.size()) {
        const unsigned id = extra[at] | (extra[at + 1] << 8);
        const size_t length = extra[at + 2] | (extra[at + 3] << 8);
        at += 4;
        if (at + length > extra.size())
            return false;
        // The uncompressed size is the first field of the Zip64 record when
        // the 32-bit field holds the marker, which is the case here.
        if (id == 0x0001 && length >= 8) {
            ZPOS64_T value = 0;
            for (int i = 7; i >= 0; --i)
                value = (value << 8) | extra[at + static_cast<size_t>(i)];
            *size = value;
            return true;
        }
        at += length;
    }
    return false;
}

} // namespace

ZippedFile::ZippedFile(void* handle, ZipReader* reader) : mHandle(handle), mReader(reader)
{
}

ZippedFile::~ZippedFile()
{
    close();
    releaseHandle();
}

void ZippedFile::releaseHandle()
{
    if (mHandle != nullptr) {
        mReader->giveBackHandle(mHandle);
        mHandle = nullptr;
    }
}

bool ZippedFile::open(const std::string& path)
{
    mName = (!path.empty() && path[0] == '/') ? path.substr(1) : path;
    // Entry names are looked up as the archive stores them: names written on
    // this platform are UTF-8, so the content's UTF-8 path is used unchanged.
    if (mHandle == nullptr || mName.size() > kMaxEntryName)
        return false;
    const ZipReader::Position* position = mReader->findEntry(mName);
    if (position == nullptr)
        return false;
    unz64_file_pos filePos{position->directoryOffset, position->entryNumber};
    if (unzGoToFilePos64(mHandle, &filePos) != UNZ_OK)
        return false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(mHandle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (info.uncompressed_size == 0xFFFFFFFFu &&
        !readZip64UncompressedSize(mHandle, info, &info.uncompressed_size))
        return false;
    // Sizes are ints: a larger entry is not content this system can hold.
    if (info.uncompressed_size > static_cast<ZPOS64_T>(INT_MAX))
        return false;
    if (unzOpenCurrentFile(mHandle) != UNZ_OK)
        return false;
    mSize = static_cast<int>(info.uncompressed_size);
    mDirectOffset = -1;
    // A stored entry whose bytes lie inside the archive is read directly: the
    // same bytes without a copy through minizip's small buffer. (minizip's
    // CRC check happens only when an entry is closed, and close reports none.)
    const std::int64_t dataOffset = static_cast<std::int64_t>(unzGetCurrentFileZStreamPos64(mHandle));
    if (info.compression_method == 0 && (info.flag & 1) == 0 && info.compressed_size == info.uncompressed_size &&
        mReader->getDescriptor() >= 0 && dataOffset > 0 && dataOffset + mSize <= mReader->getArchiveSize())
        mDirectOffset = dataOffset;
    mRead = 0;
    mOpened = true;
    return true;
}

int ZippedFile::read(void* buffer, int count)
{
    if (!mOpened)
        return -1;
    if (count <= 0)
        return 0;
    if (mDirectOffset >= 0) {
        const std::int64_t n = std::min<std::int64_t>(count, mSize - mRead);
        if (n <= 0)
            return 0;
        const std::int64_t got = readAt(mReader->getDescriptor(), buffer, n, mDirectOffset + mRead);
        if (got < 0) {
            close();
            return -1;
        }
        mRead += got;
        return static_cast<int>(got);
    }
    const int result = unzReadCurrentFile(mHandle, buffer, static_cast<unsigned>(count));
    if (result < 0) {
        close();
        return result;
    }
    mRead += result;
    return result;
}

int ZippedFile::close()
{
    if (mOpened) {
        unzCloseCurrentFile(mHandle);
        mOpened = false;
        releaseHandle();
    }
    return 0;
}

int ZippedFile::getSize()
{
    return mSize;
}

int ZippedFile::tell()
{
    return mRead > INT_MAX ? INT_MAX : static_cast<int>(mRead);
}

ZipReader::ZipReader()
{
    mMutex.initialize(1);
}

ZipReader::ZipReader(const std::string& archivePath) : mArchivePath(archivePath)
{
    mMutex.initialize(1);
}

ZipReader::~ZipReader()
{
    {
        ScopedLock lock(&mMutex);
        for (void* handle : mPool)
            unzClose(handle);
        mPool.clear();
    }
    closeDescriptor(mDescriptor);
    mMutex.destroy();
}

File* ZipReader::open(const std::string& path)
{
    if (mArchivePath.empty())
        mArchivePath = mediaRoot + "data.zip";
    if (!mOpened && !openArchive())
        return nullptr;
    void* handle = takeHandle();
    if (handle == nullptr)
        return nullptr;
    ZippedFile* file = ZK_NEW ZippedFile(handle, this);
    if (!file->open(path)) {
        delete file;
        return nullptr;
    }
    return file;
}

bool ZipReader::openArchive()
{
    mOpenedPath = mArchivePath;
    if (!isRegularFile(mOpenedPath))
        return false;
    unzFile handle = unzOpen64(mOpenedPath.c_str());
    if (handle == nullptr)
        return false;
    mOpened = true;
    mDescriptor = openForReading(mOpenedPath);
    mArchiveSize = getRegularFileSize(mOpenedPath);
    cacheFileLocationInfo(handle);
    giveBackHandle(handle);
    return true;
}

void ZipReader::cacheFileLocationInfo(void* handle)
{
    const WTimer timer;
    int status = unzGoToFirstFile(handle);
    while (status == UNZ_OK) {
        char name[kMaxEntryName + 1] = {};
        unz_file_info64 info{};
        // One byte less than the buffer, so the name always ends in a zero byte.
        if (unzGetCurrentFileInfo64(handle, &info, name, kMaxEntryName, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        unz64_file_pos position{};
        if (unzGetFilePos64(handle, &position) != UNZ_OK)
            break;
        // A longer name cannot be looked up; of two equal names the first wins.
        if (info.size_filename <= kMaxEntryName)
            mLocations.emplace(std::string(name, info.size_filename),
                               Position{position.pos_in_zip_directory, position.num_of_file});
        status = unzGoToNextFile(handle);
    }
    const double ms = timer.getElapsed() * 1000.0;
    logMessage(formatString("ZipReader::cacheFileLocationInfo: done in %.2f msec", ms));
}

const ZipReader::Position* ZipReader::findEntry(const std::string& name) const
{
    const auto it = mLocations.find(name);
    return it == mLocations.end() ? nullptr : &it->second;
}

void* ZipReader::takeHandle()
{
    ScopedLock lock(&mMutex);
    if (!mPool.empty()) {
        void* handle = mPool.back();
        mPool.pop_back();
        return handle;
    }
    return unzOpen64(mOpenedPath.c_str());
}

void ZipReader::giveBackHandle(void* handle)
{
    ScopedLock lock(&mMutex);
    mPool.push_back(handle);
}

int ZipReader::getPoolSize()
{
    ScopedLock lock(&mMutex);
    return static_cast<int>(mPool.size());
}

} // namespace ZK
