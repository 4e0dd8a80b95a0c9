/*
 * Tests the UI manager through its public calls. Tests of drawing, release, unloading, commands
 * and capture build widget trees by hand; their widgets write to one shared log, which the test
 * clears and then compares to prove the order of calls. The layout tests write Lua text to a
 * temporary media root, register its location with the file system and load a table from it. The
 * manager puts its commands into the registry while it is being made, so file system and registry
 * must exist before it and go after it. Layouts that must end the program run in a child process,
 * judged by exit code and message.
 */
#include "ui/ui_manager.h"

#include "file_system.h"
#include "lex_binder.h"
#include "support/fatal_answer.h"
#include "support/media_root.h"
#include "ui/ui_widget.h"
#include "recording_widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZK::UIState;
using ZK::UIWidget;
using ZK::Vector2;

using ZKTest::RecordingWidget;

// Gives w an "onIdle" state that sets its transparency to 1 and an "onHide" state that sets it to
// 0. Both change w itself, so the commands test can read the effect of a show or hide from w
// alone. The states are handed over to w; nothing here deletes them.
void addShowAndHideStates(UIWidget* w)
{
    auto* idle = new UIState("onIdle");
    idle->addChange(new UIState::PropertyChange<float>(w, w->getTransparencyMember(), 1.0f, 0.0f));
    w->addState("onIdle", idle);
    auto* hide = new UIState("onHide");
    hide->addChange(new UIState::PropertyChange<float>(w, w->getTransparencyMember(), 0.0f, 0.0f));
    w->addState("onHide", hide);
}

// A media root for layouts, the file system, the command registry and the manager.
class UIManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFileSystem = std::make_unique<ZK::FileSystem>();
        mCommands = std::make_unique<ZK::LexBindedFunctionManager>();
        // Made last, because its constructor registers commands such as "show" and "hideForcibly"
        // in the registry.
        mManager = std::make_unique<ZK::UIManager>();
    }
    // Runs in the reverse order of SetUp, as the manager takes its commands out of the registry
    // when it goes. The explicit resets also matter for mLog: it is declared last and so would be
    // destroyed first, while a widget deleted along with the manager still writes to it.
    void TearDown() override
    {
        mManager.reset();
        mCommands.reset();
        mFileSystem.reset();
    }

    // Writes a layout script "<id>" (resource id) in package "default".
    void layout(const std::string& id, const std::string& text)
    {
        mRoot.write(id + ".lua", text);
        // For "screen_ui" this maps the id to "/screen_ui.lua", the file just written. One script
        // may hold several tables, which load() then picks by name.
        mFileSystem->setFileLocation(id, "/" + id + ".lua", "default");
    }
    // Needs an earlier layout() call for the same id, since both use the package "default". An id
    // without a location is fatal, as the "no_such_ui" case at the end shows.
    UIWidget* load(const std::string& id, const std::string& table)
    {
        return mManager->loadUI(id, table, nullptr, "default");
    }
    // Makes a root without a parent and registers it as a top-level tree. The release test relies
    // on such a tree being drawn without a show() call.
    UIWidget* tree(const std::string& name)
    {
        auto* root = new RecordingWidget(name, nullptr, &mLog);
        mManager->addTopLevelWidget(root);
        return root;
    }

    // Declared first, so it is destroyed last and the layout files stay in place as long as the
    // other members live.
    ZKTest::TempMediaRoot mRoot;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
    std::unique_ptr<ZK::LexBindedFunctionManager> mCommands;
    std::unique_ptr<ZK::UIManager> mManager;
    // Shared by the recording widgets through a pointer. A draw writes "A" before the children and
    // "A/after" behind them; updates and deletions write "update A" and "delete A".
    std::vector<std::string> mLog;
};

