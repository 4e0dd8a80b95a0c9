/*
 * Holds the player to one group of chips until a chip is destroyed. Arming and showing are
 * separate: start and BeginLevel arm the lesson, and update shows it once the level is unlocked
 * and the listed cells can be judged. From then on isClickAllowed filters the field's clicks and
 * the level's interface is off. A DestroyChip event turns the interface on again and starts the
 * hiding, and onWindowClosed ends the lesson.
 */
#include "tutorial/destroy_chip_tutorial_lesson.h"

#include "alloc_operators.h"
#include "chip.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "lua_script_2.h"
#include "modes/game_event.h"
#include "tutorial/lesson_context.h"

#include <algorithm>

DestroyChipTutorialLesson::DestroyChipTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data)
    : TutorialLesson(listener)
{
    mLevel = tutorial::readString(data, "level");
    mText = tutorial::readString(data, "text");
    if (data.openTable("chips")) {
        for (ZK::LuaScript::Iterator it = data.begin(); it != data.end(); ++it) {
            // An entry that is not a table is skipped without a close. Each table that was opened
            // must be closed again, or the keys after the list would be read from the wrong table.
            if (!data.openIteratedTable())
                continue;
            Point cell;
            data.getInt("x", &cell.x);
            data.getInt("y", &cell.y);
            // The order is kept because the first cell is special: the arrow points at it, and
            // isGroupOnField tries its click there.
            mChips.push_back(cell);
            data.closeTable();
        }
        data.closeTable();
    }
    mArrowMarkers[0] = tutorial::readString(data, "hor", tutorial::kDefaultArrowMarker);
    mArrowMarkers[1] = tutorial::readString(data, "ver", tutorial::kDefaultArrowMarker);
    mMaskFile = tutorial::readString(data, "maskFile");
    mMaskTable = tutorial::readString(data, "maskTable");
    mPadding = tutorial::readVector(data, "padding");
    mOffset = tutorial::readVector(data, "offset");
    tutorial::readArrowOffsets(data, mArrowOffsets);
}

DestroyChipTutorialLesson::~DestroyChipTutorialLesson() = default;

void DestroyChipTutorialLesson::setState(int state)
{
    if (state == Waiting)
        mArmed = false;
    TutorialLesson::setState(state);
}

void DestroyChipTutorialLesson::start()
{
    GameLevel* level = tutorial::getLevel();
    // The state is not looked at here, since update passes over a lesson that is not waiting.
    if (level != nullptr && level->isLoaded() && tutorial::matchesLevel(mLevel, tutorial::getCurrentLevelId()))
        mArmed = true;
}

void DestroyChipTutorialLesson::onGameEvent(GameEvent& event)
{
    switch (event.getType()) {
    case GameEvent::BeginLevel:
        // This is an exact comparison with the empty id ruled out, so a lesson for any level is
        // armed by start alone.
        if (getState() == Waiting && !mLevel.empty() &&
            static_cast<BeginLevelGameEvent&>(event).getLevelId() == mLevel) {
            mArmed = true;
            // Tries at once; if the level is still locked, mArmed stays set and later updates try
            // again.
            update(0.0f);
        }
        break;
    case GameEvent::DestroyChip:
        // Any destroyed chip counts, listed or not. The hiding takes time, so the state stays
        // Shown and clicks stay restricted until onWindowClosed, although the interface is already
        // back.
        if (getState() == Shown) {
            if (mWindow)
                mWindow->hide();
            if (GameLevel* level = tutorial::getLevel())
                level->setInterfaceEnabled(true);
        }
        break;
    case GameEvent::OrientationChanged:
        if (mWindow) {
            mWindow->setTarget(getTarget(), getArrowTip());
            // The window's target is the first chip's centre but the hole belongs on the group's
            // corner, so the hole is placed again after setTarget.
            if (mWindow->getBlackout() != nullptr)
                placeHole();
        }
        break;
    case GameEvent::LevelFinished:
        if (getState() == Waiting &&
            tutorial::matchesLevel(mLevel, static_cast<LevelFinishedEvent&>(event).getLevelId()))
            setState(Done);
        break;
    default:
        break;
    }
}

