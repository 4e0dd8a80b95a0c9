#include "animationeditor/vector_stream.h"
#include "platform_config.h"
#include "save_file.h"

#include "support/platform_config_fixture.h"
#include "support/save_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

int write(const std::string& name, const std::string& payload)
{
    return writeSaveFile(name, payload.data(), static_cast<int>(payload.size()));
}

const char* const kPlatform1 = "platformCode = 1\nmodes = {}";

// The save functions over a temporary data folder under platform code 1.
class SaveFileTest : public testing::Test
{
protected:
    void SetUp() override { platform = std::make_unique<ZKTest::PlatformConfigFixture>(kPlatform1); }
    void TearDown() override { platform.reset(); }

    std::string header(const std::string& payload) const
    {
        std::string out(8, '\0');
        const uint32_t sum = computeByteSum(payload.data(), static_cast<unsigned>(payload.size()));
        const uint32_t tag = getSaveFileTag();
        for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<char>(sum >> (8 * i));
            out[4 + i] = static_cast<char>(tag >> (8 * i));
        }
        return out;
    }

    ZKTest::ScopedSaveFolder folder;
    std::unique_ptr<ZKTest::PlatformConfigFixture> platform;
};

TEST_F(SaveFileTest, HeaderIsTheByteSumThenTheTagThenThePayload)
{
    ASSERT_EQ(getSaveFileTag(), 0x00010041u);
    ASSERT_EQ(write("a.dat", bytes({0xFF, 0x01})), 0);
    EXPECT_EQ(folder.read("a.dat"), bytes({0x00, 0x01, 0x00, 0x00, 0x41, 0x00, 0x01, 0x00, 0xFF, 0x01}));
    char out[2] = {};
    EXPECT_EQ(readSaveFile("a.dat", out, 0), 2);
    EXPECT_EQ(std::string(out, 2), bytes({0xFF, 0x01}));
    EXPECT_EQ(getSaveFileSize("a.dat"), 2);

    // The sum wraps modulo 2^32 and takes every byte as unsigned.
    std::vector<unsigned char> many(70000, 0xFF);
    EXPECT_EQ(computeByteSum(many.data(), static_cast<unsigned>(many.size())), 70000u * 255u);
    EXPECT_EQ(computeByteSum(nullptr, 0), 0u);
    // The file is the player's own.
    struct stat info;
    ASSERT_EQ(stat(folder.file("a.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SaveFileTest, EmptyPayloadIsAHeaderThatReadsAsRefusedWithSizeZero)
{
    ASSERT_EQ(write("empty.dat", ""), 0);
    EXPECT_EQ(folder.read("empty.dat").size(), 8u);
    char out = 'x';
    EXPECT_EQ(readSaveFile("empty.dat", &out, 0), -1);
    EXPECT_EQ(out, 'x');
    EXPECT_EQ(getSaveFileSize("empty.dat"), 0);
    EXPECT_EQ(getSaveFileSize("missing.dat"), -1);
    EXPECT_EQ(readSaveFile("missing.dat", &out, 0), -1);
}

TEST_F(SaveFileTest, DamagedFilesAreRefusedAndTheDestinationIsLeftAlone)
{
    const std::string payload = bytes({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(write("p.dat", payload), 0);
    const std::string good = folder.read("p.dat");

    struct Case
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"one payload byte changed", good.substr(0, 10) + bytes({9}) + good.substr(11)},
        {"sum changed", bytes({0x16, 0, 0, 1}) + good.substr(4)},
        {"another platform code", good.substr(0, 4) + bytes({0x41, 0, 2, 0}) + good.substr(8)},
        {"three bytes", good.substr(0, 3)},
        {"seven bytes", good.substr(0, 7)},
        {"header alone", good.substr(0, 8)},
        {"cut payload", good.substr(0, 12)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("p.dat", c.file);
        std::string out(16, '?');
        EXPECT_EQ(readSaveFile("p.dat", out.data(), 0), -1);
        EXPECT_EQ(readSaveFile("p.dat", out.data(), 2), -1);
        EXPECT_EQ(out, std::string(16, '?'));
        // Never a negative size other than the refusal itself.
        const int size = getSaveFileSize("p.dat");
        EXPECT_EQ(size, c.file.size() < 8 ? -1 : static_cast<int>(c.file.size()) - 8);
    }
}

// The tag is taken anew on every read: the same file under another
// platform code is refused, and accepted again under its own.
TEST_F(SaveFileTest, FileOfAnotherPlatformCodeIsRefused)
{
    ASSERT_EQ(write("t.dat", "abc"), 0);
    std::string out(3, '?');
    platform.reset();
    {
        ZKTest::PlatformConfigFixture other("platformCode = 2\nmodes = {}");
        EXPECT_EQ(readSaveFile("t.dat", out.data(), 0), -1);
        EXPECT_EQ(out, "???");
    }
    platform = std::make_unique<ZKTest::PlatformConfigFixture>(kPlatform1);
    EXPECT_EQ(readSaveFile("t.dat", out.data(), 0), 3);
    EXPECT_EQ(out, "abc");
}

TEST_F(SaveFileTest, MaximumSizeCapsTheCopyAfterTheWholePayloadIsChecked)
{
    const std::string payload = bytes({10, 20, 30, 40});
    ASSERT_EQ(write("m.dat", payload), 0);
    std::string out(4, '?');
    EXPECT_EQ(readSaveFile("m.dat", out.data(), 1), 1);
    EXPECT_EQ(out, bytes({10, '?', '?', '?'}));
    EXPECT_EQ(readSaveFile("m.dat", out.data(), 100), 4);
    EXPECT_EQ(out, payload);

    // A damaged last byte is seen even when only the first is asked for.
    std::string file = folder.read("m.dat");
    file.back() = 41;
    folder.write("m.dat", file);
    out.assign(4, '?');
    EXPECT_EQ(readSaveFile("m.dat", out.data(), 1), -1);
    EXPECT_EQ(out, "????");
}

TEST_F(SaveFileTest, SwappedBytesKeepTheSumAndAreAccepted)
{
    ASSERT_EQ(write("s.dat", bytes({1, 2, 3})), 0);
    std::string file = folder.read("s.dat");
    std::swap(file[8], file[10]);
    folder.write("s.dat", file);
    std::string out(3, '\0');
    EXPECT_EQ(readSaveFile("s.dat", out.data(), 0), 3);
    EXPECT_EQ(out, bytes({3, 2, 1}));
}

TEST_F(SaveFileTest, LargePayloadsRoundTripUpToTheLimitAndBeyondItAreRefused)
{
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + (i >> 9));
    ASSERT_EQ(write("big.dat", big), 0);
    ASSERT_EQ(getSaveFileSize("big.dat"), 1 << 20);
    std::string out(big.size(), '\0');
    EXPECT_EQ(readSaveFile("big.dat", out.data(), static_cast<unsigned>(out.size())), 1 << 20);
    EXPECT_EQ(out, big);

    // 17 MiB: the writer refuses it and leaves the old file; a file of that
    // size made by other means is refused by the reader.
    const std::string huge(17 << 20, 'h');
    EXPECT_EQ(write("big.dat", huge), 1);
    EXPECT_EQ(getSaveFileSize("big.dat"), 1 << 20);
    folder.write("huge.dat", header(huge) + huge);
    EXPECT_EQ(getSaveFileSize("huge.dat"), -1);
    char one = '?';
    EXPECT_EQ(readSaveFile("huge.dat", &one, 1), -1);
    EXPECT_EQ(one, '?');
    // Exactly the limit still passes.
    const std::string limit(kMaxSavePayload, 'l');
    EXPECT_EQ(write("limit.dat", limit), 0);
    EXPECT_EQ(getSaveFileSize("limit.dat"), kMaxSavePayload);
    EXPECT_EQ(readSaveFile("limit.dat", &one, 1), 1);
    EXPECT_EQ(write("neg.dat", ""), 0);
    EXPECT_EQ(writeSaveFile("neg.dat", "x", -1), 1);
}

TEST_F(SaveFileTest, ReplacingGoesThroughATemporaryFileThatIsNeverRead)
{
    ASSERT_EQ(write("r.dat", "old"), 0);
    ASSERT_EQ(write("r.dat", "newer"), 0);
    EXPECT_EQ(folder.read("r.dat"), header("newer") + "newer");
    EXPECT_FALSE(std::filesystem::exists(folder.file("r.dat.tmp")));

    // A temporary file left by a save that was cut off is neither read nor
    // mistaken for the file.
    folder.write("r.dat.tmp", header("stale") + "stale");
    std::string out(8, '\0');
    EXPECT_EQ(readSaveFile("r.dat", out.data(), 0), 5);
    EXPECT_EQ(out.substr(0, 5), "newer");
    folder.write("only.dat.tmp", header("stale") + "stale");
    EXPECT_EQ(getSaveFileSize("only.dat"), -1);
    EXPECT_EQ(readSaveFile("only.dat", out.data(), 0), -1);
    // The next save replaces it.
    ASSERT_EQ(write("r.dat", "third"), 0);
    EXPECT_EQ(folder.read("r.dat"), header("third") + "third");
    EXPECT_FALSE(std::filesystem::exists(folder.file("r.dat.tmp")));
}

// A file that cannot be replaced keeps its contents and the save says so.
TEST_F(SaveFileTest, FailedReplaceKeepsTheOldFile)
{
    ASSERT_EQ(write("k.dat", "kept"), 0);
    const std::string before = folder.read("k.dat");
    // A folder in the temporary file's place: it cannot be opened for writing.
    std::filesystem::create_directory(folder.file("k.dat.tmp"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(write("k.dat", "lost"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("k.dat.tmp"), std::string::npos) << err;
    EXPECT_EQ(folder.read("k.dat"), before);
    std::filesystem::remove(folder.file("k.dat.tmp"));

    // A folder in the file's place: the rename fails and the temporary file goes.
    std::filesystem::create_directories(folder.file("d.dat") / "inside");
    testing::internal::CaptureStderr();
    EXPECT_EQ(write("d.dat", "x"), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(folder.file("d.dat.tmp")));
    EXPECT_EQ(getSaveFileSize("d.dat"), -1);
}

// A refused file is moved aside under a name no save uses, numbered when
// an earlier one is there, and the move is reported.
TEST_F(SaveFileTest, RefusedFilesAreKeptAsideUnderNumberedNames)
{
    EXPECT_FALSE(saveFileExists("x.dat"));
    folder.write("x.dat", "first");
    EXPECT_TRUE(saveFileExists("x.dat"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(setSaveFileAside("x.dat", "bad sum"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(folder.file("x.dat.refused").string()), std::string::npos) << err;
    EXPECT_NE(err.find("bad sum"), std::string::npos) << err;
    EXPECT_FALSE(saveFileExists("x.dat"));

    folder.write("x.dat", "second");
    folder.write("x.dat.refused.1", "taken");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(setSaveFileAside("x.dat", "bad sum"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(folder.read("x.dat.refused"), "first");
    EXPECT_EQ(folder.read("x.dat.refused.1"), "taken");
    EXPECT_EQ(folder.read("x.dat.refused.2"), "second");

    // Nothing to move: it says so and answers false.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setSaveFileAside("x.dat", "gone"));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be moved"), std::string::npos) << err;
}

TEST(SaveBlobTest, LengthsThatRunPastTheBytesAreRefused)
{
    std::vector<char> bytes;
    AE::VectorStream out(bytes);
    writeSaveBlob(out, {1, 2, 3});
    writeSaveBlob(out, {});
    EXPECT_EQ(bytes, (std::vector<char>{3, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0}));
    AE::VectorStream in(bytes);
    std::vector<char> blob{9};
    EXPECT_TRUE(readSaveBlob(in, blob));
    EXPECT_EQ(blob, (std::vector<char>{1, 2, 3}));
    EXPECT_TRUE(readSaveBlob(in, blob));
    EXPECT_TRUE(blob.empty());

    struct Case
    {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"length 0x7FFFFFFF over 12 bytes", {-1, -1, -1, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"negative length", {-2, -1, -1, -1, 1, 2}},
        {"one byte short", {3, 0, 0, 0, 1, 2}},
        {"cut length", {3, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        AE::VectorStream stream(c.bytes);
        blob = {5};
        EXPECT_FALSE(readSaveBlob(stream, blob));
        EXPECT_TRUE(blob.empty());
        EXPECT_TRUE(stream.isFailed());
    }
}

class SaveFileFailureTest : public testing::Test
{
protected:
    ZKTest::PlatformConfigFixture platform{kPlatform1};
};

// Without a usable data folder nothing is written anywhere: not beside it,
// not in the home folder; one line says which folder and why, once.
TEST_F(SaveFileFailureTest, NoDataFolderWritesNothingAndSaysWhyOnce)
{
    ZKTest::TempDir temp;
    ZKTest::ScopedEnv home("HOME", (temp.path() / "home").c_str());
    std::filesystem::create_directory(temp.path() / "home");
    const std::filesystem::path file = temp.write("plain-file", "x");
    {
        ZKTest::ScopedEnv xdg("XDG_DATA_HOME", file.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(write("w.dat", "data"), 1);
        EXPECT_EQ(write("w.dat", "data"), 1);
        char out = '?';
        EXPECT_EQ(readSaveFile("w.dat", &out, 0), -1);
        EXPECT_EQ(getSaveFileSize("w.dat"), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(file.string() + "/Nimbrook/Quillmora/"), std::string::npos) << err;
        EXPECT_NE(err.find("not a folder"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    {
        ZKTest::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ZKTest::ScopedEnv noHome("HOME", nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(write("w.dat", "data"), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("XDG_DATA_HOME"), std::string::npos) << err;
    }
    EXPECT_EQ(ZKTest::readWholeFile(file), "x");
    EXPECT_TRUE(std::filesystem::is_empty(temp.path() / "home"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"home", "plain-file"}));
}

// Runs body in a child process and returns its exit status (-1 when it did
// not exit normally). Standard error of the child goes to errFile.
template <class Body>
int inChild(const std::filesystem::path& errFile, Body body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (freopen(errFile.c_str(), "w", stderr) == nullptr)
            _exit(100);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A read-only data folder (the user has no right to make the save folder in
// it): the save fails with 1, writes nothing and says why.
TEST_F(SaveFileFailureTest, ReadOnlyDataFolderFailsTheSave)
{
    ZKTest::TempDir temp;
    std::filesystem::permissions(temp.path(), std::filesystem::perms(0755));
    const std::filesystem::path data = temp.path() / "data";
    std::filesystem::create_directory(data);
    std::filesystem::permissions(data, std::filesystem::perms(0555));
    ZKTest::ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    const std::filesystem::path err = temp.path() / "err";
    const int result = inChild(err, [] {
        // The super-user may write anywhere; a plain user may not.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 101;
        return write("w.dat", "data");
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(std::filesystem::is_empty(data));
    const std::string text = ZKTest::readWholeFile(err);
    EXPECT_NE(text.find(data.string() + "/Nimbrook/Quillmora/"), std::string::npos) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
}

// A file-size limit stops the write half-way (as a full disk would): the
// save reports the failure and the previous file is untouched.
TEST_F(SaveFileTest, WriteCutShortByAFileSizeLimitKeepsTheOldFile)
{
    std::string old(300, 'o');
    ASSERT_EQ(write("f.dat", old), 0);
    const std::string before = folder.read("f.dat");
    const int result = inChild(folder.root() / "err", [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 101;
        const std::string payload(5000, 'n');
        return write("f.dat", payload);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(folder.read("f.dat"), before);
    EXPECT_FALSE(std::filesystem::exists(folder.file("f.dat.tmp")));
    EXPECT_NE(ZKTest::readWholeFile(folder.root() / "err").find("f.dat"), std::string::npos);
}

// The payload of generation g: its length and every byte follow from g, so
// any mix of two generations is seen.
std::string generation(uint32_t g)
{
    std::string payload(4 + (g * 7919u) % 6000u, '\0');
    for (int i = 0; i < 4; ++i)
        payload[i] = static_cast<char>(g >> (8 * i));
    for (size_t i = 4; i < payload.size(); ++i)
        payload[i] = static_cast<char>(g * 13u + i);
    return payload;
}

// A saver killed at any moment leaves a whole file: the one before or the
// one it was writing.
TEST_F(SaveFileTest, KilledSaverLeavesTheOldOrTheNewFile)
{
    ASSERT_EQ(write("kill.dat", generation(0)), 0);
    std::mt19937 random(12345);
    uint32_t next = 1;
    int whole = 0;
    for (int round = 0; round < 300; ++round) {
        const uint32_t first = next;
        // The saver tells of each save it finished, so that every tenth round
        // can wait for one: a loaded machine may kill every other round
        // before its first save is through.
        int finished[2];
        ASSERT_EQ(pipe(finished), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(finished[0]);
            for (uint32_t g = first;; ++g) {
                write("kill.dat", generation(g));
                const char done = 1;
                (void)!::write(finished[1], &done, 1);
            }
        }
        ASSERT_GT(pid, 0);
        close(finished[1]);
        if (round % 10 == 0) {
            char done = 0;
            ASSERT_EQ(::read(finished[0], &done, 1), 1) << "round " << round;
        }
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        kill(pid, SIGKILL);
        close(finished[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        const int size = getSaveFileSize("kill.dat");
        ASSERT_GE(size, 4) << "round " << round;
        std::string payload(static_cast<size_t>(size), '\0');
        ASSERT_EQ(readSaveFile("kill.dat", payload.data(), static_cast<unsigned>(size)), size)
            << "round " << round;
        uint32_t g = 0;
        for (int i = 0; i < 4; ++i)
            g |= static_cast<uint32_t>(static_cast<unsigned char>(payload[i])) << (8 * i);
        ASSERT_EQ(payload, generation(g)) << "round " << round;
        ASSERT_LT(g, first + 1000000u);
        if (g >= first)
            ++whole;
        next = std::max(next, g + 1) + 1;
    }
    // At least the rounds that waited for one got a save through.
    EXPECT_GE(whole, 30);
}

} // namespace
