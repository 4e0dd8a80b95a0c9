/*
 * Checks how a resource id and a package name become file bytes. The index behind that lookup is
 * filled from Lua lists by loadLocations or entry by entry with setFileLocation, and open then
 * takes the path from a pack, a zip or a loose file. Tests stage content in a temporary media root
 * first, build a ZK::FileSystem over it, and compare what they read with what they wrote.
 * readResource asks FileSystem::getInstance, so the object a test has just built must be the one
 * that call returns. Later tests cover fatal list errors and reading from several threads.
 */
#include "file_system.h"
#include "support/fatal_answer.h"
#include "support/media_root.h"
#include "support/zkp_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// A linear congruential generator fills the string, so equal size and seed give equal bytes on
// each run and a mismatch can be reproduced. The unsigned arithmetic wraps by definition, which
// makes the overflow in the multiplication harmless.
std::string binaryBytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned state = seed;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so bits 16 to 23 are used.
        // With seed 0 the first state is 12345, which is below 65536, and the first byte is
        // therefore 0.
        bytes[i] = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Reads a whole file in pieces of `piece` bytes, checking tell() on the way.
std::string readAll(ZK::File* file, int piece = 4096)
{
    std::string out;
    std::string buffer(static_cast<size_t>(piece), '\0');
    for (;;) {
        // A short read is accepted and the loop goes on until read returns 0. If reads fill the
        // buffer, 70000 bytes arrive as 17 pieces of 4096, one of 368 and then the final 0.
        const int got = file->read(buffer.data(), piece);
        if (got <= 0) {
            // A negative result also ends the loop, but it counts as a failure instead of passing
            // for the end of the file.
            EXPECT_EQ(got, 0);
            break;
        }
        out.append(buffer.data(), static_cast<size_t>(got));
        // The position is compared with the total read so far, so the file must be passed in at
        // its start.
        EXPECT_EQ(file->tell(), static_cast<int>(out.size()));
    }
    return out;
}

// A failed open gives the text "<null>", which keeps an absent resource apart from an empty one,
// whose result is "". The unique_ptr deletes the file that open returns.
std::string readResource(const std::string& id, const std::string& package)
{
    std::unique_ptr<ZK::File> file(ZK::FileSystem::getInstance()->open(id, package));
    if (!file)
        return "<null>";
    EXPECT_GE(file->getSize(), 0);
    const std::string bytes = readAll(file.get());
    EXPECT_EQ(static_cast<int>(bytes.size()), file->getSize()) << id;
    return bytes;
}

// Each inner table begins with the path of a package file. The order of the entries matters,
// because a later package file can replace an id set by an earlier one.
const char* const kFileList = R"(
directories = {
  main = { { "/packages/default.lua" }, { "/packages/en.lua" } },
  extra = { { "/packages/extra.lua" }, { "/packages/missing.lua" } },
}
)";

// Two entries are special: empty.txt exists with no content, and not_there.txt is listed but never
// written.
const char* const kDefaultPackage = R"(
name = "default"
filelist = {
  { name = "title_txt", filename = "/text/title_default.txt" },
  { name = "only_default_txt", filename = "/text/only_default.txt" },
  { name = "overridden_txt", filename = "/text/first.txt" },
  { name = "empty_txt", filename = "/text/empty.txt" },
  { name = "listed_nowhere_txt", filename = "/text/not_there.txt" },
}
)";

// Only title_txt is present here, so any other id asked of "en" has to come from "default".
const char* const kEnPackage = R"(
name = "en"
filelist = {
  { name = "title_txt", filename = "/text/title_en.txt" },
}
)";

// The name is "default" again, so this entry lands in the same package as those of default.lua and
// competes for overridden_txt.
const char* const kExtraPackage = R"(
name = "default"
filelist = {
  { name = "overridden_txt", filename = "/text/second.txt" },
}
)";

class FileSystemTest : public testing::Test
{
protected:
    // Files that are listed but not written here, packages/missing.lua and text/not_there.txt,
    // must stay absent because tests expect them to be.
    void writeContent()
    {
        mRoot.write("filelist.lua", kFileList);
        mRoot.write("packages/default.lua", kDefaultPackage);
        mRoot.write("packages/en.lua", kEnPackage);
        mRoot.write("packages/extra.lua", kExtraPackage);
        mRoot.write("text/title_default.txt", "default title");
        mRoot.write("text/title_en.txt", "English title");
        mRoot.write("text/only_default.txt", "only in default");
        mRoot.write("text/first.txt", "first");
        mRoot.write("text/second.txt", "second");
        mRoot.write("text/empty.txt", "");
    }

