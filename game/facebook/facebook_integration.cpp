/*
 * Turns social messages into changes of the user records and into work for the picture streamer.
 * The constructor registers with the dispatcher, and onFacebookMessage sorts what arrives: message
 * 1 requests the user and friends and starts the streamer, 2 clears both, 4 and 6 set the ready
 * flags. Data entries go to the user they name and are dropped when findUser gives none. The
 * streamer's worker thread calls getUserPhoto.
 */
#include "facebook/facebook_integration.h"

#include "facebook/facebook_data_streamer.h"
#include "sprite_manager.h"

#include <algorithm>

FacebookIntegration::FacebookIntegration() : FacebookMessageListener(false)
{
    // The dispatcher has to exist before addListener below; one already there is kept.
    if (!FacebookMessageDispatcher::hasInstance())
        FacebookMessageDispatcher::createInstance();
    // Idle until the first session opens; the application deletes it.
    if (!FacebookDataStreamer::hasInstance())
        FacebookDataStreamer::createInstance();
    FacebookMessageDispatcher::getInstance()->addListener(this);
}

FacebookIntegration::~FacebookIntegration() = default;

FacebookIntegration* FacebookIntegration::getInstanceUnchecked()
{
    return hasInstance() ? getInstance() : nullptr;
}

void FacebookIntegration::onFacebookMessage(const FacebookMessage& message)
{
    switch (message.type) {
    case 1:
        requestUser();
        requestFriends();
        // A later session comes through here again; start does nothing while the worker runs.
        if (FacebookDataStreamer::hasInstance())
            FacebookDataStreamer::getInstance()->start();
        break;
    case 2:
        clearUser();
        clearFriends();
        break;
    case 4:
        mUserReady = true;
        break;
    case 6:
        mFriendsReady = true;
        break;
    case 13:
    case 14:
        onUserDataEntry(message);
        break;
    case 22:
        removeUserDataEntry(message.entry.userId, message.entry.name.c_str());
        break;
    default:
        break;
    }
}

void FacebookIntegration::onUserDataEntry(const FacebookMessage& message)
{
    const FacebookDataEntry& entry = message.entry;
    FacebookUser* user = findUser(entry.userId);
    if (user == nullptr)
        return;
    const bool repeated =
        std::find(user->entryNames.begin(), user->entryNames.end(), entry.name) != user->entryNames.end();
    // Only a name seen before counts down. With entryCounter at 1, a first "score" leaves it at 1
    // and a second brings it to 0, which sets dataState to 2 and sends message 15.
    if (repeated)
        --user->entryCounter;
    else
        user->entryNames.push_back(entry.name);
    user->entries.push_back(entry);
    if (repeated && user->entryCounter < 1) {
        user->dataState = 2;
        user->entryCounter = 0;
        FacebookMessage complete(15);
        complete.userId = user->id;
        FacebookMessageDispatcher::getInstance()->dispatch(complete);
    }
}

void FacebookIntegration::removeUserDataEntry(uint64_t userId, const char* name)
{
    if (name == nullptr)
        return;
    FacebookUser* user = findUser(userId);
    if (user == nullptr)
        return;
    auto entry = std::find_if(user->entries.begin(), user->entries.end(),
                              [&](const FacebookDataEntry& e) { return e.name == name; });
    if (entry != user->entries.end())
        user->entries.erase(entry);
    // The name goes too, so that a later entry of that name counts as new and not as repeated.
    auto entryName = std::find(user->entryNames.begin(), user->entryNames.end(), name);
    if (entryName != user->entryNames.end())
        user->entryNames.erase(entryName);
}

int32_t FacebookIntegration::getUserPhoto(uint64_t userId, ZK::Sprite** photo, int32_t width, int32_t height)
{
    if (photo == nullptr)
        return 1;
    ZK::Texture* texture = nullptr;
    // A zero result without a texture counts as failure too; *photo then stays as the caller set
    // it.
    if (loadPhotoTexture(&texture, userId, width, height) != 0 || texture == nullptr)
        return 1;
    *photo = ZK::SpriteManagerS::getInstance()->createFromTexture(texture);
    return 0;
}
