#include "map/main_mode_map_state.h"

#include "animationeditor/scenenode.h"
#include "game/map/map_flow_fixture.h"
#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The episode map loads on its job (scene, buttons, avatar, blockers,
// interface, its menu, commands) while the main thread runs the
// application's loading frames, which play and draw the loading scene and
// nothing else while a job runs. Once the job has ended the map's frames
// (the UI manager, the dialogs, the map's update and drawing) read what the
// job wrote. Again after every unload.
TEST(MainModeMapStateConcurrencyTest, TheMapLoadsOnItsJobWhileTheLoopDrawsTheLoadingScene)
{
    ZKTest::MapFlow env;
    ASSERT_NO_FATAL_FAILURE(env.start());
    MainModeMapState* map = env.map();
    std::unique_ptr<AE::ISceneNode> loading(AE::ISceneNode::loadScene("award_star_xml"));
    ASSERT_NE(loading, nullptr);
    loading->play(true);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        env.mode->goToMap();
        // Loading frames until the test's deadline at most (a load on a busy
        // machine is slow); as in the application, the frame that began the
        // load draws one even when the job has ended before it looks.
        const auto where = [&] {
            return "the map's load still ran (map " + std::string(map->isLoaded() ? "loaded" : "not loaded") + ")";
        };
        do {
            loading->update(ZKTest::LevelFixture::kStep);
            if (env.f.renderer().beginFrame()) {
                loading->renderTree();
                env.f.renderer().endFrame();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (env.f.jobs().update() != 0 && ZKTest::keepWaiting(where));
        ASSERT_EQ(env.f.jobs().update(), 0) << where();
        ASSERT_TRUE(map->isLoaded());
        env.frames(3);
        EXPECT_FALSE(map->getRecords().empty());
        EXPECT_NE(map->getInterface(), nullptr);
        EXPECT_TRUE(env.commandsRegistered(true));
        map->onDeactivate();
        EXPECT_FALSE(map->isLoaded());
    }
    EXPECT_EQ(env.f.device().offThreadCalls.load(), 0);
}

} // namespace
