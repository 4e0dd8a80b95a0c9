/*
 * Checks the zip package reader against real archives, most of them zipped from a staging folder
 * into a temporary media root as data.zip. The reader takes its package from there unless given a
 * path, opens it at the first lookup and keeps a pool of handles: an opened file holds one until
 * it is closed or destroyed. Later tests overwrite bytes of a good archive, or build one with
 * false sizes, and watch both the results and the memory used. Reads go through a shared loop that
 * collects pieces until the file reports its end or an error. Files must be released before the
 * reader that opened them, so tests declare them after it.
 */
#include "application.h"
#include "file_system.h"
#include "lua_script_2.h"
#include "memory_manager.h"
#include "support/media_root.h"
#include "support/zip_writer.h"
#include "zip_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using ZKTest::buildZip;
using ZKTest::deflatedEntry;
using ZKTest::RawZipEntry;
using ZKTest::storedEntry;

std::string zipPath()
{
    // Joined without a separator, so the media root has to end in a slash for the archive to land
    // inside it.
    return mediaRoot + "data.zip";
}

// Zips the contents of `stage` into the media root's "data.zip".
void makeZip(const ZKTest::TempDir& stage, const std::string& options = "")
{
    // A failed assertion here returns only from this helper; the calling test goes on with
    // whatever archive is there. Recursion with -r also stores folders as entries of their own,
    // which the "/a/" lookup depends on.
    ASSERT_EQ(ZKTest::zipFolder(stage.path(), zipPath(), "-q -X -r " + options), 0);
}

// Reads until a result of zero or less and hands that result back through lastResult, so a caller
// can tell a clean end (0) from an error (negative). The text gathered before an error is still
// returned.
std::string zipReadAll(ZK::File* file, int piece, int* lastResult = nullptr)
{
    std::string out;
    std::string buffer(static_cast<size_t>(piece), '\0');
    int got;
    while ((got = file->read(buffer.data(), piece)) > 0) {
        out.append(buffer.data(), static_cast<size_t>(got));
        // The position must equal the uncompressed bytes handed out so far, whatever the entry's
        // compression.
        EXPECT_EQ(file->tell(), static_cast<int>(out.size()));
    }
    if (lastResult)
        *lastResult = got;
    return out;
}

// Gives compressible bytes that still show misplaced blocks: the 11-character text repeats, and
// its letters shift by 0, 1 or 2 from one 4096-byte block to the next. Byte 4096 takes letter 4096
// % 11 = 4, 'r', shifted by 1 to 's'.
std::string zipPattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>("zip reader "[i % 11] + (i / 4096) % 3);
    return bytes;
}

class ZipReaderTest : public testing::Test
{
protected:
    ZKTest::TempMediaRoot mRoot;
    ZKTest::TempDir mStage;
};

TEST_F(ZipReaderTest, EntriesAreFoundByExactNameWithoutTheLeadingSlash)
{
    mStage.write("a/b.txt", "inside a");
    mStage.write("Top.txt", "top");
    makeZip(mStage);
    ZK::ZipReader reader;
    struct Case
    {
        const char* path;
        const char* bytes; // null: not found
    } cases[] = {
        {"/a/b.txt", "inside a"}, {"a/b.txt", "inside a"}, {"/A/B.txt", nullptr}, {"/top.txt", nullptr},
        {"/Top.txt", "top"},      {"//Top.txt", nullptr},  {"/a/", ""},           {"/missing", nullptr},
    };
    // Exactly one leading slash is optional: "a/b.txt" is found, "//Top.txt" is not. Letter case
    // must match, and a folder entry opens as an empty file, so an empty result differs from a
    // null one.
    for (const Case& c : cases) {
        std::unique_ptr<ZK::File> file(reader.open(c.path));
        ASSERT_EQ(file != nullptr, c.bytes != nullptr) << c.path;
        if (file) {
            EXPECT_EQ(zipReadAll(file.get(), 4096), c.bytes) << c.path;
        }
    }
}

