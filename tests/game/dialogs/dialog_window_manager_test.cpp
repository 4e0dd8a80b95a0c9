#include "dialogs/dialog_window_manager.h"

#include "game_field.h"
#include "game_level/game_level.h"
#include "support/dialog_fixture.h"
#include "support/level_fixture.h"
#include "support/sdl_events.h"
#include "input_manager_sdl.h"
#include "press_clock.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

TEST(DialogWindowManagerTest, ADialogOnScreenOrWaitingCountsAsShown)
{
    ASSERT_FALSE(DialogWindowManager::hasInstance());
    {
        ZKTest::DialogsForTests dialogs;
        ASSERT_EQ(DialogWindowManager::getInstance(), &dialogs);
        EXPECT_FALSE(dialogs.hasShownWindows()) << "a new manager lists nothing";
        EXPECT_FALSE(dialogs.isTopWindow(nullptr));

        struct Case
        {
            bool shown, pending, answer;
        } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
        for (const Case& c : cases) {
            dialogs.setShown(c.shown);
            dialogs.setPending(c.pending);
            EXPECT_EQ(dialogs.hasShownWindows(), c.answer) << c.shown << c.pending;
        }
    }
    EXPECT_FALSE(DialogWindowManager::hasInstance()) << "the instance goes with the manager";
}

} // namespace

namespace {

using ZKTest::DialogFixture;
using ZKTest::TestDialog;
using Log = std::vector<std::string>;

// Three dialogs of the standard layout, a, b and c, reported to one listener.
class DialogQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"a_ui", "b_ui", "c_ui"})
            f.addStandardDialog(name);
        a = std::make_unique<TestDialog>("a_ui", &destroyed);
        b = std::make_unique<TestDialog>("b_ui", &destroyed);
        c = std::make_unique<TestDialog>("c_ui", &destroyed);
        listener.names = {{a.get(), "a"}, {b.get(), "b"}, {c.get(), "c"}};
        for (TestDialog* d : {a.get(), b.get(), c.get()})
            d->addListener(&listener);
    }

    static bool is(const std::unique_ptr<TestDialog>& d, int state) { return d->getState() == state; }
    bool until(const std::unique_ptr<TestDialog>& d, int state)
    {
        return f.framesUntil([&] { return is(d, state); });
    }
    void open(const std::unique_ptr<TestDialog>& d)
    {
        d->show(true);
        ASSERT_TRUE(until(d, DialogWindow::kShown));
    }

    DialogFixture f;
    int destroyed = 0;
    std::unique_ptr<TestDialog> a, b, c;
    ZKTest::RecordingDialogListener listener;
};

TEST_F(DialogQueueTest, AnExclusiveDialogOverAShownOneOpensInTheFrameTheOtherHasClosed)
{
    open(a);
    b->show(true);
    EXPECT_EQ(a->getState(), DialogWindow::kHiding) << "the top dialog is asked to close";
    EXPECT_EQ(b->getState(), DialogWindow::kHidden) << "b waits";
    EXPECT_EQ(f.dialogs().pendingDialog(), b.get());

    // Frame by frame: b starts opening in the very frame a's "hide" ends.
    bool sawHandOver = false;
    for (int i = 0; i < 200 && !sawHandOver; ++i) {
        const bool aWasHiding = is(a, DialogWindow::kHiding);
        f.frames();
        if (aWasHiding && is(a, DialogWindow::kHidden)) {
            sawHandOver = true;
            EXPECT_EQ(b->getState(), DialogWindow::kShowing);
        } else {
            EXPECT_EQ(b->getState(), DialogWindow::kHidden) << "frame " << i;
        }
    }
    ASSERT_TRUE(sawHandOver);
    ASSERT_TRUE(until(b, DialogWindow::kShown));
    EXPECT_EQ(listener.log, (Log{"shown:a", "hidden:a", "shown:b"}));
    EXPECT_TRUE(b->isTopWindow());
    EXPECT_EQ(f.dialogs().shownList(), std::vector<DialogWindow*>{b.get()});
}

TEST_F(DialogQueueTest, AnExclusiveDialogWaitsForAnOpeningOneToBeClosedByItsOwnButton)
{
    a->show(true);
    f.frames(2);
    b->show(true);
    EXPECT_EQ(a->getState(), DialogWindow::kShowing) << "an opening dialog ignores the request to close";
    ASSERT_TRUE(until(a, DialogWindow::kShown));
    f.frames(60);
    EXPECT_EQ(a->getState(), DialogWindow::kShown);
    EXPECT_EQ(b->getState(), DialogWindow::kHidden) << "b waits for a";
    EXPECT_TRUE(a->isTopWindow());

    f.click(DialogFixture::kOk);
    ASSERT_EQ(a->clicks, 1);
    ASSERT_TRUE(until(b, DialogWindow::kShown));
    EXPECT_EQ(listener.log, (Log{"shown:a", "hidden:a", "shown:b"}));
}

