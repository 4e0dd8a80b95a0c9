/*
 * Plays the social back end from fixed data. openSession and closeSession flip one flag and
 * announce it through the dispatcher, which delivers on the spot, so handlers run inside these
 * calls. requestUser and requestFriends fill the records inherited from the base and raise their
 * ready flags, but only the friends are announced with a message. requestIncomingRequests takes
 * its senders from the friend list, so the friends should be requested first.
 */
#include "facebook/local/facebook_integration_local.h"

#include "facebook/facebook_message.h"
#include "log_system.h"
#include "sprite_manager.h"

#include <pugixml.hpp>

#include <sstream>

namespace {

// Each byte of the narrow text becomes one wide character.
std::u16string widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

void post(const FacebookMessage& message)
{
    if (FacebookMessageDispatcher::hasInstance())
        FacebookMessageDispatcher::getInstance()->dispatch(message);
}

// One stock friend: the same word in every name part.
struct StockFriend
{
    const char* name;
    uint64_t id;
    uint8_t askable;
};

constexpr int kFriendCount = 29;

StockFriend stockFriend(int index)
{
    // Ids repeat from index 3 on: index 1 and indexes 3 to 28 all carry id 2, so findUser(2)
    // returns the friend at index 1, "Friend2".
    switch (index) {
    case 0:
        return {"Friend1", 1, 1};
    case 1:
        return {"Friend2", 2, 0};
    case 2:
        return {"Friend3", 3, 0};
    default:
        return {"Friend4", 2, 0};
    }
}

} // namespace

void FacebookIntegrationLocal::openSession()
{
    ZK::logMessage("FACEBOOK session opened");
    // Unless a session query is set, the dispatcher reads this flag and would drop message 1 while
    // it is false.
    mSessionOpen = true;
    post(FacebookMessage(1));
}

void FacebookIntegrationLocal::closeSession()
{
    ZK::logMessage("FACEBOOK session closed");
    // Posted while the flag is still up, so messages that a handler posts in answer are delivered
    // too.
    post(FacebookMessage(2));
    mSessionOpen = false;
}

void FacebookIntegrationLocal::requestUser()
{
    ZK::ScopedLock lock(&mUser.mutex);
    ZK::logMessage("FACEBOOK: Get facebook user data");
    const std::string first = "Local";
    const std::string middle = "Guest";
    const std::string last = "Player";
    mUser.firstName = widen(first);
    mUser.middleName = widen(middle);
    mUser.lastName = widen(last);
    mUser.fullName = widen(first + " " + last);
    mUser.id = 0;
    mUser.idString = "0";
    mUser.askable = 1;
    // Raised last, so a thread that polls the flag finds the identity filled in.
    mUserReady = true;
}

void FacebookIntegrationLocal::requestFriends()
{
    {
        ZK::ScopedLock lock(&mFriendsMutex);
        ZK::logMessage("FACEBOOK: Get facebook user's friends data");
        // Raised before the list is filled, but with the mutex held: a reader that sees true and
        // then takes the mutex waits until the records are there.
        mFriendsReady = true;
        // Records are appended to what the list already holds, so clearFriends has to come first
        // where exactly 29 are wanted.
        for (int i = 0; i < kFriendCount; ++i) {
            const StockFriend stock = stockFriend(i);
            auto* user = ZK_NEW FacebookUser();
            const std::string name = stock.name;
            user->firstName = widen(name);
            user->middleName = user->firstName;
            user->lastName = user->firstName;
            user->fullName = widen(name + " " + name);
            user->id = stock.id;
            user->idString = std::to_string(stock.id);
            user->askable = stock.askable;
            {
                ZK::ScopedLock userLock(&user->mutex);
                user->photo = ZK::SpriteManagerS::getInstance()->createFromImage("face1_image", "default");
                user->photoLoaded = 1;
            }
            mFriends.push_back(user);
        }
    }
    // Posted after the friends mutex is released, since handlers run inside this call and may take
    // the current user's mutex, which comes first in the lock order.
    post(FacebookMessage(6));
}

void FacebookIntegrationLocal::requestIncomingRequests()
{
    if (!mSessionOpen)
        return;
    static const char* const kinds[] = {"takeLife", "takeSteps", "giveLife"};
    FacebookMessage message(8);
    {
        ZK::ScopedLock lock(&mFriendsMutex);
        for (int i = 0; i < 3; ++i) {
            FacebookRequest request;
            request.requestId = std::to_string(i);
            // The senders are the friends at positions 1, 2 and 3.
            if (static_cast<size_t>(i) < mFriends.size()) {
                // With the stock list, request "0" is a takeLife from Friend1, "1" a takeSteps
                // from Friend2 and "2" a giveLife from Friend3. With an empty list the requests
                // still go out, with sender id 0 and no name.
                request.senderId = mFriends[i]->id;
                request.senderName = mFriends[i]->fullName;
            }
            makeRequestParams(request.data, kinds[i]);
            message.requests.push_back(std::move(request));
        }
    }
    post(message);
}

int32_t FacebookIntegrationLocal::sendRequest(const char*, const char*, const char*, const char*)
{
    return 0;
}

int32_t FacebookIntegrationLocal::postFeed(const char*, const char*, const char*, const char*, const char*,
                                           const char*)
{
    return 0;
}

void FacebookIntegrationLocal::deleteRequest(const char*) {}

int32_t FacebookIntegrationLocal::loadPhotoTexture(ZK::Texture** texture, uint64_t, int32_t, int32_t)
{
    (void)texture;
    // The caller's pointer stays untouched, so 0 alone does not mean that there is a texture.
    return 0;
}

void makeRequestParams(std::string& out, const char* kind)
{
    pugi::xml_document document;
    pugi::xml_node params = document.append_child("params");
    // A null kind gives an empty type attribute.
    params.append_attribute("type").set_value(kind != nullptr ? kind : "");
    params.append_attribute("value").set_value(1);
    std::ostringstream text;
    document.save(text);
    out = text.str();
}
