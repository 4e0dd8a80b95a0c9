// The map's own dialogs: the buy-heart window and the calendar made with
// the map, the blocker's message and the holiday offer with each load; a
// click on a closed part's blocker shows its message, the offer's command
// shows the holiday window only while the panel's offer shows, and the
// calendar's close pays today's reward.
#include "map/main_mode_map_state.h"

#include "animationeditor/scenenode.h"
#include "dialogs/blocker_message_window.h"
#include "dialogs/buy_heart_window.h"
#include "dialogs/everyday_bonus_window.h"
#include "game/dialogs/map_window_fixture.h"
#include "level_end_dialogs.h"
#include "lex_binder.h"
#include "map_scenes.h"
#include "modes/main_mode.h"
#include "platform_config.h"
#include "progress_saver.h"
#include "ui/ui_scene_node.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using ZKTest::MapWindowFixture;

class MapDialogsTest : public ::testing::Test
{
protected:
    MapDialogsTest()
    {
        ZKTest::LevelFixture& level = w.f.level();
        level.addFile("main_mode_lua", "main_mode.lua",
                      "episodes = { { mapScene = \"m1\", parts = {\n"
                      "  { openMarker = \"o1\", levels = { { file = \"a\" }, { file = \"b\" } } },\n"
                      "  { openMarker = \"o2\", levels = { { file = \"c\" } } } } } }\n");
        level.addFile("platform_config_lua", "platform_config.lua", "platformCode = 1\nmodes = {}");
        ZKTest::addMadeFiles(level, {
                                        {"blocker_scene_xml", "scenes/blocker_scene.xml", ZKScene::blockerScene},
                                        {"map_interface_scene_xml", "scenes/map_interface.xml",
                                         ZKScene::mapInterfaceScene},
                                        {"map_interface_ui", "ui/map_interface.lua", ZKScene::mapInterfaceLayout},
                                        // The map's menu, made by every load too.
                                        {"map_menu_scene_xml", "scenes/map_menu.xml", ZKScene::mapMenuScene},
                                        {"map_menu_ui", "ui/map_menu.lua", ZKScene::mapMenuLayout},
                                        {"help_window_scene_xml", "scenes/help.xml", ZKScene::helpWindowScene},
                                        {"help_window_ui", "ui/help.lua", ZKScene::helpWindowLayout},
                                        {"authors_window_scene_xml", "scenes/authors.xml",
                                         ZKScene::authorsWindowScene},
                                        {"authors_window_ui", "ui/authors.lua", ZKScene::authorsWindowLayout},
                                    });
        config = std::make_unique<PlatformConfig>();
        saver = std::make_unique<ProgressSaver>();
        mode = std::make_unique<MainMode>("");
        map = std::make_unique<MainModeMapState>(mode.get());
        map->setPointerSource([this] { return pointer; });
    }
    ~MapDialogsTest() override
    {
        map.reset();
        mode.reset();
    }

    // Loads the map over a scene of the test's: the part after the first
    // is closed behind a blocker at (500, 400).
    void loadMap()
    {
        auto* scene = new AE::ISceneNode;
        auto* blocker = new AE::ISceneNode;
        blocker->setName("#blocker:1");
        blocker->setPosition(ZK::Vector2(500.0f, 400.0f));
        scene->addChild(blocker, true);
        map->setMapScene(scene);
        map->initialize();
        ASSERT_TRUE(map->isLoaded());
    }
    // Whether the profile file was written since the last call.
    bool saved()
    {
        const bool there = std::filesystem::exists(folder.file("profile_0.dat"));
        std::filesystem::remove(folder.file("profile_0.dat"));
        return there;
    }
    void click(int x, int y)
    {
        pointer = PointerSample{Point(x, y), true, false, true};
        map->update(0.0f);
        pointer = PointerSample{Point(x, y), false, true, false};
        map->update(0.0f);
        pointer = PointerSample{Point(x, y), false, false, false};
    }

    ZKTest::ScopedSaveFolder folder;
    MapWindowFixture w;
    std::unique_ptr<PlatformConfig> config;
    std::unique_ptr<ProgressSaver> saver;
    std::unique_ptr<MainMode> mode;
    std::unique_ptr<MainModeMapState> map;
    PointerSample pointer;
};

