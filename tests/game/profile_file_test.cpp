#include "animationeditor/vector_stream.h"
#include "game_properties.h"
#include "save_file.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include "support/platform_config_fixture.h"
#include "support/recording_mode.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

Mode* makeMode(const std::string& className, std::map<std::string, std::string>&)
{
    return className == "MainMode" ? new ZKTest::RecordingMode("MainMode") : nullptr;
}

class SilentLesson : public TutorialLesson
{
public:
    using TutorialLesson::TutorialLesson;
    void onGameEvent(GameEvent&) override {}
};

std::vector<char> blobOf(const std::function<void(AE::DataStream&)>& write)
{
    std::vector<char> blob;
    AE::VectorStream stream(blob);
    write(stream);
    return blob;
}

// A profile-file payload written entry by entry.
std::string payloadOf(const std::vector<std::pair<std::string, std::vector<char>>>& entries)
{
    std::vector<char> bytes = blobOf([&](AE::DataStream& s) {
        s << static_cast<int32_t>(entries.size());
        for (const auto& [name, blob] : entries) {
            s << name;
            writeSaveBlob(s, blob);
        }
    });
    return std::string(bytes.begin(), bytes.end());
}

// The game's properties over a data folder of the test's own, platform code
// 1, the main mode a recording test mode, and a tutorial of two sequences.
class ProfileFileTest : public testing::Test
{
public:
    void SetUp() override
    {
        for (const char* name : {"t1_lua", "t2_lua"}) {
            auto* sequence = new TutorialSequence(name);
            for (int i = 0; i < 3; ++i)
                sequence->appendLesson(new SilentLesson(sequence));
            TutorialManager::getInstance()->addSequence(sequence);
        }
    }
    void TearDown() override
    {
        properties.reset();
        TutorialManager::destroyInstance();
    }

    // The properties as the application makes them: the last profile loads.
    void start() { properties = std::make_unique<GameProperties>(makeMode); }
    Profile& profile() { return *properties->getProfile(); }
    ZKTest::RecordingMode& mode() { return *static_cast<ZKTest::RecordingMode*>(properties->getMode("MainMode")); }
    TutorialSequence* sequence(int i) { return TutorialManager::getInstance()->getSequences()[i].get(); }

    std::string payload(const std::string& name)
    {
        const int size = getSaveFileSize(name);
        if (size < 0)
            return "(refused)";
        std::string bytes(static_cast<size_t>(size), '\0');
        if (readSaveFile(name, bytes.data(), static_cast<unsigned>(size)) != size)
            return "(refused)";
        return bytes;
    }
    void writePayload(const std::string& name, const std::string& bytes)
    {
        ASSERT_EQ(writeSaveFile(name, bytes.data(), static_cast<int>(bytes.size())), 0);
    }
    std::vector<char> freshProfileBlob()
    {
        Profile fresh;
        fresh.reset();
        return blobOf([&](AE::DataStream& s) { fresh.save(s); });
    }

