#include "animationeditor/vector_stream.h"
#include "game_properties.h"
#include "modes/game_event.h"
#include "modes/main_mode.h"
#include "progress_saver.h"
#include "remote_storage.h"
#include "save_file.h"
#include "store/store.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include "support/platform_config_fixture.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// One episode: part 0 holds levels 0 to 5 (winning level 5 unlocks active
// bonus 3), part 1 levels 6 and 7 (40 stars open it). Every level has the
// star thresholds 500, 1000 and 2000.
const char* const kTree = R"(episodes = {
  { mapScene = "m1", parts = {
      { openMarker = "p0", levels = { { file = "a" }, { file = "b" }, { file = "c" },
                                      { file = "d" }, { file = "e" }, { file = "f" } } },
      { openMarker = "p1", levels = { { file = "g" }, { file = "h" } } } } },
}
)";

// A store that is connected and keeps what the test gives it; it writes down
// what it is asked and sent.
class ConnectedStore : public RemoteStorage
{
public:
    bool isConnected() const override { return connected; }
    UserId getUserId() const override { return user; }
    std::vector<RemoteLevelResult> getUserResults(const UserId& id) const override
    {
        askedResultsOf.push_back(id.getValue());
        return results;
    }
    std::vector<RemoteTransaction> getTransactions() const override { return transactions; }
    void submitLevelResult(const LevelUpload& upload) override { levelUploads.emplace(upload.levelId, upload.bestScore); }
    void submitTransaction(const TransactionUpload& upload) override { grantUploads.emplace(upload.stamp, upload.amount); }
    void clearRemoteProgress() override { ++clears; }

    bool connected = true;
    UserId user;
    std::vector<RemoteLevelResult> results;
    std::vector<RemoteTransaction> transactions;
    mutable std::vector<uint64_t> askedResultsOf;
    // Distinct uploads: (level id, best score) and (stamp, amount).
    std::set<std::pair<int32_t, int32_t>> levelUploads;
    std::set<std::pair<uint64_t, int32_t>> grantUploads;
    int clears = 0;
};

// Writes down the levels the tutorial hears were finished.
class FinishedLevels : public TutorialLesson
{
public:
    FinishedLevels(TutorialLessonListener* listener, std::vector<std::string>& heard)
        : TutorialLesson(listener), mHeard(heard)
    {
    }
    void onGameEvent(GameEvent& event) override
    {
        if (event.getType() == GameEvent::LevelFinished)
            mHeard.push_back(static_cast<LevelFinishedEvent&>(event).getLevelId());
    }

private:
    std::vector<std::string>& mHeard;
};

// The profile's and the main mode's saved bytes.
std::vector<char> progressBytes(const Profile& profile, MainMode& mode)
{
    std::vector<char> bytes;
    AE::VectorStream stream(bytes);
    profile.save(stream);
    mode.save(stream);
    return bytes;
}

Mode* realModes(const std::string& className, std::map<std::string, std::string>& params)
{
    return createMode(className, params);
}

// The game's properties with the real main mode over a save folder of the
// test's own, the store, the saver and a remote store (a connected one by
// default), and a tutorial that hears the finished levels.
class ProgressSaverTest : public testing::Test
{
public:
    void SetUp() override
    {
        platform.addFile("main_mode_lua", "main_mode.lua", kTree);
        auto* sequence = new TutorialSequence("listen_lua");
        sequence->appendLesson(new FinishedLevels(sequence, heard));
        TutorialManager::getInstance()->addSequence(sequence);
        properties = std::make_unique<GameProperties>(realModes);
        mode = static_cast<MainMode*>(properties->getMode("MainMode"));
        profile = properties->getProfile();
    }
    void TearDown() override
    {
        properties.reset();
        TutorialManager::destroyInstance();
    }

    LevelInfo* level(int id) const { return mode->findLevelById(id); }
    bool profileFileWritten(const UserId& id) const
    {
        return std::filesystem::exists(folder.file("profile_" + id.toString() + ".dat"));
    }
    int grantsStamped(uint64_t stamp) const
    {
        const auto& grants = profile->getStarGrants();
        return static_cast<int>(
            std::count_if(grants.begin(), grants.end(), [&](const StarGrant& g) { return g.time == stamp; }));
    }

