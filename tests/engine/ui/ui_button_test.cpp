// Buttons and check boxes: their messages with the pointer a test controller
// reports, their handlers, captions and check marks.
#include "function.h"
#include "lex_binder.h"
#include "sound_system/sound_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_function_list.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui_font_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZK::UIButton;
using ZK::UICheckBox;
using ZK::UIState;
using ZK::UIWidget;
using ZK::Vector2;

// Reports the positions a test sets; routes nothing.
class PointerController : public ZK::UIController
{
public:
    void update() override {}
    // Writes the positions straight into the base controller's fields, so a test must call it
    // before the processMessage that should see them.
    void set(const Vector2& press, const Vector2& pointer)
    {
        mPressPosition = press;
        mPointerPosition = pointer;
    }
};

// Counts its runs.
struct Counter
{
    int runs = 0;
    void hit() { ++runs; }
};

// Adds a state whose one change works on the widget's transparency. The tests look at the state's
// name more than at its effect: processMessage switches between "onIdle", "onSelect" and
// "onPress", and getCurrentStateName tells which one was reached. The state goes to the widget and
// is not deleted here.
void addState(UIWidget* w, const std::string& name)
{
    auto* state = new UIState(name);
    state->addChange(new UIState::PropertyChange<float>(w, w->getTransparencyMember(), 1.0f, 0.0f));
    w->addState(name, state);
}

// Puts a UI manager with a hand-set controller on top of the font fixture. Messages go straight to
// a widget's processMessage, so no frame runs and queued handlers wait until a test calls
// runQueued.
class UIButtonTest : public ZKTest::UIFontTest
{
protected:
    void SetUp() override
    {
        UIFontTest::SetUp();
        texts = std::make_unique<ZK::TextManager>();
        commands = std::make_unique<ZK::LexBindedFunctionManager>();
        manager = std::make_unique<ZK::UIManager>();
        // The manager gets the controller, and the raw pointer is kept only to set positions. It
        // must not be used once the manager is gone.
        controller = new PointerController();
        manager->setController(controller);
        // One glyph is enough here, because captions are checked for text, font, size and hits and
        // their glyphs are not drawn in these tests.
        file("system_font_fnt", "Image = \"test_image\"\nCharList = { {97, 10, 0, 10, 20} }\n");
        texts->setText("OK", u"ok");
    }
    void TearDown() override
    {
        // Reverse order of creation: the widgets go with the manager while the commands, the texts
        // and the fonts of the base fixture still exist. A test may have reset the manager
        // already, which makes this a no-op.
        manager.reset();
        commands.reset();
        texts.reset();
        UIFontTest::TearDown();
    }

    // A button at (10, 10) of 20 x 10 with the pointer states.
    UIButton* button(UIWidget* parent = nullptr)
    {
        auto* b = new UIButton("button", parent);
        b->setPosition(Vector2(10, 10));
        b->setSize(Vector2(20, 10));
        for (const char* name : {"onIdle", "onSelect", "onPress"})
            addState(b, name);
        // Gives the first getCurrentStateName a known answer, so that a press which changes no
        // state can be told from one that does.
        b->setStateImmediately("onIdle");
        // Only a button without a parent is registered with the manager; one with a parent is not
        // added to that parent here.
        if (parent == nullptr)
            manager->addTopLevelWidget(b);
        // The function points at the fixture's own counter, which outlives the button because
        // TearDown resets the manager before the fixture's members die.
        b->bindEvent("clicked", new ZK::Function<Counter>(&clicks, &Counter::hit));
        return b;
    }
    // The button's messages of one press and release: pressed, held, released.
    int press(UIWidget* w, const Vector2& at, const Vector2& releasedAt)
    {
        controller->set(at, at);
        int taken = w->processMessage(1);
        taken += w->processMessage(2);
        // Only the pointer moves; the press position stays where it was. A drag is therefore first
        // seen by the release, after the held message has passed at the old place.
        controller->set(at, releasedAt);
        taken += w->processMessage(3);
        return taken;
    }
    // Runs the queued handler lists as the frame does after its routing.
    void runQueued()
    {
        auto& pending = manager->getPendingEvents();
        while (!pending.empty()) {
            ZK::UIFunctionList* list = pending.front();
            pending.pop_front();
            list->run();
        }
    }

    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<ZK::LexBindedFunctionManager> commands;
    std::unique_ptr<ZK::UIManager> manager;
    PointerController* controller = nullptr;
    // Bound by address in button(), so it has to stay in place for as long as a button can run its
    // handlers.
    Counter clicks;
};

