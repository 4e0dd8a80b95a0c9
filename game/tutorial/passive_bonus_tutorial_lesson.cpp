/*
 * Waits for the level start dialog, then points a window at the slot of a newly unlocked passive
 * bonus. The constructor reads the texts, markers and mask; onGameEvent finds the slot's node and
 * builds the window, and onWindowClosed ends the lesson. The profile links these steps: the bonus
 * must be in its unlocked list and its new-bonus flag must be set for the window to appear. The
 * node and half its size are kept so that the target can be worked out again after a turn of the
 * screen.
 */
#include "tutorial/passive_bonus_tutorial_lesson.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "dialogs/info_passive_bonus_window.h"
#include "dialogs/play_level_window.h"
#include "lua_script_2.h"
#include "modes/game_event.h"
#include "profile.h"
#include "sprite.h"
#include "tutorial/lesson_context.h"

#include <algorithm>
#include <iterator>

namespace {

// A name's index is its bonus id, so the order matters: "moves" gives 1. Reordering would make
// lessons look for another bonus in the profile and the dialog.
constexpr const char* kPassiveBonusNames[] = {"color", "moves", "boom"};

} // namespace

int PassiveBonusTutorialLesson::bonusIdOf(const std::string& name)
{
    for (int id = 0; id < static_cast<int>(std::size(kPassiveBonusNames)); ++id)
        if (name == kPassiveBonusNames[id])
            return id;
    return -1;
}

PassiveBonusTutorialLesson::PassiveBonusTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data)
    : TutorialLesson(listener)
{
    mBonus = bonusIdOf(tutorial::readString(data, "bonus"));
    mText = tutorial::readString(data, "text");
    mTimedText = tutorial::readString(data, "textTimed");
    mMaskFile = tutorial::readString(data, "maskFile");
    mMaskTable = tutorial::readString(data, "maskTable");
    mArrowMarkers[0] = tutorial::readString(data, "hor", tutorial::kDefaultArrowMarker);
    mArrowMarkers[1] = tutorial::readString(data, "ver", tutorial::kDefaultArrowMarker);
    tutorial::readArrowOffsets(data, mArrowOffsets);
}

PassiveBonusTutorialLesson::~PassiveBonusTutorialLesson() = default;

bool PassiveBonusTutorialLesson::isUnlocked() const
{
    Profile* profile = tutorial::getProfile();
    if (profile == nullptr)
        return false;
    const std::vector<int32_t>& unlocked = profile->getPassiveBonuses();
    return std::find(unlocked.begin(), unlocked.end(), mBonus) != unlocked.end();
}

ZK::Vector2 PassiveBonusTutorialLesson::getTarget() const
{
    if (mNode == nullptr)
        return {};
    // The node's position plus half its size is its centre, moved 5 units left: a node at (100,
    // 200) sized 80 by 60 gives (135, 230).
    return mNode->getWorldPosition() - ZK::Vector2(5.0f, 0.0f) + mHalfSize;
}

ZK::Vector2 PassiveBonusTutorialLesson::getArrowTip() const
{
    return getTarget() + mArrowOffsets[tutorial::shownOrientation()];
}

void PassiveBonusTutorialLesson::onGameEvent(GameEvent& event)
{
    switch (event.getType()) {
    case GameEvent::PlayLevelWindowShown: {
        // Once the lesson has left Waiting, a further dialog opens no second window. isUnlocked is
        // false without a profile, so the pointer fetched next needs no null check.
        if (getState() != Waiting || !isUnlocked())
            break;
        Profile* profile = tutorial::getProfile();
        // The bonus is unlocked but its flag is already cleared, so the lesson ends without
        // showing anything.
        if (!profile->hasNewPassiveBonus()) {
            setState(Done);
            break;
        }
        PlayLevelWindow* window = static_cast<PlayLevelWindowGameEvent&>(event).getWindow();
        AE::ISceneNode* slot = window != nullptr ? window->getBonusNode(mBonus) : nullptr;
        // If any link of this chain is null the lesson stays Waiting with the flag untouched, and
        // a later dialog can still show it.
        AE::ISceneNode* node = slot != nullptr ? slot->findChild("regular") : nullptr;
        // A dialog that shows the bonus in no slot has nothing to point at.
        if (node == nullptr)
            break;
        mNode = node;
        mHalfSize = node->getSize() * 0.5f;
        setState(Shown);
        mWindow = std::make_unique<TutorialWindow>(true, true, this);
        mWindow->setArrowMarkers(mArrowMarkers[0], mArrowMarkers[1]);
        // On a timed level the slot sells seconds, not moves: the text says so.
        const bool timed = window->getInfoWindow() != nullptr && window->getInfoWindow()->isTimed();
        mWindow->setText(timed && !mTimedText.empty() ? mTimedText : mText);
        if (!mMaskFile.empty()) {
            auto* blackout = ZK_NEW MaskBlackout(mMaskFile, mMaskTable);
            // The hole's centre on the target.
            const ZK::Vector2 centred = blackout->getMask()->getSize() * -0.5f;
            // A mask of 200 by 100 gives (-100, -50). One pair serves both orientations because
            // the target itself is taken from the node's current position.
            blackout->setMaskOffsets(centred, centred);
            mWindow->setBlackout(blackout);
        }
        mWindow->setAuraVisible(false);
        mWindow->show(getTarget(), getArrowTip());
        break;
    }
    case GameEvent::OrientationChanged:
        // The target is computed afresh from the node, while the half size stays as measured when
        // the window opened.
        if (mWindow && getState() == Shown)
            mWindow->setTarget(getTarget(), getArrowTip());
        break;
    case GameEvent::LevelFinished:
        // While the bonus is still locked, a finished level leaves the lesson waiting.
        if (getState() == Waiting && isUnlocked()) {
            setState(Done);
            tutorial::getProfile()->clearNewPassiveBonus();
        }
        break;
    default:
        break;
    }
}

void PassiveBonusTutorialLesson::onWindowClosed()
{
    // The flag is cleared before Done is reported, so whatever the listener starts in response
    // already finds it cleared.
    if (Profile* profile = tutorial::getProfile())
        profile->clearNewPassiveBonus();
    setState(Done);
    mWindow.reset();
}
