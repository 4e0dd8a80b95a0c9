#pragma once
// The main menu as the game runs it, headless: the shipped menu, its exit
// question and their pictures in the level fixture's media, the game's
// properties with a recording "MainMode", the manager's own menu state and a
// second state, "Other", to leave the menu for.
#include "main_menu.h"

#include "animationeditor/scenenode.h"
#include "dialogs/confirm_window.h"
#include "facebook/facebook_message.h"
#include "game_properties.h"
#include "platform_config.h"
#include "timer_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_button.h"
#include "ui/ui_function_list.h"
#include "ui/ui_scene_node.h"

#include "game/game_state_fixture.h"
#include "support/level_fixture.h"
#include "support/main_mode_level.h"
#include "support/recording_mode.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace ZKTest {

// The recording mode the properties make for the class "MainMode".
inline ZKTest::RecordingMode* sMainMode = nullptr;
inline Mode* makeRecordingMainMode(const std::string& className, std::map<std::string, std::string>&)
{
    if (className != "MainMode")
        return nullptr;
    sMainMode = new ZKTest::RecordingMode("MainMode");
    return sMainMode;
}

// The fixture; enterMenu() asks for the menu and waits for its job.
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
        // The loads end before the menu goes; one left running keeps it and
        // all the rest (loading_jobs.h).
        if (!f.endJobs())
            return;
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
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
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
        // The button's picture is a node of the menu's scene, drawn by the scene.
        auto* look = button->getChildren().empty() ? nullptr : dynamic_cast<ZK::UISceneNode*>(button->getChildren()[0]);
        EXPECT_NE(look, nullptr);
        if (look != nullptr && look->getNode() != nullptr) {
            EXPECT_EQ(look->getNode()->isVisible(), button->isVisible()) << "the button and its picture go together";
        }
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

    // The social messages' dispatcher, made before the menu subscribes and
    // gone after it.
    ZKTest::ForJobs<FacebookMessageDispatcher> socialMessages = ZKTest::makeForJobs<FacebookMessageDispatcher>();
    ZKTest::LevelFixture f;
    int64_t ticks = 1000;
    ZKTest::ForJobs<ZK::TimerManager> timers = [this] {
        ZKTest::FieldFixture::setTicks(ticks);
        return ZKTest::makeForJobs<ZK::TimerManager>();
    }();
    ZKTest::ForJobs<ZK::TextManager> mTexts = ZKTest::makeForJobs<ZK::TextManager>();
    ZK::TextManager& texts = *mTexts;
    ZKTest::ForJobs<ZKTest::ScopedSaveFolder> mSaves = ZKTest::makeForJobs<ZKTest::ScopedSaveFolder>();
    ZKTest::ScopedSaveFolder& saves = *mSaves;
    ZKTest::ForJobs<PlatformConfig> platform;
    ZKTest::ForJobs<GameProperties> properties;
    MainMenu* menu = nullptr;
    ZKTest::RecordingState* other = nullptr;
};

} // namespace ZKTest
