/*
 * Runs the widget tree: named states that animate members, geometry and hit tests, clipping, and
 * the update and draw passes. A state request goes through switchState, which makes a UIState
 * current and either starts its changes or lands them at once; updateTree then moves the started
 * ones frame by frame. Positions are relative to the parent and summed on demand, while the
 * content rectangle is copied down into the children. render marks the widgets it has handled and
 * skips marked ones, so clearDrawnMarks must run before the tree can be drawn again.
 */
#include "ui/ui_widget.h"

#include "alloc_operators.h"
#include "function.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_text_edit.h"

#include <algorithm>

namespace ZK {

namespace {

const char* const kIdle = "onIdle";
const char* const kSelect = "onSelect";
const char* const kDisable = "onDisable";
const char* const kHide = "onHide";

// Time left below this counts as none: the change lands on its target.
constexpr double kTimeEpsilon = 1.1920929e-7;

// The factor counts in 256ths: from 0 towards 200 with 128 the channel moves by 100. The shift
// cuts off the rest, so a small gap may not move at all (a gap of 1 with factor 255 gives 0);
// finish closes what remains.
unsigned char stepChannel(unsigned char current, unsigned char target, unsigned factor)
{
    // Each channel moves towards its target by the factor's share of the rest,
    // downwards as well as upwards.
    if (target >= current)
        return static_cast<unsigned char>(current + (((target - current) * factor) >> 8));
    return static_cast<unsigned char>(current - (((current - target) * factor) >> 8));
}

} // namespace

// ---- States ----

void UIState::IPropertyChange::update(float dt)
{
    if (!mActive)
        return;
    // The frame is added first, so the fraction below relates to the time left after it. With
    // duration 1 and frames of 0.25 the fractions are 1/3, 1/2 and 1, which take a float from 0 to
    // 0.33, 0.67 and 1; the fourth frame calls finish.
    mElapsed += dt;
    const float remaining = std::max(0.0f, mDuration - mElapsed);
    // Keeps the division below away from zero. A change with duration 0 ends here at its first
    // update.
    if (static_cast<double>(remaining) < kTimeEpsilon) {
        finish();
        return;
    }
    // A frame longer than the time left is capped to it, which gives a full step and no overshoot.
    step(std::clamp(std::min(dt, remaining) / remaining, 0.0f, 1.0f));
}

void UIState::IPropertyChange::start()
{
    mElapsed = 0.0f;
    mActive = true;
}

template <>
void UIState::PropertyChange<float>::step(float fraction)
{
    *mTarget = *mTarget + (mValue - *mTarget) * fraction;
}

template <>
void UIState::PropertyChange<Vector2>::step(float fraction)
{
    *mTarget = *mTarget + (mValue - *mTarget) * fraction;
}

template <>
void UIState::PropertyChange<Color>::step(float fraction)
{
    const unsigned factor = Color::floatToByte(fraction);
    const Color& c = *mTarget;
    mTarget->setBytes(stepChannel(c.getRed(), mValue.getRed(), factor),
                      stepChannel(c.getGreen(), mValue.getGreen(), factor),
                      stepChannel(c.getBlue(), mValue.getBlue(), factor),
                      stepChannel(c.getAlphaByte(), mValue.getAlphaByte(), factor));
}

// step has no general body, so a new member type needs its own specialisation above.
template class UIState::PropertyChange<float>;
template class UIState::PropertyChange<Vector2>;
template class UIState::PropertyChange<Color>;

UIState::~UIState()
{
    for (IPropertyChange* change : mChanges)
        delete change;
}

void UIState::start()
{
    for (IPropertyChange* change : mChanges)
        change->start();
}

void UIState::finish()
{
    for (IPropertyChange* change : mChanges)
        change->finish();
}

void UIState::update(float dt)
{
    for (IPropertyChange* change : mChanges)
        change->update(dt);
}

// ---- Widget ----

UIWidget::UIWidget(const std::string& name, UIWidget* parent) : mName(name), mParent(parent)
{
}

// The parent's child list is not touched. A child deleted on its own must first be taken out with
// removeChild, or the parent will delete it a second time.
UIWidget::~UIWidget()
{
    for (auto& entry : mStates)
        delete entry.second;
    mStates.clear();
    mCurrentState = nullptr;
    for (UIWidget* child : mChildren)
        delete child;
    mChildren.clear();
}

void UIWidget::bindEvent(const std::string&, IFunction* function)
{
    delete function;
}

int UIWidget::processMessage(int)
{
    return mProcessMessageReturnValue;
}

namespace {

bool rectContains(const Rect& r, const Vector2& p)
{
    // All four edges count as inside. rectsIntersect treats edges the same way: 0 to 10 and 10 to
    // 20 meet at 10.
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

bool rectsIntersect(const Rect& a, const Rect& b)
{
    return !(b.left > a.right || b.right < a.left || b.top > a.bottom || b.bottom < a.top);
}

// A label without a text draws nothing over its rectangle, so the area it
// spans takes no click: the caption the loader gives every button spans the
// button's extent from the button's origin, wherever the button's pictures
// lie. A text edit's caption is its input area and counts even when empty.
bool drawsNothingOver(const UIWidget& widget)
{
    const auto* label = widget.getType() == 3 ? dynamic_cast<const UILabel*>(&widget) : nullptr;
    return label != nullptr && label->getWideText().empty() &&
           (widget.getParent() == nullptr || widget.getParent()->getType() != UITextEdit::kType);
}

} // namespace

bool UIWidget::hitTest(const Vector2& point)
{
    // A widget that is not selectable takes its whole subtree out of the test, not just itself.
    if (mNotSelecting)
        return false;
    const Vector2 origin = getAbsolutePosition();
    Rect own;
    bool covers = true;
    if (mCustomClientRectOn) {
        own = Rect(origin.x + mCustomClientRect.left, origin.y + mCustomClientRect.top,
                   origin.x + mCustomClientRect.right, origin.y + mCustomClientRect.bottom);
    } else {
        const Vector2 size = getSize();
        own = Rect(origin.x, origin.y, origin.x + size.x, origin.y + size.y);
        // A widget of no size (a button whose pictures are its children)
        // covers no point, not even its origin. The custom client rect, a
        // declared hit area, counts whatever draws there.
        covers = size.x > 0.0f && size.y > 0.0f && !drawsNothingOver(*this);
    }
    // With a content rectangle set, the point must lie in it as well as in the widget, so a part
    // scrolled out of view takes no click.
    const bool counts =
        !mContentRectSet || (rectsIntersect(own, mContentRect) && rectContains(mContentRect, point));
    if (covers && counts && rectContains(own, point))
        return true;
    // The custom rectangle stands for the children too: a miss is not passed down to them.
    if (mCustomClientRectOn)
        return false;
    // The children are asked although the point missed this widget, because nothing keeps a child
    // inside its parent's rectangle.
    for (UIWidget* child : mChildren)
        if (child->hitTest(point))
            return true;
    return false;
}

void UIWidget::setContentRect(const Rect& rect)
{
    mContentRect = rect;
    mContentRectSet = true;
    // The children get the rectangle at this moment only. addChild does not pass it on, so a child
    // added later needs another call.
    for (UIWidget* child : mChildren)
        child->setContentRect(mContentRect);
    onContentRectChanged();
}

void UIWidget::readProperties(LuaScript& script)
{
    UIManager::getInstance()->readWidgetProperties(this, script);
}

int UIWidget::addChild(UIWidget* widget)
{
    if (std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end())
        return 1;
    // A former parent's list is not changed here. Call removeChild on that parent first, otherwise
    // both lists hold the widget and both destructors delete it.
    widget->mParent = this;
    mChildren.push_back(widget);
    return 0;
}

int UIWidget::insertChild(UIWidget* widget, int index)
{
    if (index < 0 || std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end())
        return 1;
    widget->mParent = this;
    // An index past the end appends instead of failing.
    if (static_cast<size_t>(index) < mChildren.size())
        mChildren.insert(mChildren.begin() + index, widget);
    else
        mChildren.push_back(widget);
    return 0;
}

bool UIWidget::removeChild(UIWidget* widget)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return false;
    // From here on the caller owns the widget, as this destructor no longer reaches it.
    mChildren.erase(it);
    widget->mParent = nullptr;
    return true;
}

UIWidget* UIWidget::findChild(const std::string& name)
{
    if (mName == name)
        return this;
    for (UIWidget* child : mChildren)
        if (UIWidget* found = child->findChild(name))
            return found;
    return nullptr;
}

bool UIWidget::isDescendant(const UIWidget* widget) const
{
    for (const UIWidget* child : mChildren)
        if (child == widget || child->isDescendant(widget))
            return true;
    return false;
}

Vector2 UIWidget::getAbsolutePosition() const
{
    // Nothing is cached: the sum is made up to the root on each call, so moving a parent or
    // animating its offset moves the subtree at once.
    const Vector2 own = mPosition + mOffset;
    return mParent != nullptr ? mParent->getAbsolutePosition() + own : own;
}

Vector2 UIWidget::getExtent() const
{
    const Vector2 origin = getAbsolutePosition();
    // Example: origin (100, 100) and size (50, 20) start the corner at (150, 120). A child at
    // (130, 110) with extent (40, 40) pushes it to (170, 150), so the result is (70, 50).
    Vector2 corner = origin + mSize;
    for (const UIWidget* child : mChildren) {
        const Vector2 childCorner = child->getAbsolutePosition() + child->getExtent();
        corner.x = std::max(corner.x, childCorner.x);
        corner.y = std::max(corner.y, childCorner.y);
    }
    return corner - origin;
}

bool UIWidget::isFullyClipped() const
{
    if (!mContentRectSet)
        return false;
    const Vector2 origin = getAbsolutePosition();
    const Vector2 corner = origin + getExtent();
    return !rectsIntersect(Rect(origin.x, origin.y, corner.x, corner.y), mContentRect);
}

// ---- Showing, hiding, enabling ----

void UIWidget::show()
{
    setState(mEnabled ? kIdle : kDisable);
    UIManager::getInstance()->onWidgetShown(this);
}

void UIWidget::showForcibly()
{
    setStateImmediately(mEnabled ? kIdle : kDisable);
    UIManager::getInstance()->onWidgetShown(this);
}

void UIWidget::hide()
{
    setState(kHide);
    UIManager::getInstance()->onWidgetHidden(this);
}

void UIWidget::hideForcibly()
{
    setStateImmediately(kHide);
    UIManager::getInstance()->onWidgetHidden(this);
}

void UIWidget::setEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    if (enabled)
        enable();
    else
        disable();
}

