/*
 * Checks widget trees built from RecordingWidget: draw and update order, hit testing, tree edits,
 * extent, animated property changes and named states. The widgets of a test write to the fixture's
 * one log, so a test clears it before a step and then compares the entries, order included. States
 * and changes advance by the time passed to updateTree or update, so no clock is involved; calls
 * that apply a state at once need no update.
 */
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "recording_widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZK::Color;
using ZK::Rect;
using ZK::UIState;
using ZK::UIWidget;
using ZK::Vector2;

using ZKTest::RecordingWidget;

// Widgets notify the UI manager when they are shown or hidden.
class UIWidgetTest : public testing::Test
{
protected:
    // A widget built with a parent joins that parent's children by itself. With a null parent it
    // is a root, which the caller must hold or hand to the manager.
    RecordingWidget* add(UIWidget* parent, const std::string& name)
    {
        return new RecordingWidget(name, parent, &mLog);
    }

    // The log outlives the manager, which deletes the trees it holds.
    std::vector<std::string> mLog;
    ZK::UIManager mManager;
};

// The single change is bound to the owner's transparency member, so each widget needs a state of
// its own. Callers pass the result to addState under the same name.
UIState* transparencyState(UIWidget* owner, const std::string& name, float value, float duration)
{
    auto* state = new UIState(name);
    state->addChange(new UIState::PropertyChange<float>(owner, owner->getTransparencyMember(), value, duration));
    return state;
}

TEST_F(UIWidgetTest, DrawsParentThenChildrenThenAfterChildrenAndSkipsWhatWasDrawn)
{
    std::unique_ptr<RecordingWidget> root(add(nullptr, "root"));
    RecordingWidget* a = add(root.get(), "a");
    add(a, "a1");
    RecordingWidget* b = add(root.get(), "b");

    // A widget's "after" entry follows its whole subtree, so a1/after comes before a/after and
    // root/after closes the log.
    root->render();
    EXPECT_EQ(mLog, (std::vector<std::string>{"root", "a", "a1", "a1/after", "a/after", "b", "b/after",
                                               "root/after"}));

    // Already drawn in this frame: skipped until the marks are cleared.
    mLog.clear();
    root->render();
    b->render();
    EXPECT_TRUE(mLog.empty());
    root->clearDrawnMarks();
    b->render();
    EXPECT_EQ(mLog, (std::vector<std::string>{"b", "b/after"}));

    // Transparency 0 skips the widget's own draws but not its children's.
    mLog.clear();
    root->clearDrawnMarks();
    a->setTransparency(0.0f);
    root->render();
    EXPECT_EQ(mLog, (std::vector<std::string>{"root", "a1", "a1/after", "b", "b/after", "root/after"}));

    // An invisible widget draws nothing of its subtree, yet the subtree updates.
    mLog.clear();
    root->clearDrawnMarks();
    a->setVisible(false);
    root->render();
    EXPECT_EQ(mLog, (std::vector<std::string>{"root", "b", "b/after", "root/after"}));
    mLog.clear();
    root->updateTree(0.1f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"update root", "update a", "update a1", "update b"}));
}

