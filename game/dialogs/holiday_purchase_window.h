#pragma once
#include "dialogs/dialog_window.h"

// The seasonal offer ("holiday_purchase_window_ui", table
// "HolidayPurchaseWindow"): up to three goods "#item0".."#item2" (each with
// its picture "#icon" and amount "#amount"), the price "#price" with its
// currency "#price_valuta" and the offer's picture "#image". It opens only
// while the store has an active discount and shows that one; "btnBuy" asks
// the store for it and closes, "btnClose" closes.
//
// The episode map creates one at every load, shows it from its offer
// button and releases it at unload. Main thread only.
class HolidayPurchaseWindow : public DialogWindow
{
public:
    HolidayPurchaseWindow();

    // Without an active discount nothing happens and the dialog stays
    // closed; otherwise it is filled from the discount and opens.
    void show(bool exclusive) override;

private:
    void onBuyClicked();
    void onCloseClicked();
};