TEST_F(ZipReaderTest, PiecesAddUpToTheUncompressedSize)
{
    const std::string bytes = zipPattern(100000);
    mStage.write("big.bin", bytes);
    // The options cover the default compression, stored data (-0) and forced zip64 records (-fz);
    // the reader has to give the same bytes and size for each.
    for (const char* options : {"", "-0", "-fz"}) {
        SCOPED_TRACE(options);
        // The zip tool updates an archive that already exists, so the previous round's file has to
        // go first.
        std::remove(zipPath().c_str());
        makeZip(mStage, options);
        ZK::ZipReader reader;
        std::unique_ptr<ZK::File> file(reader.open("/big.bin"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getSize(), 100000);
        // Starts at a value that a clean end never gives, so the 0 expected below must come from
        // the last read. As 100000 is no multiple of 4096, at least one piece is shorter than the
        // buffer.
        int last = -1;
        EXPECT_TRUE(zipReadAll(file.get(), 4096, &last) == bytes);
        EXPECT_EQ(last, 0);
        EXPECT_EQ(file->tell(), 100000);
    }
}

TEST_F(ZipReaderTest, HandlesAreReusedAndNeverLost)
{
    mStage.write("one.txt", "1");
    mStage.write("two.txt", "2");
    makeZip(mStage);
    ZK::ZipReader reader;
    // The package is opened by this lookup although the name is absent, which leaves one idle
    // handle in the pool.
    EXPECT_EQ(reader.open("/absent"), nullptr);
    ASSERT_TRUE(reader.isOpened());
    EXPECT_EQ(reader.getPoolSize(), 1);
    EXPECT_EQ(reader.open("/absent"), nullptr);
    EXPECT_EQ(reader.getPoolSize(), 1) << "a failed lookup gives its handle back";
    {
        // The first file takes the idle handle and the second needs a new one, so the pool is
        // empty while two handles are in use.
        std::unique_ptr<ZK::File> one(reader.open("/one.txt"));
        std::unique_ptr<ZK::File> two(reader.open("/two.txt"));
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(reader.getPoolSize(), 0);
        EXPECT_EQ(zipReadAll(one.get(), 10), "1");
        EXPECT_EQ(zipReadAll(two.get(), 10), "2");
        // Closing by hand returns the handle at once, before the object is destroyed.
        one->close();
        EXPECT_EQ(reader.getPoolSize(), 1);
        EXPECT_EQ(one->read(nullptr, 0), -1) << "a closed file reads nothing";
    }
    // Leaving the scope returned only the second file's handle. The first had already given its
    // own back, and returning it twice would make the count 3.
    EXPECT_EQ(reader.getPoolSize(), 2);
    std::unique_ptr<ZK::File> again(reader.open("/one.txt"));
    EXPECT_EQ(reader.getPoolSize(), 1);
}

TEST_F(ZipReaderTest, MissingPackageIsTriedAgainAtTheNextOpen)
{
    ZK::ZipReader reader;
    // There is no data.zip yet. The failure must not be remembered, or the package written below
    // would stay invisible to this reader.
    EXPECT_EQ(reader.open("/late.txt"), nullptr);
    EXPECT_FALSE(reader.isOpened());
    mStage.write("late.txt", "arrived");
    makeZip(mStage);
    std::unique_ptr<ZK::File> file(reader.open("/late.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(zipReadAll(file.get(), 64), "arrived");
}

void patchFile(const std::string& path, size_t at, const std::string& bytes)
{
    // Mode "r+b" overwrites bytes in place and keeps the rest of the file; "wb" would empty it
    // first.
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, static_cast<long>(at), SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Zip fields are little-endian, so the lowest byte goes first: 60000 is 0xEA60 and becomes 60 EA
// 00 00.
std::string le32(std::uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

TEST_F(ZipReaderTest, DamagedPackagesGiveClearResults)
{
    const std::string text = zipPattern(50000);
    mStage.write("entry.txt", text);
    makeZip(mStage);
    const std::string good = ZKTest::readWholeFile(zipPath());
    // The one entry's local header: name length at 26, extra length at 28.
    const size_t nameLength = static_cast<unsigned char>(good[26]) | (static_cast<unsigned char>(good[27]) << 8);
    const size_t extraLength = static_cast<unsigned char>(good[28]) | (static_cast<unsigned char>(good[29]) << 8);
    // The fixed part of a local header is 30 bytes, followed by the name and the extra field. For
    // "entry.txt" (9 bytes) and no extra field the data starts at 39.
    const size_t data = 30 + nameLength + extraLength;
    // Searching from the end finds the directory record of the single entry, even if the
    // compressed data happens to hold the same four bytes.
    const size_t central = good.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);

    {
        SCOPED_TRACE("invalid deflate block");
        // In deflate, a first byte of 0xFF announces block type 3, which the format reserves, so
        // decoding fails at the very first block.
        patchFile(zipPath(), data, "\xFF");
        ZK::ZipReader reader;
        std::unique_ptr<ZK::File> file(reader.open("/entry.txt"));
        ASSERT_NE(file, nullptr);
        int last = 0;
        zipReadAll(file.get(), 4096, &last);
        EXPECT_LT(last, 0);
        // The null buffer shows that a closed file answers before it touches its destination.
        EXPECT_EQ(file->read(nullptr, 10), -1) << "the error closed the file";
        file.reset();
        EXPECT_EQ(reader.getPoolSize(), 1);
    }
    {
        SCOPED_TRACE("declared size larger than the data");
        // The previous block damaged data.zip in place, so a fresh copy of the good archive is
        // moved over it.
        ZKTest::TempDir copy;
        copy.write("x", good);
        std::rename((copy.path() / "x").string().c_str(), zipPath().c_str());
        // The uncompressed size stands in both the directory record and the local header. Changing
        // both from 50000 to 60000 keeps them in agreement, so the entry still opens and the
        // shortage shows only while reading.
        patchFile(zipPath(), central + 24, le32(60000));
        patchFile(zipPath(), 22, le32(60000));
        ZK::FileSystem fileSystem;
        fileSystem.setFileLocation("entry", "/entry.txt", "default");
        std::unique_ptr<ZK::File> file(fileSystem.open("entry", "default"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getSize(), 60000);
        file.reset();
        char* buffer = nullptr;
        // readFile returns 0 for success and 1 for failure, and on failure the caller's pointer
        // stays null, leaving nothing to free.
        EXPECT_EQ(fileSystem.readFile(&buffer, "entry"), 1) << "a short read is not a whole file";
        EXPECT_EQ(buffer, nullptr);
    }
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut in half", good.substr(0, good.size() / 2)},
        {"no central directory", good.substr(0, central)},
        {"not a zip", std::string(5000, 'x')},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZKTest::TempDir copy;
        copy.write("x", c.bytes);
        std::rename((copy.path() / "x").string().c_str(), zipPath().c_str());
        ZK::ZipReader reader;
        std::unique_ptr<ZK::File> file(reader.open("/entry.txt"));
        // Both a null file and an opened one are accepted here. The test only requires that
        // lookup, reading and clean-up come to an end on such input.
        if (file)
            zipReadAll(file.get(), 4096);
        SUCCEED();
    }
}

// Wraps a file and notes, whenever it is read, how many bytes the tracked
// allocator holds beyond a base: a whole-file read allocates its buffer
// before it reads, so the largest note shows what that buffer cost.
class MeasuredFile : public ZK::File
{
public:
    // Takes ownership of the wrapped file, while the peak is borrowed and must outlive this
    // object. The base is copied, so it stays as it was when the entry was opened.
    MeasuredFile(ZK::File* file, std::size_t* peak, std::size_t base) : mFile(file), mPeak(peak), mBase(base) {}
    int read(void* buffer, int count) override
    {
        // Fewer bytes may be held now than at the base. The comparison then notes 0, where the
        // unsigned subtraction would wrap to a huge peak.
        const std::size_t now = ZK::MemoryManager::getInstance()->getRamBytes();
        *mPeak = std::max(*mPeak, now > mBase ? now - mBase : 0);
        return mFile->read(buffer, count);
    }
    int close() override { return mFile->close(); }
    int getSize() override { return mFile->getSize(); }
    int tell() override { return mFile->tell(); }
    bool open(const std::string& path) override { return mFile->open(path); }
    // Forwarded so that whole-file reads choose their way of allocating exactly as they would for
    // the unwrapped entry.
    bool hasCheckedSize() override { return mFile->hasCheckedSize(); }

private:
    std::unique_ptr<ZK::File> mFile;
    std::size_t* mPeak;
    std::size_t mBase;
};

// The zip package at `path` as the file system's last reader, each entry measured.
class MeasuredZipReader : public ZK::FileReader
{
public:
    MeasuredZipReader(const std::string& path, std::size_t* peak, const std::size_t* base)
        : mZip(path), mPeak(peak), mBase(base)
    {
    }
    ZK::File* open(const std::string& path) override
    {
        ZK::File* file = mZip.open(path);
        // A failed lookup stays null, so the file system does not take a wrapper around nothing
        // for a found entry.
        return file == nullptr ? nullptr : ZK_NEW MeasuredFile(file, mPeak, *mBase);
    }

private:
    ZK::ZipReader mZip;
    std::size_t* mPeak;
    // Held as a pointer because the test sets a new base before each measurement, long after this
    // reader was built; open reads the value of the moment.
    const std::size_t* mBase;
};

TEST_F(ZipReaderTest, EntriesClaimingMoreThanTheyHoldFailWithoutAllocatingTheClaim)
{
    // What a damaged directory record can claim: the largest size a read takes.
    constexpr std::uint32_t kClaim = 2147483393u;
    // Far below the claim, well above what the honest entries here need.
    constexpr std::size_t kAllowed = 2u << 20;
    const std::string good = "value = 42";
    const std::string goodDeflated = "value = 43";
    // Honest and highly compressed: a few MB from a few KB.
    const std::string zeros(4u << 20, '\0');

    std::vector<RawZipEntry> entries;
    entries.push_back(storedEntry("good.lua", good));
    // Each entry starts with honest sizes, then the fields named in its file name are overwritten.
    // The content stays at 9 bytes, so a claim can never be met.
    entries.push_back(storedEntry("stored_claims_both.lua", "value = 1"));
    entries.back().compressedSize = entries.back().uncompressedSize = kClaim;
    entries.push_back(storedEntry("stored_claims_uncompressed.lua", "value = 2"));
    entries.back().uncompressedSize = kClaim;
    entries.push_back(storedEntry("stored_claims_compressed.lua", "value = 3"));
    entries.back().compressedSize = kClaim;
    entries.push_back(deflatedEntry("deflated_claims_uncompressed.lua", "value = 4"));
    entries.back().uncompressedSize = kClaim;
    entries.push_back(deflatedEntry("deflated_claims_both.lua", "value = 5"));
    entries.back().compressedSize = entries.back().uncompressedSize = kClaim;
    entries.push_back(deflatedEntry("zeros.lua", zeros));
    entries.push_back(deflatedEntry("good_deflated.lua", goodDeflated));
    const std::string zip = buildZip(entries);
    ASSERT_LT(zip.size(), 16384u) << "a small package";
    ZKTest::TempDir outside;
    const std::string zipFile = outside.write("claims.zip", zip).string();

    // The zip reader of the file system finds no package in the media root, so
    // the measured reader appended after it is the one that opens the entries.
    ZK::MemoryManager::createInstance();
    // Both counters are declared before the file system because the measured reader keeps pointers
    // to them.
    std::size_t peak = 0;
    std::size_t base = 0;
    auto fileSystem = std::make_unique<ZK::FileSystem>();
    fileSystem->addReader(ZK_NEW MeasuredZipReader(zipFile, &peak, &base));
    // Run before each of the three ways of reading, so that memory kept from an earlier step does
    // not count against the next.
    auto startMeasuring = [&] {
        peak = 0;
        base = ZK::MemoryManager::getInstance()->getRamBytes();
    };

    struct Case
    {
        const char* id;
        const std::string* bytes; // null: the read fails
        int value;                // what the chunk sets, for the Lua reader
        bool checkedSize;         // read straight from the archive, allocated up front
    } cases[] = {
        {"good", &good, 42, true},
        {"stored_claims_both", nullptr, 0, false},
        {"stored_claims_uncompressed", nullptr, 0, false},
        {"stored_claims_compressed", nullptr, 0, false},
        {"deflated_claims_uncompressed", nullptr, 0, false},
        {"deflated_claims_both", nullptr, 0, false},
        {"zeros", &zeros, 0, false},
        {"good_deflated", &goodDeflated, 43, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string id = c.id;
        fileSystem->setFileLocation(id, "/" + id + ".lua", "default");
        // Honest data is read whole however much it is; a claim costs no more
        // than the allowance, whatever it says.
        const std::size_t limit = c.bytes != nullptr ? c.bytes->size() + kAllowed : kAllowed;

        // For "zeros" the limit is 4194304 + 2097152 = 6291456 bytes, and for a false claim it is
        // 2097152, about a thousandth of the size claimed.
        startMeasuring();
        {
            std::unique_ptr<ZK::File> file(fileSystem->open(id, "default"));
            ASSERT_NE(file, nullptr) << "the entry is listed and opens";
            // Only the honest stored entry counts as checked. Deflated entries do not, even when
            // their sizes are true, so their buffers cannot rest on the declared size.
            EXPECT_EQ(file->hasCheckedSize(), c.checkedSize);
            std::unique_ptr<char[]> data(ZK::readWholeFile(file.get()));
            ASSERT_EQ(data != nullptr, c.bytes != nullptr) << "readWholeFile";
            if (data) {
                EXPECT_TRUE(std::equal(c.bytes->begin(), c.bytes->end(), data.get()));
                // The result carries a zero byte after the content, so the buffer is one byte
                // longer than the entry.
                EXPECT_EQ(data[c.bytes->size()], '\0');
            }
        }
        EXPECT_LE(peak, limit) << "readWholeFile";

        startMeasuring();
        char* buffer = nullptr;
        EXPECT_EQ(fileSystem->readFile(&buffer, id), c.bytes != nullptr ? 0 : 1) << "readFile";
        EXPECT_EQ(buffer != nullptr, c.bytes != nullptr);
        if (buffer != nullptr && c.bytes != nullptr) {
            EXPECT_TRUE(std::equal(c.bytes->begin(), c.bytes->end(), buffer));
        }
        delete[] buffer;
        EXPECT_LE(peak, limit) << "readFile";

        startMeasuring();
        ZK::LuaScript script;
        // The "zeros" entry must load as well, but it sets no variable; its expected value of 0
        // skips the look-up below.
        EXPECT_EQ(script.load(id, "default"), c.bytes != nullptr) << "LuaScript::load";
        if (c.bytes == nullptr) {
            EXPECT_EQ(script.getLoadError(), "the file could not be read");
        } else if (c.value != 0) {
            int value = 0;
            EXPECT_TRUE(script.getInt("value", &value));
            EXPECT_EQ(value, c.value);
        }
        EXPECT_LE(peak, limit) << "LuaScript::load";
    }
    // Released by hand while the memory manager still exists; at the end of the scope it would go
    // only after the manager was destroyed.
    fileSystem.reset();
    ZK::MemoryManager::destroyInstance();
}

TEST(ZipReaderConcurrencyTest, ThreadsReadTheirOwnEntries)
{
    ZKTest::TempMediaRoot root;
    ZKTest::TempDir stage;
    std::vector<std::string> contents;
    for (int i = 0; i < 4; ++i) {
        // The contents differ in length and in their last digit, from 60001 bytes ending in 0 to
        // 63001 ending in 3, so data from another thread's entry cannot pass as its own.
        contents.push_back(zipPattern(60000 + 1000 * static_cast<size_t>(i)) + std::to_string(i));
        stage.write("f" + std::to_string(i), contents.back());
    }
    makeZip(stage);
    ZK::ZipReader reader;
    // The location map is built by the first open, as under the file system's lock.
    ASSERT_EQ(reader.open("/none"), nullptr);
    // Covers only the lookups. Reading, and the closing that returns a handle to the pool, happen
    // outside it and overlap between threads.
    ZK::Mutex openLock;
    openLock.initialize(1);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, which needs no lock in a vector of int.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 8; ++round) {
                std::unique_ptr<ZK::File> file;
                {
                    ZK::ScopedLock lock(&openLock);
                    file.reset(reader.open("/f" + std::to_string(t)));
                }
                if (file && zipReadAll(file.get(), 1500) == contents[static_cast<size_t>(t)])
                    ++good[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Read only after every thread has been joined; each must have matched its entry in all 8
    // rounds.
    EXPECT_EQ(good, std::vector<int>(4, 8));
    openLock.destroy();
}

} // namespace
