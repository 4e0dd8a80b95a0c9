/*
 * Turns a list by pages, with its position counted in fractions of a page. Buttons, wheel and page
 * bar set a target through turn(), a finished drag sets one through settle(), and turnStep() moves
 * the list there over the following updates. update() reads the buttons first, then the drag, then
 * runs the turn, and lets the page bar follow last. mScrolling marks a drag and holds back both
 * the turn and the page bar's clicks.
 */
#include "ui/book_scrolling_helper.h"

#include "alloc_operators.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "number_text.h"
#include "string_utils.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZK {

namespace {

// Indexed by BookButton::Action, so the order here must match that enum.
const char* const kButtonNames[] = {"#btn_next", "#btn_prev", "#btn_begin", "#btn_end"};

enum
{
    kRegular = 0,
    kSelect = 1,
    kPressed = 2,
};

// Stops every marker of the node's subtree and plays "old>new".
void playStateChange(AE::ISceneNode* node, int from, int to)
{
    node->stopAllMarkers(true, false);
    node->playMarker(stateChangeMarker(from, to), true);
}

bool hitsPoint(AE::ISceneNode* node, const Vector2& point)
{
    return node->hitTest(static_cast<int>(point.x), static_cast<int>(point.y), false);
}

} // namespace

// ---- Buttons ----

BookButton::BookButton(BookScrollingHelper* helper, AE::ISceneNode* node, int action)
    : mHelper(helper), mNode(node), mAction(action)
{
    mNode->setVisible(true);
}

// Acts only on a change, so a button held over many updates turns one page, at the moment of the
// press. The marker name needs the old state, so mState is overwritten after the marker is played.
void BookButton::setState(int state)
{
    if (state == mState)
        return;
    playStateChange(mNode, mState, state);
    mState = state;
    if (state != kPressed)
        return;
    switch (mAction) {
    case kNext: mHelper->nextPage(); break;
    case kPrev: mHelper->prevPage(); break;
    case kBegin: mHelper->goToFirst(); break;
    case kEnd: mHelper->goToLast(); break;
    default: break;
    }
}

// Only shows the state; the turn comes from BookPageBar::update when the button is released.
void BookPageButton::setState(int state)
{
    if (state == mState)
        return;
    playStateChange(mNode, mState, state);
    mState = state;
}

// ---- Page bar ----

BookPageBar::BookPageBar(BookScrollingHelper* owner, AE::ISceneNode* node) : mOwner(owner), mNode(node)
{
    mNode->setVisible(true);
    // Numbering stops at the first gap: with #page1, #page2 and #page4 in the scene, only the
    // first two become buttons.
    for (int page = 1;; ++page) {
        AE::ISceneNode* button = mNode->findChild(formatString("#page%d", page).c_str());
        if (button == nullptr)
            break;
        mButtons.push_back(ZK_NEW BookPageButton(button, page));
    }
}

BookPageBar::~BookPageBar()
{
    for (BookPageButton* button : mButtons)
        delete button;
}

void BookPageBar::showPage()
{
    mCurrentPage = mOwner->getCurrentPage(mOwner->getPagePosition());
    // Pages count from 0 and markers from 1, so page 0 plays "#page1".
    mNode->playMarkerIfExists(formatString("#page%d", mCurrentPage + 1), true);
}

void BookPageBar::update()
{
    showPage();
    if (mOwner->isScrolling())
        return;
    const Vector2 pointer = UISceneList::getPointer();
    const bool held = UISceneList::isButtonHeld();
    // While a button is current, no other is looked at. It stays current when the pointer slides
    // off with the mouse button held; letting go outside drops it without a turn.
    if (mCurrentButton != nullptr) {
        if (hitsPoint(mCurrentButton->getNode(), pointer)) {
            if (held) {
                mCurrentButton->setState(kPressed);
            } else if (mCurrentButton->getState() == kPressed) {
                // Leaving the pressed state first keeps the next update from turning again for the
                // same click.
                mCurrentButton->setState(kSelect);
                mOwner->goToPage(static_cast<unsigned>(mCurrentButton->getPage() - 1));
            }
        } else if (!held) {
            mCurrentButton->setState(kRegular);
            mCurrentButton = nullptr;
        }
        return;
    }
    for (BookPageButton* button : mButtons) {
        if (hitsPoint(button->getNode(), pointer)) {
            button->setState(kSelect);
            mCurrentButton = button;
            break;
        }
    }
}

