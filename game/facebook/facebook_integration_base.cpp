/*
 * Looks up, empties and frees the user records behind the social layer. Both clear methods empty
 * their records under the locks and lower the matching ready flag afterwards. The destructor runs
 * them before it destroys the friends mutex, because clearFriends still takes it.
 */
#include "facebook/facebook_integration_base.h"

FacebookIntegrationBase::FacebookIntegrationBase()
{
    mFriendsMutex.initialize(1);
}

FacebookIntegrationBase::~FacebookIntegrationBase()
{
    clearUser();
    clearFriends();
    mFriendsMutex.destroy();
}

FacebookUser* FacebookIntegrationBase::findUser(uint64_t id)
{
    if (id == mUser.id)
        return &mUser;
    ZK::ScopedLock userLock(&mUser.mutex);
    ZK::ScopedLock friendsLock(&mFriendsMutex);
    for (FacebookUser* user : mFriends) {
        ZK::ScopedLock lock(&user->mutex);
        if (user->id == id)
            return user;
    }
    return nullptr;
}

void FacebookIntegrationBase::clearUser()
{
    {
        ZK::ScopedLock lock(&mUser.mutex);
        // releasePhoto locks this mutex a second time, which works only because it is recursive.
        mUser.releasePhoto();
        mUser.id = 0;
        mUser.idString.clear();
        mUser.fullName.clear();
        mUser.firstName.clear();
        mUser.middleName.clear();
        mUser.lastName.clear();
        mUser.photoLoaded = 0;
        mUser.photoWanted = 1;
        mUser.entryNames.clear();
        mUser.entries.clear();
    }
    mUserReady = false;
}

void FacebookIntegrationBase::clearFriends()
{
    {
        ZK::ScopedLock lock(&mFriendsMutex);
        for (FacebookUser* user : mFriends) {
            {
                // This lock has to end before the delete: the user's destructor takes the same
                // mutex and then destroys it.
                ZK::ScopedLock userLock(&user->mutex);
                user->releasePhoto();
            }
            delete user;
        }
        mFriends.clear();
    }
    mFriendsReady = false;
}
