/*
 * Shows one explanatory window and keeps clicks off the field until it has closed. The place it
 * points at is a panel slot, a field cell or a fixed design point, and having one or not decides
 * between a mask with a hole and an even dimmer. Both start and BeginLevel lead to show, and only
 * while the lesson is waiting. Box and positions are worked out again when the orientation
 * changes, because neither is stored. onWindowClosed then takes the shown lesson to Done.
 */
#include "tutorial/info_tutorial_lesson.h"

#include "alloc_operators.h"
#include "game_level/game_level.h"
#include "lua_script_2.h"
#include "modes/game_event.h"
#include "tutorial/lesson_context.h"

InfoTutorialLesson::InfoTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data)
    : TutorialLesson(listener)
{
    mText = tutorial::readString(data, "text");
    data.getBool("isCell", &mIsCell);
    // A cell lesson takes no slot, and a slot in turn leaves the targets unread, so the kinds of
    // place never mix.
    if (!mIsCell)
        mSlot = tutorial::readString(data, "slot");
    if (!mSlot.empty())
        tutorial::readOrientedOffsets(data, "slotOffset", "horSlotOffset", "verSlotOffset", mSlotOffsets);
    if (mSlot.empty()) {
        // A single "target" serves both orientations; without it each has its own, with index 0
        // for the horizontal one.
        if (data.getIntVector2("target", &mTargets[0].x, &mTargets[0].y)) {
            mTargets[1] = mTargets[0];
        } else {
            data.getIntVector2("targetH", &mTargets[0].x, &mTargets[0].y);
            data.getIntVector2("targetV", &mTargets[1].x, &mTargets[1].y);
        }
    }
    mLevel = tutorial::readString(data, "level");
    mArrowMarkers[0] = tutorial::readString(data, "hor", tutorial::kDefaultArrowMarker);
    mArrowMarkers[1] = tutorial::readString(data, "ver", tutorial::kDefaultArrowMarker);
    // This has to follow the reading of slot and targets, which hasPlace looks at. Without a place
    // the even dimmer is used, and it needs none of these keys.
    if (hasPlace()) {
        mMaskFile = tutorial::readString(data, "maskFile");
        mMaskTable = tutorial::readString(data, "maskTable");
        mPadding = tutorial::readVector(data, "padding");
        tutorial::readMaskOffsets(data, mMaskOffsets);
        tutorial::readArrowOffsets(data, mArrowOffsets);
    }
}

namespace {

// How far the lit hole reaches past a measured box, and the ring's clear
// middle where the screen leaves it room.
constexpr float kBoxMargin = 6.0f;

} // namespace

InfoTutorialLesson::~InfoTutorialLesson() = default;

bool InfoTutorialLesson::measuredBox(ZK::Vector2& topLeft, ZK::Vector2& bottomRight) const
{
    // The corners may be used only when this returns true.
    return !mSlot.empty() && tutorial::slotBox(mSlot, topLeft, bottomRight);
}

void InfoTutorialLesson::fitToBox()
{
    ZK::Vector2 topLeft, bottomRight;
    if (!mWindow || !measuredBox(topLeft, bottomRight))
        return;
    const ZK::Vector2 margin(kBoxMargin, kBoxMargin);
    // The margin is added on both sides: a box from (100, 50) to (300, 90) measures 200 by 40 and
    // gets a hole of 212 by 52.
    if (auto* mask = dynamic_cast<MaskBlackout*>(mWindow->getBlackout()))
        mask->setHoleSize(bottomRight - topLeft + margin * 2.0f);
    // The ring gives up its spare room next to the screen's edge, never the box.
    mWindow->setRingBox(topLeft, bottomRight, kBoxMargin);
}

bool InfoTutorialLesson::hasPlace() const
{
    // A target counts as set when it differs from a default Point.
    return mTargets[0] != Point() || !mSlot.empty();
}

