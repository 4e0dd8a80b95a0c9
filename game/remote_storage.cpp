/*
 * Keeps the listener list and gives the base answers of a store without a connection: empty
 * results, and calls that do nothing until a derived store overrides them.
 */
#include "remote_storage.h"

#include <algorithm>

void RemoteStorage::addListener(RemoteStorageListener* listener)
{
    // Null and repeated pointers are dropped, so the list holds a listener once, in the order
    // added.
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

std::map<uint64_t, int32_t> RemoteStorage::getLevelResults(const LevelInfo& /*level*/) const
{
    return {};
}

std::vector<RemoteLevelResult> RemoteStorage::getUserResults(const UserId& /*userId*/) const
{
    return {};
}

std::vector<RemoteTransaction> RemoteStorage::getTransactions() const
{
    return {};
}

void RemoteStorage::submitLevelResult(const LevelUpload& /*upload*/)
{
}

void RemoteStorage::submitTransaction(const TransactionUpload& /*upload*/)
{
}

void RemoteStorage::clearRemoteProgress()
{
}

void RemoteStorage::update(float /*dt*/)
{
}