// ---- Helper ----

BookScrollingHelper::BookScrollingHelper(UISceneList* list, AE::ISceneNode* scene) : ScrollingHelper(list)
{
    if (scene != nullptr) {
        if (AE::ISceneNode* pageBar = scene->findChild("#page_bar"))
            mPageBar = ZK_NEW BookPageBar(this, pageBar);
        if (AE::ISceneNode* scrollBar = scene->findChild("#scroll_bar"))
            scrollBar->setVisible(false);
        for (int action = BookButton::kNext; action <= BookButton::kEnd; ++action)
            if (AE::ISceneNode* node = scene->findChild(kButtonNames[action]))
                mButtons.push_back(ZK_NEW BookButton(this, node, action));
    }
    AE::ISceneNode* listNode = list->getListNode();
    for (int i = 0; i < listNode->getMarkersCount(); ++i) {
        const std::string& marker = listNode->getMarkerAt(i)->getName();
        // A marker such as "#listTime:0.3" replaces the default with the number after the colon;
        // with several, the last one wins.
        if (marker.rfind("#listTime:", 0) == 0)
            mListTime = static_cast<float>(parseDouble(marker.c_str() + std::strlen("#listTime:")));
        else if (marker.rfind("#toScrolling:", 0) == 0)
            mToScrolling = static_cast<float>(parseDouble(marker.c_str() + std::strlen("#toScrolling:")));
    }
}

BookScrollingHelper::~BookScrollingHelper()
{
    delete mPageBar;
    for (BookButton* button : mButtons)
        delete button;
}

float BookScrollingHelper::getPageSize() const
{
    // Read when needed: the loader sets the orientation after the list is made.
    return mList->along(mList->getMaskSize());
}

float BookScrollingHelper::getPagePosition() const
{
    const float pageSize = getPageSize();
    if (pageSize == 0.0f)
        return 0.0f;
    // Scrolled content has a negative position: with pages of 400, a list at -600 stands at page
    // 1.5.
    return mList->getListPositionAlong() / -pageSize;
}

int BookScrollingHelper::getCurrentPage(float pagePosition) const
{
    // With mToScrolling at 0.45, a position of 1.4 gives 1.95 and so page 1, while 1.5 gives 2.05
    // and so page 2.
    const float page = 1.0f - mToScrolling + pagePosition;
    // Far outside any page (or not a number): page 0.
    if (!(std::fabs(page) < 1.0e6f))
        return 0;
    return static_cast<int>(page);
}

int BookScrollingHelper::getLastPage() const
{
    const float pageSize = getPageSize();
    if (pageSize == 0.0f)
        return 0;
    // Rounds to the nearest page: a minimum scroll of -1200 with pages of 400 gives 3.5, cut to 3.
    const float last = -mList->getMinScroll() / pageSize + 0.5f;
    if (!(std::fabs(last) < 1.0e6f))
        return 0;
    return static_cast<int>(last);
}

void BookScrollingHelper::turn(float target)
{
    mTurnStart = getPagePosition();
    mTurnTarget = target;
    // The time grows with the distance: three pages at 0.18 take 0.54 s. Without distance the
    // timer is 0 and turnStep does nothing.
    mTurnTimer = std::fabs(mTurnStart - mTurnTarget) * mListTime;
}

void BookScrollingHelper::goToPage(unsigned page)
{
    turn(static_cast<float>(std::min(page, static_cast<unsigned>(getLastPage()))));
}

// Counts from where the list stands, not from the pending target: called again at 0.2 on the way
// to page 1, it still aims at 1.
void BookScrollingHelper::nextPage()
{
    turn(static_cast<float>(std::min(getCurrentPage(getPagePosition()) + 1, getLastPage())));
}

void BookScrollingHelper::prevPage()
{
    turn(static_cast<float>(std::max(getCurrentPage(getPagePosition()) - 1, 0)));
}

void BookScrollingHelper::goToFirst()
{
    goToPage(0);
}

void BookScrollingHelper::goToLast()
{
    goToPage(static_cast<unsigned>(getLastPage()));
}

