#pragma once
#include "dialogs/purchase_offer_window.h"

// Sells more of the level's limit: five moves or fifteen seconds, paid in
// gold. It shows the buy-bonus window's layout ("buy_bonus_window_ui", table
// "BuyBonusWindow") in the middle of the screen, with the player's gold
// beside the gold coin of the price. "btnBuy" only takes the
// payment (result 1; the limit helper that owns the window adds the moves or
// seconds), "btnClose" gives result 2. With too little gold the player is
// told so over it and the window stays open.
//
// Each limit helper owns one and listens to it. Main thread only.
class BuyMovesTimeWindow : public PurchaseOfferWindow
{
public:
    BuyMovesTimeWindow() = default;
    ~BuyMovesTimeWindow() override = default;

    // Fills the window for limit type 0 (moves) or 1 (time) and opens it
    // exclusively.
    void open(int limitType);

    // Centres "root_group" on the design size and plays "center_v" in
    // portrait, "center_h" in landscape.
    void updateLayout() override;

private:
    void onBuy() override;
    void onClose() override;
};
