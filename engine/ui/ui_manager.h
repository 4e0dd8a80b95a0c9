#pragma once
#include "lex_binder.h"
#include "mutex.h"
#include "singleton.h"
#include "vector2.h"

#include <deque>
#include <string>
#include <vector>

namespace AE {
class ISceneNode;
}

namespace ZK {

class LuaScript;
class UIFunctionList;
class UIManager;
class UICheckBox;
class UILabel;
class UISprite;
class UIListView;
class UIProgressBar;
class UIScrollArea;
class UITextEdit;
class UIState;
class UIWidget;

// Routes the frame's pointer and keyboard input to the widgets. The widgets
// read the pointer position, the press position and the left button from it.
class UIController
{
public:
    UIController() = default;
    virtual ~UIController() = default;
    UIController(const UIController&) = delete;
    UIController& operator=(const UIController&) = delete;

    // Reads the input of the frame, routes it and runs the queued events.
    virtual void update() = 0;
    // Told when the top shown widget changes.
    virtual void setTopWidget(UIWidget*) {}

    const Vector2& getPointerPosition() const { return mPointerPosition; }
    const Vector2& getPressPosition() const { return mPressPosition; }
    bool isLeftButtonDown() const { return mLeftButtonDown; }

protected:
    // The pointer in workspace coordinates this frame; in a frame whose left
    // button went down or up, where that happened.
    Vector2 mPointerPosition;
    // Where the left or right button last went down.
    Vector2 mPressPosition;
    bool mLeftButtonDown = false;
};

// The controller over the input manager's mouse and keyboard. Each frame it
// turns their sample into one message kind (the low 16 bits; the key code in
// the high 16 bits for the key kinds), hands it down the shown top-level trees
// (or to the captured widget alone), moves the hover marks ("onSelect" and
// "onIdle"), hides a modal widget that asks for it on a press outside it, and
// then runs the event handler lists the widgets queued.
class UIPCController : public UIController
{
public:
    enum Message
    {
        kNone = 0,
        kLeftPressed = 1,
        kLeftHeld = 2,
        kLeftReleased = 3,
        kKeyPressed = 4,
        kKeyHeld = 5,
        kKeyReleased = 6,
        kWheelUp = 7,
        kWheelDown = 8,
    };

    explicit UIPCController(UIManager* manager) : mManager(manager) {}

    // Reads the devices and routes the frame's message; without an input
    // manager nothing is routed, but the queued events still run.
    void update() override;
    // Routes one message, then runs the queued events.
    void dispatch(int kind);
    // Routes one message through a widget and its subtree; the or of the
    // processMessage results.
    int dispatchToWidget(int kind, UIWidget* widget);
    // Runs the queued handler lists in order until the queue is empty, lists
    // queued by the handlers included. The lock is not held while one runs.
    void runPendingEvents();
    // The left button's hold (or its release in this frame) comes from a
    // press made on a black bar of the screen fit.
    bool isPressOnBar() const { return mPressOnBar; }

private:
    UIManager* mManager;
    // The left button's hold began on a black bar of the screen fit.
    bool mPressOnBar = false;
};

// Whether the left button is held, or let go this frame, after a press on a
// black bar of the screen fit: a press there reaches nothing, so whatever
// reads the mouse itself takes neither its hold nor its release.
bool isLeftHoldFromBar();

// Owns every top-level widget tree, builds trees from Lua layouts, keeps the
// order in which widgets were shown (drawn in that order, the last on top),
// updates the trees once a frame and deletes the released ones. Registers the
// commands "show", "showForcibly", "hide" and "hideForcibly" (argument: a
// widget name). The lists are guarded by one recursive lock, so a layout may
// be loaded on a loading job while the main thread draws.
class UIManager : public Singleton<UIManager>
{
public:
    UIManager();
    ~UIManager() override;

    // Builds the tree of the global table `table` of the layout script and
    // returns its root: below `parent` when one is given, otherwise as a new
    // top-level tree. A script or table that cannot be opened is fatal.
    UIWidget* loadUI(const std::string& script, const std::string& table, UIWidget* parent,
                     const std::string& package);
    // Takes ownership of a tree; one held already is not added twice. A shown
    // root enters the z-order.
    void addTopLevelWidget(UIWidget* widget);
    // Deletes a tree: 0 for a top-level root; 1 for null, or for a widget below
    // a root (taken out of its parent and deleted).
    int unloadUI(UIWidget* widget);
    void hideAllForcibly();

    // Once a frame: the controller's routing, then every tree's update with the
    // frame time, then the released top-level trees are deleted.
    void update();
    // Draws the shown widgets in z-order, then clears the drawn marks.
    void render();

    void onWidgetShown(UIWidget* widget);
    void onWidgetHidden(UIWidget* widget);
    // The last shown entry of the z-order, or null.
    UIWidget* getTopShownWidget();
    // True when the widget is a shown entry of the z-order, or lies below one,
    // with no shown modal entry above it.
    bool isOnTop(UIWidget* widget);

    bool setCapture(UIWidget* widget);
    bool setExclusiveCapture(UIWidget* widget, bool exclusive);
    bool releaseCapture(UIWidget* widget);
    UIWidget* getCapture() const { return mCapture; }
    bool isExclusiveCapture() const { return mExclusiveCapture; }

    // Event handler lists raised during the input routing, run after it.
    void queueEvent(UIFunctionList* list) { mPendingEvents.push_back(list); }
    std::deque<UIFunctionList*>& getPendingEvents() { return mPendingEvents; }
    // While the input is routed and the queued events run, unloaded trees
    // leave the lists at once but are deleted only when the last queued list
    // has run: a handler may unload the tree whose list it runs from.
    void beginEventDrain();
    void endEventDrain();