    ZKTest::ScopedSaveFolder folder;
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = { { class = \"MainMode\" } }"};
    Store store;
    ProgressSaver saver;
    ConnectedStore remote;
    std::vector<std::string> heard;
    std::unique_ptr<GameProperties> properties;
    MainMode* mode = nullptr;
    Profile* profile = nullptr;
};

// A remote result at or above the best score passes its level as a win
// would, without a stamped grant; one below it, or for a level the tree does
// not have, is skipped. Only newly passed levels are announced, once each,
// and the levels the store did not confirm are sent to it.
TEST_F(ProgressSaverTest, RemoteResultsAboveTheBestScorePassTheirLevels)
{
    profile->getUserId() = UserId(7, 0);
    level(0)->restore(true, 500);
    level(1)->restore(true, 900);
    level(2)->restore(true, 600);
    level(3)->restore(true, 700);
    remote.results = {{5, 1200}, {1, 800}, {2, 2000}, {99, 5000}, {5, 1100}, {4, 600}, {6, -1}};
    const int starsBefore = profile->getStars();

    ASSERT_TRUE(saver.save());

    EXPECT_EQ(remote.askedResultsOf, std::vector<uint64_t>{7});
    EXPECT_TRUE(level(5)->isPassed());
    EXPECT_EQ(level(5)->getScore(), 1200);
    EXPECT_EQ(level(1)->getScore(), 900) << "a lower remote result is skipped";
    EXPECT_EQ(level(2)->getScore(), 2000);
    EXPECT_TRUE(level(4)->isPassed());
    EXPECT_FALSE(level(6)->isPassed()) << "a result below the best score of an unplayed level";
    // Level 5: 0 -> 2 stars; level 2: 1 -> 3; level 4: 0 -> 1.
    EXPECT_EQ(profile->getStars(), starsBefore + 5);
    EXPECT_TRUE(profile->getStarGrants().empty()) << "stars from results carry no stamp";
    EXPECT_TRUE(profile->isBonusUnlocked(3)) << "winning level 5 unlocks active bonus 3";
    EXPECT_TRUE(profile->hasWonLevel());
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"e_lua", "f_lua"}));
    EXPECT_EQ(remote.levelUploads, (std::set<std::pair<int32_t, int32_t>>{{0, 500}, {1, 900}, {3, 700}}));
    EXPECT_EQ(mode->getCurrentPart(), 1) << "the position follows: part 0 is done, part 1 waits for its stars";
    EXPECT_EQ(mode->getCurrentLevelIndex(), 0);
    EXPECT_TRUE(profileFileWritten(profile->getUserId()));
}

// A transaction the profile lacks becomes one stamped grant; a grant the
// store knows is not sent again, one it lacks is. A transaction without a
// stamp cannot be kept as a grant and gives nothing, however often the game
// saves.
TEST_F(ProgressSaverTest, TransactionsBecomeStampedGrantsOnce)
{
    profile->getUserId() = UserId(7, 0);
    profile->addStars(5, 100);
    profile->addStars(7, 200);
    // (Those grants saved, and so merged, already.)
    remote.grantUploads.clear();
    remote.transactions = {{100, 5}, {300, 10}, {400, 20}, {300, 10}, {0, 50}};
    const int starsBefore = profile->getStars();
    std::filesystem::remove(folder.file("profile_7.dat"));

    ASSERT_TRUE(saver.save());
    ASSERT_TRUE(saver.save());

    EXPECT_EQ(grantsStamped(300), 1);
    EXPECT_EQ(grantsStamped(400), 1);
    EXPECT_EQ(grantsStamped(100), 1);
    EXPECT_EQ(profile->getStars(), starsBefore + 30);
    EXPECT_EQ(remote.grantUploads, (std::set<std::pair<uint64_t, int32_t>>{{200, 7}}));
    EXPECT_TRUE(profileFileWritten(profile->getUserId()));
}

// A profile whose progress was reset clears the flag and the store's
// progress, and takes none of the store's results: neither in that merge nor
// in the merges that its new star grants' saves make.
TEST_F(ProgressSaverTest, AResetProfileClearsTheStoreAndTakesNoResults)
{
    profile->getUserId() = UserId(7, 0);
    level(0)->restore(true, 600);
    profile->resetProgress();
    ASSERT_TRUE(profile->isProgressReset());
    remote.results = {{1, 1500}, {2, 900}};
    remote.transactions = {{300, 10}};

    ASSERT_TRUE(saver.save());

    EXPECT_FALSE(profile->isProgressReset());
    EXPECT_EQ(remote.clears, 1);
    EXPECT_FALSE(level(1)->isPassed());
    EXPECT_FALSE(level(2)->isPassed());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(grantsStamped(300), 1) << "star grants are still taken";
    EXPECT_EQ(remote.levelUploads, (std::set<std::pair<int32_t, int32_t>>{{0, 600}}));

    // The next merge takes the results again.
    remote.transactions.clear();
    ASSERT_TRUE(saver.save());
    EXPECT_EQ(remote.clears, 1);
    EXPECT_TRUE(level(1)->isPassed());
}

