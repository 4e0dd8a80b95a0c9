#pragma once
#include "facebook/friend_record.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AE {
class DataStream;
}

// A player's identity: 64 bits kept as two 32-bit halves. In a byte stream
// it is its 8 bytes, low half first.
class UserId
{
public:
    UserId() = default;
    UserId(uint32_t low, uint32_t high) : mLow(low), mHigh(high) {}

    void clear() { mLow = mHigh = 0; }
    void set(uint32_t low, uint32_t high)
    {
        mLow = low;
        mHigh = high;
    }
    bool isZero() const { return mLow == 0 && mHigh == 0; }
    uint64_t getValue() const { return static_cast<uint64_t>(mHigh) << 32 | mLow; }
    uint32_t getLow() const { return mLow; }
    uint32_t getHigh() const { return mHigh; }
    // The value in decimal ("0" for the id 0).
    std::string toString() const;

    bool operator==(const UserId& other) const { return getValue() == other.getValue(); }
    bool operator!=(const UserId& other) const { return !(*this == other); }
    bool operator<(const UserId& other) const { return getValue() < other.getValue(); }

private:
    uint32_t mLow = 0;
    uint32_t mHigh = 0;
};

AE::DataStream& operator<<(AE::DataStream& s, const UserId& id);
AE::DataStream& operator>>(AE::DataStream& s, UserId& id);

// Stars bought or granted at a time. On disk: amount, 4 padding bytes, time;
// the padding read from a file is written back as it was, and a new record's
// is zero.
struct StarGrant
{
    int32_t amount = 0;
    uint8_t padding[4] = {};
    uint64_t time = 0;
};

// How often a bonus was bought and when last; the same 16-byte layout.
struct PurchaseRecord
{
    int32_t count = 1;
    uint8_t padding[4] = {};
    uint64_t time = 0;
};

// The player's record: identity, currencies, bonuses, options, counters and
// named strings. It reads and writes itself as the "profile" blob of the
// profile file; currency changes save the profile file at once.
class Profile
{
public:
    static constexpr int kVersion = 10;
    static constexpr int kPassiveBonusCount = 3;
    static constexpr int kBonusCount = 5;
    // Records 0..2 are the passive bonuses', 3..7 the active bonuses 0..4.
    static constexpr int kPurchaseCount = kPassiveBonusCount + kBonusCount;

    Profile();
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The clock of every time stamp the profile writes, in seconds since the
    // epoch; null puts the system's calendar clock back. For every profile
    // (one is made before any caller could reach it).
    using Clock = uint64_t (*)();
    static void setClock(Clock clock);

    UserId& getUserId() { return mUserId; }
    const UserId& getUserId() const { return mUserId; }
    bool isProgressReset() const { return mProgressReset; }
    void clearProgressReset() { mProgressReset = false; }

    int getGold() const { return mGold; }
    int getSilver() const { return mSilver; }
    // Store max(0, value) and save the progress.
    void setGold(int gold);
    void setSilver(int silver);
    // Base stars plus every grant.
    int getStars() const;
    // With a time stamp: a grant is added and the progress saved; with 0 the
    // amount joins the base stars and nothing is saved.
    void addStars(int amount, uint64_t time);
    bool hasStarGrant(uint64_t time) const;
    const std::vector<StarGrant>& getStarGrants() const { return mStarGrants; }

    bool isPassiveBonusActive(int index) const { return mPassiveBonuses[index]; }
    void setPassiveBonusActive(int index, bool activate, bool refund);
    int getBonusCount(int index) const { return mBonusCounts[index]; }
    void changeBonusCount(int index, bool add);
    void resetBonusPurchaseCount(int index);
    const PurchaseRecord& getPurchaseRecord(int index) const { return mPurchases[index]; }

    const std::vector<int32_t>& getUnlockedBonuses() const { return mUnlockedBonuses; }
    void addUnlockedBonus(int id);
    bool isBonusUnlocked(int id) const;
    const std::vector<int32_t>& getPassiveBonuses() const { return mUnlockedPassiveBonuses; }
    void addUnlockedPassiveBonus(int id);
    bool hasNewPassiveBonus() const { return mNewPassiveBonus; }
    void clearNewPassiveBonus() { mNewPassiveBonus = false; }
    void markLevelWon() { mLevelWon = true; }
    bool hasWonLevel() const { return mLevelWon; }

