/*
 * Builds a tickable row for one friend and looks the friend's record up by id each time the photo
 * is refreshed. A click goes through onButtonClicked to setChecked, which changes the check node
 * and then tells the owner. The visibility of that node is the only tick state, and isChecked
 * reads it back from the scene.
 */
#include "facebook/ui/help_item.h"

#include "animationeditor/scenenode.h"
#include "dialogs/dialog_format.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_photo.h"
#include "facebook/facebook_user.h"
#include "facebook/ui/check_box_listener.h"
#include "sprite_manager.h"
#include "string_utils.h"
#include "ui/text_manager.h"

namespace {

std::u16string localized(const char* key)
{
    return ZK::TextManager::hasInstance() ? ZK::TextManager::getInstance()->getText(key) : std::u16string();
}

} // namespace

HelpItem::HelpItem(CheckBoxListener* owner, FacebookUser* user)
    : ZK::UISceneListItem("request_item_xml", ""),
      mFriendId(user != nullptr ? user->id : 0),
      mFriendIdString(user != nullptr ? user->idString : std::string()),
      mOwner(owner)
{
    // The row is its own listener, which is how a click reaches onButtonClicked.
    addListener(this);
    // This goes by mFriendId rather than by `user`, so it relies on the initialiser list having
    // set the id already.
    updatePhoto();
    const std::string firstName = user != nullptr ? ZK::wstringToString(user->firstName) : std::string();
    // The text set below is already translated, so it must not be looked up again as a key.
    setTextLocaleEnabled("title", false);
    // The friend's name is only ever an argument: the format is the content's.
    setText("title", formatDialogText(localized("HELP_FOR_FRIEND_TITLE"), {firstName}));
    setTextLocaleEnabled("text", false);
    setText("text", localized("HELP_FOR_FRIEND_TEXT"));
    setIcon("icon", ZK::SpriteManagerS::getInstance()->create("map_sprites", "s_present_steps_window_pochta_psd"));
    mCheckNode = getNode() != nullptr ? getNode()->findChild("#check") : nullptr;
}

void HelpItem::onButtonClicked(ZK::UISceneListItem* /*item*/, const std::string& /*button*/)
{
    setChecked(!isChecked());
}

void HelpItem::setChecked(bool checked)
{
    // The node changes before the owner is told, so an owner that calls isChecked from the
    // callback sees the new value. Without a check node the row always counts as unticked, though
    // the owner still hears of the change.
    if (mCheckNode != nullptr)
        mCheckNode->setVisible(checked);
    if (mOwner != nullptr)
        mOwner->onCheckBoxChanged(checked);
}

bool HelpItem::isChecked() const
{
    return mCheckNode != nullptr && mCheckNode->isVisible();
}

FacebookUser* HelpItem::getFriend() const
{
    FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    return social != nullptr ? social->findUser(mFriendId) : nullptr;
}

void HelpItem::updatePhoto()
{
    AE::ISceneNode* photo = getNode() != nullptr ? getNode()->findChild("#photo") : nullptr;
    // Looked up afresh: the record the row was made from may be gone.
    showUserPhoto(photo, getFriend());
}
