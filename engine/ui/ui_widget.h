#pragma once
#include "color.h"
#include "rect.h"
#include "vector2.h"

#include <map>
#include <string>
#include <vector>

namespace ZK {

class IFunction;
class LuaScript;
class UIWidget;

// A named look of a widget: property changes that move members of widgets of
// its subtree (transparency, offset, colour, a sprite's scale) to target values
// over a duration. Owns its changes.
class UIState
{
public:
    // One member moved towards a target. Started (active) when made.
    class IPropertyChange
    {
    public:
        IPropertyChange(UIWidget* owner, float duration) : mOwner(owner), mDuration(duration) {}
        virtual ~IPropertyChange() = default;
        IPropertyChange(const IPropertyChange&) = delete;
        IPropertyChange& operator=(const IPropertyChange&) = delete;

        // Moves the member by the fraction dt / (time left) of the rest of the
        // way; lands on the target once no time is left and then stops.
        virtual void update(float dt);
        // From the member's current value again: elapsed 0, active.
        virtual void start();
        // The member takes the target at once; inactive.
        virtual void finish() = 0;

        UIWidget* getOwner() const { return mOwner; }
        float getDuration() const { return mDuration; }
        float getElapsed() const { return mElapsed; }
        bool isActive() const { return mActive; }

    protected:
        // Moves the member by `fraction` (0..1) of the rest of the way.
        virtual void step(float fraction) = 0;

        UIWidget* mOwner;
        float mDuration;
        float mElapsed = 0.0f;
        bool mActive = true;
    };

    // A change of one member of type T (float, Vector2 or Color).
    template <class T>
    class PropertyChange : public IPropertyChange
    {
    public:
        PropertyChange(UIWidget* owner, T* target, const T& value, float duration)
            : IPropertyChange(owner, duration), mTarget(target), mValue(value)
        {
        }

        void finish() override
        {
            *mTarget = mValue;
            mActive = false;
        }

        const T& getValue() const { return mValue; }

    protected:
        void step(float fraction) override;

    private:
        T* mTarget;
        T mValue;
    };

    explicit UIState(const std::string& name) : mName(name) {}
    ~UIState();
    UIState(const UIState&) = delete;
    UIState& operator=(const UIState&) = delete;

    const std::string& getName() const { return mName; }
    // Takes ownership of the change.
    void addChange(IPropertyChange* change) { mChanges.push_back(change); }
    bool hasChanges() const { return !mChanges.empty(); }
    const std::vector<IPropertyChange*>& getChanges() const { return mChanges; }

    void start();
    void finish();
    void update(float dt);

private:
    std::string mName;
    std::vector<IPropertyChange*> mChanges;
};

// The base of every widget and the node of a widget tree: owns its children
// and its named states. Top-level widgets (without a parent) are owned by the
// UI manager. Used by one thread at a time.
class UIWidget
{
public:
    UIWidget(const std::string& name, UIWidget* parent);
    // Deletes every state, then every child.
    virtual ~UIWidget();
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;

    // The kind's overridable steps, in this order.
    virtual Vector2 getSize() const { return mSize; }
    // Takes ownership of the function; a widget without events deletes it.
    virtual void bindEvent(const std::string& event, IFunction* function);
    virtual int processMessage(int kind);
    virtual bool hitTest(const Vector2& point);
    // Clips this widget and its whole subtree to `rect` (screen coordinates).
    virtual void setContentRect(const Rect& rect);
    virtual void setVisible(bool visible) { mVisible = visible; }
    virtual int getType() const { return 0; }
    virtual void draw() {}
    virtual void drawAfterChildren() {}
    virtual void update(float) {}
    // Reads the layout keys of the widget's kind from its layout table.
    virtual void readProperties(LuaScript& script);
    virtual void onStateChanged(UIState*) {}
    virtual void onContentRectChanged() {}

    // Tree. Both return 1 (and change nothing) for a widget that is already a
    // child, insertChild also for a negative index; otherwise 0.
    int addChild(UIWidget* widget);
    int insertChild(UIWidget* widget, int index);
    // Takes a child out of the children without deleting it; false when it is
    // not a child.
    bool removeChild(UIWidget* widget);
    // Depth first, this widget first.
    UIWidget* findChild(const std::string& name);
    // True for a widget of the subtree below this one.
    bool isDescendant(const UIWidget* widget) const;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    UIWidget* getParent() const { return mParent; }
    void setParent(UIWidget* parent) { mParent = parent; }
    const std::vector<UIWidget*>& getChildren() const { return mChildren; }

    // Geometry.
    void setPosition(const Vector2& position) { mPosition = position; }
    const Vector2& getPosition() const { return mPosition; }
    void setOffset(const Vector2& offset) { mOffset = offset; }
    const Vector2& getOffset() const { return mOffset; }
    void setSize(const Vector2& size) { mSize = size; }
    Vector2 getAbsolutePosition() const;
    // The size of the rectangle from the absolute position that covers the
    // widget and its whole subtree (children left of or above do not count).
    Vector2 getExtent() const;

