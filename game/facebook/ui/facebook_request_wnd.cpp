/*
 * Lists incoming friend requests as rows that the player ticks and accepts. setRequests rebuilds
 * the rows from a batch and gives each RequestItem this window as its listener, so a tick comes
 * back through onCheckBoxChanged and refreshes the select-all mark. onOk walks the same list,
 * accepting and deleting the ticked rows. mList is null when the widget isn't found, and the
 * methods that walk the list here check for that first.
 */
#include "facebook/ui/facebook_request_wnd.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "facebook/facebook_integration.h"
#include "facebook/ui/check_list.h"
#include "facebook/ui/request_item.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_list.h"

namespace {

bool sessionOpen()
{
    FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    return social != nullptr && social->isSessionOpen();
}

} // namespace

FacebookRequestWnd::FacebookRequestWnd() : DialogWindow("requests_wnd_ui", "RequestsWnd", "gui")
{
    // The cast also gives null when "requests_list" is there but is another kind of widget, so
    // both cases look the same to the methods below.
    mList = mWidget != nullptr ? dynamic_cast<ZK::UISceneList*>(mWidget->findChild("requests_list")) : nullptr;
    mSelectAllMark = mRoot != nullptr ? mRoot->findChild("#thumb") : nullptr;
    bindButton("btnOk", this, &FacebookRequestWnd::onOk);
    bindButton("btnSelectAll", this, &FacebookRequestWnd::onSelectAll);
    bindButton("btnClose", this, &FacebookRequestWnd::onCloseClicked);
}

FacebookRequestWnd::~FacebookRequestWnd()
{
    // The rows tell this window of their ticks: they go first, while the UI
    // manager still holds the tree (without it the tree is gone already).
    if (mList != nullptr && ZK::UIManager::hasInstance())
        mList->clearItems();
}

void FacebookRequestWnd::setRequests(const std::vector<FacebookRequest>& requests)
{
    if (mList == nullptr)
        return;
    // The old rows go before any sender is looked up, so an empty batch, or one with only unknown
    // senders, leaves the list empty.
    mList->clearItems();
    FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    for (const FacebookRequest& request : requests) {
        if (social == nullptr || social->findUser(request.senderId) == nullptr)
            continue;
        mList->addItem(ZK_NEW RequestItem(this, request));
    }
}

bool FacebookRequestWnd::hasRequests() const
{
    // Rows can outlast the session until updatePhotos next runs, so a row count alone would not
    // do.
    return sessionOpen() && getRequestCount() > 0;
}

int FacebookRequestWnd::getRequestCount() const
{
    return mList != nullptr ? mList->getItemCount() : 0;
}

void FacebookRequestWnd::updatePhotos()
{
    if (mList == nullptr)
        return;
    if (!sessionOpen()) {
        mList->clearItems();
        return;
    }
    for (int i = 0; i < mList->getItemCount(); ++i)
        if (auto* row = dynamic_cast<RequestItem*>(mList->getItem(i)))
            row->updatePhoto();
}

void FacebookRequestWnd::onCheckBoxChanged(bool /*checked*/)
{
    // RequestItem::setChecked reports here whoever called it; mUpdating, shared with onSelectAll,
    // tells the window's own ticking from the player's.
    onRowCheckChanged<RequestItem>(mList, mSelectAllMark, mUpdating);
}

void FacebookRequestWnd::onOk()
{
    if (mList != nullptr) {
        int i = 0;
        // The index moves on only past a row that stays, because a removal brings the next row to
        // the same index. With rows A, B and C and the first two ticked, i stays 0 for both
        // removals and then steps past C.
        while (i < mList->getItemCount()) {
            auto* row = dynamic_cast<RequestItem*>(mList->getItem(i));
            if (row == nullptr || !row->isChecked()) {
                ++i;
                continue;
            }
            row->accept();
            // Taken out of the list before the delete, so that the list never holds a freed row.
            mList->removeItem(row);
            delete row;
        }
    }
    hide();
}

void FacebookRequestWnd::onSelectAll()
{
    toggleAllRows<RequestItem>(mList, mSelectAllMark, mUpdating);
}

void FacebookRequestWnd::onCloseClicked()
{
    hide();
}