TEST_F(MapDialogsTest, TheMapsLifelongDialogsComeWithItAndGoReleased)
{
    BuyHeartWindow* heart = map->getBuyHeartWindow();
    EverydayBonusWindow* calendar = map->getEverydayBonusWindow();
    ASSERT_NE(heart, nullptr);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(heart->getMode(), mode.get());
    EXPECT_EQ(map->getBlockerMessageWindow(), nullptr) << "made by each load";
    EXPECT_EQ(map->getHolidayWindow(), nullptr);

    loadMap();
    BlockerMessageWindow* blocker = map->getBlockerMessageWindow();
    DialogWindow* holiday = map->getHolidayWindow();
    ASSERT_NE(blocker, nullptr);
    ASSERT_NE(holiday, nullptr);
    map->unload();
    EXPECT_TRUE(blocker->isReleased());
    EXPECT_TRUE(holiday->isReleased());
    EXPECT_EQ(map->getBlockerMessageWindow(), nullptr);
    EXPECT_FALSE(heart->isReleased()) << "kept for the map's life";
    loadMap();
    EXPECT_NE(map->getBlockerMessageWindow(), nullptr) << "a new one for the new load";

    map.reset();
    EXPECT_TRUE(heart->isReleased());
    EXPECT_TRUE(calendar->isReleased());
    // The manager frees them all at its next update (the sanitizer build
    // checks nothing is left).
    w.f.frames(2);
}

TEST_F(MapDialogsTest, AClickOnAClosedPartsBlockerShowsItsMessage)
{
    for (int l = 0; l < 2; ++l)
        mode->getEpisode(0)->getPart(0)->getLevel(l)->setPassed(600);
    mode->updatePosition();
    ASSERT_TRUE(mode->getEpisode(0)->getPart(1)->isLocked());
    loadMap();
    ASSERT_NE(map->getRecords()[1].blocker, nullptr);
    BlockerMessageWindow* message = map->getBlockerMessageWindow();
    click(200, 600);
    EXPECT_EQ(message->getState(), DialogWindow::kHidden) << "a click beside the blocker";
    click(500, 400);
    EXPECT_NE(message->getState(), DialogWindow::kHidden);
    ASSERT_TRUE(w.until(*message, DialogWindow::kShown));
    EXPECT_TRUE(message->isTopWindow());
}

TEST_F(MapDialogsTest, TheHolidayWindowOpensOnlyWhileTheOfferShows)
{
    loadMap();
    DialogWindow* holiday = map->getHolidayWindow();
    ZK::ILexBinder* command = ZK::LexBindedFunctionManager::getInstance()->findFunction("buyHolidayPurchase");
    ASSERT_NE(command, nullptr);
    w.addDiscount({{3, 10}});
    auto* gui = dynamic_cast<ZK::UISceneNode*>(map->getInterface()->findChild("gui"));
    ASSERT_NE(gui, nullptr);
    AE::ISceneNode* offer = gui->getNode()->findChild("#action_panel");
    ASSERT_NE(offer, nullptr);

    offer->setVisible(false);
    command->call();
    w.f.frames(2);
    EXPECT_EQ(holiday->getState(), DialogWindow::kHidden) << "no offer on the panel";
    offer->setVisible(true);
    command->call();
    EXPECT_EQ(holiday->getState(), DialogWindow::kShowing);
    ASSERT_TRUE(w.until(*holiday, DialogWindow::kShown));
}

TEST_F(MapDialogsTest, TheCalendarsClosePaysTodaysRewardAndSaves)
{
    struct Case
    {
        int day;
        int silver;
        int gold;
    } cases[] = {{0, 0, 0}, {2, 100, 0}, {5, 250, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        w.setDailyRewardDay(c.day);
        const int silver = w.profile().getSilver();
        const int gold = w.profile().getGold();
        saved();
        EverydayBonusWindow* calendar = map->getEverydayBonusWindow();
        calendar->refresh();
        ASSERT_TRUE(w.until(*calendar, DialogWindow::kShown));
        EXPECT_EQ(w.profile().getSilver(), silver) << "nothing before the close";
        w.clickNode(*calendar, "btnOk");
        ASSERT_TRUE(w.until(*calendar, DialogWindow::kHidden));
        EXPECT_EQ(w.profile().getSilver(), silver + c.silver);
        EXPECT_EQ(w.profile().getGold(), gold + c.gold);
        EXPECT_TRUE(saved());
    }
}

} // namespace