    // Flags and looks.
    bool isShown() const { return mShown; }
    bool isVisible() const { return mVisible; }
    void setModal(bool modal) { mModal = modal; }
    bool isModal() const { return mModal; }
    void setSelectable(bool selectable) { mNotSelecting = !selectable; }
    bool isSelectable() const { return !mNotSelecting; }
    bool isSelected() const { return mSelected; }
    void setSelected(bool selected) { mSelected = selected; }
    bool isEnabled() const { return mEnabled; }
    float getTransparency() const { return mTransparency; }
    void setTransparency(float transparency) { mTransparency = transparency; }
    const Color& getColor() const { return mColor; }
    void setColor(const Color& color) { mColor = color; }
    float getHideStateDuration() const { return mHideStateDuration; }
    void setHideStateDuration(float seconds) { mHideStateDuration = seconds; }
    int getProcessMessageReturnValue() const { return mProcessMessageReturnValue; }
    void setProcessMessageReturnValue(int value) { mProcessMessageReturnValue = value; }
    bool isContentRectSet() const { return mContentRectSet; }
    const Rect& getContentRect() const { return mContentRect; }
    bool isDrawnThisFrame() const { return mDrawnThisFrame; }

    void release() { mReleased = true; }
    bool isReleased() const { return mReleased; }
    void setHideOnOutsideClick(bool hide) { mHideOnOutsideClick = hide; }
    bool isHideOnOutsideClick() const { return mHideOnOutsideClick; }
    void setCustomClientRect(const Rect& rect) { mCustomClientRect = rect; }
    const Rect& getCustomClientRect() const { return mCustomClientRect; }
    void enableCustomClientRect(bool on) { mCustomClientRectOn = on; }
    bool isCustomClientRectOn() const { return mCustomClientRectOn; }

    // Enabled, visible and not released.
    bool isInteractive() const { return mEnabled && mVisible && !mReleased; }
    // The content rect is set and the subtree's rectangle lies wholly outside it.
    bool isFullyClipped() const;

    // "onIdle" ("onDisable" when disabled) or "onHide", animated or at once,
    // then the UI manager hears of it.
    void show();
    void showForcibly();
    void hide();
    void hideForcibly();
    // Acts only on a change.
    void setEnabled(bool enabled);
    void enable();
    void disable();

    // States by name, animated or at once. On a disabled widget "onIdle" means
    // "onDisable" and "onSelect" does nothing; "onIdle" and "onHide" reach
    // every child.
    void setState(const std::string& name);
    void setStateImmediately(const std::string& name);
    void applyStateImmediately(UIState* state);
    // Takes ownership of the state: stored and applied at once when the name is
    // new, otherwise deleted (the first state of a name stays). True when stored.
    bool addState(const std::string& name, UIState* state);
    UIState* getState(const std::string& name) const;
    const std::map<std::string, UIState*>& getStates() const { return mStates; }
    UIState* getCurrentState() const { return mCurrentState; }
    std::string getCurrentStateName() const;
    void setCurrentState(UIState* state);
    // "onIdle": own transparency to 1 over 0.25 s.
    void addDefaultIdleState();
    // "onHide" (own transparency to 0 over the hide state duration) on this
    // widget and, with this widget's duration, on every descendant, stopping at
    // widgets that have one.
    void addDefaultHideStates();

    // The passes.
    void updateTree(float dt);
    void render();
    void clearDrawnMarks();

    // The members the property changes of states move.
    float* getTransparencyMember() { return &mTransparency; }
    Vector2* getOffsetMember() { return &mOffset; }
    Color* getColorMember() { return &mColor; }

private:
    // The named state applied by name (`immediately`: finished, else started).
    void switchState(const std::string& name, bool immediately);
    void applyState(UIState* state, bool immediately);

    std::string mName;
    UIWidget* mParent;
    std::vector<UIWidget*> mChildren;
    Vector2 mPosition;
    Vector2 mOffset;
    Vector2 mSize;
    float mTransparency = 1.0f;
    bool mSelected = false;
    bool mShown = true;
    bool mModal = true;
    Rect mContentRect;
    bool mContentRectSet = false;
    float mHideStateDuration = 0.25f;
    bool mNotSelecting = false;
    std::map<std::string, UIState*> mStates;
    UIState* mCurrentState = nullptr;
    bool mVisible = true;
    bool mEnabled = true;
    Color mColor{255, 255, 255, 255};
    bool mDrawnThisFrame = false;
    int mProcessMessageReturnValue = 0;
    Rect mCustomClientRect;
    bool mCustomClientRectOn = false;
    bool mReleased = false;
    bool mHideOnOutsideClick = false;
};

} // namespace ZK