    ZKTest::ScopedSaveFolder folder;
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = { { class = \"MainMode\" } }"};
    std::unique_ptr<GameProperties> properties;
};

TEST_F(ProfileFileTest, FirstStartSavesTheLastProfileAndTheProfileFileInNameOrder)
{
    start();
    EXPECT_TRUE(profile().getUserId().isZero());
    EXPECT_EQ(profile().getGold(), 20);
    EXPECT_TRUE(profile().isFullScreen());
    EXPECT_TRUE(profile().isGameCursor());
    EXPECT_FALSE(std::filesystem::exists(folder.file("last_profile.dat")));
    EXPECT_EQ(mode().count("load"), 0);

    ASSERT_TRUE(properties->save());
    EXPECT_EQ(payload("last_profile.dat"), std::string(8, '\0'));
    EXPECT_EQ(folder.read("last_profile.dat").size(), 16u);
    const std::vector<char> profileBlob = blobOf([&](AE::DataStream& s) { profile().save(s); });
    const std::vector<char> tutorialBlob = blobOf([](AE::DataStream& s) { TutorialManager::getInstance()->save(s); });
    EXPECT_EQ(payload("profile_0.dat"),
              payloadOf({{"MainMode", {0, 0, 0, 0}}, {"profile", profileBlob}, {"tutorial", tutorialBlob}}));
}

TEST_F(ProfileFileTest, SaveThenLoadGivesTheSameProfileModeAndTutorial)
{
    start();
    profile().getUserId().set(77, 0);
    profile().setString("k", "v");
    profile().countLaunch();
    profile().addGoldPurchaseTally(7);
    profile().setGold(321);  // saves
    mode().blobValue = 4242;
    sequence(1)->next();
    sequence(1)->next();
    ASSERT_TRUE(properties->save());
    const std::string saved = payload("profile_77.dat");
    EXPECT_EQ(payload("last_profile.dat"), std::string("\x4d\0\0\0\0\0\0\0", 8));

    properties.reset();
    TutorialManager::getInstance()->reset();
    start();
    EXPECT_EQ(profile().getUserId(), UserId(77, 0));
    EXPECT_EQ(profile().getGold(), 321);
    EXPECT_TRUE(profile().hasString("k"));
    EXPECT_EQ(mode().blobValue, 4242);
    EXPECT_EQ(sequence(1)->getCurrent(), sequence(1)->getLesson(2));
    EXPECT_EQ(sequence(0)->getCurrent(), sequence(0)->getLesson(0));
    ASSERT_TRUE(properties->save());
    EXPECT_EQ(payload("profile_77.dat"), saved);
}

TEST_F(ProfileFileTest, MissingEntriesLeaveTheirOwnersAloneAndUnknownIdsReset)
{
    sequence(0)->next();
    sequence(0)->next();
    // A file with a profile only: the mode stays reset, the tutorial as it was.
    Profile source;
    source.setString("only", "profile");
    writePayload("profile_0.dat", payloadOf({{"profile", blobOf([&](AE::DataStream& s) { source.save(s); })}}));
    writePayload("last_profile.dat", std::string(8, '\0'));
    start();
    EXPECT_TRUE(profile().hasString("only"));
    EXPECT_EQ(mode().count("load"), 0);
    EXPECT_EQ(mode().count("reset 0"), 1);
    EXPECT_EQ(sequence(0)->getCurrent(), sequence(0)->getLesson(2));

    profile().setGold(99);
    EXPECT_FALSE(properties->load(UserId(5, 0)));
    EXPECT_EQ(profile().getGold(), 20);
    EXPECT_EQ(mode().count("reset 0"), 2);
    // The user id is the profile's own; loading another does not change it.
    EXPECT_TRUE(profile().getUserId().isZero());
    EXPECT_FALSE(std::filesystem::exists(folder.file("profile_5.dat.refused")));

    // resetProgress: the profile's, then the modes' progress only.
    profile().markLevelWon();
    properties->resetProgress();
    EXPECT_FALSE(profile().hasWonLevel());
    EXPECT_EQ(mode().count("reset 1"), 1);
}

// A damaged profile file is kept aside and reported, the player gets a fresh
// profile, and later saves never touch what was kept.
TEST_F(ProfileFileTest, RefusedProfileFilesAreKeptAsideAndNeverSavedOver)
{
    const std::vector<char> profileBlob = freshProfileBlob();
    std::vector<char> hugeGrants = profileBlob;
    // The grant count follows the version, id, options, currencies, the
    // counted flags and counts, level won and the two empty id lists.
    const size_t grantCount = 4 + 8 + 1 + 1 + 4 + 4 + 4 + 4 + 4 + 3 + 4 + 20 + 1 + 4 + 4;
    hugeGrants[grantCount + 3] = 0x7F;
    const std::string good = payloadOf({{"MainMode", {1, 0, 0, 0}}, {"profile", profileBlob}});

    struct Case
    {
        const char* what;
        std::function<void(ProfileFileTest&)> damage;
    } cases[] = {
        {"one byte changed", [&](ProfileFileTest& t) {
             t.writePayload("profile_0.dat", good);
             std::string file = t.folder.read("profile_0.dat");
             file[12] ^= 0x10;
             t.folder.write("profile_0.dat", file);
         }},
        {"another platform code", [&](ProfileFileTest& t) {
             t.writePayload("profile_0.dat", good);
             std::string file = t.folder.read("profile_0.dat");
             file[6] = 3;
             t.folder.write("profile_0.dat", file);
         }},
        {"three bytes", [](ProfileFileTest& t) { t.folder.write("profile_0.dat", "abc"); }},
        {"header alone", [](ProfileFileTest& t) { t.writePayload("profile_0.dat", ""); }},
        {"entry table cut", [&](ProfileFileTest& t) { t.writePayload("profile_0.dat", good.substr(0, good.size() - 5)); }},
        {"profile blob overcounted", [&](ProfileFileTest& t) {
             t.writePayload("profile_0.dat", payloadOf({{"profile", hugeGrants}}));
         }},
        {"mode blob cut", [&](ProfileFileTest& t) {
             t.writePayload("profile_0.dat", payloadOf({{"MainMode", {1, 0}}, {"profile", profileBlob}}));
         }},
        {"tutorial blob cut", [&](ProfileFileTest& t) {
             t.writePayload("profile_0.dat", payloadOf({{"MainMode", {1, 0, 0, 0}}, {"profile", profileBlob}, {"tutorial", {2, 0, 0}}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.root() / "Nimbrook");
        writePayload("last_profile.dat", std::string(8, '\0'));
        c.damage(*this);
        const std::string damaged = folder.read("profile_0.dat");
        sequence(1)->reset();
        sequence(1)->next();

        testing::internal::CaptureStderr();
        start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(folder.file("profile_0.dat.refused").string()), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(std::filesystem::exists(folder.file("profile_0.dat")));
        EXPECT_EQ(folder.read("profile_0.dat.refused"), damaged);
        // Nothing of it was kept: fresh values, the mode reset after its
        // load, the tutorial untouched.
        EXPECT_EQ(profile().getGold(), 20);
        EXPECT_EQ(mode().calls.back(), "reset 0");
        EXPECT_EQ(sequence(1)->getIndex(), 1);

        profile().setGold(50);
        ASSERT_TRUE(properties->save());
        EXPECT_EQ(folder.read("profile_0.dat.refused"), damaged);
        properties.reset();
        start();
        EXPECT_EQ(profile().getGold(), 50);
        // A second damaged file goes beside the first.
        properties.reset();
        folder.write("profile_0.dat", "xyz");
        testing::internal::CaptureStderr();
        start();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(folder.read("profile_0.dat.refused"), damaged);
        EXPECT_EQ(folder.read("profile_0.dat.refused.1"), "xyz");
        properties.reset();
    }
}

// A refused profile leaves the player the id of the file that was asked for,
// whatever id the damaged blob carried and wherever it broke off: the next
// saves go to that file and the last profile keeps naming it.
TEST_F(ProfileFileTest, RefusedProfileKeepsTheIdOfTheFileAskedFor)
{
    Profile other;
    other.getUserId().set(77, 0);
    other.changeBonusCount(0, true);
    other.changeBonusCount(1, true);
    const std::vector<char> blob = blobOf([&](AE::DataStream& s) { other.save(s); });
    const auto cut = [&](size_t size) { return std::vector<char>(blob.begin(), blob.begin() + static_cast<long>(size)); };
    // Version, id, options, volumes, gold, silver and base stars.
    const size_t afterRow9 = 4 + 8 + 1 + 1 + 4 + 4 + 4 + 4 + 4;
    std::vector<char> negativeFlags = blob;
    std::fill_n(negativeFlags.begin() + afterRow9, 4, '\xff');
    std::vector<char> hugeBonuses = blob;
    hugeBonuses[afterRow9 + 4 + 3 + 3] = 0x7F;
    // The older layout's seven bytes read the counted flags; the bonus counts
    // then stand where the unlocked ids' count should be.
    std::vector<char> olderVersion = blob;
    olderVersion[0] = 9;

    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::vector<char>>> entries;
    } cases[] = {
        {"cut after the version", {{"profile", cut(4)}}},
        {"cut inside the id", {{"profile", cut(9)}}},
        {"cut after the base stars", {{"profile", cut(afterRow9)}}},
        {"cut before the last byte", {{"profile", cut(blob.size() - 1)}}},
        {"negative flag count", {{"profile", negativeFlags}}},
        {"bonus count past the blob", {{"profile", hugeBonuses}}},
        {"version 9 over a version 10 blob", {{"profile", olderVersion}}},
        {"whole profile, mode state cut", {{"MainMode", {1, 0}}, {"profile", blob}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.root() / "Nimbrook");
        writePayload("last_profile.dat", std::string("\x2a\0\0\0\0\0\0\0", 8));
        writePayload("profile_42.dat", payloadOf(c.entries));
        const std::string damaged = folder.read("profile_42.dat");

        testing::internal::CaptureStderr();
        start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("profile_42.dat.refused"), std::string::npos) << err;
        EXPECT_EQ(profile().getUserId(), UserId(42, 0));
        EXPECT_EQ(profile().getGold(), 20);
        EXPECT_EQ(profile().getBonusCount(0), 0);
        // The fresh profile starts as a first start's does.
        EXPECT_TRUE(profile().isFullScreen());
        EXPECT_TRUE(profile().isGameCursor());

        profile().setGold(50);
        ASSERT_TRUE(properties->save());
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file("")))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"last_profile.dat", "profile_42.dat", "profile_42.dat.refused"}));
        EXPECT_EQ(folder.read("profile_42.dat.refused"), damaged);
        EXPECT_EQ(payload("last_profile.dat"), std::string("\x2a\0\0\0\0\0\0\0", 8));