TEST_F(UIManagerTest, LastShownIsDrawnLastAndModalCoversWhatLiesBelow)
{
    UIWidget* a = tree("A");
    // Passing the parent is enough to attach the child: there is no addChild call, yet the log
    // below shows a1 drawn inside A.
    UIWidget* aChild = new RecordingWidget("a1", a, &mLog);
    UIWidget* b = tree("B");
    a->show();
    b->show();
    mManager->render();
    // The entries of a1 lie between "A" and "A/after", so a tree is finished before the next one
    // starts. B was shown last and comes last.
    EXPECT_EQ(mLog, (std::vector<std::string>{"A", "a1", "a1/after", "A/after", "B", "B/after"}));
    EXPECT_TRUE(mManager->isOnTop(b));
    EXPECT_FALSE(mManager->isOnTop(a));
    EXPECT_FALSE(mManager->isOnTop(aChild));
    b->setModal(false);
    // B is still drawn above A, but since it is no longer modal it does not cover the trees below,
    // and even a child of A counts as on top.
    EXPECT_TRUE(mManager->isOnTop(aChild));

    // Showing A again moves it on top; the marks were cleared after the pass.
    a->show();
    mLog.clear();
    mManager->render();
    EXPECT_EQ(mLog, (std::vector<std::string>{"B", "B/after", "A", "a1", "a1/after", "A/after"}));
    EXPECT_EQ(mManager->getTopShownWidget(), a);

    // A widget added twice is held once.
    mManager->addTopLevelWidget(a);
    // A and B make two; a second entry for A would give three.
    EXPECT_EQ(mManager->getTopLevelWidgets().size(), 2u);
}

TEST_F(UIManagerTest, ReleasedTreeGoesInTheNextUpdateAfterItsUpdatePass)
{
    UIWidget* a = tree("A");
    UIWidget* child = new RecordingWidget("a1", a, &mLog);
    tree("B");
    // Gives the child a z-order entry of its own beside that of its tree. Together with the
    // capture below, this leaves two references to a widget that is about to be deleted, and both
    // must be gone after the update.
    mManager->onWidgetShown(child);
    mManager->setCapture(child);
    a->release();
    // The release shows at once in this flag, although the tree lives until the next update.
    EXPECT_FALSE(a->isInteractive());
    mLog.clear();
    mManager->update();
    // The released tree still gets its full update pass, child included, and the deletions follow
    // only after B has had its turn. Deleting during the pass would put "delete A" ahead of
    // "update B".
    EXPECT_EQ(mLog, (std::vector<std::string>{"update A", "update a1", "update B", "delete A", "delete a1"}));
    EXPECT_EQ(mManager->getTopLevelWidgets().size(), 1u);
    // The captured widget was a1, not the released root, so the capture has to be dropped for a
    // descendant too.
    EXPECT_EQ(mManager->getCapture(), nullptr);
    // The child shown by name left the z-order with its tree.
    mLog.clear();
    mManager->render();
    EXPECT_EQ(mLog, (std::vector<std::string>{"B", "B/after"}));
}

TEST_F(UIManagerTest, UnloadingTreesAndWidgetsInsideThem)
{
    // Null is accepted and gives 1, the same result as for a widget inside a tree below. Unloading
    // a top-level tree gives 0.
    EXPECT_EQ(mManager->unloadUI(nullptr), 1);

    UIWidget* a = tree("A");
    UIWidget* child = new RecordingWidget("a1", a, &mLog);
    new RecordingWidget("a2", child, &mLog);
    UIWidget* b = tree("B");
    UIWidget* shownByName = new RecordingWidget("b1", b, &mLog);
    // Puts the grandchild a2 into the z-order by itself. Unloading its parent a1 must then remove
    // an entry that belongs to neither a1 nor the root.
    mManager->onWidgetShown(mManager->findWidget("a2"));

    // A widget inside a tree leaves its parent and the z-order.
    EXPECT_EQ(mManager->unloadUI(child), 1);
    EXPECT_TRUE(a->getChildren().empty());
    mLog.clear();
    mManager->render();
    // Neither a1 nor a2 is drawn any more. b1 appears once, inside B, because it has no z-order
    // entry of its own yet.
    EXPECT_EQ(mLog, (std::vector<std::string>{"A", "A/after", "B", "b1", "b1/after", "B/after"}));

    // A tree whose child was shown by name.
    mManager->show("b1");
    // Showing by name puts the nested widget itself on top, so B and b1 now hold separate entries.
    // Unloading B has to clear both, or the next render would still reach b1.
    EXPECT_EQ(mManager->getZOrder().back(), shownByName);
    EXPECT_EQ(mManager->unloadUI(b), 0);
    mLog.clear();
    mManager->render();
    EXPECT_EQ(mLog, (std::vector<std::string>{"A", "A/after"}));
    EXPECT_EQ(mManager->getTopLevelWidgets(), (std::vector<UIWidget*>{a}));
}

