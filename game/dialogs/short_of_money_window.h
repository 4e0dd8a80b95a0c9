#pragma once
#include "dialogs/dialog_window.h"
#include "store/store.h"

namespace AE {
class TextSceneNode;
}

// Tells the player that a purchase failed for want of money
// ("short_of_money_window_ui", table "ShortOfMoneyWindow"): the title
// "Not enough silver" (or gold), what the goods cost and what the player has,
// and "btnClose". Nothing is paid or granted here; it sets no result.
//
// The shared currency store makes it on first need and releases it (see
// tellShortOfMoney). Main thread only.
class ShortOfMoneyWindow : public DialogWindow
{
public:
    ShortOfMoneyWindow();

    // Fills the texts for `price` against the player's `balance` of its
    // currency (silver for 1, gold for any other) and opens the message over
    // the dialog that asked.
    void open(const CurrencyAmount& price, int balance);
    const CurrencyAmount& getPrice() const { return mPrice; }

private:
    void onCloseClicked();

    AE::TextSceneNode* mTitle = nullptr;
    AE::TextSceneNode* mText = nullptr;
    CurrencyAmount mPrice;
};
