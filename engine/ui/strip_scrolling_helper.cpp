/*
 * Scrolls a list as a continuous strip and drives its scroll bar. In update() the content drag
 * comes first, then the bar, then the glide, so a throw released in an update already moves in it.
 * Drag, thumb, wheel and glide move the list through setListPosition(), which keeps it within its
 * limits. A content drag and a pressed thumb both set mScrolling; the bar's state tells them
 * apart.
 */
#include "ui/strip_scrolling_helper.h"

#include "alloc_operators.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "report_assert.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"

#include <algorithm>
#include <cmath>

namespace ZK {

namespace {

// The share of the release speed a throw keeps.
constexpr float kThrowFactor = 0.78f;
// How much of its speed a throw loses per second.
constexpr float kInertiaDamping = 4.33f;
// Speeds below this (pixels per second) stop.
constexpr float kMinSpeed = 60.0f;
constexpr float kWheelStep = 24.0f;

} // namespace

// ---- ScrollingHelper ----

void ScrollingHelper::setListPosition(Vector2 position)
{
    // With a minimum scroll of -500 and 50 outside, the value stays within -550 to 50. The part
    // across the axis passes through unchanged.
    const float outside = mList->getOutside();
    float value = mList->along(position);
    if (value > outside)
        value = outside;
    if (value < mList->getMinScroll() - outside)
        value = mList->getMinScroll() - outside;
    mList->setAlong(position, value);
    mList->stopCorrection();
    mList->setListNodePosition(position);
}

// Run after setListPosition, which keeps motion across the axis; here that part is set to 0, so a
// slanted drag leaves the list on its axis.
void ScrollingHelper::clampListPosition()
{
    Vector2 position = mList->getListPosition();
    const float value = mList->along(position);
    position = Vector2();
    mList->setAlong(position, value);
    setListPosition(position);
}

bool ScrollingHelper::hitsPointer(AE::ISceneNode* node) const
{
    const Vector2 pointer = UISceneList::getPointer();
    return node != nullptr && node->hitTest(static_cast<int>(pointer.x), static_cast<int>(pointer.y), false);
}

// ---- StripScrollBar ----

StripScrollBar::StripScrollBar(StripScrollingHelper* owner, AE::ISceneNode* node) : mOwner(owner), mNode(node)
{
    // 1.
    mNode->setVisible(true);
    for (int i = 0; i < mNode->getMarkersCount(); ++i) {
        const AE::Marker* marker = mNode->getMarkerAt(i);
        if (marker->getName() != "#thumbs")
            continue;
        for (int t = 0; t < marker->getTrackCount(); ++t) {
            const AE::MarkerTrack* track = marker->getTrack(t);
            mThumbs.emplace_back(track->node, track->recursive);
        }
    }
    // 2.
    const int keys = mNode->getKeyFramesCount();
    if (keys < 2 || keys > 4)
        ZK_FATAL("Progress bar must be contains 2 or 4 key frames!");
    // 3.
    const AE::SceneNodeAnimation* animation = mNode->getAnimation();
    // The time up to key frame 1 is the section for a list standing before its start. With two key
    // frames that section has no length.
    mBeginTime = keys == 2 ? 0.0f : static_cast<float>(mNode->getKeyFrame(1)) * animation->getFrameTime();
    mLength = animation->getLength();
    // 4.
    if (mThumbs.empty())
        ZK_FATAL("Progress bar does not contain any thumbs!");
    // 5.
    setProgress(0.0f, 1);
    // 6.
    mThumb = mNode->findChild("#thumb");
    mBegin = mNode->findChild("#beginPos");
    if (mThumb == nullptr)
        ZK_FATAL("Progress bar does not contain #thumb!");
    // The larger move between the thumb's first two keys is its travel: 300 in x and 5 in y give
    // 300.
    const float dx = std::fabs(mThumb->getFloatKey(1, "posX") - mThumb->getFloatKey(0, "posX"));
    const float dy = std::fabs(mThumb->getFloatKey(1, "posY") - mThumb->getFloatKey(0, "posY"));
    mThumbTravel = dy < dx ? dx : dy;
    // Played directly: mState is already regular, so setState would return without playing
    // anything.
    mThumb->playMarker("regular", true);
    mState = kRegular;
}

void StripScrollBar::setProgress(float x, int part)
{
    float time = 0.0f;
    if (part == 0)
        time = (1.0f - x) * mBeginTime;
    else if (part == 1)
        time = mBeginTime + x * (mLength - 2.0f * mBeginTime);
    else
        time = mLength - (1.0f - x) * mBeginTime;
    for (const auto& [node, recursive] : mThumbs)
        if (node != nullptr)
            node->setTime(time, recursive);
}

void StripScrollBar::setState(int state)
{
    if (state == mState)
        return;
    mThumb->stopAllMarkers(false, false);
    mThumb->playMarker(stateChangeMarker(mState, state), true);
    mState = state;
    // A pressed thumb keeps the owner's mScrolling set, which blocks the wheel; entering another
    // state clears it.
    mOwner->mScrolling = state == kPressed;
}

void StripScrollBar::updateThumb()
{
    if (mThumb == nullptr)
        return;
    UISceneList* list = mOwner->getList();
    const Vector2 pointer = UISceneList::getPointer();
    const bool held = UISceneList::isButtonHeld();
    switch (mState) {
    case kRegular:
        if (mOwner->hitsPointer(mThumb))
            setState(kSelect);
        break;
    case kSelect:
        if (held) {
            mLastPointer = pointer;
            setState(kPressed);
        } else if (!mOwner->hitsPointer(mThumb)) {
            setState(kRegular);
        }
        break;
    case kPressed:
        if (!held) {
            setState(mOwner->hitsPointer(mThumb) ? kSelect : kRegular);
            break;
        }
        // A thumb that cannot travel leaves the list where it is.
        if (mThumbTravel > 0.0f) {
            const Vector2 begin = mBegin != nullptr ? mBegin->getWorldPosition() : mNode->getWorldPosition();
            const float c = std::clamp(list->along(pointer - begin) / mThumbTravel, 0.0f, 1.0f);
            const float minScroll = list->getMinScroll();
            const float outside = list->getOutside();
            Vector2 position = list->getListPosition();
            // The travel covers the outside margins too: with a minimum of -500 and 50 outside, c
            // = 0 gives 50, 0.5 gives -250 and 1 gives -550.
            list->setAlong(position, (minScroll - 2.0f * outside) * c + outside);
            mOwner->setListPosition(position);
        }
        mLastPointer = pointer;
        break;
    default:
        break;
    }
}

void StripScrollBar::release()
{
    if (mState == kPressed)
        setState(kRegular);
}

// ---- StripScrollingHelper ----

StripScrollingHelper::StripScrollingHelper(UISceneList* list, AE::ISceneNode* scene) : ScrollingHelper(list)
{
    if (scene == nullptr)
        return;
    if (AE::ISceneNode* bar = scene->findChild("#scroll_bar"))
        mScrollBar = ZK_NEW StripScrollBar(this, bar);
    if (AE::ISceneNode* pageBar = scene->findChild("#page_bar"))
        pageBar->setVisible(false);
}

StripScrollingHelper::~StripScrollingHelper()
{
    delete mScrollBar;
}

void StripScrollingHelper::update(float dt)
{
    if (!mList->needsScrolling())
        return;
    if ((mList->getScrollingFlags() & UISceneList::kPointerDrags) != 0)
        dragStep(dt);
    scrollBarStep();
    inertiaStep(dt);
}

void StripScrollingHelper::glide(float dt)
{
    if (!mList->needsScrolling())
        return;
    showProgress();
    inertiaStep(dt);
}

void StripScrollingHelper::letGo()
{
    // A held thumb goes back with its marker; the line below ends a content drag. No velocity is
    // set here, so no throw follows.
    if (mScrollBar != nullptr)
        mScrollBar->release();
    mScrolling = false;
}

void StripScrollingHelper::stopGliding()
{
    mVelocity = Vector2();
    mInertia = false;
}

void StripScrollingHelper::dragStep(float dt)
{
    const Vector2 pointer = UISceneList::getPointer();
    const bool held = UISceneList::isButtonHeld();
    if (mScrolling) {
        // The thumb has the pointer, so the content must not follow it as well.
        if (mScrollBar != nullptr && mScrollBar->getState() != StripScrollBar::kRegular)
            return;
        if (held) {
            const Vector2 position = mList->getListPosition() + (pointer - mLastPointer);
            mLastPointer = pointer;
            setListPosition(position);
            clampListPosition();
        } else {
            // The speed of the last step with its sign turned: 10 pixels forward in 0.02 s give
            // -390 after the throw factor. inertiaStep subtracts it, so the list goes on the same
            // way. A dt of 0 gives no throw instead of a division by zero.
            mVelocity = dt > 0.0f ? (mLastPointer - pointer) / dt * kThrowFactor : Vector2();
            mInertia = mVelocity != Vector2();
            mScrolling = false;
        }
        return;
    }
    if (!held || !mList->isDragging())
        return;
    // Stored before the drag starts, so its first step measures from here and not from an older
    // drag.
    mLastPointer = pointer;
    if (hitsPointer(mList->getMaskNode()))
        mScrolling = true;
}

void StripScrollingHelper::inertiaStep(float dt)
{
    if (!mInertia)
        return;
    const Vector2 moved = mVelocity * dt;
    const Vector2 position = mList->getListPosition() - moved;
    // A step of 0.02 s takes 4.33 * 0.02, about 8.7 percent, off the speed: -390 becomes about
    // -356.
    mVelocity -= moved * kInertiaDamping;
    setListPosition(position);
    clampListPosition();
    if (std::fabs(mVelocity.x) < kMinSpeed)
        mVelocity.x = 0.0f;
    if (std::fabs(mVelocity.y) < kMinSpeed)
        mVelocity.y = 0.0f;
    mInertia = mVelocity != Vector2();
    // Only the axis counts: across it the list always stands at 0, and a
    // throw with a little sideways motion must not stop at once.
    const float along = mList->along(position);
    // The value tested is the one before the limits were applied, so going past an edge shows here
    // and ends the glide.
    if (along < mList->getMinScroll() - mList->getOutside() || along > mList->getOutside())
        mInertia = false;
}

void StripScrollingHelper::scrollBarStep()
{
    if (mScrollBar == nullptr)
        return;
    showProgress();
    // During a content drag, a hover in updateThumb would enter select, and setState would clear
    // mScrolling and so end the drag.
    if (mScrolling && mScrollBar->getState() == StripScrollBar::kRegular)
        return;
    mScrollBar->updateThumb();
}

void StripScrollingHelper::showProgress()
{
    if (mScrollBar == nullptr)
        return;
    const float position = mList->getListPositionAlong();
    const float minScroll = mList->getMinScroll();
    const float outside = mList->getOutside();
    // Past an edge, x is the share of the outside margin: with 50 outside and a minimum of -500,
    // both 20 and -520 give 0.4, in parts 0 and 2. In between, -250 gives 0.5. The fallbacks avoid
    // dividing by 0.
    if (position > 0.0f)
        mScrollBar->setProgress(outside > 0.0f ? position / outside : 1.0f, 0);
    else if (position < minScroll)
        mScrollBar->setProgress(outside > 0.0f ? (minScroll - position) / outside : 1.0f, 2);
    else
        mScrollBar->setProgress(minScroll != 0.0f ? position / minScroll : 0.0f, 1);
}

void StripScrollingHelper::processMouse(bool up)
{
    if (mScrolling || (mList->getScrollingFlags() & UISceneList::kWheelScrolls) == 0)
        return;
    if (!hitsPointer(mList->getMaskNode()) && mScrollBar != nullptr && !hitsPointer(mScrollBar->getNode()))
        return;
    Vector2 position = mList->getListPosition();
    mList->setAlong(position, mList->getListPositionAlong() + (up ? kWheelStep : -kWheelStep));
    setListPosition(position);
    clampListPosition();
    mList->stopCorrection();
}

void StripScrollingHelper::setScrollOffset(float offset)
{
    Vector2 position;
    // Kept between the minimum scroll and 0, without the outside margin: with a minimum of -500,
    // offsets of 120, 900 and -10 give -120, -500 and 0.
    mList->setAlong(position, std::min(std::max(-offset, mList->getMinScroll()), 0.0f));
    mList->stopCorrection();
    mList->setListNodePosition(position);
}

} // namespace ZK
