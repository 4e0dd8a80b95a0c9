#include "application.h"
#include "file_system.h"
#include "support/media_root.h"
#include "zip_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

std::string zipPath()
{
    return mediaRoot + "data.zip";
}

// Zips the contents of `stage` into the media root's "data.zip".
void makeZip(const ZKTest::TempDir& stage, const std::string& options = "")
{
    ASSERT_EQ(ZKTest::zipFolder(stage.path(), zipPath(), "-q -X -r " + options), 0);
}

std::string readAll(ZK::File* file, int piece, int* lastResult = nullptr)
{
    std::string out;
    std::string buffer(static_cast<size_t>(piece), '\0');
    int got;
    while ((got = file->read(buffer.data(), piece)) > 0) {
        out.append(buffer.data(), static_cast<size_t>(got));
        EXPECT_EQ(file->tell(), static_cast<int>(out.size()));
    }
    if (lastResult)
        *lastResult = got;
    return out;
}

std::string pattern(size_t size)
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
    for (const Case& c : cases) {
        std::unique_ptr<ZK::File> file(reader.open(c.path));
        ASSERT_EQ(file != nullptr, c.bytes != nullptr) << c.path;
        if (file) {
            EXPECT_EQ(readAll(file.get(), 4096), c.bytes) << c.path;
        }
    }
}

TEST_F(ZipReaderTest, PiecesAddUpToTheUncompressedSize)
{
    const std::string bytes = pattern(100000);
    mStage.write("big.bin", bytes);
    for (const char* options : {"", "-0", "-fz"}) {
        SCOPED_TRACE(options);
        std::remove(zipPath().c_str());
        makeZip(mStage, options);
        ZK::ZipReader reader;
        std::unique_ptr<ZK::File> file(reader.open("/big.bin"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getSize(), 100000);
        int last = -1;
        EXPECT_TRUE(readAll(file.get(), 4096, &last) == bytes);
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
    EXPECT_EQ(reader.open("/absent"), nullptr);
    ASSERT_TRUE(reader.isOpened());
    EXPECT_EQ(reader.getPoolSize(), 1);
    EXPECT_EQ(reader.open("/absent"), nullptr);
    EXPECT_EQ(reader.getPoolSize(), 1) << "a failed lookup gives its handle back";
    {
        std::unique_ptr<ZK::File> one(reader.open("/one.txt"));
        std::unique_ptr<ZK::File> two(reader.open("/two.txt"));
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(reader.getPoolSize(), 0);
        EXPECT_EQ(readAll(one.get(), 10), "1");
        EXPECT_EQ(readAll(two.get(), 10), "2");
        one->close();
        EXPECT_EQ(reader.getPoolSize(), 1);
        EXPECT_EQ(one->read(nullptr, 0), -1) << "a closed file reads nothing";
    }
    EXPECT_EQ(reader.getPoolSize(), 2);
    std::unique_ptr<ZK::File> again(reader.open("/one.txt"));
    EXPECT_EQ(reader.getPoolSize(), 1);
}

TEST_F(ZipReaderTest, MissingPackageIsTriedAgainAtTheNextOpen)
{
    ZK::ZipReader reader;
    EXPECT_EQ(reader.open("/late.txt"), nullptr);
    EXPECT_FALSE(reader.isOpened());
    mStage.write("late.txt", "arrived");
    makeZip(mStage);
    std::unique_ptr<ZK::File> file(reader.open("/late.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file.get(), 64), "arrived");
}

void patchFile(const std::string& path, size_t at, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, static_cast<long>(at), SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string le32(std::uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

TEST_F(ZipReaderTest, DamagedPackagesGiveClearResults)
{
    const std::string text = pattern(50000);
    mStage.write("entry.txt", text);
    makeZip(mStage);
    const std::string good = ZKTest::readWholeFile(zipPath());
    // The one entry's local header: name length at 26, extra length at 28.
    const size_t nameLength = static_cast<unsigned char>(good[26]) | (static_cast<unsigned char>(good[27]) << 8);
    const size_t extraLength = static_cast<unsigned char>(good[28]) | (static_cast<unsigned char>(good[29]) << 8);
    const size_t data = 30 + nameLength + extraLength;
    const size_t central = good.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);

    {
        SCOPED_TRACE("invalid deflate block");
        patchFile(zipPath(), data, "\xFF");
        ZK::ZipReader reader;
        std::unique_ptr<ZK::File> file(reader.open("/entry.txt"));
        ASSERT_NE(file, nullptr);
        int last = 0;
        readAll(file.get(), 4096, &last);
        EXPECT_LT(last, 0);
        EXPECT_EQ(file->read(nullptr, 10), -1) << "the error closed the file";
        file.reset();
        EXPECT_EQ(reader.getPoolSize(), 1);
    }
    {
        SCOPED_TRACE("declared size larger than the data");
        ZKTest::TempDir copy;
        copy.write("x", good);
        std::rename((copy.path() / "x").string().c_str(), zipPath().c_str());
        patchFile(zipPath(), central + 24, le32(60000));
        patchFile(zipPath(), 22, le32(60000));
        ZK::FileSystem fileSystem;
        fileSystem.setFileLocation("entry", "/entry.txt", "default");
        std::unique_ptr<ZK::File> file(fileSystem.open("entry", "default"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getSize(), 60000);
        file.reset();
        char* buffer = nullptr;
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
        if (file)
            readAll(file.get(), 4096);
        SUCCEED();
    }
}

TEST(ZipReaderConcurrencyTest, ThreadsReadTheirOwnEntries)
{
    ZKTest::TempMediaRoot root;
    ZKTest::TempDir stage;
    std::vector<std::string> contents;
    for (int i = 0; i < 4; ++i) {
        contents.push_back(pattern(60000 + 1000 * static_cast<size_t>(i)) + std::to_string(i));
        stage.write("f" + std::to_string(i), contents.back());
    }
    makeZip(stage);
    ZK::ZipReader reader;
    // The location map is built by the first open, as under the file system's lock.
    ASSERT_EQ(reader.open("/none"), nullptr);
    ZK::Mutex openLock;
    openLock.initialize(1);
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 8; ++round) {
                std::unique_ptr<ZK::File> file;
                {
                    ZK::ScopedLock lock(&openLock);
                    file.reset(reader.open("/f" + std::to_string(t)));
                }
                if (file && readAll(file.get(), 1500) == contents[static_cast<size_t>(t)])
                    ++good[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good, std::vector<int>(4, 8));
    openLock.destroy();
}

} // namespace
