/*
 * Holds what a purchase offer needs around its price: showing it beside the matching purse,
 * testing whether the player can pay, and paying. canAffordPrice comes first; when money is short
 * it may leave mStore pointing at the store window, and onHidden lets go of it once that closes.
 * completePurchase then takes the price and closes with kBought.
 */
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
    mPurseIcon = findNode<AE::SpriteSceneNode>(root, "#purseIcon");
    mPurse = findNode<AE::TextSceneNode>(root, "#purse");
}

// mStore is set only while this window waits for the store to close. The singleton is asked for
// first, so the pointer is not used after the store is gone.
PurchaseOfferWindow::~PurchaseOfferWindow()
{
    // The shared store outlives this window: it must not report to it.
    if (mStore != nullptr && BuyValutaWindowSingleton::hasInstance())
        mStore->removeListener(this);
}

void PurchaseOfferWindow::update(float dt)
{
    (void)dt;
    showPurse();
}

void PurchaseOfferWindow::showPrice()
{
    // The purse is the money the price is paid in, or the player cannot
    // tell whether they can afford it.
    if (const char* sprite = currencyIconSprite(mPrice.currency)) {
        // A currency without a sprite name leaves both icons as they were.
        showTableSprite(mPriceIcon, "ui_sprites", sprite);
        showTableSprite(mPurseIcon, "ui_sprites", sprite);
    }
    setWordedNumber(mPriceText, kPriceWords, mPrice.amount);
    showPurse();
}

void PurchaseOfferWindow::showPurse()
{
    if (GameProperties::hasInstance())
        setWordedNumber(mPurse, kPurseWords, purchaseBalance(mPrice.currency));
}

void PurchaseOfferWindow::onHidden(DialogWindow* dialog)
{
    if (dialog != mStore)
        return;
    // The store is shared, so listening ends with this one visit; later closings concern other
    // users.
    mStore->removeListener(this);
    mStore = nullptr;
    showPurse();
}

bool PurchaseOfferWindow::canAffordPrice()
{
    // An exact match is enough: a price of 250 passes with 250 and fails with 190.
    if (purchaseBalance(mPrice.currency) >= mPrice.amount)
        return true;
    tellShortOfMoney(mPrice, this, &mStore);
    return false;
}

// Does not test the balance itself, so canAffordPrice must have returned true before. The price is
// paid first so that showPurse shows what is left.
void PurchaseOfferWindow::completePurchase()
{
    payPrice(mPrice);
    setResult(kBought);
    showPurse();
    hide();
}

void PurchaseOfferWindow::closeOffer()
{
    // Keeps a late click from replacing kBought with kClosed while the window is already closing.
    if (getState() != kShown)
        return;
    setResult(kClosed);
    hide();
}
