#include "dialogs/reset_question_window.h"

#include "animationeditor/text_scene_node.h"
#include "game/dialogs/made_menu_fixture.h"
#include "string_utils.h"
#include "timer_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The question as the game ships it, held with the mouse through the input
// manager; the engine's clock is the dialog fixture's stepped one (25 ms a
// frame).
class ResetQuestionWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZKTest::addMadeMenus(m);
        question = std::make_unique<ResetQuestionWindow>();
        question->addListener(&listener);
        listener.names = {{question.get(), "reset"}};
        timer = dynamic_cast<AE::TextSceneNode*>(question->getRoot()->findChild("#timer"));
        ASSERT_NE(timer, nullptr);
        question->show(true);
        ASSERT_TRUE(m.framesUntil([&] { return question->getState() == DialogWindow::kShown; }));
        listener.log.clear();
    }

    std::string timerText() const
    {
        return timer->isVisible() ? ZK::wstringToString(timer->getText()) : std::string("(hidden)");
    }
    static int64_t seconds() { return ZK::getClockTicks() / ZK::getClockFrequency(); }

    ZKTest::MenuFixture m;
    std::unique_ptr<ResetQuestionWindow> question;
    AE::TextSceneNode* timer = nullptr;
    ZKTest::RecordingDialogListener listener;
};

// The count shows 3, 2, 1 as whole seconds of the engine's clock pass since
// the press; once more than two have passed the question closes, once, with
// result 0, however long the button stays down.
TEST_F(ResetQuestionWindowTest, AHoldCountsDownByWholeSecondsAndClosesWithResultZeroOnce)
{
    EXPECT_EQ(timerText(), "(hidden)");
    m.hold(ZKTest::middleOf(*question, "btnAccept"));
    const int64_t pressed = seconds();
    ASSERT_TRUE(question->isHolding());
    EXPECT_EQ(timerText(), "3");
    std::vector<std::string> shown = {"3"};
    for (int frame = 0; frame < 200 && question->getState() == DialogWindow::kShown; ++frame) {
        m.frames();
        const int64_t elapsed = seconds() - pressed;
        SCOPED_TRACE(elapsed);
        EXPECT_EQ(timerText(), std::to_string(elapsed < 3 ? 3 - elapsed : 0));
        EXPECT_EQ(question->getState(), elapsed > 2 ? DialogWindow::kHiding : DialogWindow::kShown);
        if (shown.back() != timerText())
            shown.push_back(timerText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
    m.frames(100);
    EXPECT_EQ(question->getState(), DialogWindow::kHidden);
    EXPECT_EQ(question->getResult(), ResetQuestionWindow::kReset);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"hidden:reset"}));

    // Shown again: no hold, no count, result 1 until held again.
    question->show(false);
    EXPECT_EQ(question->getResult(), ResetQuestionWindow::kKeep);
    EXPECT_FALSE(question->isHolding());
    EXPECT_EQ(timerText(), "(hidden)");
    m.letGo();
}

// The hold is timed by the engine's clock alone: frames of any length that
// leave that clock where it is count nothing down.
TEST_F(ResetQuestionWindowTest, TheHoldFollowsOnlyTheEnginesClock)
{
    m.hold(ZKTest::middleOf(*question, "btnAccept"));
    const int64_t pressed = seconds();
    for (int i = 0; i < 10; ++i) {
        m.f.level().input({});
        m.f.ui().update();
        m.f.dialogs().update(1.0f);
    }
    EXPECT_EQ(timerText(), "3");
    EXPECT_EQ(question->getState(), DialogWindow::kShown);
    m.frames(41);
    const int64_t elapsed = seconds() - pressed;
    ASSERT_GE(elapsed, 1) << "a second of the engine's clock has passed";
    EXPECT_EQ(timerText(), std::to_string(3 - elapsed));
    m.letGo();
}

TEST_F(ResetQuestionWindowTest, LettingGoOrPressingElsewhereCountsNothing)
{
    struct Case
    {
        const char* what;
        ZK::Vector2 at;
        int holdFrames;
    } cases[] = {
        {"let go after two seconds", ZKTest::middleOf(*question, "btnAccept"), 80},
        {"pressed beside the button", ZKTest::middleOf(*question, "btnAccept") + ZK::Vector2(0.0f, -60.0f), 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.hold(c.at);
        m.frames(c.holdFrames);
        m.letGo();
        EXPECT_FALSE(question->isHolding());
        EXPECT_EQ(timerText(), "(hidden)");
        m.frames(200);
        EXPECT_EQ(question->getState(), DialogWindow::kShown);
        EXPECT_EQ(question->getResult(), ResetQuestionWindow::kKeep);
    }
    m.f.click(ZKTest::middleOf(*question, "btnReject"));
    ASSERT_TRUE(m.framesUntil([&] { return question->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(question->getResult(), ResetQuestionWindow::kKeep);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"hidden:reset"}));
}

} // namespace
