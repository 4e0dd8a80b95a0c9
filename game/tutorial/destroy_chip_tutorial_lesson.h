#pragma once
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_window.h"

#include "vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace ZK {
class LuaScript;
}

// "Click these chips": when its level begins, the lesson dims the screen
// around the listed chips, points at the first with an arrow and a text and
// lets only those cells take clicks; the first destroyed chip hides the
// window, and the lesson is done once the window has gone.
//
// Keys of its data table: "level" (the level id it belongs to; empty: any
// level, armed only when it becomes current), "text" (text id), "chips" (a
// list of {x = column, y = row}), "hor" and "ver" (the arrow's markers,
// "90"), "maskFile" and "maskTable" (the hole's sprite; none: no dimmer),
// "padding" and "offset" (taken from and added to the hole's corner),
// "arrowOffset" (or "horArrowOffset" and "verArrowOffset"): from the first
// chip's centre to the arrow's tip, so that the arrow stops short of the chips.
// Owned by its sequence or multi lesson; it owns its window. Main thread only.
class DestroyChipTutorialLesson : public TutorialLesson, public TutorialWindowListener
{
public:
    // Reads the keys from `data`, the script positioned in the lesson's table.
    DestroyChipTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data);
    ~DestroyChipTutorialLesson() override;

    // Waiting also disarms the lesson.
    void setState(int state) override;
    void onGameEvent(GameEvent& event) override;
    // An armed, waiting lesson shows itself once the level is not locked (or
    // is done at once on a level the player has won).
    void update(float dt) override;
    // While shown, only the listed cells.
    bool isClickAllowed(int column, int row) override;
    // Armed when the level being played is the lesson's.
    void start() override;
    // The hide animation has ended: the window goes and the lesson is done.
    void onWindowClosed() override;

    const std::string& getLevel() const { return mLevel; }
    const std::string& getText() const { return mText; }
    const std::vector<Point>& getChips() const { return mChips; }
    const std::string& getArrowMarker(int orientation) const { return mArrowMarkers[orientation]; }
    const std::string& getMaskFile() const { return mMaskFile; }
    const std::string& getMaskTable() const { return mMaskTable; }
    const ZK::Vector2& getPadding() const { return mPadding; }
    const ZK::Vector2& getOffset() const { return mOffset; }
    const ZK::Vector2& getArrowOffset(int orientation) const { return mArrowOffsets[orientation]; }
    bool isArmed() const { return mArmed; }
    TutorialWindow* getWindow() const { return mWindow.get(); }

    // The centre of the first chip's cell and the top-left corner of the
    // smallest cell over all chips, in design space.
    ZK::Vector2 getTarget() const;
    ZK::Vector2 getCorner() const;
    // Where the arrow's tip stands: the target plus the orientation's offset.
    ZK::Vector2 getArrowTip() const;

    // Whether one click on the first chip's cell takes a group holding the
    // chip of every listed cell, on the field as it stands now.
    bool isGroupOnField() const;

private:
    void show();
    // The hole onto the corner cell.
    void placeHole();

    std::string mLevel;
    std::string mText;
    std::vector<Point> mChips;
    std::unique_ptr<TutorialWindow> mWindow;
    std::string mArrowMarkers[2];
    bool mArmed = false;
    std::string mMaskFile;
    std::string mMaskTable;
    ZK::Vector2 mPadding;
    ZK::Vector2 mOffset;
    ZK::Vector2 mArrowOffsets[2];
};
