#pragma once
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_window.h"

#include "vector2.h"

#include <memory>
#include <string>

namespace AE {
class ISceneNode;
}
namespace ZK {
class LuaScript;
}

// Points out a newly unlocked passive bonus: when the level start dialog has
// opened with the bonus in one of its slots and the profile's new-bonus flag
// set, a window with a close button points at the slot through a hole in the
// dimmed screen. Closing it clears the flag and ends the lesson; a level
// finished while it waits ends it too.
//
// Keys of its data table: "bonus" ("color", "moves", "boom"; any other name
// never shows), "text", "textTimed" (the text on a timed level, whose slot
// sells time; none: "text" there too), "hor" and "ver" (the arrow's markers, "90"),
// "maskFile" and "maskTable" (the hole, centred on the slot; none: no dimmer),
// "arrowOffset" (or "horArrowOffset" and "verArrowOffset"): from the slot's
// centre to the arrow's tip, so that the arrow and the text leave the slot
// and the dialog's title and goals readable.
// Owned by its sequence; it owns its window. Main thread only.
class PassiveBonusTutorialLesson : public TutorialLesson, public TutorialWindowListener
{
public:
    PassiveBonusTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data);
    ~PassiveBonusTutorialLesson() override;

    void onGameEvent(GameEvent& event) override;
    // The player closed the window.
    void onWindowClosed() override;

    // The passive bonus id "bonus" names (0 to 2), -1 for a name none has.
    static int bonusIdOf(const std::string& name);

    int getBonus() const { return mBonus; }
    const std::string& getText() const { return mText; }
    const std::string& getTimedText() const { return mTimedText; }
    const std::string& getArrowMarker(int orientation) const { return mArrowMarkers[orientation]; }
    const ZK::Vector2& getArrowOffset(int orientation) const { return mArrowOffsets[orientation]; }
    const std::string& getMaskFile() const { return mMaskFile; }
    const std::string& getMaskTable() const { return mMaskTable; }
    TutorialWindow* getWindow() const { return mWindow.get(); }
    // The slot's node "regular" the window points at, or null.
    AE::ISceneNode* getNode() const { return mNode; }
    // Where the arrow's tip stands: the target plus the orientation's offset.
    ZK::Vector2 getArrowTip() const;
    // Where the window points: a little left of the node's centre.
    ZK::Vector2 getTarget() const;

private:
    bool isUnlocked() const;

    int mBonus = -1;
    std::string mText;
    std::string mTimedText;
    std::unique_ptr<TutorialWindow> mWindow;
    AE::ISceneNode* mNode = nullptr;
    ZK::Vector2 mHalfSize;
    std::string mMaskFile;
    std::string mMaskTable;
    std::string mArrowMarkers[2];
    ZK::Vector2 mArrowOffsets[2];
};