// A completed part opens once the player has the stars it needs; the
// position follows.
TEST_F(ProgressSaverTest, ACompletedPartOpensWithEnoughStars)
{
    struct Case
    {
        int stars;
        bool opens;
    } cases[] = {{39, false}, {40, true}, {120, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        properties->resetAll();
        profile->getUserId() = UserId(7, 0);
        for (int id = 0; id < 8; ++id)
            level(id)->restore(true, 10);
        profile->addStars(c.stars - profile->getStars(), 0);
        EpisodePart* second = mode->getEpisode(0)->getPart(1);
        ASSERT_TRUE(second->isLocked());

        ASSERT_TRUE(saver.save());

        EXPECT_EQ(!second->isLocked(), c.opens);
    }
}

// Without a connection or without a user id nothing is merged: the save
// writes the profile file with the progress as it was. The local imitation
// is never connected.
TEST_F(ProgressSaverTest, WithoutAConnectionOrAUserIdSavingOnlyWritesTheFile)
{
    struct Case
    {
        bool connected;
        uint32_t user;
    } cases[] = {{true, 0}, {false, 7}, {false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.connected << " " << c.user);
        properties->resetAll();
        remote.connected = c.connected;
        profile->getUserId() = UserId(c.user, 0);
        level(0)->restore(true, 600);
        level(1)->restore(false, 300);
        profile->addStars(4, 100);
        profile->resetProgress();
        remote.results = {{2, 1500}};
        remote.transactions = {{300, 10}};
        remote.askedResultsOf.clear();
        const std::vector<char> before = progressBytes(*profile, *mode);
        std::filesystem::remove(folder.file("profile_" + profile->getUserId().toString() + ".dat"));

        ASSERT_TRUE(saver.save());

        EXPECT_EQ(progressBytes(*profile, *mode), before);
        EXPECT_TRUE(remote.askedResultsOf.empty());
        EXPECT_TRUE(remote.levelUploads.empty());
        EXPECT_TRUE(remote.grantUploads.empty());
        EXPECT_EQ(remote.clears, 0);
        EXPECT_TRUE(profileFileWritten(profile->getUserId()));
    }
}

// The store's user changes: the old player's file is saved and the new one's
// read; without a file for the new id, or while the profile had no id, the
// profile takes the new id. The same id changes nothing.
TEST_F(ProgressSaverTest, AChangedUserSwitchesProfileFiles)
{
    // A file for user 9 with 33 gold.
    profile->getUserId() = UserId(9, 0);
    profile->setGold(33);
    ASSERT_TRUE(profileFileWritten(UserId(9, 0)));

    struct Case
    {
        uint32_t profileUser;
        uint32_t storeUser;
        uint32_t userAfter;
        int goldAfter;
        bool oldFileWritten;
    } cases[] = {
        {7, 7, 7, 12, false},  // the same user
        {7, 9, 9, 33, true},   // the new user's file is read
        {7, 8, 8, 20, true},   // no file for the new user: a fresh profile
        {0, 9, 9, 12, false},  // no id yet: the progress becomes the user's
    };
    remote.connected = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profileUser << " -> " << c.storeUser);
        properties->resetAll();
        profile->getUserId() = UserId(c.profileUser, 0);
        profile->setGold(12);
        std::filesystem::remove(folder.file("profile_" + UserId(c.profileUser, 0).toString() + ".dat"));
        remote.user = UserId(c.storeUser, 0);

        saver.onUserChanged();

        EXPECT_EQ(profile->getUserId().getValue(), c.userAfter);
        EXPECT_EQ(profile->getGold(), c.goldAfter);
        EXPECT_EQ(profileFileWritten(UserId(c.profileUser, 0)), c.oldFileWritten);
    }
}

// News of the profile's own user merges and saves; news of another does not.
TEST_F(ProgressSaverTest, UserDataOfTheProfilesUserIsMerged)
{
    profile->getUserId() = UserId(7, 0);
    remote.results = {{0, 700}};

    saver.onUserDataReceived(UserId(8, 0));
    EXPECT_FALSE(level(0)->isPassed());
    EXPECT_FALSE(profileFileWritten(UserId(7, 0)));

    saver.onUserDataReceived(UserId(7, 0));
    EXPECT_TRUE(level(0)->isPassed());
    EXPECT_TRUE(profileFileWritten(UserId(7, 0)));
}

// The local imitation: saving through the real store writes the profile file
// and changes nothing else, whatever the progress.
TEST(ProgressSaverImitationTest, SavingWritesTheProfileFileAndChangesNothingElse)
{
    ZKTest::ScopedSaveFolder folder;
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = { { class = \"MainMode\" } }"};
    platform.addFile("main_mode_lua", "main_mode.lua", kTree);
    Store store;
    ProgressSaver saver;
    RemoteStorage remote;
    remote.addListener(&saver);
    {
        GameProperties properties(realModes);
        auto* mode = static_cast<MainMode*>(properties.getMode("MainMode"));
        Profile* profile = properties.getProfile();
        profile->getUserId() = UserId(7, 3);
        mode->findLevelById(0)->restore(true, 900);
        mode->findLevelById(1)->restore(true, 2500);
        for (int id = 2; id < 6; ++id)
            mode->findLevelById(id)->restore(true, 100);
        profile->addStars(60, 0);
        profile->addStars(5, 100);
        profile->resetProgress();
        const std::vector<char> before = progressBytes(*profile, *mode);
        std::filesystem::remove(folder.file("profile_" + profile->getUserId().toString() + ".dat"));

        ASSERT_TRUE(saver.save());
        EXPECT_EQ(progressBytes(*profile, *mode), before);
        EXPECT_TRUE(profile->isProgressReset());
        EXPECT_TRUE(mode->getEpisode(0)->getPart(1)->isLocked());
        EXPECT_TRUE(std::filesystem::exists(folder.file("profile_" + profile->getUserId().toString() + ".dat")));
    }
    TutorialManager::destroyInstance();
}

} // namespace
