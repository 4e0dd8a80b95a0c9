#pragma once
#include "ui/ui_widget.h"
#include "vector2.h"

#include <string>

namespace ZK {

class UIProgressBar;

// A clipped view over its children, which scroll along one axis as its
// progress bar moves; the mouse wheel steps the bar. The bar is found by name
// at the first update, when the content is measured and the clip rectangle
// (the view from the area's position) is set on the whole subtree. Both are
// kept afterwards. Draws nothing itself.
class UIScrollArea : public UIWidget
{
public:
    UIScrollArea(const std::string& name, UIWidget* parent);

    const Vector2& getViewSize() const { return mViewSize; }
    void setViewSize(const Vector2& size) { mViewSize = size; }
    void setProgressBarName(const std::string& name) { mProgressBarName = name; }
    void setHorizontal(bool horizontal) { mHorizontal = horizontal; }
    bool isHorizontal() const { return mHorizontal; }
    void setKinetic(bool kinetic) { mKinetic = kinetic; }
    void setKineticSpeed(float speed) { mKineticSpeed = speed; }
    void setWheelEnabled(bool enabled) { mWheelEnabled = enabled; }
    UIProgressBar* getProgressBar() const { return mProgressBar; }
    // The scroll distance in pixels.
    float getScrollOffset() const { return mOffset; }
    // The extent of the subtree measured at the first update (-1 before).
    Vector2 getContentSize() const { return Vector2(mContentWidth, mContentHeight); }

    // Wheel up steps the bar down, wheel down steps it up. Always 0.
    int processMessage(int kind) override;
    void update(float dt) override;
    void readProperties(LuaScript& script) override;

private:
    void resolve();
    UIProgressBar* findProgressBar();

    UIProgressBar* mProgressBar = nullptr;
    std::string mProgressBarName;
    bool mResolved = false;
    float mLastBarValue = 0.0f;
    float mLastOffset = 0.0f;
    float mOffset = 0.0f;
    bool mHorizontal = false;
    bool mKinetic = false;
    float mKineticSpeed = 10.0f;
    float mContentHeight = -1.0f;
    float mContentWidth = -1.0f;
    Vector2 mViewSize;
    bool mWheelEnabled = true;
};

} // namespace ZK
