#pragma once
#include "facebook/facebook_message.h"
#include "ui/ui_scene_list_item.h"

#include <cstdint>
#include <string>

struct FacebookUser;

// One friend's row in a level dialog's friend list: the friend's picture on
// "#photo" (a copy sized to that node), the first name and the score in the
// text slots "name" and "score", the marker "leader" or "not_leader", and the
// heart ("#heart") that sends the friend a life, or the check ("#check") once
// one was sent. The layout is "user_item_left_xml" for the list beside the
// dialog and "user_item_bottom_xml" for the one below it. The player's own
// row, and a row of a user the social layer does not know, show neither
// heart nor check.
//
// The user is read only while the row is built: the row keeps no pointer to
// it, because the session's close frees the social records. The list the
// row is added to owns it. Main thread only.
class UserItem : public ZK::UISceneListItem
{
public:
    // `user` may be null (a result of somebody the social layer does not know).
    UserItem(FacebookUser* user, int32_t score, bool leader, bool left);

    // "#heart" shows exactly while `sent` is clear, "#check" exactly while it
    // is set.
    void setSent(bool sent);
};

// The two rows (left and bottom list) of one friend and the heart behind
// them: a click on either row sends the friend one "takeLife" request
// ("SEND_LIFE_REQUEST_TEXT") unless a life went out less than a day ago or a
// request is under way. The answer for that request (19 sent, 20 or 21 not
// sent) is heard once: a sent life shows the check and stamps the profile's
// record of the friend; a failed one lets the heart be clicked again.
//
// A level dialog makes one per row when it fills its lists and deletes it
// before the rows (the lists own the items). It copies what it needs of the
// user at construction and keeps no pointer to it, so a row outliving the
// session can never reach a freed user. Main thread only.
class UserItemController : public ZK::UISceneListItemListener, public FacebookMessageListener
{
public:
    // `coolDown`: a life was sent to this friend less than a day ago.
    UserItemController(FacebookUser* user, int32_t score, bool leader, bool coolDown);
    ~UserItemController() override;

    UserItem* getLeftItem() const { return mLeftItem; }
    UserItem* getBottomItem() const { return mBottomItem; }

    void onButtonClicked(ZK::UISceneListItem* item, const std::string& button) override;
    void onFacebookMessage(const FacebookMessage& message) override;

    uint64_t getUserId() const { return mUserId; }
    bool isSent() const { return mSent != 0; }
    // The rows answer clicks (a known friend, not the player).
    bool takesClicks() const { return mTakesClicks; }

private:
    void unsubscribe();

    uint64_t mUserId = 0;
    std::string mIdString;
    bool mTakesClicks = false;
    UserItem* mLeftItem = nullptr;
    UserItem* mBottomItem = nullptr;
    int32_t mRequestHandle = 0;
    uint8_t mSent = 0;
};
