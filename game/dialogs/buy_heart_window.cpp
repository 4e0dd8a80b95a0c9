/*
 * Sells a life for gold or requests one from friends while the main mode's life timer runs. The
 * constructor finds the nodes and binds the buttons. After that, update polls the mode for the
 * remaining time and the lives, and sets the visibility, the button's state and the closing from
 * them. A purchase takes the gold from the profile and hands the life to the mode, so this window
 * keeps no count of either.
 */
#include "dialogs/buy_heart_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_format.h"
#include "dialogs/dialog_nodes.h"
#include "facebook/facebook_integration.h"
#include "game_properties.h"
#include "modes/main_mode.h"
#include "profile.h"
#include "store/store.h"
#include "string_utils.h"
#include "ui/text_manager.h"

BuyHeartWindow::BuyHeartWindow(MainMode* mode)
    : DialogWindow("buy_heart_window_ui", "BuyHeartWindow", "gui"), mMode(mode)
{
    mTimeText = findNode<AE::TextSceneNode>(mRoot, "#timeText");
    mTimeTitle = mRoot != nullptr ? mRoot->findChild("#timeTextTitle") : nullptr;
    mBuyButton = mWidget != nullptr ? mWidget->findChild("btnBuy") : nullptr;
    bindButton("btnBuy", this, &BuyHeartWindow::onBuy);
    bindButton("btnClose", this, &BuyHeartWindow::onCloseClicked);
    bindButton("btnAskFriends", this, &BuyHeartWindow::onAskFriends);
    // The main mode makes it with its level dialogs, also where no store
    // exists yet (the price then stays as the layout shows it).
    auto* price = Store::hasInstance() ? findNode<AE::TextSceneNode>(mRoot, "#heart_price") : nullptr;
    if (price != nullptr) {
        // The text set next is a finished number, not a key to be localised. The minus belongs to
        // the format: a price of 11 shows as "-11".
        price->setLocaleEnabled(false);
        price->setText(formatDialogText("-%d", {Store::getInstance()->getHeartPrice()}));
    }
}

void BuyHeartWindow::update(float /*dt*/)
{
    if (mMode == nullptr)
        return;
    // -1 means that no countdown is running.
    const int32_t seconds = mMode->getLifeRestoreTime();
    const bool counting = seconds != -1;
    if (mTimeText != nullptr) {
        mTimeText->setLocaleEnabled(false);
        // 125 seconds give 125 / 60 = 2 and 125 % 60 = 5, so "02:05". For -1 the text would be
        // "00:-1", which the next line hides.
        mTimeText->setText(formatDialogText("%02d:%02d", {seconds / 60, seconds % 60}));
        mTimeText->setVisible(counting);
    }
    if (mTimeTitle != nullptr)
        mTimeTitle->setVisible(counting);
    const bool noLife = mMode->getLives() == 0;
    if (mBuyButton != nullptr) {
        // On only while shown, as the dialog's other controls.
        mBuyButton->setEnabled(noLife && mState == kShown);
        if (ZK::UIWidget* parent = mBuyButton->getParent())
            parent->setVisible(noLife);
    }
    // The lives are polled, so a life that came back by time closes the window just as a bought
    // one does.
    if (!noLife)
        hide();
}

void BuyHeartWindow::onBuy()
{
    if (mState != kShown || mMode == nullptr)
        return;
    const int32_t price = Store::getInstance()->getHeartPrice();
    Profile* profile = GameProperties::getInstance()->getProfile();
    // Gold equal to the price is enough: 11 gold at a price of 11 leaves 0.
    if (profile->getGold() >= price) {
        profile->setGold(profile->getGold() - price);
        mMode->addLife();
        hide();
        return;
    }
    tellShortOfMoney({price, kCurrencyGold});
}

void BuyHeartWindow::onCloseClicked()
{
    hide();
}

void BuyHeartWindow::onAskFriends()
{
    if (mState != kShown || !FacebookIntegration::hasInstance())
        return;
    std::string data;
    makeRequestParams(data, "giveLife");
    // Without request data nothing is sent.
    if (data.empty())
        return;
    const std::string text =
        ZK::TextManager::hasInstance()
            ? ZK::wstringToString(ZK::TextManager::getInstance()->getText("ASK_FOR_LIFES_REQUEST_TEXT"))
            : std::string();
    FacebookIntegration::getInstance()->sendRequest(text.c_str(), "", "", data.c_str());
}