TEST_F(UIButtonTest, AClickNeedsThePressAndTheReleaseInsideAndRunsAfterTheRouting)
{
    UIButton* b = button();
    // The hit test further down relies on this number to tell buttons from plain widgets.
    EXPECT_EQ(b->getType(), 1);
    // The button covers x from 10 to 30 and y from 10 to 20, so (15, 15) is inside and (50, 15)
    // misses it on x alone.
    const Vector2 inside(15, 15), outside(50, 15);

    // Pressed: taken, nothing else yet.
    controller->set(inside, inside);
    EXPECT_EQ(b->processMessage(1), 1);
    EXPECT_EQ(b->getCurrentStateName(), "onIdle");
    EXPECT_EQ(manager->getCapture(), nullptr);
    // Held over it: "onPress" and the capture.
    EXPECT_EQ(b->processMessage(2), 1);
    EXPECT_EQ(b->getCurrentStateName(), "onPress");
    EXPECT_EQ(manager->getCapture(), b);
    // Released over it: one click queued, run after the routing.
    EXPECT_EQ(b->processMessage(3), 1);
    EXPECT_EQ(b->getCurrentStateName(), "onSelect");
    EXPECT_EQ(manager->getCapture(), nullptr);
    // The release has only queued the click; nothing runs inside processMessage.
    EXPECT_EQ(clicks.runs, 0);
    ASSERT_EQ(manager->getPendingEvents().size(), 1u);
    // The queue holds the address of the button's own list and not a copy, so the button has to
    // live until the list has run.
    EXPECT_EQ(manager->getPendingEvents().front(), b->getClickedHandlers());
    runQueued();
    EXPECT_EQ(clicks.runs, 1);

    struct Case
    {
        Vector2 press, release;
        const char* what;
    };
    // Each pair breaks one or both conditions of a click: the press inside, the release inside.
    const Case noClick[] = {
        {outside, inside, "pressed outside, released inside"},
        {inside, outside, "dragged off"},
        {outside, outside, "outside all along"},
    };
    for (const Case& c : noClick) {
        // Every gesture ends in "onSelect", so without this reset the state check below would pass
        // on what the case before it left behind.
        b->setStateImmediately("onIdle");
        // A press inside is taken at all three steps even when it is dragged off; a press outside
        // loses one of them, which leaves 2.
        EXPECT_EQ(press(b, c.press, c.release), c.press == inside ? 3 : 2) << c.what;
        EXPECT_TRUE(manager->getPendingEvents().empty()) << c.what;
        // The button ends in "onSelect" with or without a click, so the state alone does not prove
        // that one happened.
        EXPECT_EQ(b->getCurrentStateName(), "onSelect") << c.what;
        EXPECT_EQ(manager->getCapture(), nullptr) << c.what;
    }
    // The message holds 4 in its low 16 bits and 65 above them, 4259844 in all; the result 0 says
    // that the button did not take it.
    EXPECT_EQ(b->processMessage(4 + (65 << 16)), 0) << "keys are not a button's";
}

TEST_F(UIButtonTest, OnlyClickedKeepsItsFunctionsAndEachBindingRuns)
{
    UIButton* b = button();
    // Lives on the stack and is gone before TearDown destroys the button, so the functions bound
    // to it must run only inside this test.
    Counter other;
    auto* function = new ZK::Function<Counter>(&other, &Counter::hit);
    b->bindEvent("clicked", function);
    b->bindEvent("clicked", function); // the same object is held once
    b->bindEvent("textEntered", new ZK::Function<Counter>(&other, &Counter::hit));
    // Built without a parent and not given to the manager, so it dies at the end of the test.
    ZK::UILabel label("label", nullptr);
    label.bindEvent("clicked", new ZK::Function<Counter>(&other, &Counter::hit)); // deleted at once
    // One function comes from button() and one is bound above; neither the repeated binding nor
    // the "textEntered" one adds to the list.
    EXPECT_EQ(b->getClickedHandlers()->size(), 2u);
    press(b, Vector2(15, 15), Vector2(15, 15));
    runQueued();
    EXPECT_EQ(clicks.runs, 1);
    // Exactly one run: a second entry for the same object, or a "textEntered" function run by the
    // click, would make it more.
    EXPECT_EQ(other.runs, 1);
}