TEST_F(UIWidgetTest, HitTestEdgesCustomClientRectAndContentRect)
{
    std::unique_ptr<RecordingWidget> w(add(nullptr, "w"));
    w->setPosition(Vector2(10, 20));
    w->setSize(Vector2(100, 50));
    // The rectangle spans 10 to 110 across and 20 to 70 down, and both corners belong to it.
    EXPECT_TRUE(w->hitTest(Vector2(110, 70)));
    EXPECT_TRUE(w->hitTest(Vector2(10, 20)));
    EXPECT_FALSE(w->hitTest(Vector2(110.5f, 70)));
    EXPECT_FALSE(w->hitTest(Vector2(9.9f, 30)));

    // A child outside the parent's rectangle is tried after it.
    RecordingWidget* child = add(w.get(), "child");
    // Positions are relative to the parent at (10, 20), so the child covers 210 to 220 by 20 to
    // 30.
    child->setPosition(Vector2(200, 0));
    child->setSize(Vector2(10, 10));
    EXPECT_TRUE(w->hitTest(Vector2(215, 25)));

    // The custom client rect replaces the own rectangle and stops the children.
    w->setCustomClientRect(Rect(0, 0, 20, 20));
    w->enableCustomClientRect(true);
    // The custom rect is relative to the widget too and covers (10, 20) to (30, 40), far corner
    // included. (50, 50) lies in the own rectangle and still misses.
    EXPECT_TRUE(w->hitTest(Vector2(30, 40)));
    EXPECT_FALSE(w->hitTest(Vector2(50, 50)));
    EXPECT_FALSE(w->hitTest(Vector2(215, 25)));
    // Asked directly, the child still hits; the custom rect only ends a search that starts at the
    // parent.
    child->setPosition(Vector2(0, 0));
    EXPECT_TRUE(child->hitTest(Vector2(15, 25)));
    w->enableCustomClientRect(false);

    // Outside the content rect the widget misses, but its children are tried
    // (and clip to the same rect).
    child->setPosition(Vector2(200, 0));
    w->setContentRect(Rect(150, 0, 300, 100));
    EXPECT_TRUE(child->isContentRectSet());
    EXPECT_FALSE(w->hitTest(Vector2(50, 50)));
    EXPECT_TRUE(w->hitTest(Vector2(215, 25)));
    // The widget's own rectangle ends at 110, short of the content rect's left edge at 150. It
    // still does not count as fully clipped, so that rectangle alone does not decide it while the
    // child lies within the content rect.
    EXPECT_FALSE(w->isFullyClipped());
    w->setContentRect(Rect(0, 0, 5, 5));
    EXPECT_FALSE(w->hitTest(Vector2(215, 25)));
    EXPECT_TRUE(child->isFullyClipped());

    // Not selecting: neither the widget nor its children.
    w->setContentRect(Rect(0, 0, 1000, 1000));
    w->setSelectable(false);
    EXPECT_FALSE(w->hitTest(Vector2(50, 50)));
    EXPECT_FALSE(w->hitTest(Vector2(215, 25)));
}

TEST_F(UIWidgetTest, TreeOperations)
{
    std::unique_ptr<RecordingWidget> root(add(nullptr, "root"));
    RecordingWidget* a = add(root.get(), "a");
    RecordingWidget* b = add(root.get(), "b");
    EXPECT_EQ(root->addChild(a), 1);

    auto* first = new RecordingWidget("first", nullptr, &mLog);
    EXPECT_EQ(root->insertChild(first, 0), 0);
    EXPECT_EQ(first->getParent(), root.get());
    auto* last = new RecordingWidget("last", nullptr, &mLog);
    // An index past the end appends: the list holds three children here, and 10 makes the new one
    // fourth.
    EXPECT_EQ(root->insertChild(last, 10), 0);
    auto* refused = new RecordingWidget("refused", nullptr, &mLog);
    // A negative index is refused and leaves the widget with the test, which deletes it below. A
    // child already in the list is refused as well, not moved to the front.
    EXPECT_EQ(root->insertChild(refused, -1), 1);
    EXPECT_EQ(root->insertChild(a, 0), 1);
    delete refused;
    EXPECT_EQ(root->getChildren(), (std::vector<UIWidget*>{first, a, b, last}));

    // The first child is drawn below its siblings.
    mLog.clear();
    root->render();
    EXPECT_EQ(mLog[1], "first");

    // A second "a" one level deeper shows where a search starts: the root finds the nearer one, b
    // finds its own. The search includes the starting widget and minds the case of letters.
    RecordingWidget* deep = add(b, "a");
    EXPECT_EQ(root->findChild("a"), a);
    EXPECT_EQ(b->findChild("a"), deep);
    EXPECT_EQ(root->findChild("root"), root.get());
    EXPECT_EQ(root->findChild("A"), nullptr);
    EXPECT_TRUE(root->isDescendant(deep));
    EXPECT_FALSE(root->isDescendant(root.get()));
    EXPECT_FALSE(a->isDescendant(deep));
}