    // The directories must be set before loadLocations, which reads them to decide which package
    // files to load. Call writeContent first, since the lists are read here.
    void createFileSystem(const std::vector<std::string>& directories)
    {
        mFileSystem = std::make_unique<ZK::FileSystem>();
        mFileSystem->setContentDirectories(directories);
        mFileSystem->loadLocations();
    }

    // Members are destroyed in reverse order, so the file system goes before the folder it reads
    // from.
    ZKTest::TempMediaRoot mRoot;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
};

TEST_F(FileSystemTest, LocalizationFallsBackToDefault)
{
    writeContent();
    createFileSystem({"main", "extra"});
    // No language has been set yet, and the test expects "en" to be the one in use at this point.
    EXPECT_EQ(readResource("title_txt", "localization"), "English title");
    // No package is named "de", so the localized lookup has to fall through to "default".
    mFileSystem->setCurrentLanguage("de");
    EXPECT_EQ(readResource("title_txt", "localization"), "default title");
    EXPECT_EQ(readResource("title_txt", "default"), "default title");
    EXPECT_EQ(readResource("title_txt", "en"), "English title");
    // The fallback applies to ordinary package names too, even to one that does not exist.
    for (const char* package : {"default", "localization", "en", "no_such_package"})
        EXPECT_EQ(readResource("only_default_txt", package), "only in default") << package;
    EXPECT_EQ(readResource("no_such_id", "default"), "<null>");
    EXPECT_EQ(readResource("no_such_id", "localization"), "<null>");
    EXPECT_EQ(readResource("listed_nowhere_txt", "default"), "<null>") << "listed, but no reader finds it";
}

TEST_F(FileSystemTest, IndexFollowsTheFileList)
{
    writeContent();
    createFileSystem({"main", "extra"});
    // Later package files override the same id; each package file is listed
    // under its own path; a package file that does not load adds nothing.
    EXPECT_EQ(readResource("overridden_txt", "default"), "second");
    EXPECT_EQ(mFileSystem->getFileLocation("default", "/packages/en.lua"), "/packages/en.lua");
    // hasFile looks at the index alone: this path is listed, though no such file is on disk.
    EXPECT_TRUE(mFileSystem->hasFile("default", "/packages/missing.lua"));
    EXPECT_TRUE(mFileSystem->hasFile("en", "title_txt"));
    EXPECT_FALSE(mFileSystem->hasFile("en", "only_default_txt")) << "hasFile does not fall back";

    // Running it again gives the same index; run-time entries are gone.
    mFileSystem->setFileLocation("added_txt", "/text/first.txt", "default");
    EXPECT_EQ(readResource("added_txt", "default"), "first");
    mFileSystem->loadLocations();
    EXPECT_FALSE(mFileSystem->hasFile("default", "added_txt"));
    EXPECT_EQ(readResource("overridden_txt", "default"), "second");
    EXPECT_EQ(readResource("title_txt", "localization"), "English title");

    // The directories are taken in the order the platform lists them.
    mFileSystem->setContentDirectories({"extra", "main"});
    mFileSystem->loadLocations();
    // extra.lua now sets overridden_txt to second.txt first, and default.lua then replaces it with
    // first.txt.
    EXPECT_EQ(readResource("overridden_txt", "default"), "first");
}

TEST_F(FileSystemTest, WithoutContentDirectoriesOnlyTheBuiltInEntriesRemain)
{
    writeContent();
    mRoot.write("config.lua", "config = {}");
    // The index is filled once before the directories are emptied, so the checks below also show
    // that a reload drops the old entries.
    createFileSystem({"main"});
    mFileSystem->setContentDirectories({});
    mFileSystem->loadLocations();
    EXPECT_FALSE(mFileSystem->hasFile("default", "title_txt"));
    mFileSystem->clearContentDirectories();
    mFileSystem->loadLocations();
    EXPECT_FALSE(mFileSystem->hasFile("default", "title_txt"));
    // These two entries come from no list, and they survive a load without directories.
    EXPECT_EQ(mFileSystem->getFileLocation("default", "config"), "/config.lua");
    EXPECT_EQ(mFileSystem->getFileLocation("default", "filelist.lua"), "/filelist.lua");
    EXPECT_EQ(readResource("config", "default"), "config = {}");
}

