#pragma once
#include "facebook/facebook_message.h"
#include "mutex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZK {
class Sprite;
}

// A user of the social layer: the current player or one of the friends.
// Identities (ids and names) are written by the main thread only; the
// picture fields are shared with the photo worker and guarded by `mutex`.
struct FacebookUser
{
    FacebookUser();
    ~FacebookUser();
    FacebookUser(const FacebookUser&) = delete;
    FacebookUser& operator=(const FacebookUser&) = delete;

    // Gives the picture back to the sprite manager (holding `mutex`).
    void releasePhoto();

    // 0 = nobody.
    uint64_t id = 0;
    // The id as the back end gives it; the receiver of requests.
    std::string idString;
    std::u16string fullName;
    // The name shown in rows and request texts.
    std::u16string firstName;
    std::u16string middleName;
    std::u16string lastName;
    // Only askable friends are offered when the player asks for help.
    uint8_t askable = 0;
    // Names of the data entries received for this user, and the entries.
    std::vector<std::string> entryNames;
    std::vector<FacebookDataEntry> entries;
    // Lowered by one for each repeated entry name.
    int32_t entryCounter = 0;
    // 0, or 2 once the user's data is complete.
    int32_t dataState = 0;
    // Owned, made by the sprite manager.
    ZK::Sprite* photo = nullptr;
    // Recursive; guards photo, photoLoaded and photoWanted.
    ZK::Mutex mutex;
    uint8_t photoLoaded = 0;
    uint8_t photoWanted = 1;
};
