#pragma once
#include "facebook/friend_record.h"
#include "singleton.h"

#include <vector>

// Writes the social data file "facebook_data.dat": the friend time records,
// a 32-bit count and 16 bytes each (id, then time, little-endian). Saved when
// the player logs out and when the window closes; nothing reads it back.
class FacebookDataSaver : public ZK::Singleton<FacebookDataSaver>
{
public:
    void save();
    // 4 + 16 bytes per entry.
    int getSaveSize() const;
    std::vector<FriendRecord>& getEntries() { return mEntries; }
    // How many times save ran.
    int getSaveCount() const { return mSaveCount; }

private:
    std::vector<FriendRecord> mEntries;
    int mSaveCount = 0;
};
