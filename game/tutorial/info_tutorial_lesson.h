#pragma once
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_window.h"

#include "vector2.h"

#include <memory>
#include <string>

namespace ZK {
class LuaScript;
}

// "Read this": when its level begins the lesson shows a text with a close
// button, pointing at a place of the level (a layout anchor, a cell or a
// point) with the rest of the screen dimmed, or centred over a screen dimmed
// evenly when it points at nothing. No field click goes through while it is
// shown; the close button ends it.
//
// Keys of its data table: "level", "text", "isCell" (1: the targets are
// cells), "slot" (a layout anchor of the level; read without "isCell"),
// "target" for both orientations or "targetH" and "targetV" (read without a
// slot), "hor" and "ver" (the arrow's markers, "90"); with a slot or a
// landscape target also "maskFile", "maskTable", "padding" and "maskOffset"
// for both orientations or "horMaskOffset" and "verMaskOffset", and
// "arrowOffset" (or "horArrowOffset" and "verArrowOffset"), which moves the
// arrow's tip off the point, so that the arrow and the text leave what it
// points at readable. With a slot, "slotOffset" (or "horSlotOffset" and
// "verSlotOffset") moves the point from the anchor (a panel's top-left
// corner) to the middle of what it names; a slot whose panel measures what it
// shows (the goals) puts the point in the middle of that box instead, and the
// ring and the hole (the mask less "padding", its border) go round the box.
// Owned by its sequence or multi lesson; it owns its window. Main thread only.
class InfoTutorialLesson : public TutorialLesson, public TutorialWindowListener
{
public:
    InfoTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data);
    ~InfoTutorialLesson() override;

    void onGameEvent(GameEvent& event) override;
    // No field click while shown.
    bool isClickAllowed(int column, int row) override;
    // Shows itself when the level being played is the lesson's (done at once
    // on a level the player has won); the level's interface is left alone.
    void start() override;
    // The player closed the window: done, and the level's interface is back.
    void onWindowClosed() override;

    const std::string& getLevel() const { return mLevel; }
    const std::string& getText() const { return mText; }
    const std::string& getSlot() const { return mSlot; }
    const Point& getTarget(int orientation) const { return mTargets[orientation]; }
    bool isCell() const { return mIsCell; }
    const std::string& getArrowMarker(int orientation) const { return mArrowMarkers[orientation]; }
    const std::string& getMaskFile() const { return mMaskFile; }
    const std::string& getMaskTable() const { return mMaskTable; }
    const ZK::Vector2& getPadding() const { return mPadding; }
    const ZK::Vector2& getMaskOffset(int orientation) const { return mMaskOffsets[orientation]; }
    const ZK::Vector2& getSlotOffset(int orientation) const { return mSlotOffsets[orientation]; }
    const ZK::Vector2& getArrowOffset(int orientation) const { return mArrowOffsets[orientation]; }
    TutorialWindow* getWindow() const { return mWindow.get(); }

    // Where the window points in the current orientation, in design space;
    // (0, 0) for nowhere.
    ZK::Vector2 getPosition() const;
    // Where the arrow's tip stands: the position plus the orientation's
    // arrow offset.
    ZK::Vector2 getArrowPosition() const;

private:
    // True when the lesson points at something.
    bool hasPlace() const;
    // The box the slot's panel measures round what it shows (design space).
    bool measuredBox(ZK::Vector2& topLeft, ZK::Vector2& bottomRight) const;
    // With such a box: the mask's hole and the window's ring go round it.
    void fitToBox();
    void show();

    std::string mText;
    std::string mSlot;
    Point mTargets[2];
    bool mIsCell = false;
    std::unique_ptr<TutorialWindow> mWindow;
    std::string mLevel;
    std::string mArrowMarkers[2];
    std::string mMaskFile;
    std::string mMaskTable;
    ZK::Vector2 mPadding;
    ZK::Vector2 mMaskOffsets[2];
    ZK::Vector2 mSlotOffsets[2];
    ZK::Vector2 mArrowOffsets[2];
};
