#pragma once
#include "dialogs/dialog_window.h"

namespace AE {
class ISceneNode;
class TextSceneNode;
} // namespace AE

class MainMode;

// Shown when the player wants to play without a life
// ("buy_heart_window_ui", table "BuyHeartWindow"): the time until the next
// life comes back ("#timeText" under its title "#timeTextTitle"), one life
// for gold ("btnBuy", its price "-11" in "#heart_price") and the friends'
// help ("btnAskFriends"). The buy button's parent widget shows, and the
// button takes clicks (once the window is shown), only while the player has
// no life. The window closes
// itself once the player has a life again, bought or otherwise; it sets no
// result, its owner reads the lives.
//
// The episode map and the main mode each create one for the main mode and
// keep it for their lives. Main thread only.
class BuyHeartWindow : public DialogWindow
{
public:
    explicit BuyHeartWindow(MainMode* mode);

    // The timer, the buy button, and closing once a life exists.
    void update(float dt) override;

    MainMode* getMode() const { return mMode; }

private:
    // Only while shown: with the price in gold one life is bought and the
    // window closes; otherwise the player is told so over this window
    // (tellShortOfMoney), which stays open.
    void onBuy();
    // Only while shown: asks every friend for a life through the social
    // layer (a "giveLife" request to no one in particular); the window stays
    // open. Nothing without the social layer.
    void onAskFriends();
    void onCloseClicked();

    MainMode* mMode;
    AE::TextSceneNode* mTimeText = nullptr;
    AE::ISceneNode* mTimeTitle = nullptr;
    ZK::UIWidget* mBuyButton = nullptr;
};
