#include "main_menu.h"

#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_nodes.h"

#include "game/main_menu_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZKTest::MenuTest;

const char* const kCommands[] = {"exit", "activateMode", "showOptions", "connectFacebook"};

TEST_F(MenuTest, TheMenuIsBuiltOnItsJobWithTheVersionShownAndTheSocialButtonHidden)
{
    enterMenu();
    ZK::UIWidget* root = menu->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "MainMenu");
    EXPECT_EQ(root->getType(), 7) << "the layout's root is the scene widget";
    EXPECT_TRUE(root->isShown());
    EXPECT_EQ(topLevelMenus(), 1);

    auto* version = findNode<AE::TextSceneNode>(menu->getScene(), "#version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getText(), u"v1.1");
    EXPECT_FALSE(version->getLocaleEnabled()) << "the version is no text key";

    EXPECT_FALSE(socialButtonShown());
    for (const char* name : kCommands)
        EXPECT_NE(f.commands().findFunction(name), nullptr) << name;
    ASSERT_NE(menu->getExitQuestion(), nullptr);
    EXPECT_EQ(menu->getExitQuestion()->getState(), DialogWindow::kHidden);
}

// Session closed (2) and login failed (3) show the social button; session
// opened (1) hides it; any other news leaves it as it is.
TEST_F(MenuTest, SocialNewsShowsAndHidesTheSocialButton)
{
    enterMenu();
    struct Case
    {
        int type;
        bool shown;
    } cases[] = {{2, true}, {1, false}, {3, true}, {7, true}, {0, true}, {1, false}, {8, false}};
    for (const Case& c : cases) {
        menu->onFacebookMessage(c.type);
        EXPECT_EQ(socialButtonShown(), c.shown) << "after message " << c.type;
    }
}

// Without the layout there is nothing to show or hide, and no crash.
TEST(MainMenuTest, SocialNewsWithoutALayoutChangesNothing)
{
    MainMenu menu;
    menu.onFacebookMessage(2);
    menu.setFacebookButtonVisible(true);
    EXPECT_EQ(menu.getRoot(), nullptr);
    menu.unload();
    EXPECT_FALSE(menu.isLoaded());
}

TEST_F(MenuTest, PlayActivatesTheMainModeAndAnUnknownModeNameDoesNothing)
{
    enterMenu();
    ASSERT_NE(ZKTest::sMainMode, nullptr);
    for (const char* command : {"activateMode:Nope", "activateMode", "activateMode:mainmode"}) {
        runCommand(command);
        EXPECT_EQ(ZKTest::sMainMode->count("activate"), 0) << command;
        EXPECT_EQ(properties->getCurrentMode(), nullptr) << command;
    }
    click("btnPlay");
    EXPECT_EQ(ZKTest::sMainMode->count("activate"), 1);
    EXPECT_EQ(properties->getCurrentMode(), ZKTest::sMainMode);
}

// Options and the social connection lead nowhere yet; their buttons are
// harmless.
TEST_F(MenuTest, OptionsAndSocialButtonsLeaveTheMenuAsItIs)
{
    enterMenu();
    click("btnOptions");
    click("btnFacebook");
    frames(2);
    EXPECT_EQ(f.manager().getCurrentState(), menu);
    EXPECT_TRUE(menu->getRoot()->isShown());
    EXPECT_FALSE(socialButtonShown());
}

TEST_F(MenuTest, DecliningTheExitQuestionKeepsTheMenu)
{
    enterMenu();
    ConfirmWindow* question = menu->getExitQuestion();
    click("btnExit");
    ASSERT_TRUE(runUntil([&] { return question->getState() == DialogWindow::kShown; }));
    ASSERT_TRUE(ZKTest::MainModeLevel::clickButton(question, "btnReject"));
    ASSERT_TRUE(runUntil([&] { return question->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(question->getResult(), ConfirmWindow::kRejected);

    frames(2);
    EXPECT_EQ(f.manager().getCurrentState(), menu);
    EXPECT_TRUE(menu->isLoaded());
    EXPECT_TRUE(menu->getRoot()->isShown());
    EXPECT_EQ(menu->getExitQuestion(), question);
    // The question can be asked again.
    click("btnExit");
    EXPECT_TRUE(runUntil([&] { return question->getState() == DialogWindow::kShown; }));
}

// Leaving the menu tears it down once: a second unload (the state's
// deletion at the end) does nothing. Coming back builds it anew.
TEST_F(MenuTest, LeavingUnloadsOnceAndComingBackBuildsTheMenuAnew)
{
    enterMenu();
    f.manager().setState("Other");
    EXPECT_FALSE(menu->isLoaded());
    EXPECT_EQ(menu->getRoot(), nullptr);
    EXPECT_EQ(menu->getExitQuestion(), nullptr);
    EXPECT_EQ(topLevelMenus(), 0);
    EXPECT_EQ(liveQuestions(), 0) << "the exit question is let go";
    for (const char* name : kCommands)
        EXPECT_EQ(f.commands().findFunction(name), nullptr) << name;

    menu->unload();
    menu->onDeactivate();
    EXPECT_FALSE(menu->isLoaded());
    EXPECT_EQ(topLevelMenus(), 0);
    ZKTest::settleDialogs(f);

    enterMenu();
    EXPECT_EQ(topLevelMenus(), 1);
    EXPECT_EQ(liveQuestions(), 1);
    EXPECT_NE(f.commands().findFunction("exit"), nullptr);
}

// Entering the menu again while it is shown rebuilds it in place: one
// layout and one exit question, not two.
TEST_F(MenuTest, EnteringTheShownMenuAgainKeepsOneLayoutAndOneQuestion)
{
    enterMenu();
    f.manager().setState("MainMenu");
    frames(2);
    EXPECT_TRUE(menu->isLoaded());
    EXPECT_EQ(topLevelMenus(), 1);
    EXPECT_EQ(liveQuestions(), 1);
    EXPECT_FALSE(socialButtonShown());
    for (const char* name : kCommands)
        EXPECT_NE(f.commands().findFunction(name), nullptr) << name;
}

} // namespace
