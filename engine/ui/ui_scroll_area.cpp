#include "ui/ui_scroll_area.h"

#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"

#include <cmath>

namespace ZK {

namespace {

// The area follows its bar until the value it last used is this close to the
// bar's target.
constexpr float kSyncEpsilon = 0.0001f;

} // namespace

UIScrollArea::UIScrollArea(const std::string& name, UIWidget* parent) : UIWidget(name, parent)
{
}

int UIScrollArea::processMessage(int kind)
{
    if (mProgressBar != nullptr && mWheelEnabled) {
        if (kind == 7)
            mProgressBar->stepDown();
        else if (kind == 8)
            mProgressBar->stepUp();
    }
    return 0;
}

UIProgressBar* UIScrollArea::findProgressBar()
{
    // A widget of that name that is no progress bar counts as none.
    UIWidget* parent = getParent();
    if (parent == nullptr)
        return dynamic_cast<UIProgressBar*>(UIManager::getInstance()->findWidget(mProgressBarName));
    UIWidget* found = parent->findChild(mProgressBarName);
    if (found == nullptr && parent->getParent() != nullptr)
        found = parent->getParent()->findChild(mProgressBarName);
    return dynamic_cast<UIProgressBar*>(found);
}

void UIScrollArea::resolve()
{
    mResolved = true;
    mProgressBar = findProgressBar();
    if (mProgressBar != nullptr) {
        mProgressBar->setValue(0.0f);
        mProgressBar->resetValue();
    } else {
        mOffset = 0.0f;
    }
    mLastBarValue = 0.0f;
    mLastOffset = 0.0f;

    const Vector2 extent = getExtent();
    mContentWidth = extent.x;
    mContentHeight = extent.y;
    const Vector2 origin = getAbsolutePosition();
    setContentRect(Rect(origin.x, origin.y, origin.x + mViewSize.x, origin.y + mViewSize.y));
}

void UIScrollArea::update(float)
{
    // 1-2. Once.
    if (!mResolved)
        resolve();

    // 3. Also when the shown value moved: a bar that is not kinetic keeps its
    //    target still, and its wheel steps and values must scroll too.
    if (mProgressBar != nullptr &&
        (mProgressBar->isDragging() || std::fabs(mLastBarValue - mProgressBar->getTarget()) > kSyncEpsilon ||
         std::fabs(mLastBarValue - mProgressBar->getValue()) > kSyncEpsilon)) {
        float range = mHorizontal ? mContentWidth - mViewSize.x : mContentHeight - mViewSize.y;
        if (range < 0.0f) {
            // Content that fits the view does not scroll.
            mProgressBar->setValueImmediately(0.0f);
            range = 0.0f;
        }
        mLastBarValue = mProgressBar->getValue();
        mOffset = mProgressBar->getValue() * range;
    }

    // 4-5.
    const float delta = mOffset - mLastOffset;
    mLastOffset = mOffset;
    if (delta == 0.0f)
        return;
    const Vector2 shift = mHorizontal ? Vector2(delta, 0.0f) : Vector2(0.0f, delta);
    for (UIWidget* child : getChildren())
        child->setPosition(child->getPosition() - shift);
}

void UIScrollArea::readProperties(LuaScript& script)
{
    UIManager* manager = UIManager::getInstance();
    manager->readWidgetProperties(this, script);
    manager->readScrollAreaProperties(this, script);
}

} // namespace ZK
