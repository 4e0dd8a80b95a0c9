/*
 * Builds widget trees from Lua tables, keeps them in mTopLevelWidgets and mZOrder, and serves
 * their input, updates, drawing and the show and hide commands. In update the controller samples
 * mouse and keyboard, sends one message kind down the trees and runs the queued handler lists;
 * render then follows mZOrder from bottom to top. While the manager lives, trees are removed
 * through deleteTree, which postpones the delete as long as mEventDrainDepth is above zero. Nested
 * calls on one thread enter mLock again, but runPendingEvents runs the handlers with its lock
 * released.
 */
#include "ui/ui_manager.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "fast_sprite.h"
#include "input_manager_sdl.h"
#include "lex_binder.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "particle_system.h"
#include "render_system.h"
#include "report_assert.h"
#include "sound_system/sound_manager.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "string_utils.h"
#include "timer_manager.h"
#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_function_list.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui/ui_text_edit.h"
#include "ui/ui_widget.h"

#include <algorithm>

namespace ZK {

namespace {

// Widget tables nested deeper than this (children, instances and related
// layouts together) are taken for a layout that names itself.
constexpr int kMaxLayoutDepth = 64;
// Kept per thread, because loading threads may build layouts while the main thread does, and each
// chain of nested createWidget calls needs its own count.
thread_local int tLayoutDepth = 0;

// Counts one level of createWidget for as long as the object lives. The 64th nested level still
// passes; the 65th raises the count to 65 and is fatal, so a layout whose instance or related
// entries lead back to itself does not recurse without end.
struct LayoutDepth
{
    LayoutDepth()
    {
        if (++tLayoutDepth > kMaxLayoutDepth)
            ZK_FATAL("UI layout nested too deeply");
    }
    ~LayoutDepth() { --tLayoutDepth; }
    LayoutDepth(const LayoutDepth&) = delete;
    LayoutDepth& operator=(const LayoutDepth&) = delete;
};

// Removes all occurrences and keeps the order of the rest, which mZOrder depends on. A widget that
// is not in the list changes nothing.
void eraseWidget(std::vector<UIWidget*>& list, UIWidget* widget)
{
    list.erase(std::remove(list.begin(), list.end(), widget), list.end());
}

bool holds(const std::vector<UIWidget*>& list, const UIWidget* widget)
{
    return std::find(list.begin(), list.end(), widget) != list.end();
}

} // namespace

// The classes a layout's "class" names, compared in this order. A kind
// without a creator is not built into this program.
const UIManager::WidgetClass UIManager::kClasses[12] = {
    {"UIWidget", &UIManager::createPlainWidget},
    {"UISprite", &UIManager::createSprite},
    {"UISceneNode", &UIManager::createSceneNode},
    {"UIButton", &UIManager::createButton},
    {"UIParticleFX", &UIManager::createParticleFX},
    {"UILabel", &UIManager::createLabel},
    {"UIProgressBar", &UIManager::createKind<UIProgressBar>},
    {"UIScrollArea", &UIManager::createKind<UIScrollArea>},
    {"UICheckBox", &UIManager::createCheckBox},
    {"UITextEdit", &UIManager::createKind<UITextEdit>},
    {"UIListView", &UIManager::createKind<UIListView>},
    {"UISceneList", &UIManager::createSceneList},
};

// The four commands take a widget name and end in applyToNamed. The controller made here belongs
// to the manager and is deleted by setController or the destructor.
UIManager::UIManager() : mClickSoundName("button_clicked_sound")
{
    mController = ZK_NEW UIPCController(this);
    mCommands.add("hide", ZK_NEW LexBinder1<UIManager>(this, &UIManager::hide));
    mCommands.add("hideForcibly", ZK_NEW LexBinder1<UIManager>(this, &UIManager::hideForcibly));
    mCommands.add("show", ZK_NEW LexBinder1<UIManager>(this, &UIManager::show));
    mCommands.add("showForcibly", ZK_NEW LexBinder1<UIManager>(this, &UIManager::showForcibly));
    mLock.initialize(1);
}

UIManager::~UIManager()
{
    // The registry outlives the manager: its commands go first, so nothing
    // reaches a manager being taken down (those of another manager stay).
    mCommands.clear();
    {
        // This scope has to end before mLock is destroyed below. Queued lists are dropped without
        // running. Trees waiting in mDeferredTrees were taken out of mTopLevelWidgets by
        // deleteTree, so the two loops do not delete the same tree twice.
        ScopedLock lock(&mLock);
        for (UIWidget* widget : mTopLevelWidgets)
            delete widget;
        mTopLevelWidgets.clear();
        mZOrder.clear();
        mCapture = nullptr;
        mPendingEvents.clear();
        for (UIWidget* widget : mDeferredTrees)
            delete widget;
        mDeferredTrees.clear();
        delete mController;
        mController = nullptr;
    }
    mLock.destroy();
}

// ---- Trees ----

UIWidget* UIManager::buildUI(const std::string& script, const std::string& table, UIWidget* parent,
                             const std::string& package)
{
    // Each call has its own LuaScript. readRelated and instances come here while another layout is
    // half read, and the tables and iterators open in that script must stay as they are.
    LuaScript lua;
    if (!lua.load(script, package))
        ZK_FATAL(formatString("Failed to load ui script %s", script.c_str()));
    if (!lua.openTable(table.c_str()))
        ZK_FATAL(formatString("Failed to load UI table %s from %s", table.c_str(), script.c_str()));
    UIWidget* root = createWidget(lua, parent);
    lua.closeTable();
    return root;
}

UIWidget* UIManager::loadUI(const std::string& script, const std::string& table, UIWidget* parent,
                            const std::string& package)
{
    // The tree is built outside the lock and entered whole, so a loading job
    // never shows the main thread a half-built tree.
    UIWidget* root = buildUI(script, table, parent, package);
    // With a parent, createWidget has already added the root to that parent's children, so just a
    // parentless tree becomes top-level.
    if (parent == nullptr)
        addTopLevelWidget(root);
    return root;
}

void UIManager::addTopLevelWidget(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    ScopedLock lock(&mLock);
    // A tree listed twice would be updated twice a frame and deleted twice by the destructor.
    if (!holds(mTopLevelWidgets, widget))
        mTopLevelWidgets.push_back(widget);
    if (widget->isShown())
        onWidgetShown(widget);
}

// Takes out nested widgets as well as the root, since onWidgetShown enters whatever widget it is
// given. The root must still be alive, because it is asked for its descendants.
void UIManager::forgetTree(UIWidget* root)
{
    mZOrder.erase(std::remove_if(mZOrder.begin(), mZOrder.end(),
                                 [root](UIWidget* w) { return w == root || root->isDescendant(w); }),
                  mZOrder.end());
}

void UIManager::dropQueuedEventsOf(UIWidget* root)
{
    // The queue holds bare pointers to lists that their widgets own. One left behind after the
    // delete would be run by runPendingEvents as freed memory.
    mPendingEvents.erase(std::remove_if(mPendingEvents.begin(), mPendingEvents.end(),
                                        [root](UIFunctionList* list) {
                                            UIWidget* owner = list->getOwner();
                                            return owner != nullptr && (owner == root || root->isDescendant(owner));
                                        }),
                         mPendingEvents.end());
}

// Unlinks the tree while the root can still answer isDescendant, and deletes it last. The caller
// must hold mLock and must already have detached a nested root from its parent, as unloadUI does;
// neither happens here.
void UIManager::deleteTree(UIWidget* root)
{
    forgetTree(root);
    eraseWidget(mTopLevelWidgets, root);
    dropQueuedEventsOf(root);
    if (mEventDrainDepth > 0) {
        // A handler list of this tree may be running: deleted when the drain ends.
        if (!holds(mDeferredTrees, root))
            mDeferredTrees.push_back(root);
        return;
    }
    delete root;
}

void UIManager::beginEventDrain()
{
    ScopedLock lock(&mLock);
    // Drains nest. dispatch raises the depth to 1 and runPendingEvents inside it to 2; the inner
    // end returns it to 1, and the end in dispatch reaches 0 and frees the deferred trees.
    ++mEventDrainDepth;
}

void UIManager::endEventDrain()
{
    ScopedLock lock(&mLock);
    if (--mEventDrainDepth > 0)
        return;
    std::vector<UIWidget*> trees;
    // The member is emptied before the first delete, so a destructor that reaches back into the
    // manager cannot change the vector being walked.
    trees.swap(mDeferredTrees);
    for (UIWidget* root : trees)
        delete root;
}

// Returns 0 for a top-level tree. Null gives 1, and so does a widget inside a tree, although that
// widget is removed and deleted too.
int UIManager::unloadUI(UIWidget* widget)
{
    ScopedLock lock(&mLock);
    if (widget == nullptr)
        return 1;
    // The capture is dropped even if another tree holds it, so mCapture cannot be left pointing
    // into the deleted widgets.
    mCapture = nullptr;
    if (!holds(mTopLevelWidgets, widget)) {
        // A widget inside a tree: its parent lets go of it first.
        if (widget->getParent() != nullptr)
            widget->getParent()->removeChild(widget);
        deleteTree(widget);
        return 1;
    }
    deleteTree(widget);
    return 0;
}

void UIManager::hideAllForcibly()
{
    ScopedLock lock(&mLock);
    // A copy, so the loop stays valid if hiding a widget adds an entry to mTopLevelWidgets.
    const std::vector<UIWidget*> widgets = mTopLevelWidgets;
    for (UIWidget* widget : widgets)
        widget->hideForcibly();
}

void UIManager::setController(UIController* controller)
{
    ScopedLock lock(&mLock);
    // Setting the current controller again must not delete it. A new one becomes the manager's
    // property; null is accepted, and the manager's methods test for it before they use the
    // controller.
    if (controller == mController)
        return;
    delete mController;
    mController = controller;
}

UIWidget* UIManager::findWidget(const std::string& name)
{
    for (UIWidget* widget : mTopLevelWidgets)
        if (UIWidget* found = widget->findChild(name))
            return found;
    return nullptr;
}

// ---- Frame ----

void UIManager::update()
{
    // Runs before mLock is taken here. runPendingEvents gives up just its own lock around a
    // handler list, so a lock held by this function would stay held while the handlers run.
    if (mController != nullptr)
        mController->update();

    ScopedLock lock(&mLock);
    const float dt = TimerManager::hasInstance() ? TimerManager::getInstance()->getFrameTime() : 0.0f;
    // A tree entered while this copy is walked gets its first update in the next frame.
    const std::vector<UIWidget*> widgets = mTopLevelWidgets;
    for (UIWidget* widget : widgets)
        widget->updateTree(dt);

    // deleteTree erases the entry, also when the delete itself is deferred, so the index must not
    // move on after it. With [A, B, C] and B released, i stays 1 and C is looked at next.
    for (size_t i = 0; i < mTopLevelWidgets.size();) {
        UIWidget* widget = mTopLevelWidgets[i];
        if (!widget->isReleased()) {
            ++i;
            continue;
        }
        mCapture = nullptr;
        deleteTree(widget);
    }
}

void UIManager::render()
{
    ScopedLock lock(&mLock);
    // The last entry is the topmost and is drawn over the others. The drawn marks are cleared
    // after the whole pass, so a mark set under one entry still holds when a later entry is
    // rendered.
    for (UIWidget* widget : mZOrder)
        widget->render();
    for (UIWidget* widget : mTopLevelWidgets)
        widget->clearDrawnMarks();
}

// ---- Z-order ----

void UIManager::onWidgetShown(UIWidget* widget)
{
    ScopedLock lock(&mLock);
    if (widget == nullptr || widget->isReleased())
        return;
    // Showing a widget raises it: [A, B, C] becomes [B, C, A] when A is shown. Erasing first keeps
    // one entry per widget. A released widget was turned away above, because update is going to
    // delete its tree.
    eraseWidget(mZOrder, widget);
    mZOrder.push_back(widget);
    if (mController != nullptr)
        mController->setTopWidget(widget);
}

// The hidden widget keeps its place in mZOrder; getTopShownWidget merely skips it. The controller
// is given null when nothing is shown any more.
void UIManager::onWidgetHidden(UIWidget*)
{
    UIWidget* top = getTopShownWidget();
    if (mController != nullptr)
        mController->setTopWidget(top);
}

UIWidget* UIManager::getTopShownWidget()
{
    ScopedLock lock(&mLock);
    for (auto it = mZOrder.rbegin(); it != mZOrder.rend(); ++it)
        if ((*it)->isShown())
            return *it;
    return nullptr;
}

// Walks from the top down and stops at the first shown modal entry that does not contain the
// widget. With [A, M, B] all shown and M modal, B, M and the widgets inside M are on top, but A is
// not. Without a modal entry each shown tree qualifies, however many lie above it. Containment is
// tested before isModal, or a modal window would shut out its own widgets.
bool UIManager::isOnTop(UIWidget* widget)
{
    ScopedLock lock(&mLock);
    for (auto it = mZOrder.rbegin(); it != mZOrder.rend(); ++it) {
        UIWidget* entry = *it;
        if (!entry->isShown())
            continue;
        if (entry == widget || entry->isDescendant(widget))
            return true;
        if (entry->isModal())
            return false;
    }
    return false;
}

// ---- Capture ----

bool UIManager::setCapture(UIWidget* widget)
{
    // The first holder keeps the capture; the call fails even when the widget asking is the holder
    // itself.
    if (mCapture != nullptr)
        return false;
    mCapture = widget;
    // releaseCapture leaves the flag as it was, so an ordinary capture has to clear what an
    // earlier exclusive one set.
    mExclusiveCapture = false;
    return true;
}

// Replaces a present holder without asking. With exclusive set, dispatchToWidget stops passing
// messages on to the holder's children.
bool UIManager::setExclusiveCapture(UIWidget* widget, bool exclusive)
{
    mCapture = widget;
    mExclusiveCapture = exclusive;
    return true;
}

bool UIManager::releaseCapture(UIWidget* widget)
{
    // Just the holder can let go, so a widget whose setCapture failed may still call this on
    // release without ending somebody else's capture.
    if (mCapture != widget)
        return false;
    mCapture = nullptr;
    return true;
}

// ---- Input routing ----

void UIPCController::update()
{
    InputManager* input = InputManager::hasInstance() ? InputManager::getInstance() : nullptr;
    MouseDeviceSDL* mouse = input != nullptr ? input->getMouseDevice() : nullptr;
    KeyboardDevice* keyboard = input != nullptr ? input->getKeyboardDevice() : nullptr;
    // Without both devices nothing is sampled or routed, but lists that are already queued still
    // get run.
    if (mouse == nullptr || keyboard == nullptr) {
        runPendingEvents();
        return;
    }

    // The input is sampled in frames that route nothing too (loading and
    // video frames): the button as the last routed frame saw it.
    const bool wasDown = mLeftButtonDown;
    const auto toVector = [](const Point& p) { return Vector2(static_cast<float>(p.x), static_cast<float>(p.y)); };
    mPointerPosition = mouse->getPositionF();
    mLeftButtonDown = mouse->isLeftButtonDown();
    // A press or a release is routed where it was made: the pointer may have
    // moved on (onto another widget) before the frame read it.
    if (mouse->isLeftButtonPressed() || mouse->isLeftButtonReleased())
        mPointerPosition = toVector(mouse->getLeftButtonPosition());
    if (mouse->isLeftButtonPressed()) {
        mPressPosition = mPointerPosition;
    } else if (mouse->isRightButtonPressed()) {
        mPressPosition = toVector(mouse->getRightButtonPosition());
    } else if (mouse->isLeftButtonReleased() && !wasDown) {
        // Pressed where no widget was on the screen: the release clicks
        // nothing, wherever an earlier press was.
        mPressPosition = Vector2(-1.0e9f, -1.0e9f);
    }
    // A press on a black bar of the fit reaches no widget, nor does its hold
    // or its release; a modal window still sees the press as outside it.
    if (mouse->isLeftButtonPressed())
        mPressOnBar = !RenderSystem::isOnWorkspace(mPressPosition);
    else if (!mouse->isLeftButtonDown() && !mouse->isLeftButtonReleased())
        mPressOnBar = false;
    if (!RenderSystem::isOnWorkspace(mPressPosition))
        mPressPosition = Vector2(-1.0e9f, -1.0e9f);
    // A press on a bar runs like this: mPressOnBar becomes true and mLeftButtonDown false, yet the
    // press frame still sends kLeftPressed. Held frames and the release send no left-button kind.
    // The first frame in which the button is neither down nor released clears the flag.
    if (mPressOnBar)
        mLeftButtonDown = false;
    if (wasDown && !mLeftButtonDown && !mouse->isLeftButtonReleased()) {
        // Let go where no widget was on the screen: the press ends without a
        // click, and leaves no capture behind to take the next click.
        ScopedLock lock(mManager->getLock());
        // The lock covers both the lookup and the calls on the widget, since unloadUI on another
        // thread could otherwise delete it in between.
        if (UIWidget* captured = mManager->getCapture()) {
            mManager->releaseCapture(captured);
            captured->setSelected(false);
            captured->setState("onIdle");
        }
    }

    const int pressedKey = keyboard->getPressedKey();
    const int releasedKey = keyboard->getReleasedKey();
    const int downKey = keyboard->getDownKey();
    const int wheel = mouse->getWheelDelta();

    // A frame sends one kind, and the earlier branches win: while the left button is held, a key
    // or the wheel is not sent. The key code sits above the lower 16 bits, so key 13 adds 13 << 16
    // = 851968 to the message number, and dispatchToWidget gets the number back with the mask
    // 0xFFFF. kNone is dispatched as well, which lets the selection follow a pointer that merely
    // moves.
    int kind = kNone;
    if (mouse->isLeftButtonPressed())
        kind = kLeftPressed;
    else if (mLeftButtonDown)
        kind = kLeftHeld;
    else if (mouse->isLeftButtonReleased() && !mPressOnBar)
        kind = kLeftReleased;
    else if (pressedKey != 0)
        kind = kKeyPressed | (pressedKey << 16);
    else if (releasedKey != 0)
        kind = kKeyReleased | (releasedKey << 16);
    else if (downKey != 0)
        kind = kKeyHeld | (downKey << 16);
    else if (wheel > 0)
        kind = kWheelUp;
    else if (wheel < 0)
        kind = kWheelDown;
    dispatch(kind);
}

// Also true in the frame of the release, because mPressOnBar is cleared one frame later at the
// earliest. With another type of controller installed the cast gives null and the answer is false.
bool isLeftHoldFromBar()
{
    if (!UIManager::hasInstance() || !InputManager::hasInstance() ||
        InputManager::getInstance()->getMouseDevice() == nullptr)
        return false;
    const auto* router = dynamic_cast<const UIPCController*>(UIManager::getInstance()->getController());
    const MouseDeviceSDL* mouse = InputManager::getInstance()->getMouseDevice();
    return router != nullptr && router->isPressOnBar() && (mouse->isLeftButtonDown() || mouse->isLeftButtonReleased());
}

void UIPCController::dispatch(int kind)
{
    // A tree unloaded by a widget's reaction waits for the end of the frame's
    // events too, so the walk below never meets a deleted widget.
    mManager->beginEventDrain();
    {
        ScopedLock lock(mManager->getLock());
        // While a widget holds the capture, the message goes to that widget's tree alone, and the
        // selection of other trees stays as it was.
        if (UIWidget* captured = mManager->getCapture()) {
            dispatchToWidget(kind, captured);
        } else {
            // The walk uses a copy but asks the live list again before each tree, since a reaction
            // to this message may have unloaded one further on. Such a tree is still allocated, as
            // the open drain defers its delete.
            const std::vector<UIWidget*> widgets = mManager->getTopLevelWidgets();
            for (UIWidget* widget : widgets)
                if (holds(mManager->getTopLevelWidgets(), widget) && widget->isShown())
                    dispatchToWidget(kind, widget);
        }
    }
    runPendingEvents();
    mManager->endEventDrain();
}

// Sends one message down a tree, children before their parent, and returns the results of
// processMessage combined by OR. The capture and top tests are made once at the start, so a widget
// that takes or drops the capture in its reaction does not change how the rest of this call treats
// it.
int UIPCController::dispatchToWidget(int kind, UIWidget* widget)
{
    const int message = kind & 0xFFFF;
    const bool key = message == kKeyPressed || message == kKeyHeld || message == kKeyReleased;
    const bool captured = widget == mManager->getCapture();
    const bool onTop = mManager->isOnTop(widget);
    int result = 0;

    // Keys reach every widget of the top trees, before the interactivity test:
    // there is no focus.
    if (key && (captured || (onTop && !widget->isFullyClipped())))
        result |= widget->processMessage(kind);
    // The descent ends here for a widget that is not interactive: its children receive neither
    // keys nor pointer messages.
    if (!widget->isInteractive())
        return result;

    // The black bars of the screen fit show nothing: a widget whose place
    // lies there (off the design area) is not drawn, so it takes no pointer.
    const bool pointed = RenderSystem::isOnWorkspace(mPointerPosition) && widget->hitTest(mPointerPosition);
    // The holder of the capture counts as hit wherever the pointer is, so a drag goes on outside
    // it, while its children must still be hit on their own. A key counts as a hit so that it
    // reaches the children. The widget itself had the key above, and the kinds tested below leave
    // keys out, so it is not handled twice.
    const bool hit = captured || (onTop && (key || pointed));
    if (hit) {
        if (!(captured && mManager->isExclusiveCapture())) {
            const std::vector<UIWidget*> children = widget->getChildren();
            for (UIWidget* child : children)
                result |= dispatchToWidget(kind, child);
        }
        // Happens once on entering: the selected flag keeps later frames from setting "onSelect"
        // again over a state such as "onPress".
        if (!key && !widget->isSelected()) {
            widget->setState("onSelect");
            widget->setSelected(true);
        }
        if (message == kLeftPressed || message == kLeftHeld || message == kLeftReleased || message == kWheelUp ||
            message == kWheelDown)
            result |= widget->processMessage(kind);
    } else if (widget->isSelected()) {
        widget->setState("onIdle");
        widget->setSelected(false);
    }

    // Tests pointed and not hit, because a captured widget counts as hit even when the press lies
    // outside it. The onTop value is from before the children reacted, so a window opened by this
    // press does not change the decision.
    if (widget->isHideOnOutsideClick() && onTop && widget->isModal() && message == kLeftPressed && !pointed)
        widget->hide();
    return result;
}

// Empties the queue one list at a time. Lists that the handlers add while it runs are taken in the
// same call, so a handler that queues its own list again on each run would keep the loop going.
void UIPCController::runPendingEvents()
{
    mManager->beginEventDrain();
    for (;;) {
        UIFunctionList* list = nullptr;
        {
            ScopedLock lock(mManager->getLock());
            std::deque<UIFunctionList*>& queue = mManager->getPendingEvents();
            if (queue.empty())
                break;
            list = queue.front();
            queue.pop_front();
        }
        // Runs after the lock's scope has ended, so loading threads can use the manager while a
        // handler works. The list still exists if the handler unloads its own tree, because the
        // drain begun above postpones that delete.
        list->run();
    }
    mManager->endEventDrain();
}

// ---- Pointer and click ----

namespace {

// The answer when there is no controller: a point so far away that widgets on the screen do not
// contain it.
const Vector2 kNowhere(-1.0e9f, -1.0e9f);

} // namespace

Vector2 UIManager::getPointerPosition() const
{
    return mController != nullptr ? mController->getPointerPosition() : kNowhere;
}

Vector2 UIManager::getPressPosition() const
{
    return mController != nullptr ? mController->getPressPosition() : kNowhere;
}

void UIManager::playClickSound()
{
    if (SoundManager::hasInstance())
        SoundManager::getInstance()->createAndPlay(mClickSoundName);
}

// ---- Commands ----

void UIManager::bindCommand(UIWidget* widget, const std::string& element, const std::string& slot,
                            const std::string& command)
{
    if (widget == nullptr || !LexBindedFunctionManager::hasInstance())
        return;
    // The element is looked up below the widget, so its children have to exist before events are
    // bound. A missing element or an unknown command binds nothing and reports nothing.
    UIWidget* target = widget->findChild(element);
    if (target == nullptr)
        return;
    // The function looks the command up whenever it runs: the widget may
    // outlive the command's owner.
    LexBindedFunction* function = LexBindedFunctionManager::getInstance()->bindFunction(command);
    if (function == nullptr)
        return;
    target->bindEvent(slot, function);
}

// Applies the operation to the first match in the order the trees were entered; a widget of the
// same name in a later tree is left alone, and an unknown name does nothing. The operation runs
// with mLock held, which onWidgetShown and getTopShownWidget then enter again.
template <class Operation>
void UIManager::applyToNamed(const std::string& name, Operation operation)
{
    ScopedLock lock(&mLock);
    const std::vector<UIWidget*> widgets = mTopLevelWidgets;
    for (UIWidget* root : widgets)
        if (UIWidget* widget = root->findChild(name)) {
            operation(widget);
            return;
        }
}

void UIManager::show(const std::string& name)
{
    applyToNamed(name, [](UIWidget* w) { w->show(); });
}

void UIManager::showForcibly(const std::string& name)
{
    applyToNamed(name, [](UIWidget* w) { w->showForcibly(); });
}

void UIManager::hide(const std::string& name)
{
    applyToNamed(name, [](UIWidget* w) { w->hide(); });
}

void UIManager::hideForcibly(const std::string& name)
{
    applyToNamed(name, [](UIWidget* w) { w->hideForcibly(); });
}

// ---- Layout loader ----

UIWidget* UIManager::createPlainWidget(LuaScript&, const std::string& id, UIWidget* parent)
{
    return ZK_NEW UIWidget(id, parent);
}

UIWidget* UIManager::createSprite(LuaScript& script, const std::string& id, UIWidget* parent)
{
    std::string image;
    std::string table;
    std::string package;
    script.getString("imagename", &image);
    script.getString("tablename", &table);
    if (!script.getString("package", &package))
        package = "default";
    FastSprite* sprite = nullptr;
    // Both names are needed to make a sprite. Otherwise the widget is built around null, a case
    // readSpriteProperties allows for.
    if (!image.empty() && !table.empty())
        sprite = SpriteManager<FastSprite>::getInstance()->create(image, table, package);
    return ZK_NEW UISprite(id, sprite, parent, true);
}

namespace {

// "@parent" followed by a path: the node of that path in the scene of the
// nearest ancestor scene widget that has it.
AE::ISceneNode* findInParentScene(const std::string& path, UIWidget* parent)
{
    // An ancestor scene that lacks the path does not end the search; the next scene widget above
    // is asked. The static_cast relies on type 7 being reported by UISceneNode widgets alone.
    for (UIWidget* ancestor = parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
        if (ancestor->getType() != 7)
            continue;
        AE::ISceneNode* scene = static_cast<UISceneNode*>(ancestor)->getNode();
        if (scene == nullptr)
            continue;
        if (AE::ISceneNode* node = scene->findByPath(path.c_str()))
            return node;
    }
    return nullptr;
}

} // namespace

// Sets *owned just for a scene loaded here. A node found through "@parent" belongs to the
// ancestor's scene, so the new widget must not treat it as its own. "@parent/door" loses its first
// 7 characters and "/door" is searched for. A failure is logged and returned as null.
AE::ISceneNode* UIManager::readSceneNode(LuaScript& script, UIWidget* parent, bool* owned)
{
    std::string scene;
    script.getString("scene", &scene);
    // "package" is read by the layouts' authors only: scenes come from "default".
    AE::ISceneNode* node = nullptr;
    *owned = false;
    if (scene.find("@parent") != std::string::npos) {
        node = findInParentScene(scene.size() > 7 ? scene.substr(7) : std::string(), parent);
    } else {
        node = AE::ISceneNode::loadScene(scene.c_str());
        *owned = node != nullptr;
    }
    if (node == nullptr)
        logMessage(formatString("ERROR: Can't load scene node from %s!", scene.c_str()));
    return node;
}

UIWidget* UIManager::createSceneNode(LuaScript& script, const std::string& id, UIWidget* parent)
{
    bool owned = false;
    AE::ISceneNode* node = readSceneNode(script, parent, &owned);
    Vector2 scale;
    if (!script.getVector2("scale", &scale))
        scale = Vector2(1.0f, 1.0f);
    auto* widget = ZK_NEW UISceneNode(id, node, parent, owned);
    widget->setScale(scale.x, scale.y);
    return widget;
}

UIWidget* UIManager::createParticleFX(LuaScript& script, const std::string& id, UIWidget* parent)
{
    std::string filename;
    if (!script.getString("filename", &filename))
        ZK_FATAL("Failed to read filename for UIParticleFX");
    ParticleFX* effect = ParticleSystem::getInstance()->createParticleFX(filename, true);
    return ZK_NEW UIParticleFX(id, effect, parent);
}

UIWidget* UIManager::createLabel(LuaScript&, const std::string& id, UIWidget* parent)
{
    return ZK_NEW UILabel(id, parent);
}

UIWidget* UIManager::createButton(LuaScript&, const std::string& id, UIWidget* parent)
{
    return ZK_NEW UIButton(id, parent);
}

UIWidget* UIManager::createCheckBox(LuaScript&, const std::string& id, UIWidget* parent)
{
    return ZK_NEW UICheckBox(id, parent);
}

UIWidget* UIManager::createSceneList(LuaScript& script, const std::string& id, UIWidget* parent)
{
    bool owned = false;
    AE::ISceneNode* node = readSceneNode(script, parent, &owned);
    std::string type;
    script.getString("type", &type);
    auto* list = ZK_NEW UISceneList(id, node, type == "book" ? UISceneList::kBook : UISceneList::kStrip, owned,
                                    parent);
    int scrolling = 0;
    if (script.getInt("scrolling", &scrolling))
        list->setScrollingFlags(scrolling);
    std::string orient;
    // With the key present, a value other than "hor" means vertical; without it the list keeps the
    // orientation it was constructed with.
    if (script.getString("orient", &orient))
        list->setVertical(orient != "hor");
    if (script.openTable("items")) {
        for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            if (!it->openIteratedTable())
                continue;
            std::string scene;
            std::string itemId;
            script.getString("scene", &scene);
            script.getString("id", &itemId);
            script.closeTable();
            // "/" names a node below the list's own scene.
            if (!scene.empty() && scene[0] == '/')
                list->addItem(ZK_NEW UISceneListItem(node->findByPath(scene.c_str()), itemId));
            else
                list->addItem(ZK_NEW UISceneListItem(scene, itemId));
        }
        script.closeTable();
    }
    return list;
}

