/*
 * Holds a player's state in memory and turns it into a versioned binary blob and back. save writes
 * the fields in one fixed order; load walks the same order and uses the leading version number to
 * skip what older blobs lack, so the two must change together. Time stamps come from one clock
 * shared by the whole process. Gold, silver and timed star grants ask the progress saver to write
 * at once, while the other changes stay in memory until something saves. The volume and cursor
 * setters also pass their value on to the sound manager and the window.
 */
#include "profile.h"

#include "animationeditor/vector_stream.h"
#include "application.h"
#include "progress_saver.h"
#include "sound_system/sound_manager.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace {

constexpr uint64_t kDay = 86400;

uint64_t systemNow()
{
    return static_cast<uint64_t>(std::time(nullptr));
}

// Never null, because setClock swaps a null for systemNow; now() can therefore call it unchecked.
// The release store and acquire load let a new clock see whatever its installer wrote beforehand.
std::atomic<Profile::Clock> gClock{&systemNow};

uint64_t now()
{
    return gClock.load(std::memory_order_acquire)();
}

void saveProgress()
{
    // Without a saver the change simply stays in memory, so a profile can be used before one
    // exists.
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
}

// The 16-byte records: a 32-bit value, 4 padding bytes as they are, a 64-bit time.
template <class Record>
void writeRecord(AE::DataStream& s, const Record& r, int32_t value)
{
    // The value comes in separately because the two record types name their first field
    // differently (amount and count).
    s << value;
    s.write(r.padding, 4);
    s << r.time;
}

template <class Record>
void readRecord(AE::DataStream& s, Record& r, int32_t& value)
{
    s >> value;
    s.read(r.padding, 4);
    s >> r.time;
}

// A count read from the blob, refused when negative: every item it counts
// takes at least one byte, so a count beyond the bytes left stops at the end
// instead of allocating for it.
bool readCount(AE::DataStream& s, int32_t& count)
{
    s >> count;
    if (count < 0)
        s.markFailed();
    return !s.isFailed();
}

bool readIds(AE::DataStream& s, std::vector<int32_t>& ids)
{
    ids.clear();
    int32_t count = 0;
    if (!readCount(s, count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        s >> id;
        if (s.isFailed())
            return false;
        ids.push_back(id);
    }
    return true;
}

} // namespace

std::string UserId::toString() const
{
    // The largest 64-bit value has 20 digits, so 32 bytes hold it with its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64, getValue());
    return text;
}

AE::DataStream& operator<<(AE::DataStream& s, const UserId& id)
{
    return s << id.getLow() << id.getHigh();
}

AE::DataStream& operator>>(AE::DataStream& s, UserId& id)
{
    uint32_t low = 0;
    uint32_t high = 0;
    s >> low >> high;
    // Set even when the reads failed; the caller has to check the stream before trusting the id.
    id.set(low, high);
    return s;
}

void Profile::setClock(Clock clock)
{
    gClock.store(clock != nullptr ? clock : &systemNow, std::memory_order_release);
}

Profile::Profile()
{
    mUserId.clear();
    mCreationTime = now();
    mGoldPurchaseTally = 0;
    reset();
    // Has to follow reset, which turns both of these options off.
    setNewProfileOptions();
}

void Profile::setNewProfileOptions()
{
    // A brand-new player starts full-screen with the game's cursor.
    mFullScreen = true;
    mGameCursor = true;
}

Profile::~Profile() = default;

void Profile::reset()
{
    mProgressReset = false;
    mGold = 20;
    mSilver = 350;
    mBaseStars = 0;
    std::fill(std::begin(mPassiveBonuses), std::end(mPassiveBonuses), false);
    std::fill(std::begin(mBonusCounts), std::end(mBonusCounts), 0);
    mLevelWon = false;
    mUnlockedBonuses.clear();
    mUnlockedPassiveBonuses.clear();
    mStarGrants.clear();
    mFullScreen = false;
    mGameCursor = false;
    // Assigned directly rather than through the setters, so a reset does not touch the sound
    // manager's group volumes.
    mMusicVolume = 0.8f;
    mSoundVolume = 0.8f;
    mEverydayBonusDay = 0;
    mDayStart = 0;
    mLaunchCount = 0;
    clearFriends();
    mNewPassiveBonus = false;
    // A fresh record has count 1, not 0, with no time and zero padding.
    for (PurchaseRecord& record : mPurchases)
        record = PurchaseRecord();
    mReservedStamp = 0;
}

