#pragma once
#include "dialogs/dialog_window.h"

#include <cstdint>
#include <memory>

namespace AE {
class ISceneNode;
class Marker;
class TextSceneNode;
} // namespace AE
namespace ZK {
class UIWidget;
}
class FacebookMessageWnd;
class FriendRows;
class InfoPassiveBonusWindow;
class LevelInfo;
class MainMode;

// The level start dialog: the level's title, its one or two goals with the
// amount to reach (or the score to reach when it has none), the stars
// already earned and up to three passive-bonus slots where a bonus for the
// next attempt is bought (through the description beside the slot) or sold
// back. "btnPlay" closes it with result 1, which its owners read as the order
// to start the level; "btnClose" with result 0. Each time it becomes shown it
// tells the tutorial (PlayLevelWindowGameEvent), which may point at a slot
// through getBonusNode.
//
// The layout "play_level_window_ui" (table "PlayLevelWindow") holds the goal
// panels "#target1" and "#target2" (each with "#icon" and "#text"),
// "#score_target_text", "#time_limit_icon", "#levelNum", "#silver", the
// slots "#bonus0" to "#bonus2" (each with the sprite "regular" and the
// markers "buy" and "sell"), the friends' list titles, the buttons and the
// root's markers "goals1", "goals2", "stars0" to "stars3", "bonuses0" to
// "bonuses3", "leftPanel", "bottomPanel", "show_valuta_panel" and
// "hide_valuta_panel".
//
// The main mode creates it, gives it the mode and releases it; the map and
// the main mode listen to it. Main thread only.
class PlayLevelWindow : public DialogWindow, public DialogWindowListener
{
public:
    PlayLevelWindow();
    ~PlayLevelWindow() override;

    void setMode(MainMode* mode) { mMode = mode; }
    // Fills the dialog for `level` from its level file and opens it
    // exclusively, with the player's silver shown when `showCurrencyPanel`.
    // Nothing for a null level; a level whose file has no "GameField" leaves
    // the dialog closed. A level file that cannot be read is fatal.
    void setLevel(LevelInfo* level, bool showCurrencyPanel);
    // Fills the slots: the valid ids (0..2) of `ids` that lead the list,
    // those priced in silver first, then those priced in gold.
    void setBonusSlots(const int ids[3], bool timed);
    // A bought bonus is sold back with a refund; otherwise its description
    // opens beside the slot. Only while shown.
    void onBonusClicked(int slot);
    // The "#bonus<i>" node of the first slot holding `bonus`, or null.
    AE::ISceneNode* getBonusNode(int bonus) const;

    // The end of "show" plays the stars reached.
    void onMarkerFinished(AE::Marker* marker) override;
    void hide() override;
    void updateLayout() override;
    void update(float dt) override;
    // The description was closed; after a purchase its slot plays "buy".
    void onHidden(DialogWindow* dialog) override;

    LevelInfo* getLevel() const { return mLevel; }
    int getGoal(int index) const { return mGoals[index]; }
    int getSlotBonus(int slot) const { return mSlotBonus[slot]; }
    int getStars() const { return mStars; }
    InfoPassiveBonusWindow* getInfoWindow() const { return mInfoWindow; }
    // The friends' rows of the last fill (emptied when the session closes).
    const FriendRows& getFriendRows() const { return *mFriendRows; }

protected:
    // Tells the tutorial, then is shown; the listeners are not told.
    void becomeShown() override;

private:
    void onPlayClicked();
    void onCloseClicked();
    // A "Connect" button: the player's connect, then the rows of the session.
    void onConnectClicked();
    void onBonus1Clicked() { onBonusClicked(0); }
    void onBonus2Clicked() { onBonusClicked(1); }
    void onBonus3Clicked() { onBonusClicked(2); }
    void placeInfoWindow();
    void fillFriends();

    AE::ISceneNode* mTargetNodes[2] = {};
    // The level's chip goals in the order the panels show them, 0 past the last.
    int32_t mGoals[2] = {};
    AE::Marker* mLeftPanelMarker = nullptr;
    AE::Marker* mBottomPanelMarker = nullptr;
    int mStars = 0;
    InfoPassiveBonusWindow* mInfoWindow = nullptr;
    AE::TextSceneNode* mScoreTargetText = nullptr;
    ZK::UIWidget* mLeftList = nullptr;
    ZK::UIWidget* mBottomList = nullptr;
    int mSlotBonus[3] = {-1, -1, -1};
    AE::ISceneNode* mSlotNodes[3] = {};
    int mSelectedSlot = 0;
    MainMode* mMode = nullptr;
    LevelInfo* mLevel = nullptr;
    bool mShowCurrencyPanel = false;
    AE::TextSceneNode* mSilverText = nullptr;
    std::unique_ptr<FriendRows> mFriendRows;
    // A connection status dialog of its own, never shown.
    FacebookMessageWnd* mMessageWnd = nullptr;
};