void BookScrollingHelper::update(float dt)
{
    // Comes before the check below, so the buttons show hover and press even in a list that need
    // not scroll.
    buttonStep();
    if (!mList->needsScrolling())
        return;
    if ((mList->getScrollingFlags() & UISceneList::kPointerDrags) != 0)
        dragStep();
    // A drag released just above has cleared mScrolling, so its settling turn starts in this same
    // update.
    if (!mScrolling)
        turnStep(dt);
    if (mPageBar != nullptr)
        mPageBar->update();
}

void BookScrollingHelper::glide(float dt)
{
    if (!mList->needsScrolling())
        return;
    if (!mScrolling)
        turnStep(dt);
    if (mPageBar != nullptr)
        mPageBar->showPage();
}

void BookScrollingHelper::letGo()
{
    if (mScrolling)
        settle();
}

void BookScrollingHelper::stopGliding()
{
    // A turn of the old rows would carry the new ones to its page.
    mTurnTimer = 0.0f;
    mTurnStart = 0.0f;
    mTurnTarget = 0.0f;
    Vector2 position = mList->getListPosition();
    mList->setAlong(position, 0.0f);
    mList->setListNodePosition(position);
    // A drag under way goes on from the first page: from the old press it
    // would set the new rows where the old ones were dragged to.
    if (mScrolling) {
        mPressPointer = UISceneList::getPointer();
        mPressListPosition = position;
    }
    // Shown now: a refilled book that no longer scrolls never updates its bar.
    if (mPageBar != nullptr)
        mPageBar->showPage();
}

void BookScrollingHelper::settle()
{
    // On the page it shows most of.
    mTurnStart = getPagePosition();
    // A drag can end past an edge: with last page 3, a position of 3.6 counts as page 4 and is
    // brought back to 3.
    mTurnTarget = static_cast<float>(std::clamp(getCurrentPage(mTurnStart), 0, getLastPage()));
    mTurnTimer = mListTime;
    mScrolling = false;
}

void BookScrollingHelper::buttonStep()
{
    const bool held = UISceneList::isButtonHeld();
    for (BookButton* button : mButtons) {
        if (hitsPointer(button->getNode())) {
            button->setState(held ? kPressed : kSelect);
            return;
        }
        if (!held)
            button->setState(kRegular);
    }
}

void BookScrollingHelper::dragStep()
{
    const bool held = UISceneList::isButtonHeld();
    if (mScrolling && held) {
        // Measured from the press, not from the last update, so motion past the limit is not lost
        // and the list meets the pointer again when it comes back.
        Vector2 position = mPressListPosition + (UISceneList::getPointer() - mPressPointer);
        const float value = mList->along(position);
        position = Vector2();
        const float outside = mList->getOutside();
        mList->setAlong(position, std::max(std::min(value, outside), mList->getMinScroll() - outside));
        mList->stopCorrection();
        mList->setListNodePosition(position);
    } else if (mScrolling) {
        settle();
    } else if (held && mList->isDragging()) {
        // The drag is measured from the point of the press and starts only if that point is over
        // the mask. The list first moves on the next update.
        mPressPointer = UISceneList::getPressPointer();
        mPressListPosition = mList->getListPosition();
        mScrolling = hitsPoint(mList->getMaskNode(), mPressPointer);
    }
}

void BookScrollingHelper::turnStep(float dt)
{
    if (mTurnTimer <= 0.0f)
        return;
    // Stopping at exactly 0 makes k 0 on the last step, so the list lands on its target without a
    // remainder.
    mTurnTimer = std::max(mTurnTimer - dt, 0.0f);
    // Three pages have a span of 3 and a timer of 3 * mListTime; settling over less than a page
    // has a span of 1 and a timer of mListTime. Both start with k at 1.
    const float span = std::max(1.0f, std::fabs(mTurnStart - mTurnTarget));
    const float k = mTurnTimer / (span * mListTime);
    const float page = mTurnTarget - (mTurnTarget - mTurnStart) * k;
    Vector2 position = mList->getListPosition();
    mList->setAlong(position, -getPageSize() * page);
    mList->setListNodePosition(position);
}

void BookScrollingHelper::processMouse(bool up)
{
    if (mScrolling || (mList->getScrollingFlags() & UISceneList::kWheelScrolls) == 0 ||
        !hitsPointer(mList->getMaskNode()))
        return;
    if (up)
        nextPage();
    else
        prevPage();
}

} // namespace ZK
