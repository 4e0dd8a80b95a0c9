/*
 * Offers a few randomly drawn friends and sends one request for moves to those who are ticked.
 * fillList collects the friends who may be asked, draws the rows from them and opens the window.
 * Ticks come back through onCheckBoxChanged and refresh the select-all mark. On OK,
 * tickedReceivers reads the ticks from the rows and onOk sends the joined ids together with the
 * request data.
 */
#include "facebook/ui/help_random_friends_wnd.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_user.h"
#include "facebook/ui/check_list.h"
#include "facebook/ui/help_item.h"
#include "mutex.h"
#include "random.h"
#include "string_utils.h"
#include "ui/text_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_list.h"

#include <algorithm>
#include <vector>

HelpRandomFriendsWnd::HelpRandomFriendsWnd()
    : DialogWindow("help_random_friends_wnd_ui", "HelpRandomFriendsWnd", "gui")
{
    mList = mWidget != nullptr ? dynamic_cast<ZK::UISceneList*>(mWidget->findChild("requests_list")) : nullptr;
    mSelectAllMark = mRoot != nullptr ? mRoot->findChild("#thumb") : nullptr;
    bindButton("btnOk", this, &HelpRandomFriendsWnd::onOk);
    bindButton("btnSelectAll", this, &HelpRandomFriendsWnd::onSelectAll);
    bindButton("btnClose", this, &HelpRandomFriendsWnd::onCloseClicked);
}

HelpRandomFriendsWnd::~HelpRandomFriendsWnd()
{
    // The rows tell this window of their ticks: they go first, while the UI
    // manager still holds the tree (without it the tree is gone already).
    if (mList != nullptr && ZK::UIManager::hasInstance())
        mList->clearItems();
}

void HelpRandomFriendsWnd::fillList()
{
    if (mList == nullptr)
        return;
    FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    std::vector<FacebookUser*> candidates;
    if (social != nullptr) {
        // Held for the walk over the friends, so that other code taking this mutex cannot change
        // the list meanwhile.
        ZK::ScopedLock lock(social->getFriendsMutex());
        for (FacebookUser* user : social->getFriends())
            if (user != nullptr && user->askable != 0)
                candidates.push_back(user);
    }
    mList->clearItems();
    // Twelve candidates give 5 rows and three give 3. The loop erases one candidate per turn, so
    // keeping count within their number also keeps the modulo below from dividing by zero.
    const int count = std::min<int>(kMaxFriends, static_cast<int>(candidates.size()));
    for (int n = 0; n < count; ++n) {
        // Picks among those still left: with 8 candidates a random 21 gives index 5. The erase
        // after the row is made keeps the same entry from being drawn twice.
        const std::size_t i = static_cast<std::size_t>(ZK::rand()) % candidates.size();
        mList->addItem(ZK_NEW HelpItem(this, candidates[i]));
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (mList->getItemCount() == 0)
        return;
    if (mSelectAllMark != nullptr)
        mSelectAllMark->setVisible(true);
    show(true);
}

void HelpRandomFriendsWnd::updatePhotos()
{
    if (mList == nullptr)
        return;
    FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    // A missing social layer is treated like a closed session: the rows go.
    if (social == nullptr || !social->isSessionOpen()) {
        mList->clearItems();
        return;
    }
    for (int i = 0; i < mList->getItemCount(); ++i)
        if (auto* row = dynamic_cast<HelpItem*>(mList->getItem(i)))
            row->updatePhoto();
}

void HelpRandomFriendsWnd::onCheckBoxChanged(bool /*checked*/)
{
    // HelpItem::setChecked reports here for every change, so a select-all causes one call per row
    // it sets that way; mUpdating marks those as the window's own.
    onRowCheckChanged<HelpItem>(mList, mSelectAllMark, mUpdating);
}

// Puts a comma before an id only when the string already holds something. With rows 11, 12 and 13
// and the middle one unticked the result is "11,13"; with no ticks it is empty.
std::string HelpRandomFriendsWnd::tickedReceivers() const
{
    std::string ids;
    const int count = mList != nullptr ? mList->getItemCount() : 0;
    for (int i = 0; i < count; ++i) {
        auto* row = dynamic_cast<HelpItem*>(mList->getItem(i));
        if (row == nullptr || !row->isChecked())
            continue;
        if (!ids.empty())
            ids += ",";
        ids += row->getFriendIdString();
    }
    return ids;
}

void HelpRandomFriendsWnd::onOk()
{
    std::string data;
    // "takeSteps" is the spelling RequestItem compares with when it picks the icon and the gift,
    // so the two must stay the same.
    makeRequestParams(data, "takeSteps");
    const std::string text =
        ZK::TextManager::hasInstance()
            ? ZK::wstringToString(ZK::TextManager::getInstance()->getText("SEND_STEPS_REQUEST_TEXT"))
            : std::string();
    // The string from tickedReceivers is a temporary that lives until sendRequest returns, which
    // is long enough for the pointer passed here. Without the social layer nothing is sent and the
    // window still closes.
    if (FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked())
        social->sendRequest(text.c_str(), tickedReceivers().c_str(), "", data.c_str());
    hide();
}

void HelpRandomFriendsWnd::onSelectAll()
{
    toggleAllRows<HelpItem>(mList, mSelectAllMark, mUpdating);
}

void HelpRandomFriendsWnd::onCloseClicked()
{
    hide();
}
