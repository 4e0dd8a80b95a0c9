#include "main_menu.h"

#include "animationeditor/text_scene_node.h"
#include "dialogs/confirm_window.h"
#include "dialogs/dialog_nodes.h"
#include "game_properties.h"
#include "platform_config.h"
#include "timer_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_button.h"
#include "ui/ui_function_list.h"

#include "game/game_state_fixture.h"
#include "support/level_fixture.h"
#include "support/main_mode_level.h"
#include "support/recording_mode.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The recording mode the properties make for the class "MainMode".
ZKTest::RecordingMode* sMainMode = nullptr;
Mode* makeRecordingMainMode(const std::string& className, std::map<std::string, std::string>&)
{
    if (className != "MainMode")
        return nullptr;
    sMainMode = new ZKTest::RecordingMode("MainMode");
    return sMainMode;
}

// The shipped menu, its exit question and their pictures in the level
// fixture's media, the game's properties with a recording "MainMode", the
// manager's own menu state and a second state to leave the menu for.
class MenuTest : public ::testing::Test
{
protected:
    MenuTest()
    {
        ZKTest::shipDialogContent(f);
        f.addFile("platform_config_lua", "platform_config.lua", "modes = { { class = \"MainMode\" } }");
        platform = std::make_unique<PlatformConfig>();
        properties = std::make_unique<GameProperties>(makeRecordingMainMode);
        menu = new MainMenu();
        f.manager().addState(menu);
        other = new ZKTest::RecordingState("Other", nullptr);
        f.manager().addState(other);
    }
    ~MenuTest() override
    {
        menu->unload();
        ZKTest::settleDialogs(f);
        properties.reset();
        sMainMode = nullptr;
        platform.reset();
    }

    // Frames as the application runs them: the clock, the dialogs, then the
    // UI manager and the states.
    void frames(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            ticks += 17;
            ZKTest::FieldFixture::setTicks(ticks);
            timers->update();
            f.dialogs().update(ZKTest::LevelFixture::kStep);
            f.frames();
        }
    }
    template <class Done>
    bool runUntil(Done done, int limit = 600)
    {
        for (int i = 0; i < limit && !done(); ++i)
            frames();
        return done();
    }

    // Asks the manager for the menu and waits for its loading job.
    void enterMenu()
    {
        f.manager().setState("MainMenu");
        f.waitForJobs();
        frames();
        ASSERT_TRUE(menu->isLoaded());
        ASSERT_EQ(f.manager().getCurrentState(), menu);
    }

    // Runs the "clicked" handlers of the menu's button `name`.
    void click(const std::string& name)
    {
        auto* button = dynamic_cast<ZK::UIButton*>(menu->getRoot()->findChild(name));
        ASSERT_NE(button, nullptr) << name;
        button->getClickedHandlers()->run();
    }

    void runCommand(const std::string& command)
    {
        std::unique_ptr<ZK::ILexBinder> binder(f.commands().bindCommand(command));
        ASSERT_NE(binder, nullptr) << command;
        binder->call();
    }

    bool socialButtonShown()
    {
        ZK::UIWidget* button = menu->getRoot()->findChild("btnFacebook");
        AE::ISceneNode* plate = menu->getScene()->findChild("s_bt_f_pdloja_bkg_psd");
        EXPECT_NE(button, nullptr);
        EXPECT_NE(plate, nullptr);
        EXPECT_EQ(button->isVisible(), plate->isVisible()) << "the button and its plate go together";
        return button->isVisible();
    }

    int topLevelMenus()
    {
        const auto& widgets = f.ui().getTopLevelWidgets();
        return static_cast<int>(std::count_if(widgets.begin(), widgets.end(),
                                              [](ZK::UIWidget* w) { return w->getName() == "MainMenu"; }));
    }

    int liveQuestions()
    {
        const auto& dialogs = f.dialogs().registeredList();
        return static_cast<int>(std::count_if(dialogs.begin(), dialogs.end(), [](DialogWindow* d) {
            return dynamic_cast<ConfirmWindow*>(d) != nullptr && !d->isReleased();
        }));
    }

    ZKTest::LevelFixture f;
    int64_t ticks = 1000;
    std::unique_ptr<ZK::TimerManager> timers = [this] {
        ZKTest::FieldFixture::setTicks(ticks);
        return std::make_unique<ZK::TimerManager>();
    }();
    ZK::TextManager texts;
    ZKTest::ScopedSaveFolder saves;
    std::unique_ptr<PlatformConfig> platform;
    std::unique_ptr<GameProperties> properties;
    MainMenu* menu = nullptr;
    ZKTest::RecordingState* other = nullptr;
};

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
    ASSERT_NE(sMainMode, nullptr);
    for (const char* command : {"activateMode:Nope", "activateMode", "activateMode:mainmode"}) {
        runCommand(command);
        EXPECT_EQ(sMainMode->count("activate"), 0) << command;
        EXPECT_EQ(properties->getCurrentMode(), nullptr) << command;
    }
    click("btnPlay");
    EXPECT_EQ(sMainMode->count("activate"), 1);
    EXPECT_EQ(properties->getCurrentMode(), sMainMode);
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