// Both trees hold a widget called "Panel". The lookup takes the one in the tree added first, so
// panel2 must stay untouched throughout.
TEST_F(UIManagerTest, CommandsActOnTheFirstTreeHoldingTheName)
{
    UIWidget* first = tree("first");
    UIWidget* panel1 = new RecordingWidget("Panel", first, &mLog);
    UIWidget* second = tree("second");
    UIWidget* panel2 = new RecordingWidget("Panel", second, &mLog);
    addShowAndHideStates(panel1);
    addShowAndHideStates(panel2);
    // Both panels start hidden; otherwise a show that wrongly reached panel2 could not be told
    // from its starting state.
    panel1->hideForcibly();
    panel2->hideForcibly();

    // The text before the colon names the command and the text after it is the argument. The bound
    // object belongs to the caller, hence the unique_ptr, unlike the pointer findFunction()
    // returns, which stays with the registry.
    std::unique_ptr<ZK::ILexBinder> showPanel(mCommands->bindCommand("show:Panel"));
    ASSERT_NE(showPanel, nullptr);
    showPanel->call();
    EXPECT_TRUE(panel1->isShown());
    EXPECT_FALSE(panel2->isShown());
    EXPECT_EQ(mManager->getZOrder().back(), panel1);

    std::unique_ptr<ZK::ILexBinder> hidePanel(mCommands->bindCommand("hideForcibly:Panel"));
    hidePanel->call();
    EXPECT_FALSE(panel1->isShown());
    // No update runs between the command and this check, so the forced hide must have reached its
    // final value within the call.
    EXPECT_EQ(panel1->getTransparency(), 0.0f);

    // Without a colon there is no widget name. This call and the show of an unknown name below
    // must both pass without a crash and leave panel1 hidden.
    std::unique_ptr<ZK::ILexBinder> showNothing(mCommands->bindCommand("showForcibly"));
    showNothing->call();
    mManager->show("missing");
    EXPECT_FALSE(panel1->isShown());

    addShowAndHideStates(first);
    addShowAndHideStates(second);
    first->showForcibly();
    second->showForcibly();
    mManager->hideAllForcibly();
    EXPECT_FALSE(first->isShown());
    EXPECT_FALSE(second->isShown());
    // With both roots hidden there is no shown widget left, which is reported as null.
    EXPECT_EQ(mManager->getTopShownWidget(), nullptr);
}

TEST_F(UIManagerTest, CommandsGoWithTheirManager)
{
    // The registry outlives the manager here, so a command left behind would point to a deleted
    // owner.
    mManager.reset();
    EXPECT_EQ(mCommands->findFunction("show"), nullptr);
    mManager = std::make_unique<ZK::UIManager>();
    EXPECT_NE(mCommands->findFunction("hideForcibly"), nullptr);
    {
        // A second manager neither takes nor removes the first one's commands.
        ZK::UIManager other;
    }
    // The cast gives null both for a missing command and for a binder of another type, so the
    // assertion below covers either case. The owner then tells whose command it is after the
    // second manager has come and gone.
    auto* binder = dynamic_cast<ZK::LexBinder1<ZK::UIManager>*>(mCommands->findFunction("show"));
    ASSERT_NE(binder, nullptr);
    EXPECT_EQ(binder->getOwner(), mManager.get());
}

// An ordinary capture goes to the first who asks: while a holds it, b can neither take nor release
// it. An exclusive capture by b does replace a, and b's own release then leaves no holder.
TEST_F(UIManagerTest, CaptureCalls)
{
    UIWidget* a = tree("A");
    UIWidget* b = tree("B");
    EXPECT_TRUE(mManager->setCapture(a));
    EXPECT_FALSE(mManager->isExclusiveCapture());
    EXPECT_FALSE(mManager->setCapture(b));
    EXPECT_FALSE(mManager->releaseCapture(b));
    EXPECT_TRUE(mManager->setExclusiveCapture(b, true));
    EXPECT_EQ(mManager->getCapture(), b);
    EXPECT_TRUE(mManager->releaseCapture(b));
    EXPECT_EQ(mManager->getCapture(), nullptr);
    EXPECT_NE(dynamic_cast<ZK::UIPCController*>(mManager->getController()), nullptr);
}

