#include "facebook/ui/friend_rows.h"

#include "dialogs/dialog_nodes.h"
#include "facebook/facebook_integration.h"
#include "facebook/ui/user_item.h"
#include "game_properties.h"
#include "modes/main_mode.h"
#include "profile.h"
#include "ui/ui_scene_list.h"

#include <algorithm>

namespace {

// The friends' results shown per level, the player's own besides.
constexpr int kShownResults = 5;

ZK::UISceneList* asList(ZK::UIWidget* widget)
{
    return dynamic_cast<ZK::UISceneList*>(widget);
}

} // namespace

FriendRows::FriendRows(ZK::UIWidget* leftList, ZK::UIWidget* bottomList)
    : FacebookMessageListener(true), mLeftList(leftList), mBottomList(bottomList)
{
}

FriendRows::~FriendRows()
{
    clear();
}

void FriendRows::clear()
{
    // The controllers go first: the items they listen to are the lists'.
    for (UserItemController* controller : mControllers)
        delete controller;
    mControllers.clear();
    for (ZK::UIWidget* widget : {mLeftList, mBottomList})
        if (ZK::UISceneList* list = asList(widget))
            list->clearItems();
    for (UserItem* item : mUnlisted)
        delete item;
    mUnlisted.clear();
}

void FriendRows::place(ZK::UIWidget* widget, UserItem* item)
{
    if (ZK::UISceneList* list = asList(widget))
        list->addItem(item);
    else
        mUnlisted.push_back(item);
}

bool FriendRows::fill(const LevelInfo* level)
{
    // Old rows never outlive a fill: logged out, they would keep friends of
    // a closed session.
    clear();
    if (level == nullptr || !isLoggedIn() || !FacebookIntegration::hasInstance())
        return false;
    FacebookIntegration* social = FacebookIntegration::getInstance();
    Profile* profile = GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
    int32_t best = 0;
    for (const LevelInfo::Result& result : level->getFriendsResults(kShownResults)) {
        const FriendRecord* record = profile != nullptr ? profile->findFriend(result.first) : nullptr;
        const bool leader = best == 0 || result.second == best;
        const bool coolDown = record != nullptr && record->isCoolingDown();
        auto* controller = ZK_NEW UserItemController(social->findUser(result.first), result.second, leader, coolDown);
        mControllers.push_back(controller);
        place(mLeftList, controller->getLeftItem());
        place(mBottomList, controller->getBottomItem());
        best = std::max(best, result.second);
    }
    return !mControllers.empty();
}

void FriendRows::onFacebookMessage(const FacebookMessage& message)
{
    // The session's close frees the rows' users: no later click may reach a row.
    if (message.type == 2)
        clear();
    // The session is still open while its close is told, so the handler is
    // given the news rather than left to ask.
    if ((message.type == 1 || message.type == 2) && mSessionHandler)
        mSessionHandler(message.type == 1);
}

void showSocialPanels(ZK::UIWidget* widget, AE::ISceneNode* root, bool loggedIn)
{
    setWidgetVisible(widget, "facebook_btn_left", !loggedIn);
    setWidgetVisible(widget, "facebook_btn_bottom", !loggedIn);
    showListTitles(root, false);
}

void showListTitles(AE::ISceneNode* root, bool rows)
{
    // A title over an empty list would name nothing.
    setNodeVisible(root, "#left_list_title", rows);
    setNodeVisible(root, "#bottom_list_title", rows);
}