TEST_F(UIWidgetTest, ExtentGrowsOnlyRightAndDown)
{
    std::unique_ptr<RecordingWidget> root(add(nullptr, "root"));
    root->setPosition(Vector2(100, 100));
    root->setOffset(Vector2(5, 5));
    root->setSize(Vector2(50, 40));
    RecordingWidget* child = add(root.get(), "child");
    EXPECT_EQ(child->getAbsolutePosition(), Vector2(105, 105));

    child->setPosition(Vector2(-30, -20));
    child->setSize(Vector2(10, 10));
    EXPECT_EQ(root->getExtent(), Vector2(50, 40)) << "left and above";
    child->setPosition(Vector2(10, 10));
    EXPECT_EQ(root->getExtent(), Vector2(50, 40)) << "inside";
    // 45 + 10 makes a width of 55. The next move gives 35 + 10 = 45 in height while the width
    // falls back to 50, so the extent follows the present layout and keeps no earlier maximum.
    child->setPosition(Vector2(45, 0));
    EXPECT_EQ(root->getExtent(), Vector2(55, 40)) << "past the right edge";
    child->setPosition(Vector2(0, 35));
    EXPECT_EQ(root->getExtent(), Vector2(50, 45)) << "past the bottom edge";
}

TEST_F(UIWidgetTest, TransparencyChangeLandsOnTargetAtTheEnd)
{
    std::unique_ptr<RecordingWidget> w(add(nullptr, "w"));
    w->setTransparency(0.0f);
    UIState::PropertyChange<float> change(w.get(), w->getTransparencyMember(), 1.0f, 0.25f);
    ASSERT_TRUE(change.isActive());
    // The values fit a step that covers the remaining distance times its time over the time left
    // after it: 0.1 / (0.25 - 0.1) = 2/3. The second step leaves 0.05, so its ratio of 2 is held
    // at the target, and the change stays active until the third uses up the time.
    change.update(0.1f);
    EXPECT_FLOAT_EQ(w->getTransparency(), 2.0f / 3.0f);
    change.update(0.1f);
    EXPECT_FLOAT_EQ(w->getTransparency(), 1.0f);
    EXPECT_TRUE(change.isActive());
    change.update(0.1f);
    EXPECT_FALSE(change.isActive());
    EXPECT_EQ(w->getTransparency(), 1.0f);

    // Duration 0: on the target in the first update.
    UIState::PropertyChange<Vector2> offset(w.get(), w->getOffsetMember(), Vector2(3, 4), 0.0f);
    offset.update(0.0f);
    EXPECT_EQ(w->getOffset(), Vector2(3, 4));
    EXPECT_FALSE(offset.isActive());
}

TEST_F(UIWidgetTest, ColourChannelsMoveTowardsTheirTargetsBothWays)
{
    std::unique_ptr<RecordingWidget> w(add(nullptr, "w"));
    struct Case
    {
        unsigned char from;
        unsigned char to;
        std::vector<int> steps;
    };
    // Three updates of 0.5 use up the 1.5 seconds. The byte channels move by 126, then 128, in
    // either direction, which leaves them one short of the target (1 or 254) until the last update
    // lands on it. Equal colours must not drift meanwhile.
    const Case cases[] = {{255, 0, {129, 1, 0}}, {0, 255, {126, 254, 255}}, {100, 100, {100, 100, 100}}};
    for (const Case& c : cases) {
        w->setColor(Color(c.from, c.from, c.from, c.from));
        UIState::PropertyChange<Color> change(w.get(), w->getColorMember(), Color(c.to, c.to, c.to, c.to), 1.5f);
        for (int expected : c.steps) {
            change.update(0.5f);
            const Color& now = w->getColor();
            EXPECT_EQ(now.getRed(), expected) << int(c.from) << " to " << int(c.to);
            EXPECT_EQ(now.getGreen(), expected);
            EXPECT_EQ(now.getBlue(), expected);
            EXPECT_EQ(now.getAlphaByte(), expected);
        }
        EXPECT_FALSE(change.isActive());
    }
}

