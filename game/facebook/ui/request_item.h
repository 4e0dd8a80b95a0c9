#pragma once
#include "facebook/facebook_message.h"
#include "ui/ui_scene_list_item.h"

#include <cstdint>
#include <string>

namespace AE {
class ISceneNode;
}
class CheckBoxListener;

// What a request's XML asks for: the "type" and "value" attributes of its
// root element "params". Text that is not well-formed XML, or lacks either,
// gives an empty type and 0. Any thread.
struct RequestParams
{
    std::string type;
    int32_t value = 0;
};
RequestParams readRequestParams(const std::string& data);

// One incoming request in the requests window ("request_item_xml"): the
// sender's photo on "#photo", the title, an icon and a text for what the
// request gives ("takeLife" a life, "takeSteps" extra moves; other kinds
// show neither icon nor text) and the tick "#check" (visible = ticked). Any
// button of the row toggles the tick, and every change is told to the
// owner. The row keeps copies of the request, never a user record: the
// sender is looked up by id each time the photo is wanted.
//
// Made and owned by the requests window's list. Main thread only.
class RequestItem : public ZK::UISceneListItem, public ZK::UISceneListItemListener
{
public:
    RequestItem(CheckBoxListener* owner, const FacebookRequest& request);

    // Any button: the tick flips.
    void onButtonClicked(ZK::UISceneListItem* item, const std::string& button) override;

    // "#check" shows `checked`; the owner hears of it.
    void setChecked(bool checked);
    bool isChecked() const;
    // "takeLife" gives the main mode a life (at most five), "takeSteps" sets
    // its extra moves for the next level to 3; then, for any kind, the back
    // end is asked to delete the request and the row counts as accepted.
    void accept();
    bool isAccepted() const { return mAccepted; }
    // The sender's current photo on "#photo"; nothing while the sender is
    // unknown or has no picture yet.
    void updatePhoto();

    uint64_t getSenderId() const { return mSenderId; }
    const std::u16string& getSenderName() const { return mSenderName; }
    const std::string& getRequestId() const { return mRequestId; }
    const std::string& getType() const { return mType; }
    int32_t getValue() const { return mValue; }

private:
    CheckBoxListener* mOwner;
    uint64_t mSenderId;
    std::u16string mSenderName;
    std::string mRequestId;
    std::string mType;
    // Read with the type and kept; the kinds grant fixed amounts.
    int32_t mValue = 0;
    AE::ISceneNode* mCheckNode = nullptr;
    bool mAccepted = false;
};