// Builds the kinds that need nothing from the table at construction. The parent is set before
// createWidget reads the properties, as it is for the other creators, while the entry among the
// parent's children follows afterwards.
template <class Kind>
UIWidget* UIManager::createKind(LuaScript&, const std::string& id, UIWidget* parent)
{
    Kind* widget = ZK_NEW Kind(id, nullptr);
    widget->setParent(parent);
    return widget;
}

// Builds the widget described by the table now open in the script, and through readChilds
// everything below it. The order of the steps matters: children come before states and events,
// which look up their targets by name inside the widget, and the states come before the initial
// state, which picks one of them. The caption and the scroll area are made before the states for
// the same reason.
UIWidget* UIManager::createWidget(LuaScript& script, UIWidget* parent)
{
    // Lives until the function returns, so related layouts, instances and children created
    // meanwhile all count as deeper levels.
    LayoutDepth depth;

    // 1. Further layouts, each a top-level tree of its own, loaded first.
    readRelated(script);

    // 2-3.
    std::string id;
    if (!script.getString("id", &id))
        ZK_FATAL("Failed to read UI identity");
    std::string className;
    // Needed for an instance too. It does not choose what is created there, but it still decides
    // below whether a caption or a list's scroll area is read.
    if (!script.getString("class", &className))
        ZK_FATAL("Failed to read UI class name");

    // 4-5.
    UIWidget* widget = nullptr;
    std::string instance;
    script.getString("instance", &instance);
    if (!instance.empty() && instance[0] == '#') {
        // "#script:table": that table's tree, named and completed by this one.
        const size_t colon = instance.find(':');
        // For "#menu:main" the colon is at 5, so the script is the 4 characters "menu" and the
        // table is "main". Without a colon the table stays empty, which is fatal below.
        const std::string instanceScript = instance.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
        const std::string instanceTable = colon == std::string::npos ? std::string() : instance.substr(colon + 1);
        if (instanceScript.empty() || instanceTable.empty())
            ZK_FATAL("Bad url specified in UI");
        // The inner buildUI has finished a whole createWidget for the other table, including
        // addChild and its initial state. The keys of this table are therefore applied on top, and
        // the children read below join those the instance already has.
        widget = buildUI(instanceScript, instanceTable, parent, "default");
        widget->setName(id);
        widget->readProperties(script);
    } else {
        Creator creator = nullptr;
        for (const WidgetClass& kind : kClasses)
            if (className == kind.name) {
                creator = kind.creator;
                break;
            }
        if (creator == nullptr)
            ZK_FATAL(formatString("Unknown UI class %s of widget %s", className.c_str(), id.c_str()));
        widget = (this->*creator)(script, id, parent);
        // The creator already knows the parent, so a label's "sizeof" can look among the siblings
        // made earlier. The widget itself joins the parent's children afterwards.
        widget->readProperties(script);
        if (parent != nullptr)
            parent->addChild(widget);
    }

    // 6.
    readChilds(script, widget);
    // 7. Captions of buttons, check boxes and text edits; the scroll area of
    //    a list view.
    if (className == "UIButton" || className == "UICheckBox" || className == "UITextEdit")
        readCaption(script, widget);
    if (className == "UIListView")
        if (auto* list = dynamic_cast<UIListView*>(widget))
            readListScrollArea(script, list);
    // 8.
    readStates(script, widget);
    // 9.
    readEvents(script, widget);
    // 10. "components": nothing.
    // 11.
    widget->addDefaultHideStates();
    // 12.
    applyInitialState(script, widget);
    return widget;
}

