/*
 * Checks the dialog for a lost level: setResult() with a score and a level entry fills the texts
 * and opens the dialog at once, and the button pressed later leaves its code in the result. The
 * fixture registers small made-up scenes and a Lua level entry before it builds the window. Clicks
 * go to fixed screen points matching those scenes, frames are run until the wanted state is
 * reached, and a listener logs when the dialog is shown and hidden.
 */
#include "dialogs/fail_level_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "game/facebook/ui/social_ui_content.h"
#include "level_end_dialog_scenes.h"
#include "lua_script.h"
#include "modes/main_mode.h"
#include "string_utils.h"
#include "ui/text_manager.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::DialogFixture;
using ZKTest::dialogText;

// Put in as the result beforehand: reading it back shows that no button has set a code since.
constexpr int kNoResult = 9;
// Each point lies 32 pixels right of and below the offsets its button gets in SetUp():
// "l-300t-500" gives (332, 532).
const ZK::Vector2 kReplay(332.0f, 532.0f);
const ZK::Vector2 kFailClose(632.0f, 532.0f);
const ZK::Vector2 kSocialLeft(132.0f, 332.0f);
const ZK::Vector2 kSocialBottom(232.0f, 632.0f);

std::string textOf(AE::ISceneNode* node)
{
    // The type check guards the static_cast. A missing node or one of another type gives a marker
    // text, so the comparison fails with a readable message instead of a crash.
    return node != nullptr && node->getType() == 4
               ? ZK::wstringToString(static_cast<AE::TextSceneNode*>(node)->getText())
               : "(no text node)";
}

class FailLevelWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The score replaces %s, so "1200" is shown as "Score: 1200".
        texts.setText("FAIL_SCORE", u"Score: %s");
        ZKTest::addSocialUiFiles(f.level());
        f.addDialog("fail_level_window_ui", "FailLevelWindow",
                    ZKTest::withParts(DialogFixture::simpleScene({{"btnReplay", "l-300t-500", "l-300t-500"},
                                                                  {"btnClose", "l-600t-500", "l-600t-500"},
                                                                  {"facebook_btn_left", "l-100t-300", "l-100t-300"},
                                                                  {"facebook_btn_bottom", "l-200t-600", "l-200t-600"}}),
                                      {dialogText("#score"), dialogText("#levelNum"),
                                       dialogText("#left_list_title"), dialogText("#bottom_list_title")}));
        // A level entry as the main mode's list holds it.
        f.level().addFile("fail_test_levels_lua", "fail_test_levels.lua",
                          "Level = { file = \"level_9\", title = \"Sunset 9\" }\n");
        // The script can load the entry only after its file has been added above. Level must be
        // the open table when LevelInfo is built from the script; its title later appears in
        // "#levelNum".
        ZK::LuaScript script;
        EXPECT_TRUE(script.load("fail_test_levels_lua", "default"));
        EXPECT_TRUE(script.openTable("Level"));
        level = std::make_unique<LevelInfo>(script, nullptr, "");
        // Made last, when the dialog's scene, the social files and the texts are in place.
        window = std::make_unique<FailLevelWindow>();
        window->addListener(&listener);
        listener.names = {{window.get(), "fail"}};
    }

    AE::ISceneNode* node(const char* name) { return window->getRoot()->findChild(name); }

    ZK::TextManager texts;
    DialogFixture f;
    std::unique_ptr<LevelInfo> level;
    std::unique_ptr<FailLevelWindow> window;
    ZKTest::RecordingDialogListener listener;
};

TEST_F(FailLevelWindowTest, ShowsTheScoreAndTitleAndOpensExclusively)
{
    // This one call both fills the dialog and opens it, so the state is already kShowing on the
    // next line.
    window->setResult("1200", level.get());
    EXPECT_EQ(window->getState(), DialogWindow::kShowing);
    EXPECT_EQ(window->getLevel(), level.get());
    EXPECT_EQ(textOf(node("#score")), "Score: 1200");
    EXPECT_EQ(textOf(node("#levelNum")), "Sunset 9");
    // Logged out of the social layer: the buttons to log in, no friends' lists.
    EXPECT_TRUE(window->getWidget()->findChild("facebook_btn_left")->isVisible());
    EXPECT_TRUE(window->getWidget()->findChild("facebook_btn_bottom")->isVisible());
    EXPECT_FALSE(node("#left_list_title")->isVisible());
    EXPECT_FALSE(node("#bottom_list_title")->isVisible());
}

TEST_F(FailLevelWindowTest, ReplayAndCloseEachGiveTheirCode)
{
    struct Case
    {
        ZK::Vector2 button;
        int result;
    } cases[] = {{kReplay, FailLevelWindow::kReplay}, {kFailClose, FailLevelWindow::kClose}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Both rounds use the same window and listener; without this the second log would still
        // hold the first round's events.
        listener.log.clear();
        // The overload taking a score and a level hides the base class's setResult(int), so the
        // call has to name DialogWindow. It also wipes the code left by the previous round.
        window->DialogWindow::setResult(kNoResult);
        window->setResult("10", level.get());
        // Buttons react only once the dialog is fully shown, so the clicks wait for that.
        ASSERT_TRUE(f.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
        for (ZK::Vector2 social : {kSocialLeft, kSocialBottom})
            f.click(social);
        EXPECT_EQ(window->getState(), DialogWindow::kShown) << "the social buttons do not close it";
        f.click(c.button);
        ASSERT_TRUE(f.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
        EXPECT_EQ(window->getResult(), c.result);
        EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:fail", "hidden:fail"}));
    }
}

TEST_F(FailLevelWindowTest, ButtonsDoNothingWhileTheDialogOpens)
{
    window->DialogWindow::setResult(kNoResult);
    window->setResult("10", level.get());
    ASSERT_EQ(window->getState(), DialogWindow::kShowing);
    // Both clicks land while the state is still kShowing and must leave 9 in place. The result is
    // read again after the opening, which would reveal a click that was kept and acted on later.
    f.click(kReplay);
    f.click(kFailClose);
    EXPECT_EQ(window->getResult(), kNoResult);
    ASSERT_TRUE(f.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
    EXPECT_EQ(window->getResult(), kNoResult);
}

} // namespace