TEST_F(FileSystemTest, ReadFileHandsOverATerminatedBuffer)
{
    writeContent();
    createFileSystem({"main", "extra"});
    // readFile frees whatever the pointer holds, so it must start as null or as a buffer from an
    // earlier call.
    char* buffer = nullptr;
    ASSERT_EQ(mFileSystem->readFile(&buffer, "only_default_txt"), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "only in default");
    // The previous buffer is freed in every case (the sanitizer build checks it).
    EXPECT_EQ(mFileSystem->readFile(&buffer, "empty_txt"), 1);
    // An empty file reports 1 and a null buffer, just like an unknown id, so a caller cannot tell
    // the two apart from this call.
    EXPECT_EQ(buffer, nullptr);
    // This fills the buffer again, so that the failing call after it has something to free.
    ASSERT_EQ(mFileSystem->readFile(&buffer, "overridden_txt"), 0);
    EXPECT_EQ(mFileSystem->readFile(&buffer, "no_such_id"), 1);
    EXPECT_EQ(buffer, nullptr);
    // readFile reads package "default" only.
    ASSERT_EQ(mFileSystem->readFile(&buffer, "title_txt"), 0);
    EXPECT_STREQ(buffer, "default title");
    // The last buffer belongs to the caller and is an array, hence delete[].
    delete[] buffer;
}

TEST_F(FileSystemTest, LooseFilesFallBackToTheBarePath)
{
    ZKTest::TempDir outside;
    outside.write("elsewhere.txt", "outside the media root");
    mFileSystem = std::make_unique<ZK::FileSystem>();
    // The entry holds a full path outside the media root, which is found only when the path is
    // tried as it stands.
    mFileSystem->setFileLocation("elsewhere_txt", (outside.path() / "elsewhere.txt").string(), "default");
    EXPECT_EQ(readResource("elsewhere_txt", "default"), "outside the media root");
    // A folder is not a file.
    mRoot.write("folder/inside.txt", "x");
    mFileSystem->setFileLocation("folder", "/folder", "default");
    EXPECT_EQ(readResource("folder", "default"), "<null>");
}

// The same resources stored in the pack, in the zip package (stored, deflated,
// Zip64) and as loose files read back byte for byte; where several hold a path
// the pack wins over the zip, and the zip over the loose file.
struct Resource
{
    std::string id;
    // Begins with a slash, as index paths do; stageResources relies on that.
    std::string path;
    std::string bytes;
};

std::vector<Resource> sampleResources()
{
    // The samples cover a size above 65535, highly compressible data, an empty file, nested
    // folders and a name outside ASCII. Their order matters to the pack test, which picks them by
    // even index.
    return {
        {"small_txt", "/small.txt", "a few bytes of text\n"},
        {"binary_bin", "/data/binary.bin", binaryBytes(70000, 7)},
        {"repetitive_raw", "/data/repetitive.raw", std::string(300000, 'z')},
        {"empty_bin", "/empty.bin", ""},
        {"deep_lua", "/deep/er/still/names.lua", "names = { 'x', 'y' }\n"},
        {"unicode_txt", "/ünïcødé/文字.txt", "UTF-8 names"},
    };
}

void stageResources(const ZKTest::TempDir& dir, const std::vector<Resource>& resources, const std::string& tag)
{
    // With an empty tag each file gets its own bytes, otherwise all get the tag, including the
    // empty one. Dropping the first character turns "/data/binary.bin" into "data/binary.bin", a
    // name relative to the folder.
    for (const Resource& r : resources)
        dir.write(r.path.substr(1), tag.empty() ? r.bytes : tag);
}