void UIManager::readCaption(LuaScript& script, UIWidget* widget)
{
    int order = 0;
    // By default the caption goes behind the present children: with 3 of them the order is 3.
    if (!script.getInt("captionOrder", &order))
        order = static_cast<int>(widget->getChildren().size());
    UIWidget* found = widget->findChild("caption");
    UILabel* caption = nullptr;
    bool created = false;
    if (found == nullptr) {
        caption = ZK_NEW UILabel("caption", widget);
        created = true;
    } else if (found->getType() == 3) {
        caption = static_cast<UILabel*>(found);
    } else {
        logMessage(formatString("ERROR: the caption of widget '%s' is not a label", widget->getName().c_str()));
        return;
    }
    // These are defaults and have to come before readLabelProperties, so that "size", "halign",
    // "valign" and "wordWrap" in the table can replace them.
    caption->setSize(widget->getExtent());
    caption->setHAlign(1);
    caption->setVAlign(1);
    caption->setWordWrap(false);
    // The widget's own table carries its caption's text and font.
    readLabelProperties(caption, script);
    if (created) {
        caption->addDefaultIdleState();
        // A position that insertChild does not accept, reported by a nonzero result, puts the
        // caption at the end instead of losing it.
        if (widget->insertChild(caption, order) != 0)
            widget->addChild(caption);
    }
}

