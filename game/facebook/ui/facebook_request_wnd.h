#pragma once
#include "dialogs/dialog_window.h"
#include "facebook/facebook_message.h"
#include "facebook/ui/check_box_listener.h"

#include <vector>

namespace AE {
class ISceneNode;
}
namespace ZK {
class UISceneList;
}

// The friends' requests that came in ("requests_wnd_ui", table
// "RequestsWnd"): one ticked row per request in "requests_list", the mark
// "#thumb" while every row is ticked. "btnOk" accepts the ticked requests
// (their rows go) and closes; the unticked ones stay for the next time.
// "btnSelectAll" ticks every row, or unticks them all when all were ticked;
// "btnClose" closes.
//
// The episode map makes it once and keeps it for its life; the map fills
// it with every batch of requests and opens it from its mail scroll. Main
// thread only.
class FacebookRequestWnd : public DialogWindow, public CheckBoxListener
{
public:
    FacebookRequestWnd();
    ~FacebookRequestWnd() override;

    // The rows become `requests` in order, without those whose sender the
    // social layer does not know.
    void setRequests(const std::vector<FacebookRequest>& requests);
    // The session is open and rows are listed.
    bool hasRequests() const;
    int getRequestCount() const;
    // While the session is open every row shows its sender's photo again;
    // once it has closed the rows go.
    void updatePhotos();

    // A row's tick changed: "#thumb" shows whether all rows are ticked.
    void onCheckBoxChanged(bool checked) override;

    ZK::UISceneList* getList() const { return mList; }
    AE::ISceneNode* getSelectAllMark() const { return mSelectAllMark; }

private:
    void onOk();
    void onSelectAll();
    void onCloseClicked();

    ZK::UISceneList* mList = nullptr;
    AE::ISceneNode* mSelectAllMark = nullptr;
    // Set while the window ticks its rows itself.
    bool mUpdating = false;
};
