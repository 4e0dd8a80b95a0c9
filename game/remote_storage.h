#pragma once
#include "profile.h"
#include "singleton.h"

#include <cstdint>
#include <map>

class LevelInfo;

// The interface of a remote store of the player's progress (results reached
// on other devices, the friends' results). No store is connected in this
// program: it reports no connection and answers every question empty.
class RemoteStorage : public ZK::Singleton<RemoteStorage>
{
public:
    bool isConnected() const { return false; }
    const UserId& getUserId() const { return mUserId; }
    // The results the store knows for the level: user id -> best score.
    std::map<uint64_t, int32_t> getLevelResults(const LevelInfo& level) const;

private:
    UserId mUserId;
};