TEST_F(FileSystemTest, EveryReaderReadsTheSameBytes)
{
    const std::vector<Resource> resources = sampleResources();
    // In the zip options, -r descends into folders, -0 stores without compression, -n .raw stores
    // only that suffix, and -fz forces Zip64 records.
    struct Variant
    {
        const char* name;
        const char* zipOptions; // null: not a zip
        bool pack;
    } variants[] = {
        {"loose files", nullptr, false},
        {"pack", nullptr, true},
        {"zip, deflated with .raw stored", "-q -X -r -n .raw", false},
        {"zip, all stored", "-q -X -r -0", false},
        {"zip64", "-q -X -r -fz", false},
    };
    // Each variant gets a fresh root holding one kind of storage, so a resource cannot be served
    // by a different reader than the one named.
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        ZKTest::TempMediaRoot root;
        ZKTest::TempDir stage;
        stageResources(stage, resources, "");
        if (v.pack) {
            std::vector<ZKTest::PackEntry> entries;
            for (const Resource& r : resources)
                entries.push_back({r.path, r.bytes});
            ZKTest::writeZkpArchive(root.path().string() + "/data.zkp", entries, 11);
        } else if (v.zipOptions) {
            ASSERT_EQ(ZKTest::zipFolder(stage.path(), root.path().string() + "/data.zip", v.zipOptions), 0);
        } else {
            stageResources(root, resources, "");
        }
        // Built after the archive is in place, and destroyed before the folders at the end of the
        // pass.
        ZK::FileSystem fileSystem;
        for (const Resource& r : resources)
            fileSystem.setFileLocation(r.id, r.path, "default");
        for (const Resource& r : resources) {
            std::unique_ptr<ZK::File> file(fileSystem.open(r.id, "default"));
            ASSERT_NE(file, nullptr) << r.id;
            EXPECT_EQ(file->getSize(), static_cast<int>(r.bytes.size())) << r.id;
            // Comparing inside EXPECT_TRUE keeps a failure from printing up to 300000 bytes, as
            // EXPECT_EQ would.
            EXPECT_TRUE(readAll(file.get()) == r.bytes) << r.id;
            // At the end of the file, a request for zero bytes must return 0 even with a null
            // buffer.
            EXPECT_EQ(file->read(nullptr, 0), 0);
        }
    }
}

TEST_F(FileSystemTest, PackWinsOverZipAndZipOverLooseFiles)
{
    const std::vector<Resource> resources = sampleResources();
    ZKTest::TempDir stage;
    // The contents name their source, so the text read back shows which reader answered.
    stageResources(stage, resources, "from the zip");
    ASSERT_EQ(ZKTest::zipFolder(stage.path(), mRoot.path().string() + "/data.zip"), 0);
    stageResources(mRoot, resources, "loose");
    mRoot.write("loose_only.txt", "loose");
    // The pack holds every other resource.
    std::vector<ZKTest::PackEntry> entries;
    for (size_t i = 0; i < resources.size(); i += 2)
        entries.push_back({resources[i].path, "from the pack"});
    ZKTest::writeZkpArchive(mRoot.path().string() + "/data.zkp", entries);

    mFileSystem = std::make_unique<ZK::FileSystem>();
    for (size_t i = 0; i < resources.size(); ++i) {
        mFileSystem->setFileLocation(resources[i].id, resources[i].path, "default");
        // The pack holds indexes 0, 2 and 4. Index 2 is in all three places and reads from the
        // pack; index 3 is only in the zip and loose, so the zip answers.
        EXPECT_EQ(readResource(resources[i].id, "default"), i % 2 == 0 ? "from the pack" : "from the zip")
            << resources[i].id;
    }
    // Both archives are present but neither holds this path, so the lookup must go on to the loose
    // file.
    mFileSystem->setFileLocation("loose_only", "/loose_only.txt", "default");
    EXPECT_EQ(readResource("loose_only", "default"), "loose");
}

using FileSystemDeathTest = FileSystemTest;