// Entries lacking either key are skipped. The related trees are entered before the tree that names
// them, so if that tree is shown on loading it lies above them. loadUI opens a script of its own,
// and the iteration here goes on undisturbed.
void UIManager::readRelated(LuaScript& script)
{
    if (!script.openTable("related"))
        return;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!it->openIteratedTable())
            continue;
        std::string filename;
        std::string id;
        script.getString("filename", &filename);
        script.getString("id", &id);
        script.closeTable();
        if (!filename.empty() && !id.empty())
            loadUI(filename, id, nullptr, "default");
    }
    script.closeTable();
}

void UIManager::readChilds(LuaScript& script, UIWidget* widget)
{
    if (!script.openTable("childs"))
        return;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!it->openIteratedTable())
            continue;
        // createWidget reads from whichever table is open, so the entry stays open during the call
        // and is closed before the iterator moves on. The result needs no storing, because
        // createWidget has added it to the parent.
        createWidget(script, widget);
        script.closeTable();
    }
    script.closeTable();
}

void UIManager::readEvents(LuaScript& script, UIWidget* widget)
{
    if (!script.openTable("events"))
        return;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!it->openIteratedTable())
            continue;
        std::string element;
        std::string slot;
        std::string command;
        script.getString("element", &element);
        script.getString("slot", &slot);
        script.getString("command", &command);
        script.closeTable();
        bindCommand(widget, element, slot, command);
    }
    script.closeTable();
}

