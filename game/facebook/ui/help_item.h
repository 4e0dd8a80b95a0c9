#pragma once
#include "ui/ui_scene_list_item.h"

#include <cstdint>
#include <string>

namespace AE {
class ISceneNode;
}
class CheckBoxListener;
struct FacebookUser;

// One friend the player may ask for extra moves, in the help window
// ("request_item_xml"): the friend's photo on "#photo", a title with the
// friend's first name, the text, the moves' icon and the tick "#check"
// (visible = ticked). Any button of the row toggles the tick, and every
// change is told to the owner.
//
// The row copies the friend's id and request address when it is made and
// keeps no user record: a closed session deletes the records while the
// rows may still be listed. Made and owned by the help window's list. Main
// thread only.
class HelpItem : public ZK::UISceneListItem, public ZK::UISceneListItemListener
{
public:
    // `user` is read here and not kept.
    HelpItem(CheckBoxListener* owner, FacebookUser* user);

    // Any button: the tick flips.
    void onButtonClicked(ZK::UISceneListItem* item, const std::string& button) override;

    // "#check" shows `checked`; the owner hears of it.
    void setChecked(bool checked);
    bool isChecked() const;
    // The friend's record as the social layer has it now: null once it is
    // gone (the session closed).
    FacebookUser* getFriend() const;
    uint64_t getFriendId() const { return mFriendId; }
    // Where a request to the friend goes.
    const std::string& getFriendIdString() const { return mFriendIdString; }
    // The friend's current photo on "#photo"; nothing while the friend is
    // unknown or has no picture yet.
    void updatePhoto();

private:
    uint64_t mFriendId;
    std::string mFriendIdString;
    AE::ISceneNode* mCheckNode = nullptr;
    CheckBoxListener* mOwner;
};
