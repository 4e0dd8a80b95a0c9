/*
 * Checks the small dialogs that only ask or tell something: two questions with an accept and a
 * reject button, and the help and credits windows with a close button. The fixture registers a
 * made scene for each before a test runs, with buttons at fixed places, and the tests click those
 * places. Clicks count only once a dialog is fully shown, so openAndWait() comes before them,
 * except in the test of that very rule.
 */
#include "dialogs/confirm_window.h"

#include "dialogs/cutscenes_window.h"
#include "dialogs/help_window.h"
#include "support/dialog_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZKTest::DialogFixture;

// Each button's 64-pixel square in landscape, its top-left corner given by
// the anchors, and the square's centre to click.
const ZK::Vector2 kAccept(332.0f, 532.0f);
// The anchors put the corner at 600, 500; half of the 64-pixel square on top gives 632, 532. The
// close button's 700, 100 becomes 732, 132 in the same way.
const ZK::Vector2 kReject(632.0f, 532.0f);
const ZK::Vector2 kClose(732.0f, 132.0f);

class SmallDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both questions share one scene, and help and credits share another, so one set of click
        // points serves them all. The script and table names must match what the windows ask for,
        // or the dialogs find no layout.
        const auto question = DialogFixture::simpleScene(
            {{"btnAccept", "l-300t-500", "l-300t-500"}, {"btnReject", "l-600t-500", "l-600t-500"}});
        f.addDialog("confirm_exit_level_window_ui", "ConfirmExitLevelWindow", question);
        f.addDialog("exit_question_window_ui", "ExitQuestionWindow", question);
        const auto closing = DialogFixture::simpleScene({{"btnClose", "l-700t-100", "l-700t-100"}});
        f.addDialog("help_window_ui", "HelpWindow", closing);
        f.addDialog("authors_window_ui", "AuthorsWindow", closing);
    }

    // Only for dialogs opened with show(). Help also has its own open(), which the test of its
    // owner calls directly.
    void openAndWait(DialogWindow& dialog, bool exclusive = true)
    {
        dialog.show(exclusive);
        ASSERT_TRUE(f.framesUntil([&] { return dialog.getState() == DialogWindow::kShown; }));
    }

    DialogFixture f;
    ZKTest::RecordingDialogListener listener;
};

TEST_F(SmallDialogsTest, EachAnswerClosesTheQuestionWithItsCode)
{
    struct Case
    {
        const char* script;
        const char* table;
        ZK::Vector2 button;
        int result;
    } cases[] = {
        {"confirm_exit_level_window_ui", "ConfirmExitLevelWindow", kAccept, ConfirmWindow::kAccepted},
        {"confirm_exit_level_window_ui", "ConfirmExitLevelWindow", kReject, ConfirmWindow::kRejected},
        {"exit_question_window_ui", "ExitQuestionWindow", kAccept, 0},
        {"exit_question_window_ui", "ExitQuestionWindow", kReject, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + std::to_string(c.result));
        auto question = std::make_unique<ConfirmWindow>(c.script, c.table);
        question->addListener(&listener);
        // Every pass makes a new window, so the pointer the log uses as its key has to be replaced
        // along with it, and the old log lines cleared.
        listener.names = {{question.get(), "question"}};
        listener.log.clear();
        // Differs from the answer codes 0 and 1, so a click that sets nothing is noticed.
        question->setResult(7);
        openAndWait(*question);
        f.click(c.button);
        // Checked straight after the click and before any further wait, so a code written only at
        // the end of the closing would fail here.
        EXPECT_EQ(question->getResult(), c.result) << "the code is set before the close is reported";
        ASSERT_TRUE(f.framesUntil([&] { return question->getState() == DialogWindow::kHidden; }));
        EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:question", "hidden:question"}));
        EXPECT_EQ(question->getResult(), c.result);
    }
}

TEST_F(SmallDialogsTest, AnAnswerWhileTheQuestionOpensChangesNothing)
{
    ConfirmWindow question("confirm_exit_level_window_ui", "ConfirmExitLevelWindow");
    question.setResult(5);
    // Shown without waiting, because the point is to click while the opening still runs. Had it
    // finished, the accept click would be a real answer.
    question.show(true);
    ASSERT_EQ(question.getState(), DialogWindow::kShowing);
    f.click(kAccept);
    f.click(kReject);
    EXPECT_EQ(question.getResult(), 5);
    EXPECT_EQ(question.getState(), DialogWindow::kShowing);
}

// An exclusive window is already open when help comes. Help must lie over it at once, and closing
// help must give the owner its place on top back without showing it anew.
TEST_F(SmallDialogsTest, HelpOpensOverItsOwnerWhichStaysOnScreenBeneath)
{
    ConfirmWindow owner("confirm_exit_level_window_ui", "ConfirmExitLevelWindow");
    HelpWindow help;
    openAndWait(owner);
    ASSERT_TRUE(owner.isTopWindow());

    help.open();
    EXPECT_EQ(help.getState(), DialogWindow::kShowing) << "not queued behind the owner";
    ASSERT_TRUE(f.framesUntil([&] { return help.getState() == DialogWindow::kShown; }));
    EXPECT_EQ(owner.getState(), DialogWindow::kShown) << "the owner is not closed";
    EXPECT_TRUE(help.isTopWindow());
    EXPECT_FALSE(owner.isTopWindow());

    // The owner's scene has no button at this point, so only help can answer the click.
    f.click(kClose);
    ASSERT_TRUE(f.framesUntil([&] { return help.getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(owner.getState(), DialogWindow::kShown);
    EXPECT_TRUE(owner.isTopWindow()) << "the owner is on top again once help has gone";
}

TEST_F(SmallDialogsTest, HelpAndTheCreditsCloseOnTheirButton)
{
    HelpWindow help;
    CutscenesWindow credits;
    // The casts give both entries one type, which the list in the loop needs.
    for (DialogWindow* dialog : {static_cast<DialogWindow*>(&help), static_cast<DialogWindow*>(&credits)}) {
        dialog->setResult(3);
        openAndWait(*dialog);
        f.click(kClose);
        ASSERT_TRUE(f.framesUntil([&] { return dialog->getState() == DialogWindow::kHidden; }));
        EXPECT_EQ(dialog->getResult(), 3) << "a plain close keeps the code";
        // With nothing left showing, the credits in the second pass open onto an empty screen just
        // as help did.
        EXPECT_FALSE(f.dialogs().hasShownWindows());
    }
}

} // namespace