// A button bound to a manager's command outlives that manager (the button
// belongs to someone else): a click then reaches the manager made since, or
// nothing when there is none, and never the deleted one.
TEST_F(UIButtonTest, ACommandBindingNeverReachesADeletedManager)
{
    // The order matters: the first pass ends with no manager, which is the state it tests, and the
    // second pass then has to build its own below.
    for (bool another : {false, true}) {
        SCOPED_TRACE(another ? "another manager made since" : "no manager left");
        if (manager == nullptr) {
            manager = std::make_unique<ZK::UIManager>();
            manager->setController(controller = new PointerController());
        }
        // A stack object outside the manager's tree, so resetting the manager leaves it alive with
        // its binding.
        UIButton own("button", nullptr);
        own.setPosition(Vector2(10, 10));
        own.setSize(Vector2(20, 10));
        for (const char* name : {"onIdle", "onSelect", "onPress"})
            addState(&own, name);
        own.setStateImmediately("onIdle");
        manager->bindCommand(&own, "button", "clicked", "showForcibly:panel");
        // Makes sure the command really was bound; with an empty list the rest would prove
        // nothing.
        ASSERT_EQ(own.getClickedHandlers()->size(), 1u);
        // From here the binding has outlived the manager that made it.
        manager.reset();
        controller = nullptr;
        if (!another) {
            // There is no result to compare: the pass succeeds if running the command without a
            // manager does no harm.
            own.getClickedHandlers()->run();
            continue;
        }
        manager = std::make_unique<ZK::UIManager>();
        manager->setController(controller = new PointerController());
        auto* panel = new UIWidget("panel", nullptr);
        addState(panel, "onIdle");
        panel->addDefaultHideStates();
        manager->addTopLevelWidget(panel);
        // The panel is hidden first, so finding it shown at the end can only be the work of the
        // command.
        panel->hideForcibly();
        ASSERT_FALSE(panel->isShown());
        // The button is not in the new manager's tree, but its click still lands in that manager's
        // queue, which is the one runQueued empties.
        press(&own, Vector2(15, 15), Vector2(15, 15));
        runQueued();
        EXPECT_TRUE(panel->isShown()) << "the command of the living manager runs";
    }
}

TEST_F(UIButtonTest, CheckBoxTogglesOnAReleaseOverItWhereverThePressBegan)
{
    auto* box = new UICheckBox("box", nullptr);
    manager->addTopLevelWidget(box);
    box->setPosition(Vector2(0, 0));
    box->setSize(Vector2(10, 10));
    for (const char* name : {"onIdle", "onSelect", "onPress"})
        addState(box, name);
    EXPECT_EQ(box->getType(), 2);
    EXPECT_FALSE(box->isChecked());

    controller->set(Vector2(5, 5), Vector2(5, 5));
    EXPECT_EQ(box->processMessage(1), 1);
    // The press alone sets "onPress" and takes the capture, where a button waits for the held
    // message. The box accordingly leaves the held message untaken.
    EXPECT_EQ(box->getCurrentStateName(), "onPress");
    EXPECT_EQ(manager->getCapture(), box);
    EXPECT_EQ(box->processMessage(2), 0);
    EXPECT_EQ(box->processMessage(3), 1);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->getCurrentStateName(), "onSelect");
    EXPECT_EQ(manager->getCapture(), nullptr);

    // Pressed outside and released inside: the box was checked, so this toggle clears it.
    controller->set(Vector2(50, 50), Vector2(5, 5));
    box->processMessage(3);
    EXPECT_FALSE(box->isChecked()) << "the press position is not tested";
    // The opposite drag leaves the box unchecked, yet the capture taken by the press must still be
    // given back.
    controller->set(Vector2(5, 5), Vector2(50, 50));
    box->processMessage(1);
    box->processMessage(3);
    EXPECT_FALSE(box->isChecked()) << "released off the box";
    EXPECT_EQ(manager->getCapture(), nullptr);
    EXPECT_TRUE(manager->getPendingEvents().empty()) << "a check box raises no event";

    box->setChecked(true);
    box->toggle();
    EXPECT_FALSE(box->isChecked());
}

