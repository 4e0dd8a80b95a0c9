#pragma once
#include "profile.h"
#include "singleton.h"

#include <cstdint>
#include <map>
#include <vector>

class LevelInfo;

// Told by the remote store when its news arrives. Every answer does nothing
// unless a listener overrides it.
class RemoteStorageListener
{
public:
    virtual ~RemoteStorageListener() = default;
    // The store's current user has changed (see RemoteStorage::getUserId).
    virtual void onUserChanged() {}
    // The store has received the progress it keeps for that user.
    virtual void onUserDataReceived(const UserId& /*userId*/) {}
};

// A level result the remote store keeps for the player.
struct RemoteLevelResult
{
    int32_t levelId = 0;
    int32_t score = 0;
};

// A star grant the remote store knows of: its id is the grant's time stamp.
struct RemoteTransaction
{
    uint64_t id = 0;
    int32_t amount = 0;
};

// What the store is sent of a level it lacks: the player's best score on it.
struct LevelUpload
{
    int32_t levelId = 0;
    int32_t bestScore = 0;
};

// What the store is sent of a star grant it lacks.
struct TransactionUpload
{
    uint64_t stamp = 0;
    int32_t amount = 0;
};

// A remote store of the player's progress: level results reached on other
// devices, star grants and the friends' results. This one is a local
// imitation without any network: it is never connected, its user is 0, every
// answer is empty, uploads and updates do nothing and it never calls its
// listeners. Its answers are virtual, so a store that does connect can take
// its place.
//
// The application creates it in its create step (after the progress saver,
// which it then adds as a listener) and deletes it in its destroy step.
// Listeners are not owned. Main thread only.
class RemoteStorage : public ZK::Singleton<RemoteStorage>
{
public:
    // Appends the listener unless it is there already.
    void addListener(RemoteStorageListener* listener);
    const std::vector<RemoteStorageListener*>& getListeners() const { return mListeners; }

    virtual bool isConnected() const { return false; }
    // The store's current user (0 while nobody is known).
    virtual UserId getUserId() const { return mUserId; }
    // The results the store knows for the level: user id -> best score.
    virtual std::map<uint64_t, int32_t> getLevelResults(const LevelInfo& level) const;
    // The level results the store keeps for that user.
    virtual std::vector<RemoteLevelResult> getUserResults(const UserId& userId) const;
    // The star grants the store keeps for its current user.
    virtual std::vector<RemoteTransaction> getTransactions() const;
    virtual void submitLevelResult(const LevelUpload& upload);
    virtual void submitTransaction(const TransactionUpload& upload);
    // Forgets the progress the store keeps for its current user.
    virtual void clearRemoteProgress();
    // Once a frame, from the application.
    virtual void update(float dt);

private:
    std::vector<RemoteStorageListener*> mListeners;
    UserId mUserId;
};
