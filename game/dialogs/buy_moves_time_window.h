#pragma once
#include "dialogs/dialog_window.h"
#include "store/store.h"

namespace AE {
class ISceneNode;
class SpriteSceneNode;
class TextSceneNode;
} // namespace AE

// Sells more of the level's limit: five moves or fifteen seconds, paid in
// gold. It shows the buy-bonus window's layout ("buy_bonus_window_ui", table
// "BuyBonusWindow") in the middle of the screen. "btnBuy" only takes the
// payment (result 1; the limit helper that owns the window adds the moves or
// seconds), "btnClose" gives result 2. With too little gold the shared
// currency store opens over it and the window stays open.
//
// Each limit helper owns one and listens to it. Main thread only.
class BuyMovesTimeWindow : public DialogWindow, public DialogWindowListener
{
public:
    static constexpr int kBought = 1;
    static constexpr int kClosed = 2;

    BuyMovesTimeWindow();
    ~BuyMovesTimeWindow() override;

    // Fills the window for limit type 0 (moves) or 1 (time) and opens it
    // exclusively.
    void open(int limitType);
    const CurrencyAmount& getPrice() const { return mPrice; }

    // Centres "root_group" on the design size and plays "center_v" in
    // portrait, "center_h" in landscape.
    void updateLayout() override;
    // Shows the player's silver.
    void update(float dt) override;
    // The currency store has closed: stop listening, show the new silver.
    void onHidden(DialogWindow* dialog) override;

private:
    void onBuy();
    void onClose();
    void showSilver();

    AE::ISceneNode* mGroup = nullptr;
    AE::SpriteSceneNode* mIcon = nullptr;
    AE::TextSceneNode* mTitle = nullptr;
    AE::TextSceneNode* mDesc = nullptr;
    AE::SpriteSceneNode* mPriceIcon = nullptr;
    AE::TextSceneNode* mPriceText = nullptr;
    AE::TextSceneNode* mGold = nullptr;
    AE::TextSceneNode* mSilver = nullptr;
    CurrencyAmount mPrice;
    // The currency store while this window listens to it.
    DialogWindow* mStore = nullptr;
};