void Profile::resetProgress()
{
    // Only a profile with an identity remembers that it was reset; the flag is saved in the blob
    // and stays up until clearProgressReset.
    if (!mUserId.isZero())
        mProgressReset = true;
    mBaseStars = 0;
    std::fill(std::begin(mPassiveBonuses), std::end(mPassiveBonuses), false);
    // Only bonuses 0..2 are emptied; the counts of 3 and 4 stay as they are.
    for (int i = 0; i < 3; ++i)
        mBonusCounts[i] = 0;
    mLevelWon = false;
    mUnlockedBonuses.clear();
    mUnlockedPassiveBonuses.clear();
    resetDailyReward();
    mNewPassiveBonus = false;
}

void Profile::setGold(int gold)
{
    mGold = std::max(0, gold);
    saveProgress();
}

void Profile::setSilver(int silver)
{
    mSilver = std::max(0, silver);
    saveProgress();
}

int Profile::getStars() const
{
    int stars = mBaseStars;
    for (const StarGrant& grant : mStarGrants)
        stars += grant.amount;
    return stars;
}

void Profile::addStars(int amount, uint64_t time)
{
    // 0 means "no stamp", so it cannot be used as the time of a real grant. Grants with equal
    // times are not merged here; hasStarGrant lets a caller find a repeat before adding.
    if (time == 0) {
        mBaseStars += amount;
        return;
    }
    StarGrant grant;
    grant.amount = amount;
    grant.time = time;
    mStarGrants.push_back(grant);
    saveProgress();
}

bool Profile::hasStarGrant(uint64_t time) const
{
    return std::any_of(mStarGrants.begin(), mStarGrants.end(),
                       [time](const StarGrant& grant) { return grant.time == time; });
}

// The two flags act independently on the record. Buying (activate only) takes a fresh count from 1
// to 2 and stamps the time; switching off with a refund takes it back to 1 and leaves the time.
// With both set the count ends unchanged but the time moves. The index must be 0..2 and is not
// checked.
void Profile::setPassiveBonusActive(int index, bool activate, bool refund)
{
    PurchaseRecord& record = mPurchases[index];
    if (activate) {
        ++record.count;
        record.time = now();
    }
    if (refund)
        --record.count;
    mPassiveBonuses[index] = activate;
}

void Profile::changeBonusCount(int index, bool add)
{
    if (add) {
        // Active bonuses sit behind the passive ones: bonus 2 uses record 3 + 2 = 5. The record
        // counts purchases, not stock, so using a bonus up in the other branch leaves it alone.
        PurchaseRecord& record = mPurchases[kPassiveBonusCount + index];
        ++record.count;
        record.time = now();
        ++mBonusCounts[index];
    } else {
        // There is no floor at 0 here; the caller has to make sure one is left.
        --mBonusCounts[index];
    }
}

void Profile::resetBonusPurchaseCount(int index)
{
    mPurchases[kPassiveBonusCount + index].count = 1;
}

void Profile::addUnlockedBonus(int id)
{
    if (!isBonusUnlocked(id))
        mUnlockedBonuses.push_back(id);
}

bool Profile::isBonusUnlocked(int id) const
{
    return std::find(mUnlockedBonuses.begin(), mUnlockedBonuses.end(), id) != mUnlockedBonuses.end();
}

void Profile::addUnlockedPassiveBonus(int id)
{
    if (std::find(mUnlockedPassiveBonuses.begin(), mUnlockedPassiveBonuses.end(), id) !=
        mUnlockedPassiveBonuses.end())
        return;
    mUnlockedPassiveBonuses.push_back(id);
    // Reached only for an id not yet in the list, so unlocking the same one twice does not raise
    // the flag again.
    mNewPassiveBonus = true;
}