void UIManager::readListScrollArea(LuaScript& script, UIListView* list)
{
    // A "childScrollArea" the layout holds already is taken as it is.
    if (auto* area = dynamic_cast<UIScrollArea*>(list->findChild("childScrollArea"))) {
        // The area is given the list's own table, so "size", "orientation" and "kinetic" written
        // on a list view describe its scroll area. The list takes its size from the area in
        // update.
        readScrollAreaProperties(area, script);
        list->setScrollArea(area);
        return;
    }
    auto* area = ZK_NEW UIScrollArea("childScrollArea", list);
    readScrollAreaProperties(area, script);
    area->addDefaultIdleState();
    // The area was made with the list as its parent, which is the case in which setScrollArea also
    // adds it as a child.
    list->setScrollArea(area);
}

void UIManager::readStates(LuaScript& script, UIWidget* widget)
{
    if (script.openTable("states")) {
        for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            if (!it->openIteratedTable())
                continue;
            std::string name;
            // The second table is opened just when the id was read, so the inner closeTable runs
            // exactly when there is a table to close.
            if (script.getString("id", &name) && script.openTable("propertyChanges")) {
                UIState* state = ZK_NEW UIState(name);
                for (LuaScript::Iterator change = script.begin(); change != script.end(); ++change) {
                    if (!change->openIteratedTable())
                        continue;
                    createState(script, widget, state);
                    script.closeTable();
                }
                script.closeTable();
                // Changes with a bad target or property are not added, so a state may end up
                // empty. It is then deleted here, and the widget gets no state of that name from
                // this entry.
                if (state->hasChanges())
                    widget->addState(name, state);
                else
                    delete state;
            }
            script.closeTable();
        }
        script.closeTable();
    }
    if (UIState* current = widget->getCurrentState())
        current->finish();
}