// ---- Layouts ----

TEST_F(UIManagerTest, LoadedRootWithShowingInitialStateIsInTheZOrder)
{
    // Three cases in one script: the root has an initial state that shows it, child b has an
    // "onIdle" of its own while child a has none, and Hidden names no initial state at all.
    layout("screen_ui", R"(
        Screen = { id = "screen", class = "UIWidget", position = {10, 20}, initialState = "onIdle",
          states = { { id = "onIdle", propertyChanges = {
            { target = "screen", property = "transparency", value = 1, duration = 0.5 } } } },
          childs = {
            { id = "a", class = "UIWidget", position = {1, 2} },
            { id = "b", class = "UIWidget",
              states = { { id = "onIdle", propertyChanges = { { target = "b", property = "offset", value = {3, 4} } } } } },
          } }
        Hidden = { id = "hidden", class = "UIWidget" }
    )");
    UIWidget* screen = load("screen_ui", "Screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getName(), "screen");
    EXPECT_EQ(screen->getPosition(), Vector2(10, 20));
    EXPECT_TRUE(screen->isShown());
    // The change has a duration of 0.5, yet the value is final straight after the load, with no
    // update in between.
    EXPECT_EQ(screen->getTransparency(), 1.0f);
    EXPECT_EQ(mManager->getZOrder(), (std::vector<UIWidget*>{screen}));
    ASSERT_EQ(screen->getChildren().size(), 2u);
    UIWidget* a = screen->getChildren()[0];
    UIWidget* b = screen->getChildren()[1];
    EXPECT_EQ(a->getName(), "a");
    // The parent's position is added to the child's: 10 + 1 and 20 + 2.
    EXPECT_EQ(a->getAbsolutePosition(), Vector2(11, 22));
    // "onIdle" reached both; only b has such a state of its own.
    EXPECT_FALSE(a->isShown());
    EXPECT_EQ(a->getTransparency(), 0.0f);
    // The "onIdle" of b changes just its offset, so being shown follows from the state entered and
    // not from a transparency value.
    EXPECT_TRUE(b->isShown());
    EXPECT_EQ(b->getOffset(), Vector2(3, 4));

    UIWidget* hidden = load("screen_ui", "Hidden");
    EXPECT_FALSE(hidden->isShown());
    // The hidden root is registered as a second top-level tree but gets no z-order entry, so that
    // count stays at 1.
    EXPECT_EQ(mManager->getZOrder().size(), 1u);
    EXPECT_EQ(mManager->getTopLevelWidgets().size(), 2u);
}

TEST_F(UIManagerTest, CommonKeys)
{
    // Flags are numbers here. Plain gives them as Lua booleans, which are ignored, so its "modal =
    // false" leaves the default of modal; Keys gives 0 and 1, which take effect.
    layout("keys_ui", R"(
        Plain = { id = "plain", class = "UIWidget", modal = false, notSelecting = true, enabled = true }
        Keys = { id = "keys", class = "UIWidget", modal = 0, notSelecting = 1, processMessageReturnValue = 7,
                 customClientRect = {1, 2, 3, 4}, hideWidgetOnOutsideClick = 1, tabOrder = 3 }
        Override = { id = "override", class = "UIWidget", customClientRect = {1, 2, 3, 4},
                     enableCustomContentRect = 0, customContentRect = {5, 6, 7, 8} }
    )");
    UIWidget* plain = load("keys_ui", "Plain");
    EXPECT_TRUE(plain->isModal()) << "a Lua boolean counts as absent";
    EXPECT_TRUE(plain->isSelectable());
    EXPECT_FALSE(plain->isCustomClientRectOn());

    UIWidget* keys = load("keys_ui", "Keys");
    EXPECT_FALSE(keys->isModal());
    EXPECT_FALSE(keys->isSelectable());
    EXPECT_EQ(keys->getProcessMessageReturnValue(), 7);
    EXPECT_EQ(keys->processMessage(1), 7);
    EXPECT_TRUE(keys->isCustomClientRectOn());
    EXPECT_EQ(keys->getCustomClientRect(), ZK::Rect(1, 2, 3, 4));
    EXPECT_TRUE(keys->isHideOnOutsideClick());

    UIWidget* over = load("keys_ui", "Override");
    // Override sets the rectangle under both names. The later reading wins: customContentRect
    // replaces {1, 2, 3, 4} with {5, 6, 7, 8}, and enableCustomContentRect = 0 switches off what
    // customClientRect had switched on.
    EXPECT_FALSE(over->isCustomClientRectOn());
    EXPECT_EQ(over->getCustomClientRect(), ZK::Rect(5, 6, 7, 8));
}

TEST_F(UIManagerTest, InstanceTakesTheTableOfAnotherLayoutAndCompletesIt)
{
    // The table to be reused. Its position is overridden by the instance below, its "modal = 0" is
    // not, and its child "inner" must come along.
    layout("panel_ui", R"(
        Panel = { id = "panel", class = "UIWidget", position = {1, 2}, modal = 0,
                  childs = { { id = "inner", class = "UIWidget" } } }
    )");
    // An instance is written as "#script:table". The entry "byClass" names the same table without
    // the "#" and so must come out as a plain widget with no children.
    layout("screen_ui", R"(
        Screen = { id = "screen", class = "UIWidget", childs = {
          { id = "box", class = "UIWidget", instance = "#panel_ui:Panel", position = {5, 6},
            childs = { { id = "extra", class = "UIWidget" } },
            states = { { id = "onIdle", propertyChanges = { { target = "inner", property = "offset", value = {7, 8} } } } },
            initialState = "onIdle" },
          { id = "byClass", class = "UIWidget", instance = "panel_ui:Panel" } } }
        Root = { id = "root", class = "UIWidget", instance = "#panel_ui:Panel" }
    )");
    UIWidget* screen = load("screen_ui", "Screen");
    ASSERT_EQ(screen->getChildren().size(), 2u);
    UIWidget* box = screen->getChildren()[0];
    EXPECT_EQ(box->getName(), "box");
    EXPECT_EQ(box->getParent(), screen);
    EXPECT_EQ(box->getPosition(), Vector2(5, 6));
    EXPECT_FALSE(box->isModal()) << "the instance's own keys stay unless this table overrides them";
    // The instance's own child comes first and the child from this table is appended, so "inner"
    // is at index 0 and "extra" at index 1.
    ASSERT_EQ(box->getChildren().size(), 2u);
    EXPECT_EQ(box->getChildren()[0]->getName(), "inner");
    EXPECT_EQ(box->getChildren()[1]->getName(), "extra");
    EXPECT_NE(box->getState("onIdle"), nullptr);
    EXPECT_EQ(box->getCurrentStateName(), "onHide") << "the screen without an initial state hides its subtree";
    // The state belongs to box but targets a child that came with the instance, so states must be
    // read once those children exist. The offset remains although box has since gone to "onHide".
    EXPECT_EQ(box->findChild("inner")->getOffset(), Vector2(7, 8));
    // Without "#" the class decides.
    EXPECT_TRUE(screen->getChildren()[1]->getChildren().empty());
    // The widget took the name "box", so nothing can be found under the name used in the
    // instance's own table.
    EXPECT_EQ(mManager->findWidget("panel"), nullptr);

    // An instance as the root of a load is registered once.
    UIWidget* root = load("screen_ui", "Root");
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(mManager->getTopLevelWidgets(), (std::vector<UIWidget*>{screen, root}));
}

TEST_F(UIManagerTest, RelatedLayoutsLoadFirstAsTreesOfTheirOwn)
{
    layout("dialog_ui", R"(
        Dialog = { id = "dialog", class = "UIWidget" }
        Other = { id = "other", class = "UIWidget" }
    )");
    // The second related entry has no id and the third is no table; both are skipped and do not
    // stop the entry after them from loading.
    layout("screen_ui", R"(
        Screen = { id = "screen", class = "UIWidget", related = {
          { filename = "dialog_ui", id = "Dialog" }, { filename = "dialog_ui" }, "skipped",
          { filename = "dialog_ui", id = "Other" } } }
    )");
    UIWidget* screen = load("screen_ui", "Screen");
    const auto& trees = mManager->getTopLevelWidgets();
    // Two valid related entries plus the screen itself make three trees. The screen is last
    // because it is registered after its related layouts.
    ASSERT_EQ(trees.size(), 3u);
    EXPECT_EQ(trees[0]->getName(), "dialog");
    EXPECT_EQ(trees[1]->getName(), "other");
    EXPECT_EQ(trees[2], screen);
    EXPECT_TRUE(screen->getChildren().empty());
}

TEST_F(UIManagerTest, StatesKeepOnlyValidChanges)
{
    // State "bad" holds three changes that are all refused, "mixed" holds one good change beside
    // two bad ones, the third state has no id and "empty" has no changes.
    layout("states_ui", R"(
        W = { id = "w", class = "UIWidget", childs = { { id = "c", class = "UIWidget" } },
          states = {
            { id = "bad", propertyChanges = {
                { target = "nobody", property = "transparency", value = 1 },
                { target = "w", property = "scale", value = {2, 2} },
                { target = "w", property = "size", value = {2, 2} } } },
            { id = "mixed", propertyChanges = {
                { target = "c", property = "color", value = {10, 20, 30, 40}, duration = 1, transition = "linear" },
                { target = "", property = "offset", value = {1, 1} }, "not a table" } },
            { propertyChanges = { { target = "w", property = "transparency", value = 0.5 } } },
            { id = "empty" },
          } }
    )");
    UIWidget* w = load("states_ui", "W");
    // A state left without a valid change is not added at all, just like one that lists none.
    EXPECT_EQ(w->getState("bad"), nullptr);
    EXPECT_EQ(w->getState("empty"), nullptr);
    ASSERT_NE(w->getState("mixed"), nullptr);
    ASSERT_EQ(w->getState("mixed")->getChanges().size(), 1u);
    EXPECT_EQ(w->getState("mixed")->getChanges()[0]->getOwner(), w->findChild("c"));
    // W names no initial state, yet the child already has the colour from "mixed" after the load:
    // reading a state leaves its values on the targets.
    EXPECT_EQ(w->findChild("c")->getColor(), ZK::Color(10, 20, 30, 40));
    EXPECT_EQ(w->getTransparency(), 0.0f) << "the default hide state comes last";
}

TEST_F(UIManagerTest, DisabledWidgetEndsInItsDisableState)
{
    // The table asks for two things at once: "onIdle" as the initial state and a disabled widget.
    // The order of the states in the list does not decide; disabling comes last and wins.
    layout("disabled_ui", R"(
        W = { id = "w", class = "UIWidget", enabled = 0, initialState = "onIdle",
          states = {
            { id = "onDisable", propertyChanges = { { target = "w", property = "transparency", value = 0.5 } } },
            { id = "onIdle", propertyChanges = { { target = "w", property = "transparency", value = 1 } } } } }
    )");
    UIWidget* w = load("disabled_ui", "W");
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(w->getCurrentStateName(), "onDisable");
    EXPECT_FLOAT_EQ(w->getTransparency(), 0.5f);
    // "onDisable" counts as shown, unlike "onHide".
    EXPECT_TRUE(w->isShown());
    // The layout defines no hide state, so this one was supplied by default.
    EXPECT_NE(w->getState("onHide"), nullptr);
}

TEST_F(UIManagerTest, HideStateDurationReachesOnlyTheChildrenThatExistWhenRead)
{
    // In Own, "early" comes with the instance and exists when hideStateDuration is read, while
    // "late" is made from Own's list of children afterwards. Default has no "onHide" of its own,
    // which opens a second way for the duration to reach a child.
    layout("duration_ui", R"(
        Panel = { id = "panel", class = "UIWidget", childs = { { id = "early", class = "UIWidget" } } }
        Own = { id = "own", class = "UIWidget", instance = "#duration_ui:Panel", hideStateDuration = 1.5,
          childs = { { id = "late", class = "UIWidget" } },
          states = { { id = "onHide", propertyChanges = { { target = "own", property = "transparency", value = 0 } } } } }
        Default = { id = "default", class = "UIWidget", hideStateDuration = 1.5,
          childs = { { id = "late", class = "UIWidget" } } }
    )");
    UIWidget* own = load("duration_ui", "Own");
    EXPECT_FLOAT_EQ(own->getHideStateDuration(), 1.5f);
    EXPECT_FLOAT_EQ(own->findChild("early")->getHideStateDuration(), 1.5f);
    // Made too late to receive 1.5, so it keeps the default of 0.25, and its hide change was built
    // with that value.
    EXPECT_FLOAT_EQ(own->findChild("late")->getHideStateDuration(), 0.25f);
    EXPECT_FLOAT_EQ(own->findChild("late")->getState("onHide")->getChanges()[0]->getDuration(), 0.25f);

    // Without an "onHide" of its own the widget passes its duration on to
    // every child (whose own hide state was made already).
    UIWidget* byDefault = load("duration_ui", "Default");
    EXPECT_FLOAT_EQ(byDefault->findChild("late")->getHideStateDuration(), 1.5f);
    // The field and the state differ here: the child's change was built with 0.25 before the
    // parent handed down 1.5, and the later value does not rewrite it.
    EXPECT_FLOAT_EQ(byDefault->findChild("late")->getState("onHide")->getChanges()[0]->getDuration(), 0.25f);
    EXPECT_FLOAT_EQ(byDefault->getState("onHide")->getChanges()[0]->getDuration(), 1.5f);
}

// ---- Fatal layout errors ----

using UIManagerDeathTest = UIManagerTest;

// GoogleTest runs suites whose name ends in DeathTest ahead of the others, which is why the
// fixture has this second name.
TEST_F(UIManagerDeathTest, LayoutsThatLeaveNoTreeAreFatal)
{
    // Apart from the first two, the entries fail in the address of an instance, in the class name
    // or by endless nesting. Itself names itself as its instance and Loop lists itself as related,
    // so a depth limit has to end both.
    layout("bad_ui", R"(
        NoId = { class = "UIWidget" }
        NoClass = { id = "x" }
        NoScript = { id = "x", class = "UIWidget", instance = "#:Table" }
        NoTable = { id = "x", class = "UIWidget", instance = "#bad_ui:" }
        NoColon = { id = "x", class = "UIWidget", instance = "#bad_ui" }
        Later = { id = "later", class = "uiprogressbar" }
        Unknown = { id = "odd", class = "UIThing" }
        MissingInstance = { id = "x", class = "UIWidget", instance = "#bad_ui:Nothing" }
        Itself = { id = "x", class = "UIWidget", instance = "#bad_ui:Itself" }
        Loop = { id = "x", class = "UIWidget", related = { { filename = "bad_ui", id = "Loop" } } }
    )");
    struct Case
    {
        const char* script;
        const char* table;
        const char* message;
    };
    // The last four need a look at the pair of names: a missing table gives the same message when
    // loaded directly as through an instance, and a missing script has a message of its own.
    const Case cases[] = {
        {"bad_ui", "NoId", "Failed to read UI identity"},
        {"bad_ui", "NoClass", "Failed to read UI class name"},
        {"bad_ui", "NoScript", "Bad url specified in UI"},
        {"bad_ui", "NoTable", "Bad url specified in UI"},
        {"bad_ui", "NoColon", "Bad url specified in UI"},
        {"bad_ui", "Later", "Unknown UI class uiprogressbar of widget later"},
        {"bad_ui", "Unknown", "Unknown UI class UIThing of widget odd"},
        {"bad_ui", "MissingInstance", "Failed to load UI table Nothing from bad_ui"},
        {"bad_ui", "Missing", "Failed to load UI table Missing from bad_ui"},
        {"no_such_ui", "Table", "Failed to load ui script no_such_ui"},
        {"bad_ui", "Itself", "UI layout nested too deeply"},
        {"bad_ui", "Loop", "UI layout nested too deeply"},
    };
    for (const Case& c : cases) {
        // The block runs in a child process, so neither the fatal answer set there nor a
        // half-built tree affects the next case. It passes if the child exits with 255 and its
        // error output matches the message, which is read as a regular expression; a load that
        // returned normally would fail the case.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                load(c.script, c.table);
            },
            testing::ExitedWithCode(255), c.message)
            << c.table;
    }
}

} // namespace