// GoogleTest runs suites whose names end in DeathTest before the others, so these child processes
// start before the concurrency test creates threads. The alias gives that name to the same
// fixture.
TEST_F(FileSystemDeathTest, BrokenFileListsAreFatal)
{
    struct Case
    {
        const char* name;
        const char* fileList;    // null: no "filelist.lua"
        const char* package;     // the package file "/p.lua"
        const char* directory;
        const char* description; // a regular expression over the fatal text
    } cases[] = {
        {"missing filelist", nullptr, "", "main",
         "Description:\n  Failed to load filelist.lua\nfilelist\\.lua: the file was not found\n"
         "Looked for '/filelist\\.lua' .* in the content folder '/"},
        {"filelist syntax error", "directories = {\n", "", "main",
         "Description:\n  Failed to load filelist.lua\nfilelist\\.lua: filelist\\.lua:2: .*<eof>"},
        {"no directories", "folders = {}", "", "main",
         "Description:\n  \nfilelist\\.lua: it sets no global table 'directories'"},
        {"unknown directory", "directories = { main = { { '/p.lua' } } }", "", "other",
         "Description:\n  \nfilelist\\.lua: directories has no table 'other'"},
        {"entry not a table", "directories = { main = { '/p.lua' } }", "", "main",
         "Description:\n  \nfilelist\\.lua: item 1 of directories\\.main is not a table"},
        {"entry without a path", "directories = { main = { { {} } } }", "", "main",
         "Description:\n  \nfilelist\\.lua: item 1 of directories\\.main does not begin with a package file path"},
        {"package without name", "directories = { main = { { '/p.lua' } } }", "filelist = {}", "main",
         "Description:\n  \npackage file '/p\\.lua': it sets no string 'name'"},
        {"package without filelist", "directories = { main = { { '/p.lua' } } }", "name = 'default'", "main",
         "Description:\n  \npackage file '/p\\.lua': it sets no table 'filelist'"},
        {"package entry without filename", "directories = { main = { { '/p.lua' } } }",
         "name = 'default' filelist = { { name = 'a', filename = '/a' }, { name = 'x' } }", "main",
         "Description:\n  \npackage file '/p\\.lua': item 2 of filelist lacks the string 'name' or 'filename'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZKTest::TempMediaRoot root;
        if (c.fileList)
            root.write("filelist.lua", c.fileList);
        // Written in all cases; an empty package is a valid Lua chunk, and most cases fail before
        // it is loaded.
        root.write("p.lua", c.package);
        // The block runs in a child process, so its exit leaves the test running. The answer to
        // the fatal message must be set up before loadLocations, and returning normally from the
        // block fails the check.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                ZK::FileSystem fileSystem;
                fileSystem.setContentDirectories({c.directory});
                fileSystem.loadLocations();
            },
            testing::ExitedWithCode(255), c.description);
    }
}

TEST(FileSystemConcurrencyTest, ThreadsReadFromEveryReaderAtOnce)
{
    ZKTest::TempMediaRoot root;
    std::vector<ZKTest::PackEntry> packed;
    ZKTest::TempDir stage;
    std::vector<Resource> resources;
    for (int i = 0; i < 12; ++i) {
        const std::string path = "/file" + std::to_string(i) + ".bin";
        // The sizes run from 20000 to 30967 bytes and each seed differs, so bytes from the wrong
        // file would show as a mismatch.
        resources.push_back({"id" + std::to_string(i), path, binaryBytes(20000 + 997 * i, i)});
        // The remainder picks one home per file: 0, 3, 6 and 9 go to the pack, 1, 4, 7 and 10 to
        // the zip, the rest stay loose. No path is held twice, so precedence plays no part.
        if (i % 3 == 0)
            packed.push_back({path, resources.back().bytes});
        else if (i % 3 == 1)
            stage.write(path.substr(1), resources.back().bytes);
        else
            root.write(path.substr(1), resources.back().bytes);
    }
    ZKTest::writeZkpArchive(root.path().string() + "/data.zkp", packed);
    ASSERT_EQ(ZKTest::zipFolder(stage.path(), root.path().string() + "/data.zip"), 0);
    // All locations are set before the threads start; from then on the threads only open and read.
    ZK::FileSystem fileSystem;
    for (const Resource& r : resources)
        fileSystem.setFileLocation(r.id, r.path, "default");

    // Shared by all threads, hence atomic; the threads count here and leave the assertion to the
    // main thread.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while threads run. The rest is captured by
        // reference, which holds because the threads are joined before those locals end.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                for (size_t k = 0; k < resources.size(); ++k) {
                    // Threads start at indexes 0, 5, 10 and 3, so the first opens already touch
                    // the pack, the loose files and the zip. Each round still visits all 12
                    // resources once.
                    const Resource& r = resources[(k + static_cast<size_t>(t) * 5) % resources.size()];
                    std::unique_ptr<ZK::File> file(fileSystem.open(r.id, "default"));
                    std::string bytes;
                    // A failed open leaves bytes empty, which counts as a mismatch because no
                    // resource here is empty.
                    if (file) {
                        std::string piece(1000, '\0');
                        int got;
                        // A read error ends the loop like the end of the file does, and then shows
                        // up as missing bytes in the comparison.
                        while ((got = file->read(piece.data(), 1000)) > 0)
                            bytes.append(piece.data(), static_cast<size_t>(got));
                    }
                    if (bytes != r.bytes)
                        ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