// Adds one property change to the state. The target is searched for below the holder, so a
// button's state can fade its caption. An entry with target "caption", property "transparency",
// value 0.5 and duration 2 becomes a float change on the caption's transparency member towards
// 0.5. A bad target or property is logged and left out, and the other changes of the state still
// count.
void UIManager::createState(LuaScript& script, UIWidget* holder, UIState* state)
{
    std::string targetName;
    std::string property;
    std::string transition;
    float duration = 0.0f;
    script.getString("target", &targetName);
    script.getString("property", &property);
    script.getString("transition", &transition);
    script.getFloat("duration", &duration);

    UIWidget* target = holder->findChild(targetName);
    if (target == nullptr) {
        logMessage(formatString("ERROR: UIManager::createState bad target widget specified '%s', widget '%s'",
                                targetName.c_str(), holder->getName().c_str()));
        return;
    }
    if (property == "transparency") {
        float value = 0.0f;
        script.getFloat("value", &value);
        state->addChange(
            ZK_NEW UIState::PropertyChange<float>(target, target->getTransparencyMember(), value, duration));
    } else if (property == "offset") {
        Vector2 value;
        script.getVector2("value", &value);
        state->addChange(ZK_NEW UIState::PropertyChange<Vector2>(target, target->getOffsetMember(), value, duration));
    } else if (property == "color") {
        Color value;
        script.getColor("value", &value);
        state->addChange(ZK_NEW UIState::PropertyChange<Color>(target, target->getColorMember(), value, duration));
    } else if (property == "scale" && target->getType() == 9) {
        Vector2 value;
        script.getVector2("value", &value);
        // The type test in the branch condition is what makes this cast valid.
        auto* sprite = static_cast<UISprite*>(target);
        state->addChange(ZK_NEW UIState::PropertyChange<Vector2>(target, sprite->getScaleMember(), value, duration));
    } else {
        // "scale" moves only a sprite widget's scale.
        logMessage(formatString("ERROR: UIManager::createState bad property change specified '%s', widget '%s'",
                                property.c_str(), holder->getName().c_str()));
    }
}

