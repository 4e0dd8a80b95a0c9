/*
 * Checks a player profile in memory and in its binary form: starting values, the rules for
 * changing currencies and bonuses, the blob that save writes and load reads back, and day counting
 * in UTC. A test either turns a filled profile into bytes with profileBlobOf, or builds the bytes
 * by hand through Blob and writeHead to get older versions and broken counts. It then passes them
 * to a profile with loadBlob and compares fields or the bytes saved again. The blob carries no
 * field names, so the order and width of every hand-written value must match what load expects.
 * Currency changes and stamped stars write the profile file at once, which is why the fixture sets
 * up a save folder and the shared instances first.
 */
#include "animationeditor/vector_stream.h"
#include "log_system.h"
#include "game_properties.h"
#include "profile.h"
#include "progress_saver.h"
#include "sound_system/sound_manager.h"

#include "support/platform_config_fixture.h"
#include "support/save_folder.h"
#include "support/scoped_env.h"
#include "tutorial/tutorial_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<char> profileBlobOf(const Profile& profile)
{
    std::vector<char> blob;
    AE::VectorStream stream(blob);
    profile.save(stream);
    return blob;
}

// The blob is taken by value, so the stream works on a copy and the caller can go on comparing or
// patching its own bytes. The result is load's own: false means the bytes were refused.
bool loadBlob(Profile& profile, std::vector<char> blob)
{
    AE::VectorStream stream(blob);
    return profile.load(stream);
}

// A blob written field by field, for the layouts of older versions.
struct Blob
{
    // Must stay declared before stream, because members are initialized in declaration order and
    // stream is bound to this vector. The raw bytes and the streamed values both go to its end, so
    // they come out in call order.
    std::vector<char> bytes;
    AE::VectorStream stream{bytes};

    // Returns the Blob and not the stream, so that raw and record can follow in the same chain.
    template <class T>
    Blob& operator<<(const T& value)
    {
        stream << value;
        return *this;
    }
    Blob& raw(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes.push_back(static_cast<char>(v));
        return *this;
    }
    // Sixteen bytes: a 4-byte value, 4 bytes of padding and an 8-byte time. Star grants and
    // purchase records share this shape.
    Blob& record(int32_t value, uint32_t padding, uint64_t time)
    {
        stream << value << padding << time;
        return *this;
    }
};

// Rows 2 to 9 of every version: id, options, volumes and currencies.
void writeHead(Blob& b, int32_t version)
{
    // These are 34 bytes: 4 + 8 + 1 + 1 + 4 + 4 + 4 + 4 + 4. The flags are full screen on and game
    // cursor off, the volumes music then sound, and the currencies gold 11, silver 22 and base
    // stars 33. What must follow depends on the version, so the caller writes it.
    b << version << UserId(7, 1) << true << false << 0.25f << 0.5f << int32_t(11) << int32_t(22) << int32_t(33);
}

// Profiles with the game's properties and the progress saver in place, so
// that currency changes write the profile file into a folder of the test's.
class ProfileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder and platform members are built before SetUp runs, so the properties are
        // created with the test's save folder and configuration already in place.
        GameProperties::createInstance();
        ProgressSaver::createInstance();
    }
    void TearDown() override
    {
        ProgressSaver::destroyInstance();
        GameProperties::destroyInstance();
        // SetUp does not create this one. Destroying it here keeps tutorial state from reaching
        // the next test.
        TutorialManager::destroyInstance();
    }
    // Whether the profile file was written since the last call.
    bool saved()
    {
        // Looking also removes the file, so each write is reported once. The name holds for user
        // id zero only; a save under another id would go unnoticed here.
        const bool there = std::filesystem::exists(folder.file("profile_0.dat"));
        std::filesystem::remove(folder.file("profile_0.dat"));
        return there;
    }

    ZKTest::ScopedSaveFolder folder;
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = {}"};
};

