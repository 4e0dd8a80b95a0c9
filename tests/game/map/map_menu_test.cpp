// The map's menu as the map state holds it: made by each load, opened by
// "showMenu", its result 0 taking the game to the main menu, released by each
// unload.
#include "dialogs/help_window.h"
#include "dialogs/map_menu_window.h"
#include "game/dialogs/map_window_fixture.h"
#include "game/dialogs/menu_fixture.h"
#include "game/game_state_fixture.h"
#include "game/map/map_camera.h"
#include "lex_binder.h"
#include "map/main_mode_map_state.h"
#include "modes/main_mode.h"
#include "store/store.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests here drive a MainModeMapState by hand through initialize, update and unload, with
// MenuFixture giving the profile, the clicks and the frames. SetUp puts the files and a recording
// MainMenu state in place before the map is built, and that state writes to the shared log, which
// tells whether the game was asked to leave the map. The menu is opened through its bound command,
// then watched over several frames, since showing and hiding take time.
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
        // Built without a main mode, which the menu does not need; the blocker test makes a map of
        // its own with one.
        map = std::make_unique<MainModeMapState>(nullptr);
    }
    void TearDown() override
    {
        // Runs after every test, so unload must also bear a map that was never initialized, as in
        // the blocker test.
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
        // Either entry counts, whether the state was loaded or activated. The log is never
        // cleared, so within one test the answer stays true once it is true.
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
    // The old pointer may still be read here: the release only marks the window, and the frames at
    // the end free it.
    EXPECT_TRUE(first->isReleased());
    map->initialize();
    ASSERT_NE(map->getMapMenuWindow(), nullptr);
    EXPECT_FALSE(map->getMapMenuWindow()->isReleased()) << "a new menu for the new load";
    m.frames(); // the manager frees the released one
}

TEST_F(MapMenuWiringTest, ShowMenuOpensItWithTheVolumesAndMainMenuLeadsToTheMainMenu)
{
    // The main menu case must come last: the log keeps its entries, so an accept case after it
    // would find the main menu already asked for.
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
        // Set after the load made the menu, so the bar shows 0.3 only if opening reads the
        // profile.
        m.profile().setSoundVolume(0.3f);
        showMenu();
        ASSERT_TRUE(m.framesUntil([&] { return menu->getState() == DialogWindow::kShown; }));
        EXPECT_FLOAT_EQ(menu->getSoundBar()->getValue(), 0.3f) << "opened, not merely shown";
        m.f.click(c.button);
        ASSERT_TRUE(m.framesUntil([&] { return menu->getState() == DialogWindow::kHidden; }));
        // Two more frames give a state change time to reach the log, and in the accept case give a
        // wrong one time to show.
        m.frames(2);
        EXPECT_EQ(mainMenuAsked(), c.toMainMenu);
    }
}

TEST_F(MapMenuWiringTest, ShowMenuIsRefusedWhileABlockerOpens)
{
    // Two parts of one level each; the second needs 40 stars.
    m.f.level().addFile("main_mode_lua", "main_mode.lua", R"(episodes = { { mapScene = "menu_map_xml", parts = {
  { levels = { { file = "a" } } }, { levels = { { file = "b" } } } } } })");
    ZKTest::SceneObject ground;
    ground.type = "Node";
    ground.name = "ground";
    ground.parameters = ZKTest::visibleParameters();
    m.f.level().addFile("menu_map_xml", "scenes/menu_map.xml", ZKTest::writeScene({ground, ZKTest::mapCameraObject()}));
    // A map with a main mode makes its small dialogs too.
    ZKTest::addMapWindowFiles(m.f.level());
    Store store;
    MainMode mode("");
    // With the first part's only level passed and 40 stars held, the second part can open, so the
    // map has an opening to play.
    mode.getEpisode(0)->getPart(0)->getLevel(0)->setPassed(600);
    m.profile().addStars(40, 0);
    auto opening = std::make_unique<MainModeMapState>(&mode);
    opening->initialize();
    MapMenuWindow* menu = opening->getMapMenuWindow();
    ASSERT_NE(menu, nullptr);
    opening->update(0.0f);
    ASSERT_EQ(opening->getBlockerState(), 1);
    showMenu();
    // Ten frames give a wrongly accepted command time to show itself.
    m.frames(10);
    EXPECT_EQ(menu->getState(), DialogWindow::kHidden) << "not while the camera goes to the blocker";
    // The part has no blocker on this map: it opens once the camera is there.
    opening->update(0.6f);
    opening->update(0.0f);
    EXPECT_EQ(opening->getBlockerState(), 0);
    EXPECT_FALSE(mode.getEpisode(0)->getPart(1)->isLocked());
    // The avatar walks into the opened part; the menu waits for the walk.
    for (int i = 0; i < 40 && opening->getAvatarState() != 0; ++i)
        opening->update(0.1f);
    // The loop gives up after 40 steps of 0.1, four seconds in all, so this tells an ended walk
    // from one that never stops.
    ASSERT_EQ(opening->getAvatarState(), 0);
    showMenu();
    EXPECT_TRUE(m.framesUntil([&] { return menu->getState() == DialogWindow::kShown; }));
    // TearDown unloads only the fixture's map. This one, declared after the mode it points to, is
    // also destroyed before it.
    opening->unload();
}

} // namespace
