#pragma once
#include "facebook/facebook_message.h"

#include <functional>
#include <vector>

namespace AE {
class ISceneNode;
}
namespace ZK {
class UIWidget;
}
class LevelInfo;
class UserItem;
class UserItemController;

// The friends' results of a level in a level dialog's two lists ("leftList"
// beside the dialog, "bottomList" below it): one UserItemController per
// result, best first, the first row and every row that ties the best score
// so far marked as leading, a friend who got a life less than a day ago
// shown with the check.
//
// Rows are cleared before every fill, whether or not the player is logged
// in, and as soon as the social session closes: the rows' friends are gone
// with the session. The level dialogs (start, win, lost) each own one and
// through it follow the session while they are open. Main thread only.
class FriendRows : public FacebookMessageListener
{
public:
    // Either list may be null or of another kind (its rows are then skipped).
    FriendRows(ZK::UIWidget* leftList, ZK::UIWidget* bottomList);
    ~FriendRows() override;
    FriendRows(const FriendRows&) = delete;
    FriendRows& operator=(const FriendRows&) = delete;

    // Clears the rows, then, while the player is logged in to the social
    // layer, builds one row per result of `level` (at most five friends and
    // the player). True when at least one row was built.
    bool fill(const LevelInfo* level);
    // Deletes every controller and empties both lists.
    void clear();

    const std::vector<UserItemController*>& getControllers() const { return mControllers; }

    // Told when the session opens (true) or closes (false, after the rows
    // are cleared), so that the owner's layout shows the session as it is.
    void setSessionHandler(std::function<void(bool loggedIn)> handler) { mSessionHandler = std::move(handler); }

    // The session's close clears the rows; the handler hears of an opened
    // and of a closed session.
    void onFacebookMessage(const FacebookMessage& message) override;

private:
    // Into the list, or kept here when there is no list.
    void place(ZK::UIWidget* list, UserItem* item);

    ZK::UIWidget* mLeftList;
    ZK::UIWidget* mBottomList;
    std::vector<UserItemController*> mControllers;
    // Items of a missing list, owned.
    std::vector<UserItem*> mUnlisted;
    std::function<void(bool loggedIn)> mSessionHandler;
};

// A level dialog's social panels under its widget and scene: the "Connect"
// buttons ("facebook_btn_left", "facebook_btn_bottom") show while the
// player is logged out; the lists' titles ("#left_list_title",
// "#bottom_list_title") are hidden here and shown by showListTitles once
// rows are listed. Missing ones are skipped.
void showSocialPanels(ZK::UIWidget* widget, AE::ISceneNode* root, bool loggedIn);
// The lists' titles: shown exactly while the lists hold rows (a logged-in
// player whose friends have no result on the level sees neither).
void showListTitles(AE::ISceneNode* root, bool rows);
