/*
 * Feeds image loaders with bytes from either a content file or a memory buffer behind one
 * ImageSource interface. Image::load() and loadFromMemory() each wrap their input in a source that
 * lives for the one call and pass it to loadFrom(), which the concrete image type implements.
 * readFully() and readExactly() join partial reads into whole ones, the first reporting a short
 * count and the second failing.
 */
#include "image.h"

#include "file_system.h"
#include "log_system.h"
#include "report_assert.h"
#include "string_utils.h"

#include <algorithm>
#include <cstring>

namespace ZK {

MemoryImageSource::MemoryImageSource(const void* data, std::size_t size)
    : mData(static_cast<const unsigned char*>(data)), mSize(size)
{
}

int MemoryImageSource::read(void* destination, int count)
{
    if (count <= 0)
        return 0;
    // mPosition never exceeds mSize, so the subtraction cannot wrap; at the end of the data it
    // gives 0.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), mSize - mPosition);
    if (n > 0)
        std::memcpy(destination, mData + mPosition, n);
    mPosition += n;
    return static_cast<int>(n);
}

int MemoryImageSource::getSize()
{
    return static_cast<int>(std::min<std::size_t>(mSize, 0x7fffffff));
}

int MemoryImageSource::tell()
{
    return static_cast<int>(std::min<std::size_t>(mPosition, 0x7fffffff));
}

int readFully(ImageSource& source, void* destination, int count)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    int done = 0;
    while (done < count) {
        int n = source.read(out + done, count - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

namespace {

// The first buffer of a read whose size is only claimed; it doubles whenever
// it fills, up to the claimed size.
constexpr int kFirstUncheckedBlock = 1 << 20;

} // namespace

bool readExactly(ImageSource& source, int count, std::vector<unsigned char>& out)
{
    out.clear();
    if (count < 0)
        return false;
    // Prevents a damaged zip record that claims 2 GB from committing 2 GB
    // before the first byte arrives.
    int capacity = source.hasCheckedSize() ? count : std::min(count, kFirstUncheckedBlock);
    out.resize(static_cast<std::size_t>(capacity));
    int total = 0;
    while (total < count) {
        if (total == capacity) {
            // Comparing with count / 2 keeps the doubling from overflowing int. An unchecked claim
            // of 3000000 bytes grows as 1048576, 2097152, 3000000.
            capacity = capacity > count / 2 ? count : capacity * 2;
            out.resize(static_cast<std::size_t>(capacity));
        }
        const int got = source.read(out.data() + total, capacity - total);
        if (got <= 0)
            break;
        total += got;
    }
    if (total != count) {
        // clear() would keep the capacity; the swap gives the memory back.
        std::vector<unsigned char>().swap(out);
        return false;
    }
    return true;
}

namespace {

// A content file of the file system; closed when the source goes.
class FileImageSource : public ImageSource
{
public:
    explicit FileImageSource(File* file) : mFile(file) {}
    int read(void* destination, int count) override { return mFile->read(destination, count); }
    int getSize() override { return mFile->getSize(); }
    int tell() override { return mFile->tell(); }
    bool hasCheckedSize() override { return mFile->hasCheckedSize(); }

private:
    std::unique_ptr<File> mFile;
};

} // namespace

std::unique_ptr<ImageSource> openImageSource(const std::string& name, const std::string& package)
{
    // Without a file system every name counts as missing, which load() turns into the fatal error.
    if (!FileSystem::hasInstance())
        return nullptr;
    File* file = FileSystem::getInstance()->open(name, package);
    if (file == nullptr)
        return nullptr;
    return std::make_unique<FileImageSource>(file);
}

void imageFileNotFound(const std::string& name, const std::string& package)
{
    ZK_FATAL(formatString("ERROR: file '%s' not found in package '%s'", name.c_str(), package.c_str()));
}

int readImageMagic(const std::string& name, const std::string& package, unsigned char* out, int count,
                   bool missingIsFatal)
{
    std::unique_ptr<ImageSource> source = openImageSource(name, package);
    if (!source) {
        if (missingIsFatal)
            imageFileNotFound(name, package);
        return -1;
    }
    // A file shorter than count gives a smaller number, so the caller must check it before using
    // the bytes.
    return readFully(*source, out, count);
}

int Image::load(const std::string& name, const std::string& package)
{
    std::unique_ptr<ImageSource> source = openImageSource(name, package);
    if (!source)
        imageFileNotFound(name, package);
    // Reached only with a source, since imageFileNotFound() does not return.
    return loadFrom(*source, name);
}

int Image::loadFromMemory(const void* data, std::size_t size, const std::string& name)
{
    // The source keeps only the pointer, so data must stay valid until loadFrom() returns.
    MemoryImageSource source(data, size);
    return loadFrom(source, name);
}

// Index 3 copies palette bytes 12 to 15. The palette must reach the highest index used, and rgba,
// which needs count * 4 bytes, must not overlap the inputs.
void expandPalette(const unsigned char* palette, const unsigned char* indices, std::size_t count,
                   unsigned char* rgba)
{
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(rgba + i * 4, palette + indices[i] * 4, 4);
}

void logImageFailure(const char* kind, const std::string& name)
{
    logMessage(formatString("Failed to load %s image %s", kind, name.c_str()), 1);
}

} // namespace ZK