void Profile::setGameCursor(bool gameCursor)
{
    mGameCursor = gameCursor;
    // With no application or window yet, only the stored flag changes.
    if (gApplication != nullptr && gApplication->getWindowInfo() != nullptr)
        gApplication->getWindowInfo()->useGameCursor = gameCursor ? 1 : 0;
}

void Profile::setMusicVolume(float volume)
{
    mMusicVolume = volume;
    if (ZK::SoundManager::hasInstance()) {
        ZK::SoundManager::getInstance()->setGroupVolume(1, volume);
        ZK::SoundManager::getInstance()->setGroupVolume(2, volume);
    }
}

void Profile::setSoundVolume(float volume)
{
    mSoundVolume = volume;
    if (ZK::SoundManager::hasInstance())
        ZK::SoundManager::getInstance()->setGroupVolume(0, volume);
}

FriendRecord* Profile::findFriend(uint64_t id)
{
    for (const std::unique_ptr<FriendRecord>& record : mFriends) {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

// The profile owns the record. Each is allocated on its own, so the pointer survives later
// additions, but clearFriends and reset end it.
FriendRecord* Profile::addFriend(uint64_t id)
{
    if (FriendRecord* record = findFriend(id))
        return record;
    auto record = std::make_unique<FriendRecord>();
    record->id = id;
    mFriends.push_back(std::move(record));
    return mFriends.back().get();
}

void Profile::clearFriends()
{
    mFriends.clear();
}

void Profile::resetDailyReward()
{
    resetDailyRewardAt(now());
}

void Profile::resetDailyRewardAt(uint64_t time)
{
    // Rounds down to midnight UTC: 200000 - 200000 % 86400 = 200000 - 27200 = 172800.
    mDayStart = time - time % kDay;
    mEverydayBonusDay = 0;
}

int Profile::getDaysSinceCreation() const
{
    return getDaysSinceCreationAt(now());
}

int Profile::getDaysSinceCreationAt(uint64_t time) const
{
    const uint64_t today = time - time % kDay;
    const uint64_t created = mCreationTime - mCreationTime % kDay;
    // The subtraction below is unsigned and would wrap to a huge number if the clock stood before
    // the creation day. Days are calendar days: created at 86399 and asked at 86401, the result is
    // 1 although two seconds passed.
    if (today < created)
        return 0;
    return static_cast<int>((today - created) / kDay);
}

void Profile::save(AE::DataStream& s) const
{
    s << static_cast<int32_t>(kVersion);
    s << mUserId;
    s << mFullScreen << mGameCursor << mMusicVolume << mSoundVolume;
    s << mGold << mSilver << mBaseStars;
    // Array lengths are written in front of the entries, so load can step over entries it has no
    // place for.
    s << static_cast<int32_t>(kPassiveBonusCount);
    for (bool flag : mPassiveBonuses)
        s << flag;
    s << static_cast<int32_t>(kBonusCount);
    for (int32_t count : mBonusCounts)
        s << count;
    s << mLevelWon;
    s << mUnlockedBonuses << mUnlockedPassiveBonuses;
    s << static_cast<int32_t>(mStarGrants.size());
    for (const StarGrant& grant : mStarGrants)
        writeRecord(s, grant, grant.amount);
    s << mProgressReset;
    s << mCreationTime << mDayStart << mEverydayBonusDay << mLaunchCount << mNewPassiveBonus;
    s << static_cast<int32_t>(kPassiveBonusCount);
    for (int i = 0; i < kPassiveBonusCount; ++i)
        writeRecord(s, mPurchases[i], mPurchases[i].count);
    s << static_cast<int32_t>(kBonusCount);
    for (int i = kPassiveBonusCount; i < kPurchaseCount; ++i)
        writeRecord(s, mPurchases[i], mPurchases[i].count);
    s << mGoldPurchaseTally;
    s << static_cast<int32_t>(mStrings.size());
    for (const auto& [key, value] : mStrings)
        s << key << value;
    s << mReservedStamp;
}

bool Profile::load(AE::DataStream& s)
{
    int32_t version = 0;
    s >> version;
    // Strings must go first: reset leaves them, and a blob below version 8 has none to replace
    // them.
    mStrings.clear();
    if (s.isFailed())
        return false;
    if (version < 0)
        return true;
    // A newer blob is read as far as the known fields go; whatever follows them stays unread.
    version = std::min(version, static_cast<int32_t>(kVersion));

    float music = 0.0f;
    float sound = 0.0f;
    s >> mUserId >> mFullScreen >> mGameCursor >> music >> sound;
    if (s.isFailed())
        return false;
    // The volumes go through the setters so that the sound manager follows, and only after the
    // check, so that a cut blob does not change what is heard.
    setMusicVolume(music);
    setSoundVolume(sound);
    s >> mGold >> mSilver >> mBaseStars;

    if (version >= 10) {
        int32_t count = 0;
        if (!readCount(s, count))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            bool flag = false;
            s >> flag;
            if (s.isFailed())
                return false;
            // Surplus entries are still read, to keep the stream in step, and then dropped; a
            // shorter list leaves the remaining flags as they were.
            if (i < kPassiveBonusCount)
                mPassiveBonuses[i] = flag;
        }
        if (!readCount(s, count))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            int32_t value = 0;
            s >> value;
            if (s.isFailed())
                return false;
            if (i < kBonusCount)
                mBonusCounts[i] = value;
        }
    } else {
        // Older files: three flag bytes (the first unused) of which two are
        // passive flags, then four bytes (the first unused) telling whether
        // bonuses 0..2 are owned.
        char bytes[7] = {};
        s.read(bytes, 7);
        if (s.isFailed())
            return false;
        // The bytes 0 1 0 0 0 1 0 switch on passive bonus 0 and give one of bonus 1. Entries these
        // bytes do not cover keep their values.
        mPassiveBonuses[0] = bytes[1] != 0;
        mPassiveBonuses[1] = bytes[2] != 0;
        for (int i = 0; i < 3; ++i)
            mBonusCounts[i] = bytes[4 + i] != 0 ? 1 : 0;
    }

    s >> mLevelWon;
    if (!readIds(s, mUnlockedBonuses) || !readIds(s, mUnlockedPassiveBonuses))
        return false;
    int32_t grants = 0;
    if (!readCount(s, grants))
        return false;
    mStarGrants.clear();
    for (int32_t i = 0; i < grants; ++i) {
        StarGrant grant;
        readRecord(s, grant, grant.amount);
        if (s.isFailed())
            return false;
        mStarGrants.push_back(grant);
    }

    // Fields from here on were appended version by version, so the thresholds rise in stream
    // order. A version 4 blob ends with the launch count, and the later fields keep the values
    // they had before the load.
    if (version >= 1)
        s >> mProgressReset;
    if (version >= 2)
        s >> mCreationTime;
    if (version >= 3)
        s >> mDayStart >> mEverydayBonusDay;
    if (version >= 4)
        s >> mLaunchCount;
    if (version >= 5)
        s >> mNewPassiveBonus;
    if (version >= 6) {
        const int firsts[2] = {0, kPassiveBonusCount};
        const int takes[2] = {kPassiveBonusCount, kBonusCount};
        for (int part = 0; part < 2; ++part) {
            int32_t count = 0;
            if (!readCount(s, count))
                return false;
            for (int32_t i = 0; i < count; ++i) {
                PurchaseRecord record;
                readRecord(s, record, record.count);
                if (s.isFailed())
                    return false;
                // Part 1, item 2 lands in record 3 + 2 = 5. The limit also keeps the parts apart:
                // a fourth passive item would otherwise overwrite record 3, which belongs to
                // active bonus 0.
                if (i < takes[part])
                    mPurchases[firsts[part] + i] = record;
            }
        }
    }
    if (version >= 7)
        s >> mGoldPurchaseTally;
    if (version >= 8) {
        int32_t count = 0;
        if (!readCount(s, count))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            std::string key;
            std::string value;
            s >> key >> value;
            if (s.isFailed())
                return false;
            mStrings[key] = value;
        }
    }
    if (version >= 9)
        s >> mReservedStamp;
    return !s.isFailed();
}