        // The next start plays on as the same player with what was saved.
        properties.reset();
        start();
        EXPECT_EQ(profile().getUserId(), UserId(42, 0));
        EXPECT_EQ(profile().getGold(), 50);
        properties.reset();
    }
}

// A file without its profile entry keeps what it holds: the mode's progress
// loads, the profile stays fresh under the id the file is named for.
TEST_F(ProfileFileTest, FileWithoutProfileEntryKeepsTheModeProgress)
{
    writePayload("last_profile.dat", std::string("\x2a\0\0\0\0\0\0\0", 8));
    writePayload("profile_42.dat", payloadOf({{"MainMode", {0x39, 0x30, 0, 0}}}));
    testing::internal::CaptureStderr();
    start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(mode().blobValue, 12345);
    EXPECT_EQ(mode().calls.back(), "load 12345");
    EXPECT_EQ(profile().getUserId(), UserId(42, 0));
    EXPECT_EQ(profile().getGold(), 20);
    EXPECT_TRUE(profile().isFullScreen());
    EXPECT_TRUE(profile().isGameCursor());
    EXPECT_FALSE(std::filesystem::exists(folder.file("profile_42.dat.refused")));

    ASSERT_TRUE(properties->save());
    properties.reset();
    start();
    EXPECT_EQ(mode().blobValue, 12345);
    EXPECT_EQ(profile().getUserId(), UserId(42, 0));
}