TEST_F(DialogQueueTest, ALaterExclusiveDialogReplacesTheWaitingOne)
{
    open(a);
    b->show(true);
    c->show(true);
    EXPECT_EQ(f.dialogs().pendingDialog(), c.get());
    ASSERT_TRUE(until(c, DialogWindow::kShown));
    f.frames(60);
    EXPECT_EQ(b->getState(), DialogWindow::kHidden) << "b never opens";
    EXPECT_EQ(listener.log, (Log{"shown:a", "hidden:a", "shown:c"}));
}

TEST_F(DialogQueueTest, AClosingDialogAloneShownAgainExclusivelyReportsItsCloseThenReopens)
{
    open(a);
    a->hide();
    f.frames(2);
    a->show(true);
    EXPECT_EQ(a->getState(), DialogWindow::kHiding) << "it finishes closing first";
    EXPECT_TRUE(f.dialogs().hasShownWindows());
    ASSERT_TRUE(until(a, DialogWindow::kShown));
    EXPECT_EQ(listener.log, (Log{"shown:a", "hidden:a", "shown:a"}));
}

TEST_F(DialogQueueTest, NonExclusiveDialogsStackAndTheLastIsOnTop)
{
    for (TestDialog* d : {a.get(), b.get(), c.get()})
        EXPECT_FALSE(d->isTopWindow()) << "none is on top while no dialog is shown";
    open(a);
    b->show(false);
    ASSERT_TRUE(until(b, DialogWindow::kShown));
    EXPECT_EQ(a->getState(), DialogWindow::kShown) << "a stays shown underneath";
    EXPECT_TRUE(b->isTopWindow());
    EXPECT_FALSE(a->isTopWindow());
    EXPECT_EQ(f.dialogs().shownList(), (std::vector<DialogWindow*>{a.get(), b.get()}));

    // A non-exclusive show cancels the dialog that waited.
    f.click(DialogFixture::kOk);
    ASSERT_EQ(b->clicks, 1) << "the top dialog takes the click";
    EXPECT_EQ(a->clicks, 0);
    ASSERT_TRUE(until(b, DialogWindow::kHidden));
    c->show(true);
    EXPECT_EQ(f.dialogs().pendingDialog(), c.get());
    b->show(false);
    EXPECT_EQ(f.dialogs().pendingDialog(), nullptr);
    ASSERT_TRUE(until(a, DialogWindow::kHidden)) << "a was asked to close for c";
    f.frames(60);
    EXPECT_EQ(c->getState(), DialogWindow::kHidden);
}

TEST_F(DialogQueueTest, ADialogIsShownWhileAnimatingOrWaiting)
{
    EXPECT_FALSE(f.dialogs().hasShownWindows());
    a->show(true);
    EXPECT_TRUE(f.dialogs().hasShownWindows()) << "during \"show\"";
    ASSERT_TRUE(until(a, DialogWindow::kShown));
    b->show(true);
    EXPECT_TRUE(f.dialogs().hasShownWindows()) << "a closing, b waiting";
    ASSERT_TRUE(until(b, DialogWindow::kShown));
    b->hide();
    f.frames();
    EXPECT_TRUE(f.dialogs().hasShownWindows()) << "during \"hide\"";
    ASSERT_TRUE(until(b, DialogWindow::kHidden));
    EXPECT_FALSE(f.dialogs().hasShownWindows());
    for (TestDialog* d : {a.get(), b.get(), c.get()})
        EXPECT_FALSE(d->isTopWindow());
}