void UIWidget::enable()
{
    // Must come first: while mEnabled is false, switchState turns "onIdle" into "onDisable".
    mEnabled = true;
    setStateImmediately(kIdle);
}

void UIWidget::disable()
{
    setStateImmediately(kDisable);
    mEnabled = false;
}

// ---- States ----

void UIWidget::switchState(const std::string& requested, bool immediately)
{
    std::string name = requested;
    if (!mEnabled) {
        if (name == kIdle)
            name = kDisable;
        else if (name == kSelect)
            return;
    }
    if (name != kSelect)
        mSelected = false;
    auto it = mStates.find(name);
    // A widget without the named state keeps its current state and mShown, but the request can
    // still go on to its children below.
    if (it != mStates.end()) {
        setCurrentState(it->second);
        if (immediately)
            it->second->finish();
        else
            it->second->start();
        mShown = name != kHide;
    }
    // This tests the name after the swap above, so "onIdle" asked of a disabled widget has become
    // "onDisable" and is not passed on.
    if (name == kIdle || name == kHide)
        for (UIWidget* child : mChildren)
            child->switchState(name, immediately);
}

void UIWidget::setState(const std::string& name)
{
    switchState(name, false);
}

void UIWidget::setStateImmediately(const std::string& name)
{
    switchState(name, true);
}

