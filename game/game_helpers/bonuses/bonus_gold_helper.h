#pragma once
#include "animationeditor/markers/marker.h"
#include "dialogs/dialog_window.h"
#include "game_helpers/bonuses/bonus.h"
#include "vector2.h"

namespace AE {
class ISceneNode;
}
class BonusButton;
class BuyBonusWindow;
class GameField;
class GoalsHelper;
class Mode;

// The boosters panel of a level: up to five buttons, one per active bonus
// the player has unlocked, each showing how many of it the player owns.
// Releasing the mouse over a button with an owned bonus spends and fires the
// bonus; over one without, the buy window opens beside the button with the
// level locked until it closes. Every use is told to the tutorial. The panel
// is off while a bonus works; it enables each owned button by whether its
// bonus could work, checked once the field has settled; and it flashes its
// buttons once per level when the limit runs low.
//
// The mode makes it with the level's other helpers (after the goals), places
// it at the level's "bonusPanel" anchor and resets it at every attempt. It
// owns its scene, buttons and bonuses; its buy window it releases to the
// dialog manager when it goes. Main thread only.
class BonusGoldHelper : public BonusPanel, public AE::MarkerListener, public DialogWindowListener
{
public:
    static constexpr int kSlotCount = 5;

    // Loads "busters_panel_scene_xml" and finds its slots "#bonus:0".."#bonus:4";
    // makes the buy window and listens to it. The slots stay empty until the
    // first reset. `goals` (not owned) gives the comet and the arrows the
    // level's goal kinds.
    explicit BonusGoldHelper(GoalsHelper* goals);
    ~BonusGoldHelper() override;

    // The panel's scene, then its buttons, the hotspot and the availability
    // of the owned bonuses (below).
    void update(float dt) override;
    void drawOverField() override;
    // Empties every slot, then fills one for each bonus the profile has
    // unlocked, in its order; enabled, counts shown, no hotspot yet.
    void reset() override;
    int getType() const override { return 0; }

    // A slot for the bonus of that id (0 to 4; others nothing) in the next
    // empty slot; nothing when all five are filled or the id has one already.
    void addBonus(int id);
    // Lock icons on the empty slots; on the filled ones the plus and the price
    // tag when none is owned, else the count.
    void refreshButtons() override;
    // Off: the buttons go back to rest and no button reacts until on again.
    void setEnabled(bool enabled) override;
    bool isEnabled() const { return mEnabled; }
    // Stores the anchor's place and lays the panel out.
    void setPanelPlacement(const ZK::Vector2& position, float rotation);
    // The orientation's marker, the place and turn of the panel with its
    // buttons upright (the scene updated at once), and the buy window beside
    // its button when it is open.
    void layout();
    // Where "#center" of that bonus's button lies; (0, 0) when no slot has it.
    ZK::Vector2 getBonusButtonCenter(int id);
    // A purchase of that bonus that cannot be closed, beside its button, with
    // the level locked; nothing when no slot has the bonus.
    void showBuyWindow(int id);
    // Fires that bonus as its button would (the countdown of a timed level
    // starts too).
    void activateBonus(int id);
    // A released button: the tutorial hears of it; unless the level is locked
    // or a lesson blocks, an owned bonus fires and otherwise the buy window
    // opens.
    void onButtonClicked(BonusButton* button);
    // The buy window has closed.
    void onHidden(DialogWindow* dialog) override;
    void onMarkerFinished(AE::Marker* marker) override { (void)marker; }

    int getFilledCount() const { return mFilledCount; }
    Bonus* getBonus(int slot) const;
    BonusButton* getButton(int slot) const;
    AE::ISceneNode* getSlot(int slot) const;
    AE::ISceneNode* getScene() const { return mScene; }
    BuyBonusWindow* getBuyWindow() const { return mBuyWindow; }
    bool isHotspotShown() const { return mHotspotShown; }
    bool isCheckPending() const { return mCheckPending; }

private:
    int findSlot(const BonusButton* button) const;
    int findSlotOfBonus(int id) const;
    // The centre of the slot's button, in the world.
    ZK::Vector2 slotCenter(int slot) const;
    void clearSlot(int slot);
    // The mode of the panel's level; null without one.
    Mode* getMode() const;
    GameField* getField() const;
    // Fires the bonus of the slot; a timed level's countdown starts with it.
    void fire(int slot);
    void updateAvailability();

    GoalsHelper* mGoals;
    AE::ISceneNode* mScene = nullptr;
    AE::ISceneNode* mSlots[kSlotCount] = {};
    BonusButton* mButtons[kSlotCount] = {};
    Bonus* mBonuses[kSlotCount] = {};
    ZK::Vector2 mPosition;
    float mRotation = 0.0f;
    bool mEnabled = true;
    BuyBonusWindow* mBuyWindow = nullptr;
    int mFilledCount = 0;
    bool mHotspotShown = false;
    bool mCheckPending = false;
};
