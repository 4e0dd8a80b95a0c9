#pragma once
#include "file_system.h"
#include "local_reader.h"
#include "mutex.h"
#include "zkp_hash_table.h"

#include <cstdint>
#include <memory>

namespace ZK {

// A view of one entry of the pack archive, read from the reader's shared stream.
class ZKPFile : public File
{
public:
    ZKPFile(LocalFile* stream, Mutex* mutex, std::uint32_t offset, std::uint32_t size);
    ~ZKPFile() override;

    // Reads at most to the end of the entry; 0 there.
    int read(void* buffer, int count) override;
    int close() override;
    int getSize() override;
    int tell() override;
    // The reader opens only entries that lie inside the archive.
    bool hasCheckedSize() override { return true; }
    // Marks the view open; the reader has already placed it.
    bool open(const std::string& path) override;
    // The position becomes `position` clamped to 0 .. size - 1. Returns 0.
    int seek(int position);

private:
    LocalFile* mStream;
    Mutex* mMutex;
    std::uint32_t mOffset;
    std::uint32_t mSize;
    std::int64_t mPosition = 0;
    bool mOpen = false;
};

// The pack archive "data.zkp" of the media root: a 12-byte header whose third
// word is the number of table slots, the table (136-byte slots, an
// open-addressing hash table of the names) and the data at the offsets it gives.
class ZKPReader : public FileReader
{
public:
    // Opens media root + "/data.zkp" and reads its table.
    ZKPReader();
    // The same for an archive at `archivePath`.
    explicit ZKPReader(const std::string& archivePath);
    ~ZKPReader() override;

    // A new view positioned at 0, or null when the archive is not loaded, the
    // path is not in its table, or the entry lies outside the archive.
    File* open(const std::string& path) override;

    bool isLoaded() const { return mTable != nullptr; }
    const ZKPHashTable* getTable() const { return mTable.get(); }
    std::uint32_t getHeaderWord(int index) const { return index == 0 ? mHeader0 : mHeader1; }

private:
    void load(const std::string& archivePath);
    bool initHashTable();

    std::unique_ptr<ZKPHashTable> mTable;
    std::uint32_t mHeader0 = 0;
    std::uint32_t mHeader1 = 0;
    std::uint32_t mCount = 0;
    LocalFile mStream;
    Mutex mMutex;
};

} // namespace ZK
