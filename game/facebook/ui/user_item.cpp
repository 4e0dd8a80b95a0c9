/*
 * Builds a friend's two rows and runs the exchange behind their heart. One controller makes both
 * rows and listens to them; a click sends a life request and subscribes to the message dispatcher,
 * and the answer with the matching handle updates both rows or reopens the heart, then
 * unsubscribes. mSent is the state both rows share: it is set by the click, not by the answer, so
 * a second click on either row is ignored meanwhile.
 */
#include "facebook/ui/user_item.h"

#include "animationeditor/scenenode.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_photo.h"
#include "facebook/facebook_user.h"
#include "game_properties.h"
#include "profile.h"
#include "string_utils.h"
#include "ui/text_manager.h"

namespace {

// The player's own record in the social layer.
bool isCurrentUser(const FacebookUser* user)
{
    FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    // Compared by address: the social layer holds the player's record itself and gives out a
    // reference to it.
    return user != nullptr && social != nullptr && user == &social->getUser();
}

void setNodeShown(AE::ISceneNode* root, const char* name, bool visible)
{
    if (AE::ISceneNode* node = root != nullptr ? root->findChild(name) : nullptr)
        node->setVisible(visible);
}

} // namespace

UserItem::UserItem(FacebookUser* user, int32_t score, bool leader, bool left)
    : ZK::UISceneListItem(left ? "user_item_left_xml" : "user_item_bottom_xml", "")
{
    AE::ISceneNode* node = getNode();
    if (node != nullptr)
        showUserPhoto(node->findChild("#photo"), user);
    // The name is data, not a text key, so localisation goes off before the text is set.
    setTextLocaleEnabled("name", false);
    setText("name", user != nullptr ? user->firstName : std::u16string());
    setTextLocaleEnabled("score", false);
    setText("score", ZK::stringToWString(std::to_string(score)));
    if (node != nullptr)
        node->playMarkerIfExists(leader ? "leader" : "not_leader", true);
    // Nobody to send a life to: the player, or a user the social layer does
    // not know.
    if (user == nullptr || isCurrentUser(user)) {
        setNodeShown(node, "#heart", false);
        setNodeShown(node, "#check", false);
    }
}

void UserItem::setSent(bool sent)
{
    setNodeShown(getNode(), "#heart", !sent);
    setNodeShown(getNode(), "#check", sent);
}

UserItemController::UserItemController(FacebookUser* user, int32_t score, bool leader, bool coolDown)
    : FacebookMessageListener(false)
{
    // Copied now: the session's close frees the user while the rows may stay.
    if (user != nullptr) {
        mUserId = user->id;
        mIdString = user->idString;
    }
    mTakesClicks = user != nullptr && !isCurrentUser(user);
    mSent = coolDown ? 1 : 0;
    mLeftItem = ZK_NEW UserItem(user, score, leader, true);
    mBottomItem = ZK_NEW UserItem(user, score, leader, false);
    if (mTakesClicks) {
        // The player's and unknown users' rows skip this: their constructor hid both nodes, and
        // setSent would show one of them again.
        for (UserItem* item : {mLeftItem, mBottomItem}) {
            item->setSent(mSent != 0);
            item->addListener(this);
        }
    }
}

UserItemController::~UserItemController() = default;

void UserItemController::unsubscribe()
{
    if (FacebookMessageDispatcher::hasInstance())
        FacebookMessageDispatcher::getInstance()->removeListener(this);
}

void UserItemController::onButtonClicked(ZK::UISceneListItem* /*item*/, const std::string& /*button*/)
{
    if (mSent != 0 || !mTakesClicks)
        return;
    mSent = 1;
    if (FacebookMessageDispatcher::hasInstance())
        FacebookMessageDispatcher::getInstance()->addListener(this);
    if (!FacebookIntegration::hasInstance())
        return;
    std::string data;
    makeRequestParams(data, "takeLife");
    const std::string text =
        ZK::TextManager::hasInstance()
            ? ZK::wstringToString(ZK::TextManager::getInstance()->getText("SEND_LIFE_REQUEST_TEXT"))
            : std::string();
    mRequestHandle = FacebookIntegration::getInstance()->sendRequest(text.c_str(), mIdString.c_str(), "", data.c_str());
}

void UserItemController::onFacebookMessage(const FacebookMessage& message)
{
    // Other controllers may have requests open as well; the handle picks out the answer to this
    // one.
    if (message.type < 19 || message.type > 21 || message.requestHandle != mRequestHandle)
        return;
    if (message.type == 19) {
        // mSent has been 1 since the click, so this swaps the heart for the check.
        mLeftItem->setSent(mSent != 0);
        mBottomItem->setSent(mSent != 0);
        if (GameProperties::hasInstance())
            if (FriendRecord* record = GameProperties::getInstance()->getProfile()->findFriend(mUserId))
                record->stampNow();
    } else {
        // The click left the rows untouched, so the heart still shows and only the flag goes back.
        mSent = 0;
    }
    unsubscribe();
}
