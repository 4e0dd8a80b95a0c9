#pragma once
#include "ui/strip_scrolling_helper.h"

#include <string>
#include <vector>

namespace ZK {

class BookScrollingHelper;

// A scene button of a book ("#btn_next", "#btn_prev", "#btn_begin",
// "#btn_end"): acts when it is pressed.
class BookButton
{
public:
    enum Action
    {
        kNext = 0,
        kPrev = 1,
        kBegin = 2,
        kEnd = 3,
    };

    BookButton(BookScrollingHelper* helper, AE::ISceneNode* node, int action);

    // Regular, select or pressed with its "old>new" marker; entering pressed
    // turns the page.
    void setState(int state);
    AE::ISceneNode* getNode() const { return mNode; }
    int getState() const { return mState; }
    int getAction() const { return mAction; }

private:
    BookScrollingHelper* mHelper;
    AE::ISceneNode* mNode;
    int mAction;
    int mState = 0;
};

// One numbered button "#page%d" of the page bar (pages from 1).
class BookPageButton
{
public:
    BookPageButton(AE::ISceneNode* node, int page) : mNode(node), mPage(page) {}

    void setState(int state);
    AE::ISceneNode* getNode() const { return mNode; }
    int getState() const { return mState; }
    int getPage() const { return mPage; }

private:
    AE::ISceneNode* mNode;
    int mState = 0;
    int mPage;
};

// The optional "#page_bar": shows the current page through its markers
// "#page1", "#page2", ... and turns to the page of a clicked button.
class BookPageBar
{
public:
    BookPageBar(BookScrollingHelper* owner, AE::ISceneNode* node);
    ~BookPageBar();
    BookPageBar(const BookPageBar&) = delete;
    BookPageBar& operator=(const BookPageBar&) = delete;

    void update();
    // Plays the marker of the page the book stands on.
    void showPage();
    AE::ISceneNode* getNode() const { return mNode; }
    int getCurrentPage() const { return mCurrentPage; }
    BookPageButton* getCurrentButton() const { return mCurrentButton; }
    const std::vector<BookPageButton*>& getButtons() const { return mButtons; }

private:
    BookScrollingHelper* mOwner;
    AE::ISceneNode* mNode;
    BookPageButton* mCurrentButton = nullptr;
    std::vector<BookPageButton*> mButtons;
    int mCurrentPage = 0;
};

// Pages of the mask's size along the axis, turned by dragging, the wheel,
// the scene's buttons and the page bar. A page position is the list position
// along the axis over minus the page size; a page counts as reached once the
// position is toScrolling of the way into it.
class BookScrollingHelper : public ScrollingHelper
{
public:
    BookScrollingHelper(UISceneList* list, AE::ISceneNode* scene);
    ~BookScrollingHelper() override;

    void update(float dt) override;
    void glide(float dt) override;
    void letGo() override;
    void stopGliding() override;
    void processMouse(bool up) override;

    void goToPage(unsigned page);
    void nextPage();
    void prevPage();
    void goToFirst();
    void goToLast();

    // The mask size along the axis.
    float getPageSize() const;
    // The list position in pages (0 when pages have no size).
    float getPagePosition() const;
    int getCurrentPage(float pagePosition) const;
    int getLastPage() const;
    float getToScrolling() const { return mToScrolling; }
    float getListTime() const { return mListTime; }
    float getTurnTimer() const { return mTurnTimer; }
    float getTurnTarget() const { return mTurnTarget; }
    BookPageBar* getPageBar() const { return mPageBar; }
    const std::vector<BookButton*>& getButtons() const { return mButtons; }

private:
    void turn(float target);
    void settle();
    void buttonStep();
    void dragStep();
    void turnStep(float dt);

    Vector2 mPressPointer;
    Vector2 mPressListPosition;
    float mToScrolling = 0.45f;
    float mListTime = 0.18f;
    float mTurnTimer = 0.0f;
    float mTurnStart = 0.0f;
    float mTurnTarget = 0.0f;
    BookPageBar* mPageBar = nullptr;
    std::vector<BookButton*> mButtons;
};

} // namespace ZK
