/*
 * Reads loose files through a binary stream, looking under the media root first and then at the
 * path as given. LocalFile measures the size once in open(), and its int methods wrap or clamp
 * 64-bit values. Reads and seeks clear the stream's end-of-file state, so a file read to its end
 * can be used again without reopening.
 */
#include "local_reader.h"

#include "alloc_operators.h"
#include "application.h"
#include "file_system_posix.h"

#include <climits>

namespace ZK {

LocalFile::~LocalFile()
{
    close();
}

bool LocalFile::open(const std::string& path)
{
    close();
    // Opening a directory as a stream can succeed on POSIX systems, so the type is checked
    // beforehand.
    if (!isRegularFile(path))
        return false;
    mStream.open(path, std::ios::in | std::ios::binary);
    if (!mStream.is_open())
        return false;
    mStream.seekg(0, std::ios::end);
    const std::streamoff end = mStream.tellg();
    mStream.seekg(0, std::ios::beg);
    if (end < 0 || !mStream) {
        close();
        return false;
    }
    mSize = static_cast<std::int64_t>(end);
    return true;
}

int LocalFile::read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    // The result is at most count, so it fits an int; -1 for a failed stream passes through.
    const std::int64_t n = read64(buffer, count);
    return static_cast<int>(n);
}

std::int64_t LocalFile::read64(void* buffer, std::int64_t count)
{
    if (!mStream.is_open())
        return -1;
    if (count <= 0)
        return 0;
    mStream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    const std::streamsize got = mStream.gcount();
    // Tested before clear(), which would wipe the error. A short read is no error: asking for 16
    // bytes with 10 left returns 10.
    if (mStream.bad())
        return -1;
    // Reaching the end sets the fail bits; the next seek or read starts afresh.
    if (!mStream)
        mStream.clear();
    return static_cast<std::int64_t>(got);
}

int LocalFile::close()
{
    if (mStream.is_open())
        mStream.close();
    mStream.clear();
    mSize = 0;
    return 0;
}

int LocalFile::getSize()
{
    // Sizes above INT_MAX are clamped; getSize64() gives the real one.
    return mSize > INT_MAX ? INT_MAX : static_cast<int>(mSize);
}

int LocalFile::tell()
{
    if (!mStream.is_open())
        return 0;
    const std::streamoff position = mStream.tellg();
    if (position < 0)
        return 0;
    return position > INT_MAX ? INT_MAX : static_cast<int>(position);
}

int LocalFile::seek(int position)
{
    seek64(position);
    return 0;
}

void LocalFile::seek64(std::int64_t position)
{
    if (!mStream.is_open())
        return;
    // seekg() does nothing on a stream whose fail bit is set, so the state is cleared first.
    mStream.clear();
    mStream.seekg(static_cast<std::streamoff>(position), std::ios::beg);
}

File* LocalReader::open(const std::string& path)
{
    // One object serves both attempts, as open() begins by closing. The caller owns the file
    // returned.
    LocalFile* file = ZK_NEW LocalFile();
    // The listed paths begin with "/": "./media/" and "/config.lua" join as
    // "./media//config.lua", which POSIX reads as one separator.
    if (file->open(mediaRoot + path) || file->open(path))
        return file;
    delete file;
    return nullptr;
}

} // namespace ZK