ZK::Vector2 InfoTutorialLesson::getPosition() const
{
    const int orientation = tutorial::shownOrientation();
    ZK::Vector2 topLeft, bottomRight;
    // A panel that measures what it shows (the goals, whose counts and
    // number of rows vary): the ring and the hole take it in whole.
    if (measuredBox(topLeft, bottomRight))
        return (topLeft + bottomRight) * 0.5f;
    // Reached with a slot only when it gave no measured box; the level's layout then supplies the
    // anchor.
    if (!mSlot.empty()) {
        GameLevel* level = tutorial::getLevel();
        // The anchor is a panel's corner: the ring goes on the panel's middle.
        return level != nullptr ? level->getLayoutPlacement(mSlot).position + mSlotOffsets[orientation]
                                : ZK::Vector2();
    }
    const Point& target = mTargets[orientation];
    const ZK::Vector2 point(static_cast<float>(target.x), static_cast<float>(target.y));
    // A cell is moved to its middle, (2, 3) becoming (2.5, 3.5), and then converted; any other
    // target is already a design point.
    return mIsCell ? tutorial::cellToScreen(point + ZK::Vector2(0.5f, 0.5f)) : point;
}

ZK::Vector2 InfoTutorialLesson::getArrowPosition() const
{
    return getPosition() + mArrowOffsets[tutorial::shownOrientation()];
}

void InfoTutorialLesson::show()
{
    Blackout* blackout = nullptr;
    if (!hasPlace()) {
        blackout = ZK_NEW SolidBlackout();
    } else {
        auto* mask = ZK_NEW MaskBlackout(mMaskFile, mMaskTable);
        mask->setMaskOffsets(mMaskOffsets[0], mMaskOffsets[1]);
        mask->setPadding(mPadding);
        blackout = mask;
    }
    const ZK::Vector2 position = getPosition();
    mWindow = std::make_unique<TutorialWindow>(position != ZK::Vector2(), true, this);
    mWindow->setArrowMarkers(mArrowMarkers[0], mArrowMarkers[1]);
    mWindow->setText(mText);
    mWindow->setBlackout(blackout);
    // Needs the blackout on the window, since it fetches the mask from there, and runs before show
    // so that the hole's size is known by then.
    fitToBox();
    mWindow->show(position, getArrowPosition());
    setState(Shown);
}

void InfoTutorialLesson::onGameEvent(GameEvent& event)
{
    switch (event.getType()) {
    case GameEvent::BeginLevel: {
        // Only a waiting lesson: a second start of its level while the window
        // is up would build a second window over the first and lose it.
        if (getState() != Waiting ||
            !tutorial::matchesLevel(mLevel, static_cast<BeginLevelGameEvent&>(event).getLevelId()))
            break;
        GameLevel* level = tutorial::getLevel();
        // On a level already won the lesson ends without a window and leaves the interface on.
        if (tutorial::isCurrentLevelPassed()) {
            setState(Done);
            if (level != nullptr)
                level->setInterfaceEnabled(true);
        } else {
            show();
            if (level != nullptr)
                level->setInterfaceEnabled(false);
        }
        break;
    }
    case GameEvent::OrientationChanged:
        if (mWindow) {
            // Size comes before position: the mask works its hole size into the grid when its
            // target is set, so the reverse order would keep the old size.
            fitToBox();
            mWindow->setTarget(getPosition(), getArrowPosition());
        }
        break;
    case GameEvent::LevelFinished:
        // A lesson already shown is left alone here and ends when its window closes.
        if (getState() == Waiting &&
            tutorial::matchesLevel(mLevel, static_cast<LevelFinishedEvent&>(event).getLevelId()))
            setState(Done);
        break;
    default:
        break;
    }
}

void InfoTutorialLesson::start()
{
    if (getState() != Waiting)
        return;
    GameLevel* level = tutorial::getLevel();
    // If the level is not loaded yet the lesson simply stays waiting, and a later BeginLevel can
    // still show it.
    if (level == nullptr || !level->isLoaded() || !tutorial::matchesLevel(mLevel, tutorial::getCurrentLevelId()))
        return;
    if (tutorial::isCurrentLevelPassed())
        setState(Done);
    else
        show();
}

bool InfoTutorialLesson::isClickAllowed(int /*column*/, int /*row*/)
{
    // The state stays Shown until onWindowClosed, so clicks are refused while the window is
    // closing too.
    return getState() != Shown;
}

void InfoTutorialLesson::onWindowClosed()
{
    setState(Done);
    mWindow.reset();
    // Undoes the switching off at BeginLevel, without which the interface would stay disabled
    // after the lesson; there may be no level left by now, hence the test.
    if (GameLevel* level = tutorial::getLevel())
        level->setInterfaceEnabled(true);
}
