#pragma once
#include "dialogs/purchase_offer_window.h"
#include "vector2.h"

#include <string>

// Sells one active bonus inside a level ("buy_bonus_window_ui", table
// "BuyBonusWindow"): the bonus's picture, title and description, its price
// with the currency's icon and the player's silver. "btnBuy" pays and adds
// one owned bonus (result 1); "btnClose" gives result 2 unless the purchase
// is mandatory, when the button is hidden and its click does nothing. With
// too little money the shared currency store opens over it and the window
// stays open; when the store closes the silver shown is refreshed.
//
// The boosters panel owns it, opens it beside the released button and
// listens to it. Main thread only.
class BuyBonusWindow : public PurchaseOfferWindow
{
public:
    BuyBonusWindow() = default;
    ~BuyBonusWindow() override = default;

    // Fills the window for bonus `bonusId` (0 to 4; another id leaves the
    // texts as they were), keeps `layoutName` ("bonus0" to "bonus4": the
    // markers it plays, with the orientation's letter) and opens it
    // exclusively. A mandatory purchase cannot be closed.
    void setBonus(int bonusId, const std::string& layoutName, bool mandatory);
    // Puts "root_group" at `position` and lays the window out again.
    void moveTo(const ZK::Vector2& position);
    int getBonusId() const { return mBonusId; }
    bool isMandatory() const { return mMandatory; }

    // Plays the layout name's marker for the orientation ("bonus2v" in
    // portrait, "bonus2h" in landscape); the anchors are not applied.
    void updateLayout() override;

private:
    void onBuy() override;
    void onClose() override;

    int mBonusId = -1;
    std::string mLayoutName;
    bool mMandatory = false;
};
