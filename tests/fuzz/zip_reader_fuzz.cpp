// Zip packages of any shape: damaged directories and data give null files or
// negative reads, never a crash; reading an entry whole allocates no more than
// the bytes it actually gives (or, for a size checked against the archive, the
// archive holds), whatever its directory record claims.
#include "alloc_operators.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "memory_manager.h"
#include "zip_reader.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Forwards to an entry and, at every read, checks what the tracked allocator
// holds beyond `base` against the bytes read so far: a whole-file read may
// start with 1 MB and double as bytes arrive, or take a checked size whole.
class BoundedFile : public ZK::File
{
public:
    BoundedFile(ZK::File* file, std::size_t base, std::size_t archiveSize)
        : mFile(file), mBase(base), mArchiveSize(archiveSize)
    {
    }
    int read(void* buffer, int count) override
    {
        const std::size_t now = ZK::MemoryManager::getInstance()->getRamBytes();
        const std::size_t held = now > mBase ? now - mBase : 0;
        const std::size_t allowed = std::max(mArchiveSize, (std::size_t{1} << 20) + 2 * mDelivered) + 64;
        if (held > allowed)
            std::abort();
        const int got = mFile->read(buffer, count);
        if (got > 0)
            mDelivered += static_cast<std::size_t>(got);
        return got;
    }
    int close() override { return mFile->close(); }
    int getSize() override { return mFile->getSize(); }
    int tell() override { return mFile->tell(); }
    bool open(const std::string& path) override { return mFile->open(path); }
    bool hasCheckedSize() override { return mFile->hasCheckedSize(); }

private:
    ZK::File* mFile;
    std::size_t mBase;
    std::size_t mArchiveSize;
    std::size_t mDelivered = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ZK::MemoryManager::hasInstance())
        ZK::MemoryManager::createInstance();
    const std::string path = ZKFuzz::writeInput("data.zip", data, size);
    // The entry names, listed with minizip itself.
    std::vector<std::string> names;
    if (unzFile handle = unzOpen64(path.c_str())) {
        int status = unzGoToFirstFile(handle);
        while (status == UNZ_OK && names.size() < 32) {
            char name[256] = {};
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(handle, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            names.push_back("/" + std::string(name));
            status = unzGoToNextFile(handle);
        }
        unzClose(handle);
    }
    names.push_back("/absent");
    ZK::ZipReader reader(path);
    char buffer[4096];
    for (const std::string& name : names) {
        std::unique_ptr<ZK::File> file(reader.open(name));
        if (!file)
            continue;
        // Bounded: a damaged entry may claim more than it holds.
        for (int total = 0; total < (1 << 22);) {
            const int got = file->read(buffer, sizeof(buffer));
            if (got <= 0)
                break;
            total += got;
        }
        // The same entry read whole, as the content loaders read it.
        std::unique_ptr<ZK::File> again(reader.open(name));
        if (!again)
            continue;
        BoundedFile bounded(again.get(), ZK::MemoryManager::getInstance()->getRamBytes(), size);
        std::unique_ptr<char[]> whole(ZK::readWholeFile(&bounded));
        if (whole && whole[again->getSize()] != '\0')
            std::abort();
    }
    return 0;
}