void DestroyChipTutorialLesson::update(float /*dt*/)
{
    if (!mArmed || getState() != Waiting)
        return;
    GameLevel* level = tutorial::getLevel();
    if (level == nullptr || level->isLocked())
        return;
    // Without a chip to point at there is nothing to teach; showing the
    // window would point at nothing and refuse every click.
    if (tutorial::isCurrentLevelPassed() || mChips.empty()) {
        setState(Done);
        return;
    }
    // The group is judged once its cells hold resting chips, or the field
    // has settled: a bonus bought for the level may have changed them, and
    // the refill may still be at work.
    GameField* field = level->getField();
    if (field == nullptr)
        return;
    bool resting = true;
    for (const Point& at : mChips) {
        const Cell* cell = field->getCell(at.x, at.y);
        resting = resting && cell != nullptr && cell->mChip != nullptr && !cell->mChip->mDead &&
                  cell->mChip->mMoving == 0;
    }
    // Waiting needs both conditions: on a settled field a missing chip is not going to arrive, so
    // the group check below decides.
    if (!resting && field->hasEmptyOrFallingCells())
        return;
    // A lesson holding the field for a group that is not there would refuse
    // every click for good: without its group it lets the player go on.
    if (!isGroupOnField()) {
        setState(Done);
        return;
    }
    // The state leaves Waiting before the window is built, so a later update returns at its first
    // test and cannot build another.
    setState(Shown);
    level->setInterfaceEnabled(false);
    show();
}

bool DestroyChipTutorialLesson::isGroupOnField() const
{
    GameLevel* level = tutorial::getLevel();
    GameField* field = level != nullptr ? level->getField() : nullptr;
    if (field == nullptr || mChips.empty())
        return false;
    std::vector<const Chip*> listed;
    for (const Point& at : mChips) {
        const Cell* cell = field->getCell(at.x, at.y);
        // Unusable cells are turned away before anything is marked, so this return leaves the
        // field's marks as they were.
        if (cell == nullptr || cell->mChip == nullptr || cell->mChip->mDead)
            return false;
        listed.push_back(cell->mChip);
    }
    const Point& first = mChips.front();
    // Marks the group of the first cell, after which each listed chip must carry the mark. With
    // (3, 4) and (4, 4) listed, a group of five that holds both passes, while one that holds only
    // (3, 4) fails.
    bool all = field->markGroup(field->getCell(first.x, first.y), true) > 0;
    for (const Chip* chip : listed)
        all = all && chip->mMarked;
    // The marks go back to the group the field shows.
    field->markClickedGroup(false);
    return all;
}

void DestroyChipTutorialLesson::show()
{
    mWindow = std::make_unique<TutorialWindow>(true, false, this);
    mWindow->setArrowMarkers(mArrowMarkers[0], mArrowMarkers[1]);
    mWindow->setText(mText);
    if (mMaskFile.empty()) {
        // Without a mask the window still shows, undimmed: a shown lesson
        // restricts the clicks, and the player must see what it asks.
        mWindow->show(getTarget(), getArrowTip());
        return;
    }
    auto* blackout = ZK_NEW MaskBlackout(mMaskFile, mMaskTable);
    mWindow->setBlackout(blackout);
    // Padding and offset must be set before placeHole, which puts the mask at the corner plus
    // offset minus padding: a corner at (200, 300), offset (5, 5) and padding (20, 20) give (185,
    // 285).
    blackout->setPadding(mPadding);
    blackout->setMaskOffsets(mOffset, mOffset);
    mWindow->show(getTarget(), getArrowTip());
    placeHole();
}

void DestroyChipTutorialLesson::placeHole()
{
    // The window must exist: show has just made it, and the orientation event checks for it.
    if (Blackout* blackout = mWindow->getBlackout())
        blackout->setTarget(getCorner());
}

bool DestroyChipTutorialLesson::isClickAllowed(int column, int row)
{
    if (getState() != Shown)
        return true;
    return std::find(mChips.begin(), mChips.end(), Point(column, row)) != mChips.end();
}

void DestroyChipTutorialLesson::onWindowClosed()
{
    // The window goes first, so the lesson no longer holds one when its state becomes Done.
    mWindow.reset();
    setState(Done);
}

ZK::Vector2 DestroyChipTutorialLesson::getTarget() const
{
    if (mChips.empty())
        return {};
    const Point& first = mChips.front();
    // Half a cell is added to reach the middle: cell (3, 4) becomes (3.5, 4.5) before the
    // conversion to the screen.
    return tutorial::cellToScreen(ZK::Vector2(static_cast<float>(first.x) + 0.5f, static_cast<float>(first.y) + 0.5f));
}

ZK::Vector2 DestroyChipTutorialLesson::getArrowTip() const
{
    return getTarget() + mArrowOffsets[tutorial::shownOrientation()];
}

ZK::Vector2 DestroyChipTutorialLesson::getCorner() const
{
    if (mChips.empty())
        return {};
    int column = mChips.front().x;
    int row = mChips.front().y;
    // Column and row are minimised separately, so the corner may belong to a cell that is not
    // listed: (3, 5) and (4, 4) give (3, 4).
    for (const Point& chip : mChips) {
        column = std::min(column, chip.x);
        row = std::min(row, chip.y);
    }
    return tutorial::cellToScreen(ZK::Vector2(static_cast<float>(column), static_cast<float>(row)));
}