TEST_F(ProfileTest, FreshProfileHasTheStartingValues)
{
    // Taken before the profile is made, so its creation time can't be earlier. The five seconds
    // above leave room for a slow run.
    const uint64_t before = static_cast<uint64_t>(std::time(nullptr));
    Profile profile;
    EXPECT_TRUE(profile.getUserId().isZero());
    EXPECT_EQ(profile.getGold(), 20);
    EXPECT_EQ(profile.getSilver(), 350);
    EXPECT_EQ(profile.getStars(), 0);
    EXPECT_FLOAT_EQ(profile.getMusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.8f);
    EXPECT_TRUE(profile.isFullScreen());
    EXPECT_TRUE(profile.isGameCursor());
    EXPECT_EQ(profile.getLaunchCount(), 0);
    EXPECT_FALSE(profile.isProgressReset());
    EXPECT_FALSE(profile.hasWonLevel());
    EXPECT_FALSE(profile.hasNewPassiveBonus());
    EXPECT_GE(profile.getCreationTime(), before);
    EXPECT_LE(profile.getCreationTime(), before + 5);
    EXPECT_EQ(profile.getDaysSinceCreation(), 0);
    // Purchase counts start at 1, not 0, so one purchase shows as 2 in the later tests.
    for (int i = 0; i < Profile::kPurchaseCount; ++i) {
        EXPECT_EQ(profile.getPurchaseRecord(i).count, 1);
        EXPECT_EQ(profile.getPurchaseRecord(i).time, 0u);
    }
    EXPECT_EQ(profile.findFriend(0), nullptr);
    EXPECT_FALSE(saved());

    // reset leaves the options off; the constructor alone turns them on.
    profile.reset();
    EXPECT_FALSE(profile.isFullScreen());
    EXPECT_FALSE(profile.isGameCursor());
}

