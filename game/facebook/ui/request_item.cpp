/*
 * Turns a received request into a tickable row and hands out its gift when it is accepted. The
 * constructor reads a type and a value from the request's XML; the type picks the icon and the
 * description, and later decides in accept what the player gets. The tick lives in the check
 * node's visibility, and each change is told to the owner. FacebookRequestWnd calls accept on the
 * ticked rows and then deletes them.
 */
#include "facebook/ui/request_item.h"

#include "animationeditor/scenenode.h"
#include "dialogs/dialog_format.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_photo.h"
#include "facebook/ui/check_box_listener.h"
#include "game_properties.h"
#include "modes/main_mode.h"
#include "sprite_manager.h"
#include "string_utils.h"
#include "ui/text_manager.h"

#include <pugixml.hpp>

namespace {

// The pictures of what a request gives, in the map's sprite table.
const char* const kIconTable = "map_sprites";
const char* const kLifeIcon = "s_present_heart_window_pochta_psd";
const char* const kStepsIcon = "s_present_steps_window_pochta_psd";
// A "takeSteps" request sets the next level's extra moves to this.
constexpr int32_t kRequestSteps = 3;

// Null stands both for a missing social layer and for a sender it does not know. The row keeps
// only the id and asks again for each use, so it holds no pointer to a record that may go with the
// session.
FacebookUser* findSocialUser(uint64_t id)
{
    FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    return social != nullptr ? social->findUser(id) : nullptr;
}

std::u16string localized(const char* key)
{
    return ZK::TextManager::hasInstance() ? ZK::TextManager::getInstance()->getText(key) : std::u16string();
}

} // namespace

RequestParams readRequestParams(const std::string& data)
{
    RequestParams params;
    pugi::xml_document document;
    // A broken text may leave part of a tree behind; none of it is trusted.
    if (!document.load_buffer(data.data(), data.size()))
        return params;
    // pugixml answers a missing node or attribute with an empty handle, so no checks are needed:
    // without a "params" element the type comes out empty and the value 0. An element with type
    // "takeSteps" and value "3" gives just those two.
    const pugi::xml_node root = document.child("params");
    params.type = root.attribute("type").as_string();
    params.value = root.attribute("value").as_int();
    return params;
}

RequestItem::RequestItem(CheckBoxListener* owner, const FacebookRequest& request)
    : ZK::UISceneListItem("request_item_xml", ""),
      mOwner(owner),
      mSenderId(request.senderId),
      mSenderName(request.senderName),
      mRequestId(request.requestId)
{
    addListener(this);
    const RequestParams params = readRequestParams(request.data);
    mType = params.type;
    mValue = params.value;
    updatePhoto();
    // The title is passed as a key with the lookup on, unlike "text" below, which is translated
    // and formatted here and so has it off.
    setTextLocaleEnabled("title", true);
    setText("title", u"HELP_FROM_FRIEND_TITLE");
    std::u16string description;
    // Stays null for a type that is neither of the two below, and then no icon is set.
    const char* icon = nullptr;
    if (mType == "takeLife") {
        icon = kLifeIcon;
        description = localized("HELP_FROM_FRIEND_DESC_HEART");
    } else if (mType == "takeSteps") {
        icon = kStepsIcon;
        description = localized("HELP_FROM_FRIEND_DESC_STEPS");
    }
    if (icon != nullptr)
        setIcon("icon", ZK::SpriteManagerS::getInstance()->create(kIconTable, icon));
    FacebookUser* sender = findSocialUser(mSenderId);
    // An unknown sender gives an empty name, and the row is still built.
    const std::string firstName = sender != nullptr ? ZK::wstringToString(sender->firstName) : std::string();
    setTextLocaleEnabled("text", false);
    // The sender's name is only ever an argument: the format is the content's.
    setText("text", formatDialogText(description, {firstName}));
    mCheckNode = getNode() != nullptr ? getNode()->findChild("#check") : nullptr;
}

void RequestItem::onButtonClicked(ZK::UISceneListItem* /*item*/, const std::string& /*button*/)
{
    setChecked(!isChecked());
}

void RequestItem::setChecked(bool checked)
{
    // Done before the owner is told, because the owner may read isChecked from within the
    // callback.
    if (mCheckNode != nullptr)
        mCheckNode->setVisible(checked);
    if (mOwner != nullptr)
        mOwner->onCheckBoxChanged(checked);
}

bool RequestItem::isChecked() const
{
    return mCheckNode != nullptr && mCheckNode->isVisible();
}

void RequestItem::accept()
{
    auto* mode = GameProperties::hasInstance()
                     ? dynamic_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"))
                     : nullptr;
    // The type alone decides the gift. The value in the request is not used for the amount: a
    // "takeSteps" request with value 50 still passes kRequestSteps, which is 3. A type that
    // matches neither gives nothing.
    if (mode != nullptr) {
        if (mType == "takeLife")
            mode->addLife();
        else if (mType == "takeSteps")
            mode->setExtraMoves(kRequestSteps);
    }
    // The request is deleted by its own id, not the sender's, so other requests from the same
    // friend are not named by this call.
    if (FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked())
        social->deleteRequest(mRequestId.c_str());
    mAccepted = true;
}

void RequestItem::updatePhoto()
{
    AE::ISceneNode* photo = getNode() != nullptr ? getNode()->findChild("#photo") : nullptr;
    // Called from the constructor too, so mSenderId must be set before it; the initialiser list
    // sees to that.
    showUserPhoto(photo, findSocialUser(mSenderId));
}
