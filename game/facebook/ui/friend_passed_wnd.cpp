/*
 * Shows the player's score on a level beside a friend's and can post the news to a feed. setFriend
 * stores the level, the score and the friend's id, fills the scene and opens the dialog. onSend
 * later builds the post from the stored level and score, so setFriend has to run before the post
 * can name the right ones.
 */
#include "facebook/ui/friend_passed_wnd.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_format.h"
#include "dialogs/dialog_nodes.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_photo.h"
#include "string_utils.h"
#include "ui/text_manager.h"

#include <string>

namespace {

std::string localised(const char* key)
{
    return ZK::TextManager::hasInstance() ? ZK::wstringToString(ZK::TextManager::getInstance()->getText(key))
                                          : std::string();
}

} // namespace

FriendPassedWnd::FriendPassedWnd() : DialogWindow("friend_passed_wnd_ui", "FriendPassedWnd", "gui")
{
    bindButton("btnClose", this, &FriendPassedWnd::onClose);
    bindButton("btnSend", this, &FriendPassedWnd::onSend);
}

void FriendPassedWnd::setFriend(const LevelInfo* level, int32_t score, const LevelInfo::Result& leader)
{
    // Kept as a bare pointer and read again in onSend, so the level must outlive the open dialog.
    mLevel = level;
    mScore = score;
    mLeaderId = leader.first;
    FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    AE::ISceneNode* root = getRoot();
    if (social != nullptr && root != nullptr) {
        showUserPhoto(root->findChild("#user_photo"), &social->getUser());
        showUserPhoto(root->findChild("#leader_photo"), social->findUser(leader.first));
    }
    // The player's number comes from the level itself, or is 0 without one. The `score` argument
    // is not shown here; it goes into the caption that onSend posts.
    setNumber(findNode<AE::TextSceneNode>(root, "#user_score"), level != nullptr ? level->getScore() : 0);
    setNumber(findNode<AE::TextSceneNode>(root, "#leader_score"), leader.second);
    show(true);
}

void FriendPassedWnd::onSend()
{
    // Outside kShown a click does nothing, so it can start neither a post nor another hide.
    if (mState != kShown)
        return;
    // Level ids count from 0 and the text counts from 1, so id 11 is posted as level 12. Without a
    // level the number is 1.
    const int levelNumber = mLevel != nullptr ? mLevel->getId() + 1 : 1;
    const std::string name = formatDialogText(localised("LEVEL_FRIEND_PASSED_FEED_NAME"), {levelNumber});
    const std::string caption = formatDialogText(localised("LEVEL_FRIEND_PASSED_FEED_CAPTION"), {mScore});
    // The address and the link go to the back end as the strings give them;
    // the game itself never opens either.
    const std::string picture = localised("LEVEL_FRIEND_PASSED_FEED_PIC_URL");
    const std::string link = localised("LEVEL_FRIEND_PASSED_FEED_LINK");
    if (FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked()) {
        const std::string poster = social->getUser().idString;
        social->postFeed(name.c_str(), caption.c_str(), nullptr, picture.c_str(), link.c_str(), poster.c_str());
    }
    hide();
}

void FriendPassedWnd::onClose()
{
    if (mState != kShown)
        return;
    hide();
}