// A widget that is not interactive goes to "onDisable", and its "initialState" key is not looked
// at. An interactive one without the key keeps the state it has.
void UIManager::applyInitialState(LuaScript& script, UIWidget* widget)
{
    if (!widget->isInteractive()) {
        widget->setStateImmediately("onDisable");
        return;
    }
    std::string initialState;
    if (script.getString("initialState", &initialState))
        widget->setStateImmediately(initialState);
}

// An absent key mostly leaves the widget as it is, which lets an instance keep values from its own
// table. The custom client rectangle and the message return value are the exceptions: they are
// written each time, so an outer table without those keys resets them.
void UIManager::readWidgetProperties(UIWidget* widget, LuaScript& script)
{
    Vector2 position;
    if (script.getVector2("position", &position))
        widget->setPosition(position);
    bool flag = false;
    if (script.getBool("modal", &flag))
        widget->setModal(flag);
    float hideStateDuration = 0.0f;
    if (script.getFloat("hideStateDuration", &hideStateDuration)) {
        widget->setHideStateDuration(hideStateDuration);
        // Reaches the direct children that exist now, such as those of an instance. Children from
        // this table's "childs" are created later and do not get the value here.
        for (UIWidget* child : widget->getChildren())
            child->setHideStateDuration(hideStateDuration);
    }
    Rect rect;
    const bool customClientRect = script.getRect("customClientRect", &rect);
    widget->setCustomClientRect(customClientRect ? rect : Rect());
    widget->enableCustomClientRect(customClientRect);
    if (script.getBool("enabled", &flag))
        widget->setEnabled(flag);
    if (script.getBool("notSelecting", &flag))
        widget->setSelectable(!flag);
    // "tabOrder", "hotkey", "defaultChildTabOrder" and "tabNavigation" have no effect.
    int returnValue = 0;
    script.getInt("processMessageReturnValue", &returnValue);
    widget->setProcessMessageReturnValue(returnValue);
    // These two keys write the same switch and rectangle as "customClientRect" and win over it by
    // coming later. "customContentRect" alone sets the rectangle but leaves it switched off.
    if (script.getBool("enableCustomContentRect", &flag))
        widget->enableCustomClientRect(flag);
    if (script.getRect("customContentRect", &rect))
        widget->setCustomClientRect(rect);
    if (script.getBool("hideWidgetOnOutsideClick", &flag))
        widget->setHideOnOutsideClick(flag);
}

void UIManager::readSpriteProperties(UISprite* widget, LuaScript& script)
{
    FastSprite* sprite = widget->getSprite();
    Vector2 size;
    // Without the key the sprite's present size is used, so the widget covers its image. A missing
    // "scale" is different: it goes back to (1, 1), even on an instance that had another scale.
    if (!script.getVector2("size", &size))
        size = sprite != nullptr ? sprite->getSize() : Vector2(0.0f, 0.0f);
    if (sprite != nullptr) {
        Color color;
        if (script.getColor("color", &color))
            sprite->setColor(color);
    }
    Vector2 scale;
    if (!script.getVector2("scale", &scale))
        scale = Vector2(1.0f, 1.0f);
    // A widget without a sprite keeps only the widget's side of the keys.
    if (sprite != nullptr) {
        sprite->setSize(size);
        sprite->setScale(scale);
    }
    widget->setSize(size);
    widget->setScale(scale);
}

