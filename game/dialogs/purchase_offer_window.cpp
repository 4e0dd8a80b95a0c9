#include "dialogs/purchase_offer_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_nodes.h"
#include "game_properties.h"
#include "profile.h"

PurchaseOfferWindow::PurchaseOfferWindow() : DialogWindow("buy_bonus_window_ui", "BuyBonusWindow", "gui")
{
    bindButton("btnBuy", this, &PurchaseOfferWindow::onBuy);
    bindButton("btnClose", this, &PurchaseOfferWindow::onClose);
    AE::ISceneNode* root = getRoot();
    mGroup = root != nullptr ? root->findChild("root_group") : nullptr;
    mIcon = findNode<AE::SpriteSceneNode>(root, "#icon");
    mTitle = findNode<AE::TextSceneNode>(root, "#title");
    mDesc = findNode<AE::TextSceneNode>(root, "#desc");
    mPriceIcon = findNode<AE::SpriteSceneNode>(root, "#priceIcon");
    mPriceText = findNode<AE::TextSceneNode>(root, "#price");
    mGold = findNode<AE::TextSceneNode>(root, "#gold");
    mSilver = findNode<AE::TextSceneNode>(root, "#silver");
}

PurchaseOfferWindow::~PurchaseOfferWindow()
{
    // The shared store outlives this window: it must not report to it.
    if (mStore != nullptr && BuyValutaWindowSingleton::hasInstance())
        mStore->removeListener(this);
}

void PurchaseOfferWindow::update(float dt)
{
    (void)dt;
    showSilver();
}

void PurchaseOfferWindow::showSilver()
{
    if (GameProperties::hasInstance())
        setWordedNumber(mSilver, kPurseWords, GameProperties::getInstance()->getProfile()->getSilver());
}

void PurchaseOfferWindow::onHidden(DialogWindow* dialog)
{
    if (dialog != mStore)
        return;
    mStore->removeListener(this);
    mStore = nullptr;
    showSilver();
}

bool PurchaseOfferWindow::canAffordPrice()
{
    if (purchaseBalance(mPrice.currency) >= mPrice.amount)
        return true;
    tellShortOfMoney(mPrice, this, &mStore);
    return false;
}

void PurchaseOfferWindow::completePurchase()
{
    payPrice(mPrice);
    setResult(kBought);
    showSilver();
    hide();
}

void PurchaseOfferWindow::closeOffer()
{
    if (getState() != kShown)
        return;
    setResult(kClosed);
    hide();
}