TEST_F(UIWidgetTest, SwitchingToTheCurrentStateRestartsItWithoutAnotherNotice)
{
    std::unique_ptr<RecordingWidget> w(add(nullptr, "w"));
    // The first state added becomes current at once, which gives the one notice in the log.
    w->addState("fadeIn", transparencyState(w.get(), "fadeIn", 1.0f, 1.0f));
    EXPECT_EQ(mLog, (std::vector<std::string>{"state fadeIn"}));
    EXPECT_EQ(w->getCurrentStateName(), "fadeIn");

    w->setTransparency(0.0f);
    w->setState("fadeIn");
    w->updateTree(0.25f);
    EXPECT_FLOAT_EQ(w->getTransparency(), 1.0f / 3.0f);
    w->setState("fadeIn");
    // The restart gives the change its full second again: 0.25 / 0.75 of the remaining 2/3 is 2/9,
    // and 1/3 + 2/9 = 5/9. Running on would have covered 0.25 / 0.5 of the rest.
    w->updateTree(0.25f);
    EXPECT_FLOAT_EQ(w->getTransparency(), 5.0f / 9.0f) << "restarted: a third of the rest, not a half";
    EXPECT_EQ(mLog, (std::vector<std::string>{"state fadeIn", "update w", "update w"}));

    // The first state of a name stays.
    EXPECT_FALSE(w->addState("fadeIn", transparencyState(w.get(), "fadeIn", 0.0f, 0.0f)));
    EXPECT_EQ(w->getState("fadeIn")->getChanges().size(), 1u);
    EXPECT_EQ(w->getState("missing"), nullptr);
}

TEST_F(UIWidgetTest, DisabledWidgetMapsIdleToDisableAndIgnoresSelect)
{
    std::unique_ptr<RecordingWidget> w(add(nullptr, "w"));
    RecordingWidget* child = add(w.get(), "child");
    child->addState("onIdle", transparencyState(child, "onIdle", 1.0f, 0.0f));
    child->addState("onHide", transparencyState(child, "onHide", 0.0f, 0.0f));
    w->addState("onDisable", transparencyState(w.get(), "onDisable", 0.5f, 0.0f));
    w->addState("onSelect", transparencyState(w.get(), "onSelect", 0.9f, 0.0f));
    w->addState("onIdle", transparencyState(w.get(), "onIdle", 1.0f, 0.0f));
    ASSERT_TRUE(child->isShown());

    w->disable();
    EXPECT_EQ(w->getCurrentStateName(), "onDisable");
    EXPECT_FLOAT_EQ(w->getTransparency(), 0.5f);

    // The child is hidden on its own first, so that an "onIdle" passed down from w would show it
    // again.
    child->setStateImmediately("onHide");
    ASSERT_FALSE(child->isShown());
    w->setStateImmediately("onIdle");
    EXPECT_EQ(w->getCurrentStateName(), "onDisable");
    EXPECT_FALSE(child->isShown()) << "the mapped name does not reach the children";

    w->setSelected(true);
    w->setState("onSelect");
    EXPECT_EQ(w->getCurrentStateName(), "onDisable");
    EXPECT_TRUE(w->isSelected()) << "not even the selected mark changes";

    // Enabling applies "onIdle" at once, down the tree: a hidden child shows.
    w->setEnabled(true);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->getCurrentStateName(), "onIdle");
    EXPECT_FALSE(w->isSelected());
    EXPECT_TRUE(child->isShown());
    EXPECT_EQ(child->getCurrentStateName(), "onIdle");

    // setEnabled acts only on a change.
    mLog.clear();
    w->setEnabled(true);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(UIWidgetTest, HideWithoutOwnHideStateStillReachesChildren)
{
    std::unique_ptr<RecordingWidget> w(add(nullptr, "w"));
    RecordingWidget* child = add(w.get(), "child");
    child->addState("onHide", transparencyState(child, "onHide", 0.0f, 0.0f));
    child->addState("onIdle", transparencyState(child, "onIdle", 1.0f, 0.0f));
    // The name goes down the tree although w has no such state: w stays shown, and the child
    // reaches 0 without an update.
    w->setStateImmediately("onHide");
    EXPECT_TRUE(w->isShown());
    EXPECT_FALSE(child->isShown());
    EXPECT_EQ(child->getTransparency(), 0.0f);
}