    bool isFullScreen() const { return mFullScreen; }
    void setFullScreen(bool fullScreen) { mFullScreen = fullScreen; }
    bool isGameCursor() const { return mGameCursor; }
    // Also tells the window: the system cursor is hidden over the client area
    // while the game draws its own.
    void setGameCursor(bool gameCursor);
    float getMusicVolume() const { return mMusicVolume; }
    // Also the volume of sound groups 1 and 2.
    void setMusicVolume(float volume);
    float getSoundVolume() const { return mSoundVolume; }
    // Also the volume of sound group 0.
    void setSoundVolume(float volume);

    FriendRecord* findFriend(uint64_t id);
    // The record of `id`, made (unstamped) when there is none. Nothing in the
    // game keeps records of its own yet; the friends' rows stamp those there are.
    FriendRecord* addFriend(uint64_t id);
    void clearFriends();

    uint64_t getCreationTime() const { return mCreationTime; }
    uint64_t getDayStart() const { return mDayStart; }
    int getEverydayBonusDay() const { return mEverydayBonusDay; }
    // Day start := today (UTC), daily-reward day := 0.
    void resetDailyReward();
    void resetDailyRewardAt(uint64_t now);
    // Whole days between the creation day and today (UTC days); 0 before the
    // creation day.
    int getDaysSinceCreation() const;
    int getDaysSinceCreationAt(uint64_t now) const;
    int getLaunchCount() const { return mLaunchCount; }
    void countLaunch() { ++mLaunchCount; }
    uint64_t getGoldPurchaseTally() const { return mGoldPurchaseTally; }
    void addGoldPurchaseTally(uint64_t amount) { mGoldPurchaseTally += amount; }
    uint64_t getReservedStamp() const { return mReservedStamp; }

    void setString(const std::string& key, const std::string& value) { mStrings[key] = value; }
    bool hasString(const std::string& key) const { return mStrings.count(key) != 0; }
    const std::map<std::string, std::string>& getStrings() const { return mStrings; }

    // The blob, version 10.
    void save(AE::DataStream& stream) const;
    // Reads a blob of any version (above 10 as 10; a negative one holds
    // nothing). False when the blob is cut short or holds a count its bytes
    // cannot, or a negative one: the profile is then partly read, and the
    // caller resets it.
    bool load(AE::DataStream& stream);

    // Fresh values of everything but the identity, creation time, tally and
    // strings.
    void reset();
    // The options of a brand-new profile: full screen and the game's cursor.
    // Every fresh profile starts with them, a first start's and the one that
    // stands in for a refused or missing file alike.
    void setNewProfileOptions();
    // The progress the options can reset; currencies, grants, purchases,
    // options, counters and strings stay.
    void resetProgress();

private:
    bool mProgressReset = false;
    UserId mUserId;
    int32_t mGold = 0;
    int32_t mSilver = 0;
    int32_t mBaseStars = 0;
    std::vector<StarGrant> mStarGrants;
    bool mPassiveBonuses[kPassiveBonusCount] = {};
    int32_t mBonusCounts[kBonusCount] = {};
    bool mLevelWon = false;
    std::vector<int32_t> mUnlockedBonuses;
    std::vector<int32_t> mUnlockedPassiveBonuses;
    bool mFullScreen = false;
    bool mGameCursor = false;
    float mMusicVolume = 0.8f;
    float mSoundVolume = 0.8f;
    std::vector<std::unique_ptr<FriendRecord>> mFriends;
    uint64_t mCreationTime = 0;
    uint64_t mGoldPurchaseTally = 0;
    uint64_t mReservedStamp = 0;
    uint64_t mDayStart = 0;
    int32_t mEverydayBonusDay = 0;
    int32_t mLaunchCount = 0;
    bool mNewPassiveBonus = false;
    PurchaseRecord mPurchases[kPurchaseCount];
    std::map<std::string, std::string> mStrings;
};
