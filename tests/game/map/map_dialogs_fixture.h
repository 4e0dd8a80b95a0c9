#pragma once
// The episode map with the game's dialogs: the map dialogs' fixture (the
// UI and dialog managers, the store, the profile, the shared currency
// store and the map's small dialogs), the map's interface and menu, a small
// main mode (one episode of parts {a, b} and {c}), the progress saver
// writing into a folder of the test's, and the pointer the map reads.
#include "map/main_mode_map_state.h"
#include "animationeditor/scenenode.h"
#include "dialogs/blocker_message_window.h"
#include "dialogs/buy_heart_window.h"
#include "dialogs/everyday_bonus_window.h"
#include "game/dialogs/map_window_fixture.h"
#include "game/map/map_camera.h"
#include "level_end_dialogs.h"
#include "lex_binder.h"
#include "map_scenes.h"
#include "modes/main_mode.h"
#include "platform_config.h"
#include "progress_saver.h"
#include "ui/ui_scene_node.h"
#include "support/loading_jobs.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace ZKTest {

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
        addMapCamera(scene);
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

    // Kept for a load left running (loading_jobs.h).
    ZKTest::ForJobs<ZKTest::ScopedSaveFolder> mFolder = ZKTest::makeForJobs<ZKTest::ScopedSaveFolder>();
    ZKTest::ScopedSaveFolder& folder = *mFolder;
    MapWindowFixture w;
    std::unique_ptr<PlatformConfig> config;
    std::unique_ptr<ProgressSaver> saver;
    std::unique_ptr<MainMode> mode;
    std::unique_ptr<MainModeMapState> map;
    PointerSample pointer;
};

} // namespace ZKTest
