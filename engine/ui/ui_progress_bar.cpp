/*
 * Keeps a value between 0 and 1 and shows it by resizing a fill sprite and moving a thumb sprite.
 * Setters and drags change either the value or, on a kinetic bar, the target that the value then
 * chases. Input messages only switch the drag flag and the capture; the pointer itself is read in
 * the per-frame update. That update follows the target, measures the track, applies the drag,
 * looks up the two sprites and places them, in that order.
 */
#include "ui/ui_progress_bar.h"

#include "fast_sprite.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"

#include <algorithm>
#include <cmath>

namespace ZK {

namespace {

// Track lengths at or below this count as none in the kinetic follow.
constexpr float kLengthEpsilon = 1.1920929e-7f;

float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

UIProgressBar::UIProgressBar(const std::string& name, UIWidget* parent) : UIWidget(name, parent)
{
}

void UIProgressBar::setValue(float value)
{
    if (mKinetic)
        mTarget = clamp01(value);
    else
        mValue = clamp01(value);
}

void UIProgressBar::setValueImmediately(float value)
{
    mValue = clamp01(value);
    if (mKinetic)
        mTarget = mValue;
}

void UIProgressBar::resetValue()
{
    mValue = 0.0f;
    mTarget = 0.0f;
}

void UIProgressBar::stepDown()
{
    // Steps count from the shown value, so two quick steps on a kinetic bar do not add up: from
    // 0.5 with a step of 0.15 both calls aim at 0.35.
    setValue(mValue - mStep);
}

void UIProgressBar::stepUp()
{
    setValue(mValue + mStep);
}

void UIProgressBar::setFillName(const std::string& name)
{
    mFillName = name;
    mFillResolved = false;
    mFill = nullptr;
}

void UIProgressBar::setThumbName(const std::string& name)
{
    mThumbName = name;
    mThumbResolved = false;
    mThumb = nullptr;
}

int UIProgressBar::processMessage(int kind)
{
    UIManager* manager = UIManager::getInstance();
    // Kind 2 is the held left button. The capture keeps these messages coming to this bar when the
    // pointer slides off it.
    if (kind == 2 && !mLocked) {
        mDragging = true;
        manager->setCapture(this);
    } else {
        mDragging = false;
        manager->releaseCapture(this);
    }
    return 0;
}

void UIProgressBar::followTarget(float dt)
{
    const float distance = mTarget - mValue;
    const float length = std::fabs(mTrackLength) > kLengthEpsilon ? mTrackLength : 1e-10f;
    // The distance is at most 1, so the quotient passes the 0.02 floor only on tracks shorter than
    // 50. An unmeasured track (-1) gives no positive quotient and also gets the floor.
    const float k = std::max(0.02f, distance * distance / length);
    const float factor = k * (500.0f * mKineticSpeed) * dt;
    // A factor of 2 or more would throw the value at least as far past the
    // target as it stands before it: such a step never settles (a frame of
    // 20 ms does it at the default speed), so it lands on the target instead.
    if (factor >= 2.0f)
        mValue = mTarget;
    else
        mValue += distance * factor;
    // Factors between 1 and 2 overshoot before settling: from 0.2 towards 0.9 with factor 1.6 the
    // step reaches 1.32, which is cut to 1.
    mValue = clamp01(mValue);
}

void UIProgressBar::update(float dt)
{
    // 1.
    if (mKinetic)
        followTarget(dt);

    // 2. The track, once.
    if (mTrackLength < 0.0f) {
        const Vector2 extent = getExtent();
        // A bar 200 wide with offsets 10 and 6 has a track of 184. Once measured it is kept, so
        // size and offsets must be set before the first update.
        mTrackLength = (isHorizontal() ? extent.x : extent.y) - mLROffsets.x - mLROffsets.y;
    }

    // 3. A track without length gives a drag nothing to measure against.
    if (mDragging && mTrackLength > 0.0f) {
        if (UIController* controller = UIManager::getInstance()->getController()) {
            const Vector2 p = controller->getPointerPosition() - getAbsolutePosition();
            // On a kinetic bar this moves the target, and the value starts after it in the next
            // update.
            setValue((isHorizontal() ? p.x : p.y) / mTrackLength);
        }
    }

    // 4-6.
    resolveParts();
    placeFill();
    placeThumb();
}

void UIProgressBar::resolveParts()
{
    if (!mFillResolved) {
        mFillResolved = true;
        mFill = dynamic_cast<UISprite*>(findChild(mFillName));
        if (mFill != nullptr && mFill->getSprite() != nullptr) {
            // The uncut rectangle and size are kept because placeFill overwrites the sprite's own;
            // cutting from those would shrink the fill further each frame.
            mFillSrcRect = mFill->getSprite()->getSrcRect(0);
            mFillSize = mFill->getSprite()->getSize();
        }
    }
    if (!mThumbResolved) {
        mThumbResolved = true;
        mThumb = dynamic_cast<UISprite*>(findChild(mThumbName));
    }
}

void UIProgressBar::placeFill()
{
    if (mFill == nullptr || mFill->getSprite() == nullptr)
        return;
    FastSprite* sprite = mFill->getSprite();
    const float lx = mLROffsets.x;
    const float ly = mLROffsets.y;
    const Rect& r = mFillSrcRect;
    if (isHorizontal()) {
        // The start offset stays visible even at 0: a fill 100 wide with offsets 10 and 10 is 50
        // wide at value 0.5 and 10 at value 0.
        sprite->setSize(Vector2((mFillSize.x - lx - ly) * mValue + lx, mFillSize.y));
        sprite->setSrcRect(Rect(r.left, r.top, r.left + lx + ((r.right - r.left) - lx - ly) * mValue, r.bottom), 0);
    } else {
        sprite->setSize(Vector2(mFillSize.x, (mFillSize.y - lx - ly) * mValue + lx));
        sprite->setSrcRect(Rect(r.left, r.top, r.right, r.top + lx + ((r.bottom - r.top) - lx - ly) * mValue), 0);
    }
}

void UIProgressBar::placeThumb()
{
    if (mThumb == nullptr || mThumb->getSprite() == nullptr)
        return;
    const Vector2 size = mThumb->getSprite()->getSize();
    const float half = isHorizontal() ? size.x / 2.0f : size.y / 2.0f;
    float along = mValue * mTrackLength + mLROffsets.x - half;
    along = std::max(along, mLROffsets.x);
    // The upper limit comes last, so it wins if the two conflict.
    along = std::min(along, mTrackLength - half);
    Vector2 position = mThumb->getPosition();
    if (isHorizontal())
        position.x = along;
    else
        position.y = along;
    mThumb->setPosition(position);
}

void UIProgressBar::readProperties(LuaScript& script)
{
    UIManager* manager = UIManager::getInstance();
    manager->readWidgetProperties(this, script);
    manager->readProgressBarProperties(this, script);
}

} // namespace ZK
