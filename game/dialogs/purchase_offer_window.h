#pragma once
#include "dialogs/dialog_window.h"
#include "store/store.h"

namespace AE {
class ISceneNode;
class SpriteSceneNode;
class TextSceneNode;
} // namespace AE

// An offer bought in one step on the buy-bonus window's layout
// ("buy_bonus_window_ui", table "BuyBonusWindow"): picture, title,
// description, the price "#price" and the player's money of the price's
// currency "#purse" (silver for a booster, gold for more moves), each number
// in its words ("Price 90", "You have 190") beside that currency's coin
// ("#priceIcon", "#purseIcon"). It binds "btnBuy" and "btnClose" to `onBuy`
// and `onClose`. With too little money the player is told so over it
// (tellShortOfMoney: the shared currency store when it sells the currency,
// otherwise the message) and the window stays open; when the store closes
// the money shown is refreshed. Main thread only.
class PurchaseOfferWindow : public DialogWindow, public DialogWindowListener
{
public:
    static constexpr int kBought = 1;
    static constexpr int kClosed = 2;

    ~PurchaseOfferWindow() override;

    const CurrencyAmount& getPrice() const { return mPrice; }

    // Shows the player's money of the price's currency ("You have 190").
    void update(float dt) override;
    // The currency store has closed: stop listening, show the new money.
    void onHidden(DialogWindow* dialog) override;

protected:
    PurchaseOfferWindow();

    virtual void onBuy() = 0;
    virtual void onClose() = 0;

    // True when the player has the price; otherwise the player is told so
    // over this window (tellShortOfMoney), which listens to a store that
    // opens.
    bool canAffordPrice();
    // Shows `mPrice` and the player's money of its currency, each beside
    // the currency's coin.
    void showPrice();
    // Takes the price, gives result `kBought`, shows the money left and
    // closes the window.
    void completePurchase();
    // Closes an open window with result `kClosed`.
    void closeOffer();
    void showPurse();

    AE::ISceneNode* mGroup = nullptr;
    AE::SpriteSceneNode* mIcon = nullptr;
    AE::TextSceneNode* mTitle = nullptr;
    AE::TextSceneNode* mDesc = nullptr;
    AE::SpriteSceneNode* mPriceIcon = nullptr;
    AE::TextSceneNode* mPriceText = nullptr;
    AE::TextSceneNode* mGold = nullptr;
    AE::SpriteSceneNode* mPurseIcon = nullptr;
    AE::TextSceneNode* mPurse = nullptr;
    CurrencyAmount mPrice;
    // The currency store while this window listens to it.
    DialogWindow* mStore = nullptr;
};