TEST_F(DialogQueueTest, OnlyDialogsOnScreenAreUpdatedAndEveryLiveDialogIsLaidOutAgain)
{
    open(a);
    const int before = a->updates;
    f.frames(3);
    EXPECT_EQ(a->updates, before + 3);
    EXPECT_EQ(b->updates, 0);
    c->release();
    f.dialogs().updateLayout();
    EXPECT_EQ(a->layouts, 1);
    EXPECT_EQ(b->layouts, 1) << "hidden dialogs too";
    EXPECT_EQ(c->layouts, 0) << "not a released one";
    c.release(); // freed by the manager
    f.frames();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(DialogQueueTest, AReleasedDialogLeavesTheScreenAtTheNextUpdateAndIsFreed)
{
    open(a);
    TestDialog* released = a.release();
    released->release();
    EXPECT_TRUE(f.dialogs().hasShownWindows()) << "until the manager's update";
    f.dialogs().update(0.0f);
    EXPECT_FALSE(f.dialogs().hasShownWindows());
    EXPECT_EQ(destroyed, 1) << "the manager frees what the owner released";
    EXPECT_EQ(f.dialogs().registeredList().size(), 2u);
    f.frames(30); // the tree goes with the UI manager's next update
    EXPECT_EQ(listener.log, (Log{"shown:a"}));
}

TEST_F(DialogQueueTest, AReleasedDialogReportsToNobody)
{
    // Its owner may be gone: the end of a "hide" it was playing is no news.
    open(a);
    a->hide();
    f.frames();
    a->release();
    f.frames(60);
    EXPECT_EQ(listener.log, (Log{"shown:a"}));
    a.release(); // freed by the manager
    EXPECT_EQ(destroyed, 1);
}

TEST_F(DialogQueueTest, AWaitingReleasedDialogIsForgotten)
{
    open(a);
    b->show(true);
    b->release();
    f.frames();
    EXPECT_EQ(f.dialogs().pendingDialog(), nullptr);
    b.release(); // freed by the manager
    EXPECT_EQ(destroyed, 1);
    ASSERT_TRUE(until(a, DialogWindow::kHidden));
    f.frames(30);
    EXPECT_FALSE(f.dialogs().hasShownWindows());
}

TEST_F(DialogQueueTest, AWaitingDialogOpensWhenTheDialogOnScreenIsReleasedOrDeleted)
{
    // Nothing on screen would ever close to let it in.
    open(a);
    b->show(true);
    a->release();
    a.release(); // freed by the manager
    f.frames();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(b->getState(), DialogWindow::kShowing);
    ASSERT_TRUE(until(b, DialogWindow::kShown));

    c->show(true);
    ASSERT_EQ(f.dialogs().pendingDialog(), c.get());
    b.reset();
    EXPECT_EQ(c->getState(), DialogWindow::kShowing);
    EXPECT_TRUE(c->isTopWindow());
}

TEST_F(DialogQueueTest, AnExclusiveShowFindingAWaitingDialogAndAnEmptyScreenOpensAtOnce)
{
    f.dialogs().setPendingDialog(b.get());
    c->show(true);
    EXPECT_EQ(c->getState(), DialogWindow::kShowing) << "no dialog on screen would let it in";
    EXPECT_EQ(f.dialogs().pendingDialog(), nullptr);
    ASSERT_TRUE(until(c, DialogWindow::kShown));
    f.frames(30);
    EXPECT_EQ(b->getState(), DialogWindow::kHidden) << "the replaced one never opens";
}

TEST(DialogManagerLifetimeTest, ReleasedDialogsLeftAtTheEndAreFreedWithTheManager)
{
    int destroyed = 0;
    {
        DialogFixture f;
        f.addStandardDialog("a_ui");
        auto* hidden = new TestDialog("a_ui", &destroyed);
        auto* open = new TestDialog("a_ui", &destroyed);
        open->show(true);
        f.frames(3);
        hidden->release();
        open->release();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2);
}

// A dialog that owns another and releases it when it goes, as the in-game
// menu does with its exit question.
class OwningTestDialog : public TestDialog
{
public:
    OwningTestDialog(const std::string& uiScript, int* destroyed)
        : TestDialog(uiScript, destroyed), mChild(new TestDialog(uiScript, destroyed))
    {
    }
    ~OwningTestDialog() override { mChild->release(); }

private:
    TestDialog* mChild;
};

TEST(DialogManagerLifetimeTest, DialogsReleasedWhileTheLastAreFreedGoToo)
{
    int destroyed = 0;
    {
        DialogFixture f;
        f.addStandardDialog("a_ui");
        auto* owner = new OwningTestDialog("a_ui", &destroyed);
        f.frames(1);
        owner->release();
    }
    // The owner and the child it released from its destructor.
    EXPECT_EQ(destroyed, 2);
}

TEST(DialogManagerLifetimeTest, ADialogOutlivingTheUIAndTheManagerGoesWithoutTouchingThem)
{
    // An owner destroyed after the services: its dialog's tree went with
    // the UI manager, and no manager is left to leave.
    int destroyed = 0;
    std::unique_ptr<TestDialog> dialog;
    {
        DialogFixture f;
        f.addStandardDialog("a_ui");
        dialog = std::make_unique<TestDialog>("a_ui", &destroyed);
        dialog->show(true);
        ASSERT_TRUE(f.framesUntil([&] { return dialog->getState() == DialogWindow::kShown; }));
    }
    EXPECT_FALSE(DialogWindowManager::hasInstance());
    dialog.reset();
    EXPECT_EQ(destroyed, 1);
}

} // namespace