TEST_F(UIButtonTest, CheckMarkFollowsTheStateAndAMissingOneIsSearchedOnce)
{
    // "thumb" names the widget that serves as check mark. "Box" has a child of that name, while
    // "Lost" names one that does not exist yet.
    file("boxes_ui", R"(
        Box = { id = "box", class = "UICheckBox", thumb = "mark", text = "#OK",
                childs = { { id = "mark", class = "UIWidget" } } }
        Lost = { id = "lost", class = "UICheckBox", thumb = "later" }
    )");
    auto* box = dynamic_cast<UICheckBox*>(manager->loadUI("boxes_ui", "Box", nullptr, "default"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getCheckName(), "mark");
    UIWidget* mark = box->findChild("mark");
    // The mark is looked up and shown or hidden during the tree update, so each change of the
    // checked state needs another update before it can be seen.
    box->updateTree(0.0f);
    EXPECT_EQ(box->getCheckWidget(), mark);
    EXPECT_FALSE(mark->isVisible());
    box->setChecked(true);
    box->updateTree(0.0f);
    EXPECT_TRUE(mark->isVisible());

    auto* lost = dynamic_cast<UICheckBox*>(manager->loadUI("boxes_ui", "Lost", nullptr, "default"));
    ASSERT_NE(lost, nullptr);
    // This first update searches in vain, and the box remembers that it has searched.
    lost->updateTree(0.0f);
    EXPECT_EQ(lost->getCheckWidget(), nullptr);
    auto* later = new UIWidget("later", lost);
    lost->addChild(later);
    lost->setChecked(true);
    // Hidden by hand while the box is checked: had the box adopted the widget, the next update
    // would show it and the last check would fail.
    later->setVisible(false);
    lost->updateTree(0.0f);
    EXPECT_EQ(lost->getCheckWidget(), nullptr) << "not looked for again";
    EXPECT_FALSE(later->isVisible());
}

// The caption a button gets spans the button's extent from the button's
// origin; without a text it draws nothing there and takes no click. Only
// what draws, or a declared hit area, takes the click.
TEST_F(UIButtonTest, AButtonIsHitWhereItsPartsLieNotOverAnEmptyCaption)
{
    // The label covers (100, 100) to (140, 120), so (120, 110) is its middle and (60, 60) lies
    // between it and the button's origin. "Declared" has its own area of 10 x 10, which replaces
    // the parts: its label is no longer hit.
    file("hits_ui", R"(
        Bare = { id = "bare", class = "UIButton",
                 childs = { { id = "look", class = "UILabel", text = "#OK", position = {100, 100}, size = {40, 20} } } }
        Titled = { id = "titled", class = "UIButton", text = "#OK",
                   childs = { { id = "look", class = "UILabel", text = "#OK", position = {100, 100}, size = {40, 20} } } }
        Declared = { id = "declared", class = "UIButton", customClientRect = {0, 0, 10, 10},
                     childs = { { id = "look", class = "UILabel", text = "#OK", position = {100, 100}, size = {40, 20} } } }
        Empty = { id = "empty", class = "UIWidget" }
    )");
    struct Case
    {
        const char* table;
        Vector2 point;
        bool hit;
    } cases[] = {
        {"Bare", Vector2(5, 5), false},          {"Bare", Vector2(0, 0), false},
        {"Bare", Vector2(120, 110), true},       {"Bare", Vector2(60, 60), false},
        {"Titled", Vector2(5, 5), true},         {"Titled", Vector2(120, 110), true},
        {"Declared", Vector2(5, 5), true},       {"Declared", Vector2(120, 110), false},
        {"Empty", Vector2(0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " at " + std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        UIWidget* root = manager->loadUI("hits_ui", c.table, nullptr, "default");
        ASSERT_NE(root, nullptr);
        // Every button here has a caption label, even "Bare", which has no text. Its misses
        // therefore come from the empty text and not from a missing caption.
        if (root->getType() == 1) {
            ASSERT_NE(dynamic_cast<ZK::UILabel*>(root->findChild("caption")), nullptr);
        }
        EXPECT_EQ(root->hitTest(c.point), c.hit);
        // Each case starts without the tree of the case before it.
        manager->unloadUI(root);
    }
}

TEST_F(UIButtonTest, ButtonsAndCheckBoxesGetACaptionFromTheirOwnTable)
{
    // The tables cover a made caption, one placed by "captionOrder", one that the table brings
    // itself, and a widget that only has the caption's name.
    file("captions_ui", R"(
        Plain = { id = "plain", class = "UIButton", position = {5, 5}, text = "#OK", color = {1, 2, 3, 4},
                  childs = { { id = "a", class = "UIWidget" }, { id = "b", class = "UIWidget" } } }
        Ordered = { id = "ordered", class = "UICheckBox", text = "x", captionOrder = 0,
                    childs = { { id = "a", class = "UIWidget" } } }
        Own = { id = "own", class = "UIButton", text = "#OK", halign = 0,
                childs = { { id = "caption", class = "UILabel", text = "mine", size = {3, 4} } } }
        NotALabel = { id = "odd", class = "UIButton", text = "#OK", childs = { { id = "caption", class = "UIWidget" } } }
    )");
    UIWidget* plain = manager->loadUI("captions_ui", "Plain", nullptr, "default");
    // Children "a" and "b" plus the caption, which goes to the end when no order is given.
    ASSERT_EQ(plain->getChildren().size(), 3u);
    auto* caption = dynamic_cast<ZK::UILabel*>(plain->getChildren()[2]);
    ASSERT_NE(caption, nullptr) << "the caption comes last";
    EXPECT_EQ(caption->getName(), "caption");
    EXPECT_EQ(caption->getParent(), plain);
    EXPECT_EQ(caption->getWideText(), u"ok");
    EXPECT_EQ(caption->getTextColor(), ZK::Color(1, 2, 3, 4));
    // The table names no alignment, so the made caption gets 1 both ways, which the font draws as
    // centred.
    EXPECT_EQ(caption->getHAlign(), 1);
    EXPECT_EQ(caption->getVAlign(), 1);
    EXPECT_FALSE(caption->getWordWrap());
    EXPECT_EQ(caption->getSize(), plain->getExtent());
    EXPECT_NE(caption->getFont(), nullptr) << "the system font";
    EXPECT_NE(caption->getState("onIdle"), nullptr);
    // The caption shows with its button.
    plain->setStateImmediately("onIdle");
    EXPECT_FLOAT_EQ(caption->getTransparency(), 1.0f);

    UIWidget* ordered = manager->loadUI("captions_ui", "Ordered", nullptr, "default");
    ASSERT_EQ(ordered->getChildren().size(), 2u);
    // Order 0 puts the caption before "a".
    EXPECT_EQ(ordered->getChildren()[0]->getName(), "caption");

    UIWidget* own = manager->loadUI("captions_ui", "Own", nullptr, "default");
    // Still one child: the existing label is used and no second caption is made. Its text "mine"
    // and its size of 3 x 4 are both overwritten.
    ASSERT_EQ(own->getChildren().size(), 1u);
    auto* kept = dynamic_cast<ZK::UILabel*>(own->getChildren()[0]);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getWideText(), u"ok") << "the button's table writes into its own caption";
    EXPECT_EQ(kept->getHAlign(), 0);
    EXPECT_EQ(kept->getSize(), own->getExtent());
    EXPECT_EQ(kept->getState("onIdle"), nullptr) << "only a made caption gets the default idle state";

    UIWidget* odd = manager->loadUI("captions_ui", "NotALabel", nullptr, "default");
    // The name is already in use, so no label is added beside it either.
    EXPECT_EQ(odd->getChildren().size(), 1u) << "a caption that is no label is left alone";
}

} // namespace
