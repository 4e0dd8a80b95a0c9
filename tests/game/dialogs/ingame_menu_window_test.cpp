#include "dialogs/ingame_menu_window.h"

#include "dialogs/confirm_window.h"
#include "dialogs/help_window.h"
#include "game_properties.h"
#include "support/dialog_fixture.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::DialogFixture;

// The menu's buttons along the top; the exit question's and the help's
// buttons elsewhere, so a click reaches one button only.
const ZK::Vector2 kMenuAccept(132.0f, 132.0f);
const ZK::Vector2 kMenuClose(232.0f, 132.0f);
const ZK::Vector2 kMenuMap(332.0f, 132.0f);
const ZK::Vector2 kMenuHelp(432.0f, 132.0f);
const ZK::Vector2 kYes(332.0f, 532.0f);
const ZK::Vector2 kNo(632.0f, 532.0f);
const ZK::Vector2 kHelpClose(732.0f, 632.0f);

class IngameMenuWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.addDialog("ingame_menu_ui", "InGameMenu",
                    DialogFixture::simpleScene({{"btnAccept", "l-100t-100", "l-100t-100"},
                                                {"btnClose", "l-200t-100", "l-200t-100"},
                                                {"btnMap", "l-300t-100", "l-300t-100"},
                                                {"btnHelp", "l-400t-100", "l-400t-100"}}));
        f.addDialog("confirm_exit_level_window_ui", "ConfirmExitLevelWindow",
                    DialogFixture::simpleScene(
                        {{"btnAccept", "l-300t-500", "l-300t-500"}, {"btnReject", "l-600t-500", "l-600t-500"}}));
        f.addDialog("help_window_ui", "HelpWindow",
                    DialogFixture::simpleScene({{"btnClose", "l-700t-600", "l-700t-600"}}));
        menu = std::make_unique<IngameMenuWindow>();
        menu->addListener(&listener);
        listener.names = {{menu.get(), "menu"}};
    }

    void openMenu()
    {
        menu->open();
        ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kShown; }));
    }

    void askToLeave()
    {
        f.click(kMenuMap);
        ConfirmWindow* question = menu->getConfirmWindow();
        ASSERT_TRUE(f.framesUntil([&] { return question->getState() == DialogWindow::kShown; }));
        EXPECT_TRUE(question->isTopWindow());
        EXPECT_EQ(menu->getState(), DialogWindow::kShown) << "the question opens over the menu";
    }

    GameProperties properties;
    DialogFixture f;
    std::unique_ptr<IngameMenuWindow> menu;
    ZKTest::RecordingDialogListener listener;
};

TEST_F(IngameMenuWindowTest, OpeningMeansGoOnUntilThePlayerLeaves)
{
    menu->setResult(IngameMenuWindow::kGoToMap);
    openMenu();
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume);
    f.click(kMenuAccept);
    ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:menu", "hidden:menu"}));
}

TEST_F(IngameMenuWindowTest, RefusingToLeaveKeepsTheMenuOpen)
{
    openMenu();
    askToLeave();
    f.click(kNo);
    ConfirmWindow* question = menu->getConfirmWindow();
    ASSERT_TRUE(f.framesUntil([&] { return question->getState() == DialogWindow::kHidden; }));
    f.frames(20);
    EXPECT_EQ(menu->getState(), DialogWindow::kShown);
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume);
    EXPECT_TRUE(menu->isTopWindow());
}

TEST_F(IngameMenuWindowTest, ConfirmingToLeaveClosesTheMenuForTheMap)
{
    openMenu();
    askToLeave();
    f.click(kYes);
    ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(menu->getConfirmWindow()->getResult(), ConfirmWindow::kAccepted);
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kGoToMap);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:menu", "hidden:menu"}));
    EXPECT_FALSE(f.dialogs().hasShownWindows());

    openMenu();
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume) << "each opening starts from go on";
}

TEST_F(IngameMenuWindowTest, HelpOpensOverTheMenu)
{
    openMenu();
    f.click(kMenuHelp);
    HelpWindow* help = menu->getHelpWindow();
    ASSERT_TRUE(f.framesUntil([&] { return help->getState() == DialogWindow::kShown; }));
    EXPECT_EQ(menu->getState(), DialogWindow::kShown);
    EXPECT_TRUE(help->isTopWindow());
    f.click(kHelpClose);
    ASSERT_TRUE(f.framesUntil([&] { return help->getState() == DialogWindow::kHidden; }));
    EXPECT_TRUE(menu->isTopWindow());
}

TEST_F(IngameMenuWindowTest, CloseGivesBackTheVolumesOfTheOpening)
{
    Profile* profile = properties.getProfile();
    struct Case
    {
        ZK::Vector2 button;
        float music, sound;
    } cases[] = {{kMenuClose, 0.5f, 0.25f}, {kMenuAccept, 0.1f, 0.9f}};
    for (const Case& c : cases) {
        const float music = profile->getMusicVolume();
        const float sound = profile->getSoundVolume();
        openMenu();
        profile->setMusicVolume(c.music);
        profile->setSoundVolume(c.sound);
        f.click(c.button);
        ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kHidden; }));
        const bool restored = c.button.x == kMenuClose.x;
        EXPECT_FLOAT_EQ(profile->getMusicVolume(), restored ? music : c.music);
        EXPECT_FLOAT_EQ(profile->getSoundVolume(), restored ? sound : c.sound);
        EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume);
    }
}

TEST_F(IngameMenuWindowTest, ButtonsDoNothingWhileTheMenuOpens)
{
    menu->open();
    ASSERT_EQ(menu->getState(), DialogWindow::kShowing);
    for (ZK::Vector2 button : {kMenuAccept, kMenuMap, kMenuHelp, kMenuClose})
        f.click(button);
    EXPECT_EQ(menu->getConfirmWindow()->getState(), DialogWindow::kHidden);
    EXPECT_EQ(menu->getHelpWindow()->getState(), DialogWindow::kHidden);
    ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kShown; }));
}

} // namespace
