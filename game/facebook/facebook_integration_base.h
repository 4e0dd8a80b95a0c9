#pragma once
#include "facebook/facebook_user.h"
#include "mutex.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The size of picture asked of the back end.
struct FacebookPhotoSize
{
    int32_t width = 64;
    int32_t height = 64;
};

// The platform-neutral core of the social layer: the current user and the
// friends, in the order the back end delivered them. The main thread fills
// and clears the records; the photo worker walks them. Lock order: the
// current user's mutex, then the friends mutex, then a friend's own mutex.
class FacebookIntegrationBase
{
public:
    FacebookIntegrationBase();
    virtual ~FacebookIntegrationBase();
    FacebookIntegrationBase(const FacebookIntegrationBase&) = delete;
    FacebookIntegrationBase& operator=(const FacebookIntegrationBase&) = delete;

    // The current user for its own id (without a lock, so id 0 gives the
    // current user while nobody is logged in), else the first friend with
    // that id, or null. Valid until clearFriends.
    FacebookUser* findUser(uint64_t id);
    // Empties the current user's identity, picture and entries.
    void clearUser();
    // Deletes every friend record.
    void clearFriends();

    FacebookUser& getUser() { return mUser; }
    std::vector<FacebookUser*>& getFriends() { return mFriends; }
    ZK::Mutex* getFriendsMutex() { return &mFriendsMutex; }
    bool isUserReady() const { return mUserReady.load(); }
    bool areFriendsReady() const { return mFriendsReady.load(); }
    const FacebookPhotoSize& getPhotoSize() const { return mPhotoSize; }

protected:
    FacebookUser mUser;
    std::vector<FacebookUser*> mFriends;
    // Atomic: the photo worker polls them without a lock while the main
    // thread sets and clears them.
    std::atomic<bool> mUserReady{false};
    std::atomic<bool> mFriendsReady{false};
    ZK::Mutex mFriendsMutex;
    FacebookPhotoSize mPhotoSize;
};
