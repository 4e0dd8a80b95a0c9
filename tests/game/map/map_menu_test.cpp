// The map's menu as the map state holds it: made by each load, opened by
// "showMenu", its result 0 taking the game to the main menu, released by each
// unload.
#include "dialogs/help_window.h"
#include "dialogs/map_menu_window.h"
#include "game/dialogs/menu_fixture.h"
#include "game/game_state_fixture.h"
#include "lex_binder.h"
#include "map/main_mode_map_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const ZK::Vector2 kAccept = ZKTest::MenuFixture::mapMenuButton("btnAccept");
const ZK::Vector2 kMainMenu = ZKTest::MenuFixture::mapMenuButton("btnMainMenu");

class MapMenuWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.addMapMenu();
        m.f.level().addFile("map_interface_ui", "ui/map_interface.lua",
                            "MapInterface = { id = \"MapInterface\", class = \"UIWidget\" }\n");
        ASSERT_TRUE(m.f.states().addState(new ZKTest::RecordingState("MainMenu", &log)));
        map = std::make_unique<MainModeMapState>(nullptr);
    }
    void TearDown() override
    {
        map->unload();
        map.reset();
    }

    void showMenu()
    {
        std::unique_ptr<ZK::ILexBinder> command(ZK::LexBindedFunctionManager::getInstance()->bindCommand("showMenu"));
        ASSERT_NE(command, nullptr);
        command->call();
    }
    bool mainMenuAsked() const
    {
        return std::find(log.begin(), log.end(), "MainMenu:activate") != log.end() ||
               std::find(log.begin(), log.end(), "MainMenu:load") != log.end();
    }

    ZKTest::MenuFixture m;
    std::vector<std::string> log;
    std::unique_ptr<MainModeMapState> map;
};

TEST_F(MapMenuWiringTest, EachLoadMakesTheMenuAndEachUnloadReleasesIt)
{
    EXPECT_EQ(map->getMapMenuWindow(), nullptr);
    map->initialize();
    MapMenuWindow* first = map->getMapMenuWindow();
    ASSERT_NE(first, nullptr);
    map->unload();
    EXPECT_EQ(map->getMapMenuWindow(), nullptr);
    EXPECT_TRUE(first->isReleased());
    map->initialize();
    ASSERT_NE(map->getMapMenuWindow(), nullptr);
    EXPECT_FALSE(map->getMapMenuWindow()->isReleased()) << "a new menu for the new load";
    m.frames(); // the manager frees the released one
}

TEST_F(MapMenuWiringTest, ShowMenuOpensItWithTheVolumesAndMainMenuLeadsToTheMainMenu)
{
    struct Case
    {
        const char* what;
        ZK::Vector2 button;
        bool toMainMenu;
    } cases[] = {{"accept", kAccept, false}, {"main menu", kMainMenu, true}};
    map->initialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapMenuWindow* menu = map->getMapMenuWindow();
        ASSERT_NE(menu, nullptr);
        m.profile().setSoundVolume(0.3f);
        showMenu();
        ASSERT_TRUE(m.framesUntil([&] { return menu->getState() == DialogWindow::kShown; }));
        EXPECT_FLOAT_EQ(menu->getSoundBar()->getValue(), 0.3f) << "opened, not merely shown";
        m.f.click(c.button);
        ASSERT_TRUE(m.framesUntil([&] { return menu->getState() == DialogWindow::kHidden; }));
        m.frames(2);
        EXPECT_EQ(mainMenuAsked(), c.toMainMenu);
    }
}

} // namespace
