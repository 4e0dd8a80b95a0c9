/*
 * Lines up items along one axis under a scene's "#list" node and scrolls them behind its "#mask"
 * node. Changes to the items run layout, which places the rows and works out the content size and
 * the furthest scroll position. Each frame, update offers the pointer to the pressed row, then to
 * the rows in general, then to the scrolling helper, and finally pulls a list standing past its
 * end back into range. The pressed item, the press position and the drag flag are shared by these
 * steps and decide between a click and a scroll.
 */
#include "ui/ui_scene_list.h"

#include "alloc_operators.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "number_text.h"
#include "report_assert.h"
#include "ui/book_scrolling_helper.h"
#include "ui/strip_scrolling_helper.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_list_item.h"

#include <algorithm>
#include <cstring>

namespace ZK {

namespace {

// A press turns into a drag once the pointer has moved this far.
constexpr float kDragThreshold = 16.5f;
constexpr float kDefaultCorrectionTime = 0.25f;

// The number after `prefix` when the marker name starts with it.
bool markerValue(const std::string& marker, const char* prefix, const char** value)
{
    // The result points into the marker's own string and is valid only as long as that name is:
    // "#indent:12" with the prefix "#indent:" gives "12".
    const size_t length = std::strlen(prefix);
    if (marker.compare(0, length, prefix) != 0)
        return false;
    *value = marker.c_str() + length;
    return true;
}

bool hits(AE::ISceneNode* node, const Vector2& point)
{
    return node->hitTest(static_cast<int>(point.x), static_cast<int>(point.y), false);
}

} // namespace

UISceneList::UISceneList(const std::string& name, AE::ISceneNode* scene, int type, bool ownsScene,
                         UIWidget* parent)
    : UIWidget(name, parent), mType(type), mScene(scene), mOwnsScene(ownsScene)
{
    // 1.
    if (mScene != nullptr) {
        mScene->updateTransform();
        setSize(mScene->getBoundingSize());
    }
    // 2.
    AE::ISceneNode* itemNode = nullptr;
    if (mScene != nullptr) {
        mListNode = mScene->findChild("#list");
        itemNode = mScene->findChild("#item");
        mMaskNode = mScene->findChild("#mask");
    }
    // A null scene ends up here too. The list and mask nodes are required, while "#item" is
    // optional.
    if (mListNode == nullptr)
        ZK_FATAL("Not found #list scene node!");
    if (mMaskNode == nullptr)
        ZK_FATAL("Not found #mask scene node!");
    // 3. The template only fixes the padding.
    if (itemNode != nullptr) {
        // Taken before the template is deleted: a template at (30, 20) over a list node at (20,
        // 10) gives a padding of (10, 10).
        mPadding = itemNode->getWorldPosition() - mListNode->getWorldPosition();
        delete itemNode;
    }
    // 4.
    mMaskSize = mMaskNode->getSize();
    // A mask turned by a quarter covers its size with the axes exchanged: 300 by 50 becomes 50 by
    // 300. The angle is cut to a whole number first, so 90.7 still counts as 90, but 89.9 does
    // not.
    const int rotation = static_cast<int>(mMaskNode->getRotation());
    if (rotation == 90 || rotation == -90)
        std::swap(mMaskSize.x, mMaskSize.y);
    // 5.
    mListNode->setPosition(Vector2(0.0f, 0.0f));
    mContentSize = mPadding * 2.0f;
    // 6.
    readMarkers();
    // 7.
    if (mType == kBook)
        mHelper = ZK_NEW BookScrollingHelper(this, mScene);
    else
        mHelper = ZK_NEW StripScrollingHelper(this, mScene);
}

void UISceneList::readMarkers()
{
    for (int i = 0; i < mListNode->getMarkersCount(); ++i) {
        const std::string& marker = mListNode->getMarkerAt(i)->getName();
        const char* value = nullptr;
        if (markerValue(marker, "#indent:", &value)) {
            mIndent = static_cast<float>(parseDouble(value));
        } else if (markerValue(marker, "#outside:", &value)) {
            mOutside = static_cast<float>(parseDouble(value));
        } else if (markerValue(marker, "#correctionTime:", &value)) {
            mCorrectionTime = static_cast<float>(parseDouble(value));
            // correctionStep divides by this time, so zero or less is replaced by the default.
            if (mCorrectionTime <= 0.0f)
                mCorrectionTime = kDefaultCorrectionTime;
        } else if (markerValue(marker, "#padding:", &value)) {
            // A single value sets both and ends the scan: content made for
            // the list relies on the markers after it being ignored.
            if (!parseMarkerPair(value, &mPadding))
                break;
        } else if (markerValue(marker, "#area_scale:", &value)) {
            Vector2 scale;
            parseMarkerPair(value, &scale);
            // The scale multiplies the mask size as it stands after the rotation swap, so several
            // such markers compound.
            mMaskSize = mMaskSize * scale;
        }
    }
}

UISceneList::~UISceneList()
{
    mPressedItem = nullptr;
    // While the items still point at the list they leave their nodes to the scene.
    for (UISceneListItem* item : mItems)
        delete item;
    mItems.clear();
    // The helper was built on the scene, so it is deleted before the scene is.
    delete mHelper;
    mHelper = nullptr;
    if (mOwnsScene)
        delete mScene;
    mScene = nullptr;
}

// ---- Items ----

int UISceneList::addItem(UISceneListItem* item)
{
    // A null item or one already in the list changes nothing; the caller just gets the present
    // count.
    if (item == nullptr || std::find(mItems.begin(), mItems.end(), item) != mItems.end())
        return getItemCount();
    // Below the list node the row moves with it, so scrolling only has to set one position.
    if (item->getNode() != nullptr)
        mListNode->addChild(item->getNode(), true);
    mItems.push_back(item);
    item->setList(this);
    mPressedItem = nullptr;
    layout();
    return getItemCount();
}

void UISceneList::removeItem(UISceneListItem* item)
{
    auto it = std::find(mItems.begin(), mItems.end(), item);
    if (it == mItems.end())
        return;
    // The item is detached but not deleted: it belongs to the caller from here on, unlike in
    // clearItems.
    item->setList(nullptr);
    mItems.erase(it);
    mPressedItem = nullptr;
    layout();
}

void UISceneList::clearItems()
{
    mPressedItem = nullptr;
    // A throw or a page turn of the old rows would go on scrolling the new
    // ones by itself.
    mHelper->stopGliding();
    std::vector<UISceneListItem*> items;
    // The member list is already empty while the old items are deleted, so code reached from their
    // destructors finds no half-deleted rows in it.
    items.swap(mItems);
    for (UISceneListItem* item : items) {
        item->setList(nullptr);
        delete item;
    }
    layout();
}

UISceneListItem* UISceneList::getItem(int index) const
{
    if (index < 0 || index >= getItemCount())
        return nullptr;
    return mItems[static_cast<size_t>(index)];
}

bool UISceneList::needsScrolling() const
{
    if (mItems.empty())
        return false;
    // A positive outside value makes even content shorter than the mask scrollable.
    if (mOutside > 0.0f)
        return true;
    return along(mContentSize) > along(mMaskSize);
}

void UISceneList::layout()
{
    // The cursor runs one padding ahead of the rows, so that it ends as the full content size.
    // With padding 10, indent 5 and two rows of 40 it starts at 20, the rows land at 10 and 55,
    // and the content is 110 long, the indent after the last row included.
    Vector2 cursor = mPadding * 2.0f;
    for (UISceneListItem* item : mItems) {
        if (item->getNode() != nullptr)
            item->getNode()->setPosition(cursor - mPadding);
        setAlong(cursor, along(cursor) + along(item->getSize()) + mIndent);
    }
    mContentSize = cursor;
    if (needsScrolling()) {
        // Scroll positions run from this value up to 0: content of 110 behind a mask of 80 gives
        // -30. The cap at 0 is for short content that scrolls only because of the outside value.
        mMinScroll = std::min(along(mMaskSize) - along(mContentSize), 0.0f);
    } else {
        // Nothing to scroll: the rows show from the start, wherever the list
        // stood before they were removed or replaced.
        mMinScroll = 0.0f;
        Vector2 position = getListPosition();
        setAlong(position, 0.0f);
        mListNode->setPosition(position);
        stopCorrection();
    }
    // A step of zero time refreshes the scene after the move without advancing it.
    mScene->update(0.0f);
}

// ---- Geometry ----

Vector2 UISceneList::getListPosition() const
{
    return mListNode->getPosition();
}

void UISceneList::setListNodePosition(const Vector2& position)
{
    mListNode->setPosition(position);
}

Vector2 UISceneList::getPointer()
{
    if (!UIManager::hasInstance() || UIManager::getInstance()->getController() == nullptr)
        return Vector2();
    return UIManager::getInstance()->getController()->getPointerPosition();
}

Vector2 UISceneList::getPressPointer()
{
    if (!UIManager::hasInstance() || UIManager::getInstance()->getController() == nullptr)
        return Vector2();
    return UIManager::getInstance()->getController()->getPressPosition();
}

bool UISceneList::isButtonHeld()
{
    if (!UIManager::hasInstance() || UIManager::getInstance()->getController() == nullptr)
        return false;
    return UIManager::getInstance()->getController()->isLeftButtonDown();
}

// ---- Frame ----

UIWidget* UISceneList::getRootWidget()
{
    UIWidget* root = this;
    while (root->getParent() != nullptr)
        root = root->getParent();
    return root;
}

void UISceneList::update(float dt)
{
    // 1.
    UIWidget* root = getRootWidget();
    if (!root->isShown())
        return;
    // 2.
    const Color own = mScene->getColor();
    const float transparency = std::clamp(getTransparency(), 0.0f, 1.0f);
    // The alpha is replaced, not multiplied, so the fade does not build up from frame to frame.
    mScene->setColor(Color(own.getRed(), own.getGreen(), own.getBlue(), Color::floatToByte(transparency)));
    // A scene the list does not own is neither placed nor advanced here, nor rendered in draw.
    if (mOwnsScene) {
        mScene->setPosition(getAbsolutePosition());
        mScene->update(dt);
    }
    // 3. Pointer input only for the top shown tree.
    if (!UIManager::hasInstance() || UIManager::getInstance()->getTopShownWidget() != root)
        return;
    // A disabled list (its dialog opening or closing) takes no pointer, as a
    // disabled button takes no click; a row it was pressing and a drag let go.
    if (!isEnabled()) {
        if (mPressedItem != nullptr)
            mPressedItem->cancel();
        mPressedItem = nullptr;
        mHelper->letGo();
        // What it does on its own goes on, so that it does not stand past
        // its end or frozen in a throw through its dialog's fades.
        mHelper->glide(dt);
        correctionStep(dt);
        return;
    }
    const Vector2 pointer = getPointer();
    const bool held = isButtonHeld();

    // 4.
    if (mPressedItem != nullptr) {
        bool release = false;
        // The drag flag was set in an earlier frame: the row hears nothing in the frame that
        // crosses the threshold and is cancelled in the next one.
        if (!hits(mMaskNode, pointer) || mDragging) {
            mPressedItem->cancel();
            release = true;
        } else {
            // With a press at (100, 100), a pointer at (100, 110) is still a click in the making,
            // while (100, 117) is a drag.
            if (held)
                mDragging = mPressPosition.distance(pointer) >= kDragThreshold;
            else if (!mDragging)
                mPressPosition = pointer;
            if (!mDragging) {
                UISceneListItem* item = mPressedItem;
                // A listener may empty the list while it hears a click.
                if (item->processPointer(pointer, held) == UISceneListItem::kLetGo && mPressedItem == item)
                    release = true;
            }
        }
        if (release) {
            mPressedItem = nullptr;
            mPressPosition = pointer;
            // With the button still down the gesture carries on as a drag from this point, and the
            // helper gets it in this same frame.
            mDragging = held;
        }
    }
    // 5.
    if (mPressedItem == nullptr && !mHelper->isScrolling() && hits(mMaskNode, pointer) && !mDragging) {
        // The loop does not stop at the first taker: each row sees the pointer, and the last one
        // to activate becomes the pressed row.
        for (size_t i = 0; i < mItems.size(); ++i) {
            UISceneListItem* item = mItems[i];
            if (item->processPointer(pointer, held) == UISceneListItem::kActivated) {
                mPressedItem = item;
                mPressPosition = pointer;
            }
        }
    }
    // 6.
    if (mPressedItem == nullptr) {
        mHelper->update(dt);
        if (!mHelper->isScrolling()) {
            // A button held without a pressed row counts as a drag, which keeps rows from being
            // pressed as the pointer passes over them until it is let go.
            if (held) {
                mDragging = true;
            } else {
                mDragging = false;
                mPressPosition = pointer;
            }
        }
    }
    // 7.
    if (!mHelper->isScrolling())
        correctionStep(dt);
}

void UISceneList::correctionStep(float dt)
{
    if (!needsScrolling())
        return;
    if (mCorrectionTimer > 0.0f) {
        mCorrectionTimer = std::max(mCorrectionTimer - dt, 0.0f);
        Vector2 position = getListPosition();
        // The timer runs down from the full correction time, so the list moves evenly and stands
        // exactly on the end at 0. From 40 to 0 in 0.25 seconds, half the time left gives 20.
        setAlong(position, mCorrectionEnd - (mCorrectionEnd - mCorrectionStart) * mCorrectionTimer / mCorrectionTime);
        mListNode->setPosition(position);
        return;
    }
    const float position = getListPositionAlong();
    // This only notes start and end; the movement begins with the next step. With a limit of -30,
    // a list at -50 returns to -30 and one at 40 returns to 0.
    if (position > 0.0f) {
        mCorrectionStart = position;
        mCorrectionEnd = 0.0f;
        mCorrectionTimer = mCorrectionTime;
    } else if (position < mMinScroll) {
        mCorrectionStart = position;
        mCorrectionEnd = mMinScroll;
        mCorrectionTimer = mCorrectionTime;
    }
}

// ---- Widget steps ----

int UISceneList::processMessage(int kind)
{
    if (kind == UIPCController::kWheelUp)
        mHelper->processMouse(true);
    else if (kind == UIPCController::kWheelDown)
        mHelper->processMouse(false);
    return 0;
}

bool UISceneList::hitTest(const Vector2& point)
{
    // A content rectangle, when set, narrows the scene's own hit area; points on its edges still
    // count.
    if (isContentRectSet()) {
        const Rect& rect = getContentRect();
        if (point.x < rect.left || point.x > rect.right || point.y < rect.top || point.y > rect.bottom)
            return false;
    }
    return hits(mScene, point);
}

void UISceneList::setVisible(bool visible)
{
    UIWidget::setVisible(visible);
    mScene->setVisible(visible);
}

void UISceneList::draw()
{
    if (mOwnsScene)
        mScene->renderTree();
}

void UISceneList::onStateChanged(UIState* state)
{
    // The state's name doubles as the marker name, so a scene reacts to a state through a marker
    // called the same.
    if (state != nullptr)
        mScene->playMarker(state->getName(), true);
}

} // namespace ZK