TEST_F(ProfileFileTest, RefusedOrShortLastProfileReadsAsUserIdZero)
{
    Profile zero;
    zero.setString("who", "zero");
    const std::string zeroFile = payloadOf({{"profile", blobOf([&](AE::DataStream& s) { zero.save(s); })}});
    struct Case
    {
        const char* what;
        std::function<void(ProfileFileTest&)> make;
    } cases[] = {
        {"three-byte payload", [](ProfileFileTest& t) { t.writePayload("last_profile.dat", "\x05\x00\x00"); }},
        {"empty payload", [](ProfileFileTest& t) { t.writePayload("last_profile.dat", ""); }},
        {"two-byte file", [](ProfileFileTest& t) { t.folder.write("last_profile.dat", "\x05\x00"); }},
        {"bad sum", [](ProfileFileTest& t) {
             t.writePayload("last_profile.dat", std::string("\x05\0\0\0\0\0\0\0", 8));
             std::string file = t.folder.read("last_profile.dat");
             file[0] ^= 1;
             t.folder.write("last_profile.dat", file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.root() / "Nimbrook");
        writePayload("profile_0.dat", zeroFile);
        c.make(*this);
        const std::string kept = folder.read("last_profile.dat");
        testing::internal::CaptureStderr();
        start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("last_profile.dat.refused"), std::string::npos) << err;
        EXPECT_TRUE(profile().hasString("who"));
        EXPECT_EQ(folder.read("last_profile.dat.refused"), kept);
        properties.reset();
    }

    // A longer payload takes its first 8 bytes.
    std::filesystem::remove_all(folder.root() / "Nimbrook");
    Profile five;
    five.getUserId().set(5, 0);
    writePayload("profile_5.dat", payloadOf({{"profile", blobOf([&](AE::DataStream& s) { five.save(s); })}}));
    writePayload("last_profile.dat", std::string("\x05\0\0\0\0\0\0\0extra", 13));
    start();
    EXPECT_EQ(profile().getUserId(), UserId(5, 0));
}

// The payload a saver in a loop writes in round g: strings whose number and
// lengths follow from g, so a file mixing two saves would be seen.
void fillRound(Profile& profile, uint32_t g)
{
    profile.setString("g", std::to_string(g));
    for (uint32_t i = 0; i < g % 40; ++i)
        profile.setString("s" + std::to_string(i), std::string((g * 7 + i) % 500, static_cast<char>('a' + g % 26)));
}

bool checkRound(const Profile& profile, uint32_t& g)
{
    auto found = profile.getStrings().find("g");
    if (found == profile.getStrings().end())
        return false;
    g = static_cast<uint32_t>(std::stoul(found->second));
    if (profile.getStrings().size() != 1 + g % 40)
        return false;
    for (uint32_t i = 0; i < g % 40; ++i) {
        auto it = profile.getStrings().find("s" + std::to_string(i));
        if (it == profile.getStrings().end() ||
            it->second != std::string((g * 7 + i) % 500, static_cast<char>('a' + g % 26)))
            return false;
    }
    return true;
}

// A game killed at any moment while it saves leaves the profile it had or
// the one it was saving, never a file that is refused.
TEST_F(ProfileFileTest, KilledWhileSavingLeavesTheOldOrTheNewProfile)
{
    start();
    fillRound(profile(), 0);
    ASSERT_TRUE(properties->save());
    properties.reset();
    std::mt19937 random(4321);
    uint32_t next = 1;
    int newer = 0;
    for (int round = 0; round < 300; ++round) {
        const uint32_t first = next;
        // Every fourth round waits for one whole save before the random
        // moment, so a slow build still lands newer profiles.
        const bool afterASave = round % 4 == 3;
        int saved[2] = {-1, -1};
        ASSERT_EQ(pipe(saved), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(saved[0]);
            GameProperties saver(makeMode);
            // Every other round saves through the writer thread, as the game does.
            if (round % 2 == 1)
                startSaveWriter();
            for (uint32_t g = first;; ++g) {
                // A blob of a negative version only empties the strings.
                std::vector<char> clear = {-1, -1, -1, -1};
                AE::VectorStream stream(clear);
                saver.getProfile()->load(stream);
                fillRound(*saver.getProfile(), g);
                saver.save();
                if (afterASave && g == first) {
                    if (round % 2 == 1)
                        waitForSaveFiles();
                    const char done = 1;
                    (void)!write(saved[1], &done, 1);
                    close(saved[1]);
                }
            }
        }
        ASSERT_GT(pid, 0);
        close(saved[1]);
        if (afterASave) {
            char done = 0;
            ASSERT_EQ(read(saved[0], &done, 1), 1) << "round " << round;
        }
        close(saved[0]);
        usleep(std::uniform_int_distribution<int>(0, 4000)(random));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        start();
        uint32_t g = 0;
        ASSERT_TRUE(checkRound(profile(), g)) << "round " << round;
        ASSERT_FALSE(std::filesystem::exists(folder.file("profile_0.dat.refused"))) << "round " << round;
        ASSERT_FALSE(std::filesystem::exists(folder.file("last_profile.dat.refused"))) << "round " << round;
        if (g >= first)
            ++newer;
        next = std::max(next, g + 1) + 1;
        properties.reset();
    }
    EXPECT_GT(newer, 0);
}

} // namespace