void UIWidget::applyStateImmediately(UIState* state)
{
    // A disabled widget applies nothing here, so addState on it just stores the state.
    if (state == nullptr || !mEnabled)
        return;
    const std::string& name = state->getName();
    if (name != kSelect)
        mSelected = false;
    setCurrentState(state);
    state->finish();
    mShown = name != kHide;
    if (name == kIdle || name == kHide)
        for (UIWidget* child : mChildren)
            child->setStateImmediately(name);
}

bool UIWidget::addState(const std::string& name, UIState* state)
{
    if (state == nullptr)
        return false;
    if (mStates.count(name) != 0) {
        delete state;
        return false;
    }
    mStates[name] = state;
    // On an enabled widget each newly stored state becomes current and lands on its values, so the
    // order of the addState calls decides the starting look. With "onHide" added last, the widget
    // is hidden until another state is applied.
    applyStateImmediately(state);
    return true;
}

UIState* UIWidget::getState(const std::string& name) const
{
    auto it = mStates.find(name);
    return it != mStates.end() ? it->second : nullptr;
}

std::string UIWidget::getCurrentStateName() const
{
    return mCurrentState != nullptr ? mCurrentState->getName() : std::string();
}

void UIWidget::setCurrentState(UIState* state)
{
    // onStateChanged is called only for a real switch. A repeated request for the current state
    // still restarts or finishes its changes, because switchState does that itself.
    if (state == mCurrentState)
        return;
    mCurrentState = state;
    onStateChanged(state);
}