// The order decides which key wins. The preset comes first, so single keys such as "halign",
// "font" or "color" replace parts of it, and "sizeof" comes after "size" and overrides it when the
// named widget is found.
void UIManager::readLabelProperties(UILabel* label, LuaScript& script)
{
    UIFontManager* fonts = UIFontManager::hasInstance() ? UIFontManager::getInstance() : nullptr;
    std::string text;
    if (script.getString("fontPreset", &text) && fonts != nullptr) {
        const size_t colon = text.find(':');
        FontPreset preset;
        // "menu:title" reads table "title" of script "menu". Text without a colon is ignored, and
        // the label keeps its settings.
        if (colon != std::string::npos &&
            fonts->loadFontPreset(text.substr(0, colon), text.substr(colon + 1), &preset) == 0) {
            label->setFontPreset(preset);
            // Gives back the reference that came with the preset. A font loaded just now goes from
            // 1 to 2 in setFontPreset and returns to 1 here, which is the label's own.
            fonts->releaseFont(preset.font);
        }
    }
    if (script.getString("text", &text))
        label->setText(text);
    Vector2 size;
    if (script.getVector2("size", &size))
        label->setSize(size);
    int align = 0;
    if (script.getInt("halign", &align))
        label->setHAlign(align);
    if (script.getInt("valign", &align))
        label->setVAlign(align);
    // The search starts at the parent, so a sibling has to stand earlier in "childs" to be found.
    // If it is not found, the size stays.
    if (script.getString("sizeof", &text) && label->getParent() != nullptr)
        if (UIWidget* other = label->getParent()->findChild(text))
            label->setSize(other->getExtent());
    bool flag = false;
    if (script.getBool("wordWrap", &flag))
        label->setWordWrap(flag);
    if (fonts != nullptr) {
        // setFont takes over the reference from getFont, so none is given back here. The system
        // font is used just when neither the preset nor earlier settings left the label with a
        // font.
        if (script.getString("font", &text))
            label->setFont(fonts->getFont(text));
        else if (label->getFont() == nullptr)
            label->setFont(fonts->getFont("system_font_fnt"));
    }
    float coefficient = 0.0f;
    if (script.getFloat("xcoeff", &coefficient))
        label->setXCoeff(coefficient);
    if (script.getFloat("ycoeff", &coefficient))
        label->setYCoeff(coefficient);
    if (script.getBool("pixelPrecision", &flag))
        label->setPixelPrecision(flag);
    Color color;
    if (script.getColor("color", &color))
        label->setTextColor(color);
}

void UIManager::readCheckBoxProperties(UICheckBox* box, LuaScript& script)
{
    std::string thumb;
    if (script.getString("thumb", &thumb))
        box->setCheckName(thumb);
}

void UIManager::readProgressBarProperties(UIProgressBar* bar, LuaScript& script)
{
    // Reused for both name keys. A setter is called just after its own key was read, so a value
    // left over from the previous key is never passed on.
    std::string name;
    if (script.getString("bar", &name))
        bar->setFillName(name);
    Vector2 offsets;
    if (script.getVector2("lrOffsets", &offsets))
        bar->setLROffsets(offsets);
    if (script.getString("thumb", &name))
        bar->setThumbName(name);
    int orientation = 0;
    if (script.getInt("orientation", &orientation))
        bar->setOrientation(orientation);
    bool flag = false;
    if (script.getBool("kinetic", &flag))
        bar->setKinetic(flag);
    float number = 0.0f;
    if (script.getFloat("kineticSpeed", &number))
        bar->setKineticSpeed(number);
    if (script.getFloat("step", &number))
        bar->setStep(number);
    if (script.getBool("locked", &flag))
        bar->setLocked(flag);
}

void UIManager::readScrollAreaProperties(UIScrollArea* area, LuaScript& script)
{
    std::string text;
    if (script.getString("progressBar", &text))
        area->setProgressBarName(text);
    Vector2 size;
    if (script.getVector2("size", &size))
        area->setViewSize(size);
    // Vertical unless the layout says "hor".
    area->setHorizontal(false);
    // Because of the reset above, an existing "childScrollArea" turns vertical too when the list's
    // table has no "orientation".
    if (script.getString("orientation", &text))
        area->setHorizontal(text == "hor");
    bool flag = false;
    if (script.getBool("kinetic", &flag))
        area->setKinetic(flag);
    float speed = 0.0f;
    if (script.getFloat("kineticSpeed", &speed))
        area->setKineticSpeed(speed);
}

void UIManager::readListViewProperties(UIListView* list, LuaScript& script)
{
    std::string text;
    // With the key present, the list keeps its former preset if the text has no colon or the
    // preset fails to load; the centred system font applies just when the key is absent. In both
    // cases setFontPreset takes over the reference, so unlike in readLabelProperties nothing is
    // released here.
    if (script.getString("fontPreset", &text)) {
        const size_t colon = text.find(':');
        FontPreset preset;
        if (colon != std::string::npos &&
            UIFontManager::getInstance()->loadFontPreset(text.substr(0, colon), text.substr(colon + 1), &preset) == 0)
            list->setFontPreset(preset);
    } else {
        FontPreset preset;
        preset.hAlign = 1;
        preset.vAlign = 1;
        preset.font = UIFontManager::getInstance()->getFont("system_font_fnt");
        list->setFontPreset(preset);
    }
    std::string image;
    std::string table;
    script.getString("selectionImagename", &image);
    script.getString("selectionTablename", &table);
    // Both names are required. The list becomes the sprite's owner and gives it back to the same
    // sprite manager when it is replaced.
    if (!image.empty() && !table.empty())
        list->setSelectionSprite(SpriteManager<Sprite>::getInstance()->create(image, table, "default"));
    float height = 0.0f;
    if (script.getFloat("lineHeight", &height))
        list->setLineHeight(height);
}

void UIManager::readTextEditProperties(UITextEdit* edit, LuaScript& script)
{
    int length = 0;
    if (script.getInt("maxLength", &length))
        edit->setMaxLength(length);
    bool flag = false;
    if (script.getBool("filterSpecialCharacters", &flag))
        edit->setFilterSpecialCharacters(flag);
}

} // namespace ZK
