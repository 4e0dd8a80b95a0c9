/*
 * Loads a pack archive's header and name table once, then hands out views that read single entries
 * from it. Construction runs load() and initHashTable(); if either fails, the table stays null and
 * open() returns null from then on. The views share the reader's one stream and its mutex through
 * plain pointers, so the reader has to outlive any view that is still read.
 */
#include "zkp_reader.h"

#include "alloc_operators.h"
#include "application.h"
#include "log_system.h"
#include "report_assert.h"
#include "string_utils.h"
#include "timer_manager.h"

#include <algorithm>
#include <climits>

namespace ZK {

ZKPFile::ZKPFile(LocalFile* stream, Mutex* mutex, std::uint32_t offset, std::uint32_t size)
    : mStream(stream), mMutex(mutex), mOffset(offset), mSize(size)
{
}

ZKPFile::~ZKPFile()
{
    close();
}

int ZKPFile::read(void* buffer, int count)
{
    // The lock spans both the seek and the read, because another view may move the shared stream
    // position between them.
    ScopedLock lock(mMutex);
    if (!mOpen)
        return -1;
    const std::int64_t left = static_cast<std::int64_t>(mSize) - mPosition;
    // With 100 bytes in the entry and the position at 90, a request for 32 yields 10; a negative
    // count ends up as 0 bytes.
    const std::int64_t n = std::min<std::int64_t>(count, left);
    if (n <= 0)
        return 0;
    mStream->seek64(static_cast<std::int64_t>(mOffset) + mPosition);
    const std::int64_t got = mStream->read64(buffer, n);
    if (got < 0) {
        close();
        return -1;
    }
    mPosition += got;
    return static_cast<int>(got);
}

int ZKPFile::close()
{
    // Only this view is marked closed, as the stream serves the others too. No lock is taken here,
    // and read() calls this while holding it.
    mOpen = false;
    return 0;
}

int ZKPFile::getSize()
{
    return static_cast<int>(mSize);
}

int ZKPFile::tell()
{
    return static_cast<int>(mPosition);
}

bool ZKPFile::open(const std::string&)
{
    mOpen = true;
    return true;
}

int ZKPFile::seek(int position)
{
    // The end itself cannot be reached: in a 100-byte entry seek(100) lands on 99, leaving one
    // byte to read.
    const std::int64_t last = mSize == 0 ? 0 : static_cast<std::int64_t>(mSize) - 1;
    mPosition = std::clamp<std::int64_t>(position, 0, last);
    return 0;
}

ZKPReader::ZKPReader() : ZKPReader(mediaRoot + "/data.zkp")
{
}

ZKPReader::ZKPReader(const std::string& archivePath)
{
    mMutex.initialize(1);
    load(archivePath);
}

ZKPReader::~ZKPReader()
{
    mStream.close();
    mMutex.destroy();
}

void ZKPReader::load(const std::string& archivePath)
{
    if (!mStream.open(archivePath)) {
        logMessage("ERROR: Failed to open ZKP archive.");
        return;
    }
    std::uint32_t header[3] = {};
    if (mStream.read64(header, sizeof(header)) != static_cast<std::int64_t>(sizeof(header))) {
        logMessage("ERROR: ZKP archive is shorter than its header.");
        mStream.close();
        return;
    }
    mHeader0 = header[0];
    mHeader1 = header[1];
    mCount = header[2];
    if (!initHashTable())
        mStream.close();
}

bool ZKPReader::initHashTable()
{
    const WTimer timer;
    logMessage(formatString("ZKP Archive total files: %i", static_cast<int>(mCount)));
    logMessage(formatString("ZKP Hash table size: %i", static_cast<int>(mCount * 140u)));
    mStream.seek64(12);
    mTable.reset();
    if (mCount == 0)
        ZK_FATAL("ZKP must contain at least one file");

    // The table must lie inside the archive: a damaged count is refused before
    // anything is allocated for it.
    const std::int64_t tableBytes = static_cast<std::int64_t>(mCount) * static_cast<std::int64_t>(sizeof(ZKPTableEntry));
    // The 64-bit product cannot wrap for any 32-bit count. Ten slots need 12 + 1360 = 1372 bytes.
    if (12 + tableBytes > mStream.getSize64()) {
        logMessage("ERROR: ZKP table does not fit the archive; archive not loaded.");
        return false;
    }
    std::vector<ZKPTableEntry> slots(mCount);
    if (mStream.read64(slots.data(), tableBytes) != tableBytes) {
        logMessage("ERROR: Failed to read the ZKP table; archive not loaded.");
        return false;
    }
    mTable = std::make_unique<ZKPHashTable>(std::move(slots));
    const double ms = timer.getElapsed() * 1000.0;
    logMessage(formatString("hash table loaded in %.2f", ms));
    logMessage("initHashTable done");
    return true;
}

File* ZKPReader::open(const std::string& path)
{
    if (!mTable)
        return nullptr;
    const ZKPTableEntry* entry = mTable->find(path);
    if (entry == nullptr)
        return nullptr;
    // An entry whose data lies (partly) outside the archive cannot be read.
    const std::int64_t end = static_cast<std::int64_t>(entry->offset) + static_cast<std::int64_t>(entry->size);
    // The end is summed in 64 bits, so a large offset plus size cannot wrap below the archive
    // size. The INT_MAX limit keeps getSize() and tell() within an int.
    if (end > mStream.getSize64() || entry->size > static_cast<std::uint32_t>(INT_MAX)) {
        logMessage(formatString("ERROR: ZKP entry '%s' lies outside the archive.", path.c_str()));
        return nullptr;
    }
    // The reader keeps no record of the view, so deleting it is up to the caller.
    ZKPFile* file = ZK_NEW ZKPFile(&mStream, &mMutex, entry->offset, entry->size);
    file->open(path);
    return file;
}

} // namespace ZK
