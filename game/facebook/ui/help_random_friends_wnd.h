#pragma once
#include "dialogs/dialog_window.h"
#include "facebook/ui/check_box_listener.h"

#include <string>

namespace AE {
class ISceneNode;
}
namespace ZK {
class UISceneList;
}

// Asks friends for extra moves ("help_random_friends_wnd_ui", table
// "HelpRandomFriendsWnd"): up to five friends who may be asked, picked at
// random, one ticked row each in "requests_list", with the mark "#thumb"
// while every row is ticked. "btnOk" sends one "takeSteps" request to every
// ticked friend (sent even when none is ticked, to nobody) and closes;
// "btnSelectAll" ticks every row, or unticks them all when all were ticked;
// "btnClose" closes.
//
// The episode map makes it once, keeps it for its life and fills it once
// for a player of more than a day. The picks come from the engine's random
// source of the main thread (ZK::srand fixes them). Main thread only.
class HelpRandomFriendsWnd : public DialogWindow, public CheckBoxListener
{
public:
    // At most this many friends are offered.
    static constexpr int kMaxFriends = 5;

    HelpRandomFriendsWnd();
    ~HelpRandomFriendsWnd() override;

    // New rows for up to five of the askable friends, drawn at random; with
    // any row the mark shows and the window opens (exclusively), without
    // one it stays closed.
    void fillList();
    // While the session is open every row shows its friend's photo again;
    // once it has closed the rows go.
    void updatePhotos();

    // A row's tick changed: "#thumb" shows whether all rows are ticked.
    void onCheckBoxChanged(bool checked) override;

    // The request addresses of the ticked rows, in list order, joined with ",".
    std::string tickedReceivers() const;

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
