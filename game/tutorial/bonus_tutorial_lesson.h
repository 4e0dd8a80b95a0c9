#pragma once
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_window.h"

#include "vector2.h"

#include <memory>
#include <string>

namespace ZK {
class LuaScript;
}
class BonusGoldHelper;

// Teaches one active bonus of the boosters panel: when its level begins with
// the bonus unlocked and none owned, a window points at the bonus's button;
// the press hides it, the player is given the bonus's price (once per
// profile) and the buy window opens as a purchase that only buying closes;
// after the purchase a second window points at the button, and the next press
// uses the bonus and ends the lesson.
//
// Keys of its data table: "bonusType" ("comet", "group", "light", "arrow",
// "detonator"; any other name never shows), "level", "text1" and "text2" (the
// first and the second window's text), "hor1", "ver1", "hor2", "ver2" (their
// arrow markers, "90"), "maskFile" and "maskTable" (the hole; none: no
// dimmer), "maskOffset" for both orientations or "horMaskOffset" and
// "verMaskOffset", "arrowOffset" (or "horArrowOffset" and "verArrowOffset"):
// from the button's centre to both windows' arrow tip, so that the arrow
// leaves the button it points at in sight.
// Owned by its sequence or multi lesson; it owns its window. Main thread only.
class BonusTutorialLesson : public TutorialLesson, public TutorialWindowListener
{
public:
    enum Phase : int
    {
        FirstWindow = 0,
        Buying = 1,
        SecondWindow = 2,
        Finished = 3,
    };

    BonusTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data);
    ~BonusTutorialLesson() override;

    // Waiting also goes back to the first window's phase.
    void setState(int state) override;
    void onGameEvent(GameEvent& event) override;
    // No field click while a window of the lesson is shown.
    bool isClickAllowed(int column, int row) override;
    // The window's hide animation has ended (the player pressed the button).
    void onWindowClosed() override;

    // The bonus id "bonusType" names (0 to 4), -1 for a name no bonus has.
    static int bonusIdOf(const std::string& name);
    // The profile key that records the price given for the bonus:
    // "MoneyHasBeenIssued:" and the bonus's name; empty for an unknown id.
    static std::string issuedKeyOf(int bonusId);

    int getBonus() const { return mBonus; }
    int getPhase() const { return mPhase; }
    const std::string& getLevel() const { return mLevel; }
    const std::string& getText(int window) const { return mTexts[window]; }
    const std::string& getArrowMarker(int window, int orientation) const { return mArrowMarkers[window][orientation]; }
    const std::string& getMaskFile() const { return mMaskFile; }
    const std::string& getMaskTable() const { return mMaskTable; }
    const ZK::Vector2& getMaskOffset(int orientation) const { return mMaskOffsets[orientation]; }
    const ZK::Vector2& getArrowOffset(int orientation) const { return mArrowOffsets[orientation]; }
    TutorialWindow* getWindow() const { return mWindow.get(); }

private:
    // A window of the lesson (0 first, 1 second) at the bonus's button; one
    // still up is deleted first.
    void openWindow(int window);
    // Points the window at the button again while a window phase lasts.
    void updateTarget();
    // The boosters panel of the level being played, or null.
    static BonusGoldHelper* getPanel();
    ZK::Vector2 getButtonCenter() const;
    // The button's centre plus the orientation's arrow offset.
    ZK::Vector2 getArrowTip() const;
    void giveBonusPrice();

    int mBonus = -1;
    std::unique_ptr<TutorialWindow> mWindow;
    std::string mTexts[2];
    std::string mLevel;
    std::string mArrowMarkers[2][2];
    std::string mMaskFile;
    std::string mMaskTable;
    ZK::Vector2 mMaskOffsets[2];
    ZK::Vector2 mArrowOffsets[2];
    int mPhase = FirstWindow;
};