void UIWidget::addDefaultIdleState()
{
    UIState* state = ZK_NEW UIState(kIdle);
    state->addChange(ZK_NEW UIState::PropertyChange<float>(this, &mTransparency, 1.0f, 0.25f));
    // If "onIdle" exists already, addState deletes the new state and its change with it.
    addState(kIdle, state);
}

void UIWidget::addDefaultHideStates()
{
    if (mStates.count(kHide) != 0)
        return;
    UIState* state = ZK_NEW UIState(kHide);
    state->addChange(ZK_NEW UIState::PropertyChange<float>(this, &mTransparency, 0.0f, mHideStateDuration));
    addState(kHide, state);
    for (UIWidget* child : mChildren) {
        // Set before the call below, since the child's change takes its duration from this member
        // when it is made.
        child->mHideStateDuration = mHideStateDuration;
        child->addDefaultHideStates();
    }
}

// ---- Passes ----

void UIWidget::updateTree(float dt)
{
    // State changes move first, so the widget's own update sees this frame's values. Visibility is
    // not tested, so invisible widgets are updated too.
    if (mCurrentState != nullptr)
        mCurrentState->update(dt);
    update(dt);
    for (UIWidget* child : mChildren)
        child->updateTree(dt);
}

void UIWidget::render()
{
    if (!mVisible || mDrawnThisFrame)
        return;
    // Zero transparency skips only this widget's own drawing, as each child tests its own value.
    // An invisible widget, by contrast, has already returned above and takes its subtree with it.
    if (mTransparency > 0.0f)
        draw();
    for (UIWidget* child : mChildren)
        child->render();
    if (mTransparency > 0.0f)
        drawAfterChildren();
    mDrawnThisFrame = true;
}

void UIWidget::clearDrawnMarks()
{
    mDrawnThisFrame = false;
    for (UIWidget* child : mChildren)
        child->clearDrawnMarks();
}

} // namespace ZK