namespace {

// A dialog that opens over the level takes no press made before a player
// could answer it: one made within the reaction time of its first frame is
// no click on its buttons, however late its event comes; one made later is.
TEST(DialogOverLevelTest, APressMadeTooSoonAfterADialogFirstShowedIsNoClickOnIt)
{
    DialogFixture f;
    f.addStandardDialog("a_ui");
    ASSERT_NO_FATAL_FAILURE(f.level().enterLevel());
    f.useInputManager();
    ZK::InputManager* input = ZK::InputManager::getInstance();
    // Each frame is shown, as the application's render shows it.
    auto frame = [&] {
        f.frames(1);
        f.states().update(DialogFixture::kFrame);
        input->onFrameShown();
    };
    for (int i = 0; i < 100; ++i)
        frame();
    const int x = static_cast<int>(DialogFixture::kOk.x);
    const int y = static_cast<int>(DialogFixture::kOk.y);
    auto stampedClick = [&](Uint32 pressedAt) {
        SDL_Event down = ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y);
        down.button.timestamp = pressedAt;
        SDL_Event up = ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y);
        up.button.timestamp = pressedAt + 60;
        f.send(ZKTest::mouseMotion(x, y));
        f.send(down);
        f.send(up);
        frame();
        frame();
    };

    TestDialog dialog("a_ui");
    // Presses and shown frames are timed on the engine's clock.
    const Uint32 beforeShown = ZK::getClockMilliseconds();
    dialog.show(true);
    frame();
    const Uint32 afterShown = ZK::getClockMilliseconds();
    for (int i = 0; i < 40 && dialog.getState() != DialogWindow::kShown; ++i)
        frame();
    ASSERT_EQ(dialog.getState(), DialogWindow::kShown);

    // The press's event comes once the dialog stands, but it was made a
    // tenth of a second after the dialog first showed.
    stampedClick(beforeShown + 100);
    EXPECT_EQ(dialog.clicks, 0) << "a press made 0.1 s after the dialog first showed";
    stampedClick(afterShown + ZK::InputManager::kReactionMilliseconds + 50);
    EXPECT_EQ(dialog.clicks, 1) << "a press made once the player could answer it";
}

// A dialog over a level, the frames run as the application runs them (the
// input sample, the UI manager, the dialogs, then the level), the mouse fed
// as window events: a press made while the dialog is on the screen is no
// click on the field it uncovers, however it is let go; a click pressed once
// the dialog has gone reaches the field.
TEST(DialogOverLevelTest, APressMadeWhileADialogShowsIsNoClickOnTheFieldItUncovers)
{
    enum class Close
    {
        // The player's quick click on "OK", then a press during its fade-out.
        kPressedDuringTheFadeOut,
        // A press held on the dialog while it closes by itself.
        kHeldWhileItClosesByItself,
    };
    for (const Close close : {Close::kPressedDuringTheFadeOut, Close::kHeldWhileItClosesByItself}) {
        SCOPED_TRACE(close == Close::kPressedDuringTheFadeOut ? "pressed during the fade-out"
                                                              : "held while it closes by itself");
        DialogFixture f;
        f.addStandardDialog("a_ui");
        ASSERT_NO_FATAL_FAILURE(f.level().enterLevel());
        f.useInputManager();
        auto frame = [&] {
            f.frames(1);
            f.states().update(DialogFixture::kFrame);
        };
        GameLevel& level = f.level().level();
        auto& clicks = f.level().level().clicks;
        // Past the level's fade-in.
        for (int i = 0; i < 100; ++i)
            frame();
        const ZK::Vector2 cell = level.getField()->cellToScreen(ZK::Vector2(2.5f, 3.5f));
        const int x = static_cast<int>(cell.x);
        const int y = static_cast<int>(cell.y);

        TestDialog dialog("a_ui");
        dialog.show(true);
        for (int i = 0; i < 40 && dialog.getState() != DialogWindow::kShown; ++i)
            frame();
        ASSERT_EQ(dialog.getState(), DialogWindow::kShown);
        if (close == Close::kPressedDuringTheFadeOut) {
            // From where nothing lies.
            f.send(ZKTest::mouseMotion(1, 1));
            frame();
            f.quickClick(DialogFixture::kOk);
            f.states().update(DialogFixture::kFrame);
            // The release is sampled in the next frame.
            frame();
            ASSERT_EQ(dialog.clicks, 1);
            ASSERT_EQ(dialog.getState(), DialogWindow::kHiding);
            f.send(ZKTest::mouseMotion(x, y));
            f.send(ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y));
            frame();
        } else {
            f.send(ZKTest::mouseMotion(x, y));
            f.send(ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y));
            frame();
            dialog.hide();
        }
        for (int i = 0; i < 40 && dialog.getState() != DialogWindow::kHidden; ++i)
            frame();
        ASSERT_EQ(dialog.getState(), DialogWindow::kHidden);
        frame();
        f.send(ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y));
        frame();
        frame();
        EXPECT_TRUE(clicks.empty()) << "the press on the dialog's screen reached the field";

        // The level's own click.
        f.send(ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y));
        frame();
        f.send(ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y));
        frame();
        EXPECT_EQ(clicks.size(), 1u) << "a click pressed on the level";
    }
}

} // namespace