    // Binds the command string to the event `slot` of the widget named
    // `element` in W's subtree (W itself first). A missing element, a name
    // shorter than two characters or a command not registered binds nothing.
    void bindCommand(UIWidget* widget, const std::string& element, const std::string& slot,
                     const std::string& command);

    // The first widget of that name in the top-level trees, in load order.
    UIWidget* findWidget(const std::string& name);
    UIController* getController() const { return mController; }
    // Takes ownership of the controller; the one held before is deleted.
    void setController(UIController* controller);
    const std::string& getClickSoundName() const { return mClickSoundName; }
    // The controller's pointer this frame and the point where the button last
    // went down; far outside every widget without a controller.
    Vector2 getPointerPosition() const;
    Vector2 getPressPosition() const;
    // The click sound of buttons and check boxes, when a sound manager exists.
    void playClickSound();
    const std::vector<UIWidget*>& getTopLevelWidgets() const { return mTopLevelWidgets; }
    const std::vector<UIWidget*>& getZOrder() const { return mZOrder; }
    Mutex* getLock() { return &mLock; }
    // The lock, held by the frame update while it runs the shown trees, when
    // there is a UI manager; none otherwise (a ScopedLock on none holds
    // nothing): for code that also runs without the interface.
    static Mutex* getLockIfAny() { return hasInstance() ? getInstance()->getLock() : nullptr; }

    // The commands: the first tree (load order) holding the name.
    void show(const std::string& name);
    void showForcibly(const std::string& name);
    void hide(const std::string& name);
    void hideForcibly(const std::string& name);

    // The layout loader: one widget table (the current table of the script).
    UIWidget* createWidget(LuaScript& script, UIWidget* parent);
    // The keys every kind reads.
    void readWidgetProperties(UIWidget* widget, LuaScript& script);
    // The keys of the kinds, read after the common ones.
    void readSpriteProperties(UISprite* widget, LuaScript& script);
    void readLabelProperties(UILabel* widget, LuaScript& script);
    void readCheckBoxProperties(UICheckBox* widget, LuaScript& script);
    // The keys of one kind, read after the common ones.
    void readProgressBarProperties(UIProgressBar* bar, LuaScript& script);
    void readScrollAreaProperties(UIScrollArea* area, LuaScript& script);
    void readListViewProperties(UIListView* list, LuaScript& script);
    void readTextEditProperties(UITextEdit* edit, LuaScript& script);

private:
    // A kind of the class table: makes the widget from its creation keys.
    using Creator = UIWidget* (UIManager::*)(LuaScript& script, const std::string& id, UIWidget* parent);
    struct WidgetClass
    {
        const char* name;
        Creator creator;
    };
    static const WidgetClass kClasses[12];

    UIWidget* createPlainWidget(LuaScript& script, const std::string& id, UIWidget* parent);
    UIWidget* createSprite(LuaScript& script, const std::string& id, UIWidget* parent);
    UIWidget* createSceneNode(LuaScript& script, const std::string& id, UIWidget* parent);
    UIWidget* createParticleFX(LuaScript& script, const std::string& id, UIWidget* parent);
    UIWidget* createLabel(LuaScript& script, const std::string& id, UIWidget* parent);
    UIWidget* createButton(LuaScript& script, const std::string& id, UIWidget* parent);
    UIWidget* createCheckBox(LuaScript& script, const std::string& id, UIWidget* parent);
    UIWidget* createSceneList(LuaScript& script, const std::string& id, UIWidget* parent);

    // The node of "scene": a path below an ancestor scene widget's node after
    // "@parent" (not owned), else a scene file loaded here (owned); logged
    // and null when there is none.
    AE::ISceneNode* readSceneNode(LuaScript& script, UIWidget* parent, bool* owned);
    // The kinds made without creation keys: the class (id) with the parent
    // pointer set, not yet a child.
    template <class Kind>
    UIWidget* createKind(LuaScript& script, const std::string& id, UIWidget* parent);

    // Opens the layout and builds its tree without registering it.
    UIWidget* buildUI(const std::string& script, const std::string& table, UIWidget* parent,
                      const std::string& package);
    void readRelated(LuaScript& script);
    void readChilds(LuaScript& script, UIWidget* widget);
    void readEvents(LuaScript& script, UIWidget* widget);
    // The "caption" label below a button, check box or text edit (made when
    // there is none), with the label keys of the widget's own table.
    void readCaption(LuaScript& script, UIWidget* widget);
    // The scroll area of a list view: its "childScrollArea" when the layout
    // gave one, otherwise a new one; the area reads the scroll keys of the
    // list view's table.
    void readListScrollArea(LuaScript& script, UIListView* list);
    void readStates(LuaScript& script, UIWidget* widget);
    // One property-change table into `state`; `holder` is the widget of the state.
    void createState(LuaScript& script, UIWidget* holder, UIState* state);
    void applyInitialState(LuaScript& script, UIWidget* widget);

    // Deletes a tree and drops every reference the manager holds into it
    // (while queued events run, the deletion waits for the end of the drain).
    void deleteTree(UIWidget* root);
    void dropQueuedEventsOf(UIWidget* root);
    void forgetTree(UIWidget* root);
    template <class Operation>
    void applyToNamed(const std::string& name, Operation operation);

    std::vector<UIWidget*> mTopLevelWidgets;
    std::vector<UIWidget*> mZOrder;
    UIController* mController = nullptr;
    std::deque<UIFunctionList*> mPendingEvents;
    int mEventDrainDepth = 0;
    std::vector<UIWidget*> mDeferredTrees;
    UIWidget* mCapture = nullptr;
    bool mExclusiveCapture = true;
    std::string mClickSoundName;
    Mutex mLock;
    LexCommandHolder mCommands;
};

} // namespace ZK
