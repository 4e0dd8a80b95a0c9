#pragma once
#include "vector2.h"

#include <utility>
#include <vector>

namespace AE {
class ISceneNode;
}

namespace ZK {

class UISceneList;

// How a scene list moves its "#list" node: the strip or the book. Owned by
// its list, which updates it once a frame and hands it the mouse wheel.
// Positions are in the coordinates of the list node's parent; "along the
// axis" is y for a vertical list and x otherwise.
class ScrollingHelper
{
public:
    explicit ScrollingHelper(UISceneList* list) : mList(list) {}
    virtual ~ScrollingHelper() = default;
    ScrollingHelper(const ScrollingHelper&) = delete;
    ScrollingHelper& operator=(const ScrollingHelper&) = delete;

    virtual void update(float dt) = 0;
    // What the list does on its own, without the pointer: a throw's glide
    // (strip) or a page turn (book), and what shows where the list stands.
    virtual void glide(float dt) { (void)dt; }
    // The pointer is no longer taken: a drag or a held thumb ends where it
    // stands, without a throw (a book settles on a page).
    virtual void letGo() {}
    // Drops a throw still under way (the rows it moved are gone); a book
    // drops its page turn and stands on its first page, a drag under way
    // going on from there.
    virtual void stopGliding() {}
    // The wheel: `up` for a step up.
    virtual void processMouse(bool up) { (void)up; }
    // Strip only: the list position becomes minus `offset` along the axis.
    virtual void setScrollOffset(float offset) { (void)offset; }

    // The pointer drags the content, a scroll-bar thumb is held, or (book) a
    // drag is under way.
    bool isScrolling() const { return mScrolling; }
    UISceneList* getList() const { return mList; }

protected:
    // Limits `position` along the axis to [minimum scroll - outside,
    // outside], stops the list's correction and moves the list node there.
    void setListPosition(Vector2 position);
    // The list position with 0 across the axis, limited as above.
    void clampListPosition();
    // The pointer is over `node` (integer coordinates, no alpha test).
    bool hitsPointer(AE::ISceneNode* node) const;

    UISceneList* mList;
    bool mScrolling = false;
};

class StripScrollingHelper;

// The optional "#scroll_bar" of a strip: a key-frame animation whose time
// shows where the list stands (the "#thumbs" marker names the nodes it
// drives) and a thumb "#thumb" the pointer can drag.
class StripScrollBar
{
public:
    enum State
    {
        kRegular = 0,
        kSelect = 1,
        kPressed = 2,
    };

    // 2 to 4 key frames and a "#thumbs" marker are required (fatal otherwise),
    // and a "#thumb" node.
    StripScrollBar(StripScrollingHelper* owner, AE::ISceneNode* node);

    // Puts every thumb track at the time for `x` of section `part`: 0 before
    // the start of the list, 1 the normal range, 2 beyond its end.
    void setProgress(float x, int part);
    // Thumb hover, press and drag (the scroll-bar step after the progress).
    void updateThumb();
    // A pressed thumb goes back to regular.
    void release();

    AE::ISceneNode* getNode() const { return mNode; }
    AE::ISceneNode* getThumb() const { return mThumb; }
    int getState() const { return mState; }
    float getBeginTime() const { return mBeginTime; }
    float getLength() const { return mLength; }
    float getThumbTravel() const { return mThumbTravel; }
    const std::vector<std::pair<AE::ISceneNode*, bool>>& getThumbs() const { return mThumbs; }

private:
    void setState(int state);

    StripScrollingHelper* mOwner;
    AE::ISceneNode* mNode;
    std::vector<std::pair<AE::ISceneNode*, bool>> mThumbs;
    float mBeginTime = 0.0f;
    float mLength = 0.0f;
    AE::ISceneNode* mThumb = nullptr;
    AE::ISceneNode* mBegin = nullptr;
    float mThumbTravel = 0.0f;
    Vector2 mLastPointer;
    int mState = kRegular;
};

// A continuous strip: dragged by the pointer, thrown with inertia, stepped 24
// pixels by the wheel, shown by an optional scroll bar.
class StripScrollingHelper : public ScrollingHelper
{
public:
    StripScrollingHelper(UISceneList* list, AE::ISceneNode* scene);
    ~StripScrollingHelper() override;

    void update(float dt) override;
    void glide(float dt) override;
    void letGo() override;
    void stopGliding() override;
    void processMouse(bool up) override;
    void setScrollOffset(float offset) override;

    StripScrollBar* getScrollBar() const { return mScrollBar; }
    const Vector2& getVelocity() const { return mVelocity; }
    bool hasInertia() const { return mInertia; }

private:
    friend class StripScrollBar;

    void dragStep(float dt);
    void inertiaStep(float dt);
    void scrollBarStep();
    void showProgress();

    StripScrollBar* mScrollBar = nullptr;
    Vector2 mLastPointer;
    Vector2 mVelocity;
    bool mInertia = false;
};

} // namespace ZK
