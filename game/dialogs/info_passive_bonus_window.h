#pragma once
#include "dialogs/dialog_window.h"
#include "vector2.h"

#include <string>

namespace AE {
class ISceneNode;
class SpriteSceneNode;
class TextSceneNode;
} // namespace AE

// The description of one passive bonus with its price and a buy button,
// opened beside the clicked slot of the level start dialog (PlayLevelWindow),
// which owns it, listens to it and reads result 1 as "bought" ("btnClose"
// gives 0). The layout
// "info_passive_bonus_window_ui" (table "InfoPassiveBonusWindow") holds the
// group "root_group" that is moved beside the slot, the sprites "#icon" and
// "#priceIcon", the texts "#title", "#desc" and "#price" and the markers
// "left", "center" and "right" that turn it towards the slot.
//
// Its owner creates it and releases it. Main thread only.
class InfoPassiveBonusWindow : public DialogWindow
{
public:
    InfoPassiveBonusWindow();

    // Opens (non-exclusively) the description of passive bonus `bonus`
    // (0 colours, 1 moves or time, 2 blast) and plays `marker` when the
    // scene has it; the texts change while the opening plays.
    void open(int bonus, const std::string& marker);
    // Puts "root_group" at `point` and lays the dialog out again.
    void moveTo(const ZK::Vector2& point);
    // The level is timed: bonus 1 adds time, not moves.
    void setTimed(bool timed) { mTimed = timed; }
    bool isTimed() const { return mTimed; }
    // The bonus on display.
    int getBonus() const { return mBonus; }

private:
    void onCloseClicked();
    // "btnBuy", only while shown: short of the price's currency, the player
    // is told so over this window (tellShortOfMoney), which stays open;
    // otherwise the bonus is switched on for the next level, the price paid
    // (the setters save the profile), result 1 and the window closes.
    void onBuyClicked();

    AE::ISceneNode* mRootGroup = nullptr;
    AE::SpriteSceneNode* mIcon = nullptr;
    AE::TextSceneNode* mTitle = nullptr;
    AE::TextSceneNode* mDesc = nullptr;
    bool mTimed = false;
    int mBonus = 0;
};