TEST(UserIdTest, HalvesValueTextAndOrder)
{
    UserId id(1, 2);
    // The first argument is the low half: 2 * 4294967296 + 1 = 8589934593.
    EXPECT_EQ(id.getValue(), 0x200000001ull);
    EXPECT_EQ(id.toString(), "8589934593");
    EXPECT_EQ(UserId().toString(), "0");
    EXPECT_EQ(UserId(0xFFFFFFFFu, 0xFFFFFFFFu).toString(), "18446744073709551615");
    // The high half decides the order: 5 is less than 1 * 4294967296, although 5 is the larger low
    // half.
    EXPECT_TRUE(UserId(5, 0) < UserId(0, 1));
    EXPECT_TRUE(UserId(5, 0) == UserId(5, 0));
    id.clear();
    EXPECT_TRUE(id.isZero());
    std::vector<char> bytes;
    AE::VectorStream stream(bytes);
    // The low half goes first, and each half lowest byte first, so 0x04030201 becomes 1, 2, 3, 4.
    stream << UserId(0x04030201u, 0x08070605u);
    EXPECT_EQ(bytes, (std::vector<char>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ProfileTest, CurrencyChangesClampAndSaveStampedStarsSave)
{
    GameProperties* properties = GameProperties::getInstance();
    Profile& profile = *properties->getProfile();
    profile.setSilver(-5);
    EXPECT_EQ(profile.getSilver(), 0);
    EXPECT_TRUE(saved());
    profile.setGold(-1);
    EXPECT_EQ(profile.getGold(), 0);
    EXPECT_TRUE(saved());
    profile.setGold(45);
    EXPECT_EQ(profile.getGold(), 45);

    // A time of 0 adds to the base stars and makes no grant record.
    profile.addStars(3, 0);
    EXPECT_TRUE(saved());  // the gold above
    EXPECT_TRUE(profile.getStarGrants().empty());
    // The file was removed by the check above, so this second addition shows that unstamped stars
    // alone write nothing.
    profile.addStars(3, 0);
    EXPECT_FALSE(saved());
    profile.addStars(5, 1700000000);
    // Looks at the file directly because saved() would remove it, and the load further down needs
    // it.
    EXPECT_TRUE(std::filesystem::exists(folder.file("profile_0.dat")));
    ASSERT_EQ(profile.getStarGrants().size(), 1u);
    EXPECT_EQ(profile.getStarGrants()[0].amount, 5);
    // Base stars and grants are summed: 3 + 3 + 5 = 11.
    EXPECT_EQ(profile.getStars(), 11);
    EXPECT_TRUE(profile.hasStarGrant(1700000000));
    EXPECT_FALSE(profile.hasStarGrant(1700000001));

    // What was written is what the profile held then: base stars 6 went
    // along with the grant.
    ASSERT_TRUE(properties->load(UserId()));
    // Loading refills the same Profile object, so the reference taken at the top still shows the
    // loaded values.
    EXPECT_EQ(profile.getGold(), 45);
    EXPECT_EQ(profile.getSilver(), 0);
    EXPECT_EQ(profile.getStars(), 11);
}

TEST_F(ProfileTest, BonusesUnlocksAndPurchases)
{
    Profile profile;
    // A repeated id is ignored and the list keeps the order of unlocking, not a sorted one, hence
    // {2, 0}.
    profile.addUnlockedBonus(2);
    profile.addUnlockedBonus(2);
    profile.addUnlockedBonus(0);
    EXPECT_EQ(profile.getUnlockedBonuses(), (std::vector<int32_t>{2, 0}));
    EXPECT_TRUE(profile.isBonusUnlocked(0));
    EXPECT_FALSE(profile.isBonusUnlocked(1));

    profile.addUnlockedPassiveBonus(1);
    EXPECT_TRUE(profile.hasNewPassiveBonus());
    profile.clearNewPassiveBonus();
    // The id is already held, so adding it again must not raise the flag that was just cleared.
    profile.addUnlockedPassiveBonus(1);
    EXPECT_FALSE(profile.hasNewPassiveBonus());
    EXPECT_EQ(profile.getPassiveBonuses(), (std::vector<int32_t>{1}));

    // Buying, refunding, using up a passive bonus.
    profile.setPassiveBonusActive(2, true, false);
    EXPECT_TRUE(profile.isPassiveBonusActive(2));
    EXPECT_EQ(profile.getPurchaseRecord(2).count, 2);
    EXPECT_NE(profile.getPurchaseRecord(2).time, 0u);
    // The third argument takes the purchase back as well: the count falls from 2 to its starting
    // 1.
    profile.setPassiveBonusActive(2, false, true);
    EXPECT_FALSE(profile.isPassiveBonusActive(2));
    EXPECT_EQ(profile.getPurchaseRecord(2).count, 1);

    profile.changeBonusCount(4, true);
    profile.changeBonusCount(4, true);
    profile.changeBonusCount(4, false);
    EXPECT_EQ(profile.getBonusCount(4), 1);
    // Records of bonuses follow the three passive ones, so bonus 4 is record 7. Two purchases take
    // it from 1 to 3; spending one lowers the owned count to 1 but leaves the purchase count
    // alone.
    EXPECT_EQ(profile.getPurchaseRecord(3 + 4).count, 3);
    profile.resetBonusPurchaseCount(4);
    EXPECT_EQ(profile.getPurchaseRecord(3 + 4).count, 1);
    // Spending applies no bound.
    profile.changeBonusCount(0, false);
    EXPECT_EQ(profile.getBonusCount(0), -1);
    // Unlike currency changes, none of the changes above writes the profile file.
    EXPECT_FALSE(saved());
}

TEST_F(ProfileTest, VolumesReachTheSoundGroups)
{
    ZK::LogSystem log;
    ZK::SoundManager sound;
    ASSERT_TRUE(sound.isEnabled()) << "no OpenAL device (tests run with ALSOFT_DRIVERS=null)";
    Profile profile;
    profile.setMusicVolume(0.3f);
    profile.setSoundVolume(0.6f);
    // Group 0 follows the sound volume, while groups 1 and 2 both follow the music volume.
    EXPECT_FLOAT_EQ(sound.getGroupVolume(0), 0.6f);
    EXPECT_FLOAT_EQ(sound.getGroupVolume(1), 0.3f);
    EXPECT_FLOAT_EQ(sound.getGroupVolume(2), 0.3f);

    // Loading applies the stored volumes.
    Profile other;
    other.setMusicVolume(0.1f);
    other.setSoundVolume(0.2f);
    ASSERT_TRUE(loadBlob(profile, profileBlobOf(other)));
    EXPECT_FLOAT_EQ(sound.getGroupVolume(0), 0.2f);
    EXPECT_FLOAT_EQ(sound.getGroupVolume(1), 0.1f);
}

// Every field set away from its fresh value.
void fillEverything(Profile& profile)
{
    profile.getUserId().set(0x11223344u, 0x55667788u);
    profile.setFullScreen(false);
    profile.setGameCursor(false);
    profile.setMusicVolume(0.125f);
    profile.setSoundVolume(0.375f);
    profile.setGold(1234);
    profile.setSilver(5678);
    profile.addStars(9, 0);
    // Two stamped grants, one of them negative, over 9 base stars: 9 + 4 - 2 = 11 in total.
    profile.addStars(4, 1600000000);
    profile.addStars(-2, 1600000500);
    profile.setPassiveBonusActive(0, true, false);
    profile.setPassiveBonusActive(2, true, false);
    // Bonus i is bought i + 1 times, so the owned counts are 1 to 5 and a swapped slot would show.
    // The purchase counts end one higher, as they start at 1: bonus 4 ends at 6.
    for (int i = 0; i < Profile::kBonusCount; ++i) {
        for (int k = 0; k <= i; ++k)
            profile.changeBonusCount(i, true);
    }
    profile.markLevelWon();
    profile.addUnlockedBonus(3);
    profile.addUnlockedBonus(1);
    profile.addUnlockedPassiveBonus(2);
    profile.resetDailyRewardAt(1700000123);
    profile.countLaunch();
    profile.countLaunch();
    profile.addGoldPurchaseTally(14);
    profile.setString("MoneyHasBeenIssued:zeus", "1");
    // The empty value here and the non-ASCII key below check that strings come back byte for byte.
    profile.setString("a", "");
    profile.setString("\xC3\xA9t\xC3\xA9", "value with spaces");
}

TEST_F(ProfileTest, BlobRoundTripsEveryFieldInTheWrittenLayout)
{
    Profile profile;
    fillEverything(profile);
    const std::vector<char> blob = profileBlobOf(profile);

    Profile loaded;
    // A string the blob does not hold, there to show that load replaces the strings and does not
    // merge them.
    loaded.setString("gone", "x");
    ASSERT_TRUE(loadBlob(loaded, blob));
    // Saving again covers whatever the blob holds. The getters below are still needed, since two
    // fields swapped in both save and load would pass this comparison.
    EXPECT_EQ(profileBlobOf(loaded), blob);
    EXPECT_EQ(loaded.getUserId(), UserId(0x11223344u, 0x55667788u));
    EXPECT_EQ(loaded.getStars(), 11);
    EXPECT_EQ(loaded.getBonusCount(4), 5);
    EXPECT_TRUE(loaded.isPassiveBonusActive(2));
    EXPECT_FALSE(loaded.isPassiveBonusActive(1));
    EXPECT_EQ(loaded.getDayStart(), 1700000123u - 1700000123u % 86400u);
    EXPECT_EQ(loaded.getLaunchCount(), 2);
    EXPECT_EQ(loaded.getGoldPurchaseTally(), 14u);
    EXPECT_EQ(loaded.getCreationTime(), profile.getCreationTime());
    EXPECT_EQ(loaded.getStrings(), profile.getStrings());
    EXPECT_FALSE(loaded.hasString("gone"));
    EXPECT_FALSE(loaded.isFullScreen());

    // The layout: version, id, flags, volumes, currencies, then the counted
    // passive flags and bonus counts.
    Blob head;
    // The 9 is the base stars alone, as the grants are stored later, and the 3 is the number of
    // passive flags. Flags take one byte each and bonus counts four. Only this front part is
    // compared with fixed bytes, because the creation time further on comes from the clock.
    head << int32_t(10) << UserId(0x11223344u, 0x55667788u) << false << false << 0.125f << 0.375f
         << int32_t(1234) << int32_t(5678) << int32_t(9) << int32_t(3);
    head.raw({1, 0, 1});
    head << int32_t(5) << int32_t(1) << int32_t(2) << int32_t(3) << int32_t(4) << int32_t(5) << true;
    // Without this check a short blob would send begin() + size past its end in the next line.
    ASSERT_GE(blob.size(), head.bytes.size());
    EXPECT_EQ(std::vector<char>(blob.begin(), blob.begin() + head.bytes.size()), head.bytes);
    // The reserved stamp closes it.
    EXPECT_EQ(std::vector<char>(blob.end() - 8, blob.end()), std::vector<char>(8, 0));
}

// Grant and purchase records keep the padding they were read with; records
// made here have zero padding.
TEST_F(ProfileTest, RecordPaddingIsCarriedAndFreshPaddingIsZero)
{
    Profile profile;
    profile.addStars(6, 42);
    std::vector<char> blob = profileBlobOf(profile);
    // The grant record: amount, padding, time — find it by its time stamp.
    const char stamp[8] = {42, 0, 0, 0, 0, 0, 0, 0};
    auto at = std::search(blob.begin(), blob.end(), std::begin(stamp), std::end(stamp));
    ASSERT_NE(at, blob.end());
    // The time stands 8 bytes into its record, after amount and padding, so stepping back 8 gives
    // the record's start.
    const size_t grant = static_cast<size_t>(at - blob.begin()) - 8;
    EXPECT_EQ(blob[grant], 6);
    EXPECT_EQ(std::string(&blob[grant + 4], 4), std::string(4, '\0'));
    // Every purchase record of a fresh profile: count 1, zero padding, time 0.
    const std::vector<char> freshRecord = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int found = 0;
    // Each match moves on by a whole record, so neighbours are counted once. The count is only a
    // lower bound, since the same sixteen bytes might also turn up elsewhere in the blob.
    for (auto it = blob.begin(); (it = std::search(it, blob.end(), freshRecord.begin(), freshRecord.end())) != blob.end(); it += 16)
        ++found;
    EXPECT_GE(found, Profile::kPurchaseCount);

    // Padding from the file is written back as it came.
    std::memcpy(&blob[grant + 4], "\xAA\xBB\xCC\xDD", 4);
    // The last purchase record's padding: before it come the tally, the string
    // count and the reserved stamp.
    const size_t lastRecordPadding = blob.size() - 8 - 4 - 8 - 16 + 4;
    // The offset counts back from the end: stamp 8, string count 4, tally 8, record 16, then 4
    // forward past the record's count. It holds only while the profile has no strings.
    blob[lastRecordPadding] = 0x5A;
    Profile loaded;
    ASSERT_TRUE(loadBlob(loaded, blob));
    EXPECT_EQ(profileBlobOf(loaded), blob);
    EXPECT_EQ(loaded.getStarGrants()[0].padding[1], 0xBB);
}

TEST_F(ProfileTest, OlderVersionsReadWhatTheyHoldAndKeepTheRest)
{
    // Version 9: the three-byte and four-byte layout for flags and counts.
    Blob v9;
    writeHead(v9, 9);
    v9.raw({1, 1, 0});        // unused, passive 0, passive 1
    v9.raw({9, 0, 5, 1});     // unused, bonus 0..2 owned when not zero
    v9 << true;               // level won
    // Two id lists, each led by its count: the unlocked bonuses, then the passive ones.
    v9 << std::vector<int32_t>{4} << std::vector<int32_t>{0, 2};
    v9 << int32_t(1);
    v9.record(12, 0x01020304u, 99);
    // In order: the progress reset flag, the creation time, another time stamp, the everyday bonus
    // day, the launch count and the new passive bonus flag.
    v9 << true << uint64_t(1000) << uint64_t(86400) << int32_t(6) << int32_t(17) << true;
    v9 << int32_t(2);
    v9.record(4, 0, 5).record(6, 0, 7);
    v9 << int32_t(6);
    for (int i = 0; i < 6; ++i)
        v9.record(10 + i, 0, 100 + i);
    // The closing fields: tally 21, one string pair and the reserved stamp 77.
    v9 << uint64_t(21) << int32_t(1) << std::string("k") << std::string("v") << uint64_t(77);

    Profile profile;
    // Version 9 has no room for passive bonus 2 or for bonuses 3 and 4. They are set before the
    // load so that keeping them can be told from resetting them.
    profile.setPassiveBonusActive(2, true, false);
    const PurchaseRecord kept = profile.getPurchaseRecord(2);
    profile.changeBonusCount(3, true);
    profile.changeBonusCount(4, true);
    profile.changeBonusCount(4, true);
    ASSERT_TRUE(loadBlob(profile, v9.bytes));
    EXPECT_EQ(profile.getUserId(), UserId(7, 1));
    EXPECT_TRUE(profile.isFullScreen());
    EXPECT_EQ(profile.getGold(), 11);
    EXPECT_EQ(profile.getSilver(), 22);
    EXPECT_TRUE(profile.isPassiveBonusActive(0));
    EXPECT_FALSE(profile.isPassiveBonusActive(1));
    EXPECT_TRUE(profile.isPassiveBonusActive(2));
    // From the bytes 9, 0, 5, 1 the first is skipped. The others only say owned or not, so 5 reads
    // as a count of 1.
    EXPECT_EQ(profile.getBonusCount(0), 0);
    EXPECT_EQ(profile.getBonusCount(1), 1);
    EXPECT_EQ(profile.getBonusCount(2), 1);
    EXPECT_EQ(profile.getBonusCount(3), 1);
    EXPECT_EQ(profile.getBonusCount(4), 2);
    EXPECT_TRUE(profile.hasWonLevel());
    EXPECT_EQ(profile.getStars(), 33 + 12);
    // The padding 0x01020304 is stored lowest byte first, so its first byte is 0x04.
    EXPECT_EQ(profile.getStarGrants()[0].padding[0], 0x04);
    EXPECT_TRUE(profile.isProgressReset());
    EXPECT_EQ(profile.getCreationTime(), 1000u);
    EXPECT_EQ(profile.getEverydayBonusDay(), 6);
    EXPECT_EQ(profile.getLaunchCount(), 17);
    EXPECT_TRUE(profile.hasNewPassiveBonus());
    // Two passive records: the third keeps its value. Six active ones: the
    // first five are taken.
    EXPECT_EQ(profile.getPurchaseRecord(1).count, 6);
    EXPECT_EQ(profile.getPurchaseRecord(2).count, kept.count);
    EXPECT_EQ(profile.getPurchaseRecord(2).time, kept.time);
    // Record 7 is the fifth active one, written with 10 + 4 = 14. The sixth has no slot but must
    // still be read past, or the tally checked next would start at the wrong byte.
    EXPECT_EQ(profile.getPurchaseRecord(7).count, 14);
    EXPECT_EQ(profile.getGoldPurchaseTally(), 21u);
    EXPECT_TRUE(profile.hasString("k"));
    EXPECT_EQ(profile.getReservedStamp(), 77u);

    // Version 0: rows 2 to 9 and 12 to 15 only; everything later keeps its value.
    Blob v0;
    writeHead(v0, 0);
    // Three flag bytes, then four count bytes, the first of each group unused: passive 1 is on and
    // bonus 2 is owned.
    v0.raw({0, 0, 1, 0, 0, 0, 1});
    v0 << false << std::vector<int32_t>{} << std::vector<int32_t>{} << int32_t(0);
    Profile old;
    old.countLaunch();
    old.setString("before", "x");
    const uint64_t created = old.getCreationTime();
    ASSERT_TRUE(loadBlob(old, v0.bytes));
    EXPECT_EQ(old.getGold(), 11);
    EXPECT_TRUE(old.isPassiveBonusActive(1));
    EXPECT_EQ(old.getBonusCount(2), 1);
    EXPECT_EQ(old.getLaunchCount(), 1);
    EXPECT_EQ(old.getCreationTime(), created);
    // Strings are the exception to keeping later values: load empties them even though version 0
    // holds none.
    EXPECT_FALSE(old.hasString("before"));

    // A version above 10 reads as 10.
    Profile source;
    fillEverything(source);
    std::vector<char> v11 = profileBlobOf(source);
    // The version is stored lowest byte first, so changing the first byte is enough. Saving writes
    // 10 again, so the byte is put back before the comparison.
    v11[0] = 11;
    Profile newer;
    ASSERT_TRUE(loadBlob(newer, v11));
    v11[0] = 10;
    EXPECT_EQ(profileBlobOf(newer), v11);

    // A negative version reads nothing but still empties the strings.
    Profile negative;
    negative.setString("s", "t");
    negative.setGold(3);
    Blob minus;
    // The 500 stays unread, and load still returns true.
    minus << int32_t(-1) << int32_t(500);
    ASSERT_TRUE(loadBlob(negative, minus.bytes));
    EXPECT_FALSE(negative.hasString("s"));
    EXPECT_EQ(negative.getGold(), 3);
}

// A blob that ends early or counts more than it holds is refused: no fatal
// error, no allocation for the claimed count.
TEST_F(ProfileTest, CutOrOvercountedBlobsAreRefused)
{
    Profile source;
    fillEverything(source);
    const std::vector<char> blob = profileBlobOf(source);
    // Tries every length short of the whole, so even a blob that lacks only part of the closing
    // stamp must be refused. Each length gets a new profile, so nothing read by an earlier try
    // carries over.
    for (size_t length = 0; length < blob.size(); ++length) {
        Profile profile;
        EXPECT_FALSE(loadBlob(profile, std::vector<char>(blob.begin(), blob.begin() + length))) << length;
    }

    struct Case
    {
        const char* what;
        // Writes what comes after the two id lists, starting with the grant count.
        std::function<void(Blob&)> tail;
    } cases[] = {
        {"huge grant count over 12 bytes", [](Blob& b) { b << int32_t(0x7FFFFFFF) << int32_t(1) << uint64_t(2); }},
        {"negative grant count", [](Blob& b) { b << int32_t(-3); }},
        {"huge string count", [](Blob& b) {
             // Empty but valid fields up to the string count, so that the count is the first thing
             // load can refuse.
             b << int32_t(0) << false << uint64_t(0) << uint64_t(0) << int32_t(0) << int32_t(0) << false
               << int32_t(0) << int32_t(0) << uint64_t(0) << int32_t(0x7FFFFFFF) << std::string("a");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Blob b;
        writeHead(b, 10);
        // No flags, no bonus counts, no level won and two empty lists: the shortest valid way to
        // reach the grant count.
        b << int32_t(0) << int32_t(0) << false << std::vector<int32_t>{} << std::vector<int32_t>{};
        c.tail(b);
        Profile profile;
        EXPECT_FALSE(loadBlob(profile, b.bytes));
    }
    Blob flags;
    writeHead(flags, 10);
    // A huge flag count can't go through the table above, whose blobs start with a valid one, so
    // it gets its own blob with just four bytes behind the count.
    flags << int32_t(0x7FFFFFFF) << int32_t(0);
    Profile profile;
    EXPECT_FALSE(loadBlob(profile, flags.bytes));
}

TEST_F(ProfileTest, ResetProgressKeepsCurrenciesGrantsAndOptions)
{
    // The reset is only marked on a profile that has a user id, so both kinds are tried.
    for (const bool withId : {false, true}) {
        SCOPED_TRACE(withId);
        Profile profile;
        fillEverything(profile);
        if (!withId)
            profile.getUserId().clear();
        profile.resetProgress();
        EXPECT_EQ(profile.isProgressReset(), withId);
        EXPECT_EQ(profile.getGold(), 1234);
        EXPECT_EQ(profile.getSilver(), 5678);
        // The two grants give 4 - 2 = 2.
        EXPECT_EQ(profile.getStars(), 2);  // the grants stay, the base stars go
        EXPECT_FALSE(profile.isPassiveBonusActive(0));
        // The reset clears bonus 2 but leaves bonuses 3 and 4 with the 4 and 5 that fillEverything
        // gave them.
        EXPECT_EQ(profile.getBonusCount(2), 0);
        EXPECT_EQ(profile.getBonusCount(3), 4);
        EXPECT_EQ(profile.getBonusCount(4), 5);
        EXPECT_FALSE(profile.hasWonLevel());
        EXPECT_TRUE(profile.getUnlockedBonuses().empty());
        EXPECT_TRUE(profile.getPassiveBonuses().empty());
        EXPECT_FALSE(profile.hasNewPassiveBonus());
        EXPECT_FLOAT_EQ(profile.getMusicVolume(), 0.125f);
        EXPECT_EQ(profile.getLaunchCount(), 2);
        EXPECT_TRUE(profile.hasString("a"));
        // Purchase counts outlive the reset: 1 at the start plus five purchases of bonus 4.
        EXPECT_EQ(profile.getPurchaseRecord(7).count, 6);
        EXPECT_EQ(profile.getDayStart() % 86400, 0u);
        EXPECT_NE(profile.getDayStart(), 1700000123u - 1700000123u % 86400u);
    }
}

// Days are UTC days: the local time zone plays no part.
TEST_F(ProfileTest, DaysCountInUtcDaysWhateverTheTimeZone)
{
    const uint64_t midnight = 1700006400;  // 2023-11-15 00:00:00 UTC
    ASSERT_EQ(midnight % 86400, 0u);
    // Kiritimati is 14 hours ahead of UTC and Adak 10 behind in winter, so a local date would be
    // wrong in either direction.
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/Adak"}) {
        SCOPED_TRACE(zone);
        ZKTest::ScopedEnv tz("TZ", zone);
        // The C library keeps the zone it last read, so a changed TZ must be announced to it.
        tzset();
        Profile profile;
        // One second before midnight still belongs to the previous day, so 1700006399 rounds down
        // to 1699920000.
        profile.resetDailyRewardAt(midnight - 1);
        EXPECT_EQ(profile.getDayStart(), midnight - 86400);
        profile.resetDailyRewardAt(midnight);
        EXPECT_EQ(profile.getDayStart(), midnight);
        profile.resetDailyRewardAt(midnight + 86399);
        EXPECT_EQ(profile.getDayStart(), midnight);
        EXPECT_EQ(profile.getEverydayBonusDay(), 0);

        // A profile created one second before midnight is a day old at midnight.
        std::vector<char> blob = profileBlobOf(profile);
        Profile created;
        ASSERT_TRUE(loadBlob(created, blob));
        struct Case
        {
            // Day numbers are subtracted, not elapsed seconds. Midnight is the start of day 19676
            // and the second before it lies in day 19675, so one second can make a day while 86399
            // seconds make none. A time before the creation gives 0, never a negative count.
            uint64_t creation;
            uint64_t now;
            int days;
        } cases[] = {
            {midnight - 1, midnight - 1, 0}, {midnight - 1, midnight, 1},   {midnight, midnight + 86399, 0},
            {midnight, midnight + 86400, 1}, {midnight, midnight + 864000, 10}, {midnight, midnight - 1, 0},
            {midnight + 5, midnight, 0},
        };
        for (const Case& c : cases) {
            Blob v2;
            // A version 2 blob may end right after the creation time, which makes it a short way
            // to set that field. The same profile is loaded again for each case.
            writeHead(v2, 2);
            v2.raw({0, 0, 0, 0, 0, 0, 0});
            v2 << false << std::vector<int32_t>{} << std::vector<int32_t>{} << int32_t(0) << false << c.creation;
            ASSERT_TRUE(loadBlob(created, v2.bytes));
            EXPECT_EQ(created.getDaysSinceCreationAt(c.now), c.days) << c.creation << " " << c.now;
        }
    }
    // Runs after the loop's last ScopedEnv has ended, so the C library reads TZ once more and does
    // not stay on the last zone tried.
    tzset();
}

} // namespace
