#pragma once
#include "rect.h"
#include "ui/ui_widget.h"
#include "vector2.h"

#include <string>

namespace ZK {

class UISprite;

// A bar showing a value from 0 to 1: a fill sprite widget cut to length through
// its source rectangle (not stretched) and a thumb sprite widget placed along
// the track. The value can follow a target smoothly (kinetic), be dragged with
// the left button and be stepped. The fill and the thumb are sprite widgets of
// the bar's subtree, found once by name; the bar owns neither.
class UIProgressBar : public UIWidget
{
public:
    static constexpr int kType = 6;

    UIProgressBar(const std::string& name, UIWidget* parent);

    // Clamped to 0..1; the target of a kinetic bar, otherwise the value.
    void setValue(float value);
    // Clamped to 0..1; the value, and the target too when kinetic.
    void setValueImmediately(float value);
    float getValue() const { return mValue; }
    float getTarget() const { return mTarget; }
    void resetValue();
    // One step from the value (not the target) down or up.
    void stepDown();
    void stepUp();
    bool isDragging() const { return mDragging; }

    // A new name is looked up again at the next update.
    void setFillName(const std::string& name);
    void setThumbName(const std::string& name);
    // x: the start offset, y: the end offset of the track and of the fill.
    void setLROffsets(const Vector2& offsets) { mLROffsets = offsets; }
    void setKinetic(bool kinetic) { mKinetic = kinetic; }
    bool isKinetic() const { return mKinetic; }
    void setKineticSpeed(float speed) { mKineticSpeed = speed; }
    // 0 horizontal, any other value vertical.
    void setOrientation(int orientation) { mOrientation = orientation; }
    void setStep(float step) { mStep = step; }
    void setLocked(bool locked) { mLocked = locked; }
    bool isLocked() const { return mLocked; }
    // Measured at the first update; negative before.
    float getTrackLength() const { return mTrackLength; }
    UISprite* getFillWidget() const { return mFill; }
    UISprite* getThumbWidget() const { return mThumb; }

    // Left button held on an unlocked bar: drag (and the capture); any other
    // message ends the drag. Always 0: the message stays for other widgets.
    int processMessage(int kind) override;
    void update(float dt) override;
    void readProperties(LuaScript& script) override;
    int getType() const override { return kType; }

private:
    bool isHorizontal() const { return mOrientation == 0; }
    void followTarget(float dt);
    void resolveParts();
    void placeFill();
    void placeThumb();

    std::string mFillName;
    UISprite* mFill = nullptr;
    bool mFillResolved = false;
    float mValue = 0.0f;
    float mTarget = 0.0f;
    bool mKinetic = false;
    float mKineticSpeed = 10.0f;
    Rect mFillSrcRect;
    Vector2 mFillSize;
    Vector2 mLROffsets;
    UISprite* mThumb = nullptr;
    std::string mThumbName;
    bool mThumbResolved = false;
    bool mDragging = false;
    float mTrackLength = -1.0f;
    int mOrientation = 0;
    float mStep = 0.15f;
    bool mLocked = false;
};

} // namespace ZK
