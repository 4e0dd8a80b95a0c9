#pragma once
#include "ui/ui_widget.h"

#include <string>
#include <vector>

namespace AE {
class ISceneNode;
}

namespace ZK {

class ScrollingHelper;
class UISceneListItem;

// A list of rows built from scenes (kind 11). Its scene holds the visible
// window "#mask", the moving strip "#list" that carries the rows and
// optionally a template "#item" that fixes the rows' padding. Rows follow one
// another along one axis at their size plus the indent; the list scrolls
// through its helper (strip or book) and springs back when pulled past its
// ends. Only an enabled list of the top shown tree takes the pointer; a
// disabled one still glides and springs back.
// Settings come from markers of "#list": "#indent:", "#outside:",
// "#correctionTime:", "#padding:" and "#area_scale:".
class UISceneList : public UIWidget
{
public:
    enum Kind
    {
        kStrip = 0,
        kBook = 1,
    };
    // Scrolling flags.
    enum
    {
        kWheelScrolls = 1,
        kPointerDrags = 2,
    };

    // A missing "#list" or "#mask" is fatal (a list without a scene too).
    // `ownsScene`: the list draws and deletes the scene.
    UISceneList(const std::string& name, AE::ISceneNode* scene, int type, bool ownsScene, UIWidget* parent);
    // The items first (their nodes stay with the scene), then the helper,
    // then an owned scene.
    ~UISceneList() override;

    // Attaches the item's node under "#list", appends it (owned from then on)
    // and lays out; the item count. An item already in the list is not added
    // twice.
    int addItem(UISceneListItem* item);
    // Gives the item back (not deleted; its node stays under "#list" until
    // the caller deletes it) and lays out.
    void removeItem(UISceneListItem* item);
    // Deletes every item, drops a throw or a page turn still under way (a
    // book stands on its first page, also after a drag under way is
    // released) and lays out.
    void clearItems();
    int getItemCount() const { return static_cast<int>(mItems.size()); }
    // Null when out of range.
    UISceneListItem* getItem(int index) const;

    // Items exist and either the list may be pulled past its ends or the
    // content is longer than the mask along the axis.
    bool needsScrolling() const;
    // Puts the rows in place and works out the minimum scroll. A list that
    // no longer needs scrolling goes back to its start.
    void layout();

    int getType() const override { return 11; }
    // The wheel (kinds 7 and 8) goes to the helper; always 0.
    int processMessage(int kind) override;
    bool hitTest(const Vector2& point) override;
    void setVisible(bool visible) override;
    void draw() override;
    void update(float dt) override;
    void onStateChanged(UIState* state) override;

    // What the helpers read and write.
    AE::ISceneNode* getScene() const { return mScene; }
    bool ownsScene() const { return mOwnsScene; }
    AE::ISceneNode* getListNode() const { return mListNode; }
    AE::ISceneNode* getMaskNode() const { return mMaskNode; }
    const Vector2& getMaskSize() const { return mMaskSize; }
    ScrollingHelper* getHelper() const { return mHelper; }
    int getKind() const { return mType; }
    bool isVertical() const { return mVertical; }
    void setVertical(bool vertical) { mVertical = vertical; }
    int getScrollingFlags() const { return mScrollingFlags; }
    void setScrollingFlags(int flags) { mScrollingFlags = flags; }
    float getOutside() const { return mOutside; }
    float getMinScroll() const { return mMinScroll; }
    float getIndent() const { return mIndent; }
    const Vector2& getPadding() const { return mPadding; }
    const Vector2& getContentSize() const { return mContentSize; }
    float getCorrectionTime() const { return mCorrectionTime; }
    float getCorrectionTimer() const { return mCorrectionTimer; }
    void stopCorrection() { mCorrectionTimer = 0.0f; }
    bool isDragging() const { return mDragging; }
    UISceneListItem* getPressedItem() const { return mPressedItem; }

    // The list node's position; along the axis.
    Vector2 getListPosition() const;
    float getListPositionAlong() const { return along(getListPosition()); }
    void setListNodePosition(const Vector2& position);
    float along(const Vector2& v) const { return mVertical ? v.y : v.x; }
    void setAlong(Vector2& v, float value) const { (mVertical ? v.y : v.x) = value; }

    // The pointer, its position at the last press and the left button, from
    // the UI manager's controller ((0,0) and up without one).
    static Vector2 getPointer();
    static Vector2 getPressPointer();
    static bool isButtonHeld();

private:
    void readMarkers();
    void correctionStep(float dt);
    UIWidget* getRootWidget();

    int mType;
    ScrollingHelper* mHelper = nullptr;
    AE::ISceneNode* mScene;
    bool mOwnsScene;
    AE::ISceneNode* mMaskNode = nullptr;
    AE::ISceneNode* mListNode = nullptr;
    std::vector<UISceneListItem*> mItems;
    UISceneListItem* mPressedItem = nullptr;
    Vector2 mPadding;
    float mIndent = 0.0f;
    Vector2 mMaskSize;
    Vector2 mContentSize;
    int mScrollingFlags = 0;
    float mMinScroll = 0.0f;
    bool mVertical = true;
    float mOutside = 0.0f;
    float mCorrectionTime = 0.25f;
    float mCorrectionTimer = 0.0f;
    float mCorrectionStart = 0.0f;
    float mCorrectionEnd = 0.0f;
    bool mDragging = false;
    Vector2 mPressPosition;
};

} // namespace ZK