TEST_F(UIWidgetTest, DefaultHideStatesPassTheDurationDownUnlessAWidgetHasItsOwn)
{
    std::unique_ptr<RecordingWidget> root(add(nullptr, "root"));
    RecordingWidget* a = add(root.get(), "a");
    RecordingWidget* a1 = add(a, "a1");
    RecordingWidget* b = add(root.get(), "b");
    RecordingWidget* b1 = add(b, "b1");
    b->addState("onHide", transparencyState(b, "onHide", 0.0f, 0.0f));
    b->setHideStateDuration(2.0f);
    root->setHideStateDuration(0.75f);

    root->addDefaultHideStates();
    EXPECT_FALSE(root->isShown());
    EXPECT_EQ(root->getTransparency(), 0.0f);
    for (UIWidget* w : {static_cast<UIWidget*>(a), static_cast<UIWidget*>(a1)}) {
        EXPECT_FLOAT_EQ(w->getHideStateDuration(), 0.75f) << w->getName();
        ASSERT_NE(w->getState("onHide"), nullptr);
        EXPECT_FLOAT_EQ(w->getState("onHide")->getChanges()[0]->getDuration(), 0.75f);
    }
    // b keeps its own state, yet its duration is overwritten from 2 to 0.75. The walk ends there,
    // so b1 keeps 0.25.
    EXPECT_FLOAT_EQ(b->getHideStateDuration(), 0.75f);
    EXPECT_EQ(b1->getState("onHide"), nullptr) << "the subtree of a widget with its own stays";
    EXPECT_FLOAT_EQ(b1->getHideStateDuration(), 0.25f);

    root->addDefaultIdleState();
    EXPECT_TRUE(root->isShown());
    EXPECT_EQ(root->getTransparency(), 1.0f);
    EXPECT_FLOAT_EQ(root->getState("onIdle")->getChanges()[0]->getDuration(), 0.25f);
}

TEST_F(UIWidgetTest, ShowAndHideAnimateAndReachTheManager)
{
    UIWidget* w = add(nullptr, "w");
    mManager.addTopLevelWidget(w);
    w->addState("onHide", transparencyState(w, "onHide", 0.0f, 1.0f));
    w->addState("onIdle", transparencyState(w, "onIdle", 1.0f, 1.0f));
    // Hiding changes the shown flag at once, while the transparency waits for updates: a step of
    // 0.25 covers 0.25 / 0.75 of the way, from 1 to 2/3. The forcible calls below reach their
    // targets without an update.
    w->hide();
    EXPECT_FALSE(w->isShown());
    EXPECT_EQ(w->getTransparency(), 1.0f) << "animated";
    w->updateTree(0.25f);
    EXPECT_FLOAT_EQ(w->getTransparency(), 2.0f / 3.0f);
    EXPECT_EQ(mManager.getTopShownWidget(), nullptr);
    w->showForcibly();
    EXPECT_EQ(w->getTransparency(), 1.0f);
    EXPECT_EQ(mManager.getTopShownWidget(), w);
    w->hideForcibly();
    EXPECT_EQ(w->getTransparency(), 0.0f);
    // With no "onDisable" state to take the place of "onIdle", show leaves "onHide" current. The
    // hidden widget keeps its place in the manager's order.
    w->disable();
    w->show();
    EXPECT_EQ(w->getCurrentStateName(), "onHide") << "a disabled widget without onDisable keeps its state";
    EXPECT_EQ(mManager.getZOrder().back(), w);
}

} // namespace
