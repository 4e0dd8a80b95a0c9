#pragma once
#include "dialogs/dialog_window.h"
#include "singleton.h"
#include "store/store.h"
#include "ui/ui_scene_list_item.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AE {
class ISceneNode;
class SpriteSceneNode;
class TextSceneNode;
} // namespace AE
namespace ZK {
class UISceneList;
}
class ShortOfMoneyWindow;

// The currency store ("buy_valuta_window_ui", table "BuyValutaWindow"): a
// scrolling list of the store's offers of one kind of goods (1 silver,
// 2 gold, 3 stars), one row each, and for gold during a sale a strip with
// the sale's factor and the time left. A row's button buys its offer; the
// store then closes with result 0. "btnClose" closes it.
//
// Opening it for goods the store does not offer neither fills nor shows it.
// Main thread only.
class BuyValutaWindow : public DialogWindow
{
public:
    BuyValutaWindow();
    ~BuyValutaWindow() override;

    // Lists the offers of `kind` and shows the store (exclusively or over
    // the dialog that asked for it). Nothing at all when there are none:
    // the old rows stay.
    void open(int kind, bool exclusive);
    void hide() override;
    // Counts the sale down; the store closes itself when the sale is over.
    void update(float dt) override;

    int getKind() const { return mKind; }
    bool isSaleShown() const { return mSaleShown; }
    int64_t getSaleEnd() const { return mSaleEnd; }
    ZK::UISceneList* getList() const { return mList; }

private:
    void onCloseClicked();

    ZK::UISceneList* mList = nullptr;
    std::vector<class ValutaPurchaseItem*> mRows;
    AE::TextSceneNode* mActionTimeText = nullptr;
    int64_t mSaleEnd = 0;
    bool mSaleShown = false;
    int mKind = 0;
};

// One row of the currency store: fills the row's scene from its offer and
// buys the offer when the row's "purchaseItem" button is clicked. When the
// player cannot pay, a second store opens for the price's currency if the
// store sells it (made on first need, owned by the row), otherwise the
// message that the money is short.
class ValutaPurchaseItem : public ZK::UISceneListItemListener
{
public:
    ValutaPurchaseItem(ZK::UISceneListItem* item, const ValutaOffer& offer, int index, int multiplier,
                       BuyValutaWindow* window);
    ~ValutaPurchaseItem() override;
    ValutaPurchaseItem(const ValutaPurchaseItem&) = delete;
    ValutaPurchaseItem& operator=(const ValutaPurchaseItem&) = delete;

    void onButtonClicked(ZK::UISceneListItem* item, const std::string& button) override;

    const ValutaOffer& getOffer() const { return mOffer; }
    BuyValutaWindow* getSecondWindow() const { return mSecondWindow; }

private:
    ValutaOffer mOffer;
    BuyValutaWindow* mWindow;
    BuyValutaWindow* mSecondWindow = nullptr;
    std::string mButton = "purchaseItem";
};

// The one currency store the game shares: the map's panel, the blocker and
// every purchase dialog short of money open it. It also owns the message
// that tells the player a purchase failed for want of money, made on first
// need. The game application makes it in its create step and deletes it in
// its destroy step.
class BuyValutaWindowSingleton : public BuyValutaWindow, public ZK::Singleton<BuyValutaWindowSingleton>
{
public:
    BuyValutaWindowSingleton() = default;
    ~BuyValutaWindowSingleton() override;

    // The message, made on first call.
    ShortOfMoneyWindow* getShortOfMoneyWindow();
    // The message if it was made, otherwise null.
    ShortOfMoneyWindow* findShortOfMoneyWindow() const { return mShortOfMoney; }

private:
    ShortOfMoneyWindow* mShortOfMoney = nullptr;
};

// What the purchase dialogs share. The player's balance of `currency`:
// silver for 1, gold for any other.
int purchaseBalance(int currency);
// Takes `price` from the profile: silver for currency 1, gold for 2, nothing
// for any other (the setters save the profile).
void payPrice(const CurrencyAmount& price);
// The one answer to a purchase that fails for want of money; nothing is paid.
// When the store sells the price's currency, the shared store opens for it
// over the asking dialog, `listener` (when given) listens to it and `store`
// (when given) becomes the store listened to. Otherwise the shared store's
// message "Not enough silver" (or gold) opens over the asking dialog, with
// the price and the player's balance, and `store` is left alone.
void tellShortOfMoney(const CurrencyAmount& price, DialogWindowListener* listener = nullptr,
                      DialogWindow** store = nullptr);
// The currency icon of a purchase dialog's price ("ui_sprites"): null for a
// currency other than silver (1) and gold (2).
const char* currencyIconSprite(int currency);
// `node` shows the sprite `sprite` of the table `table` (package "default");
// nothing changes when the sprite is missing (the loader logs it).
void showTableSprite(AE::SpriteSceneNode* node, const char* table, const std::string& sprite);
