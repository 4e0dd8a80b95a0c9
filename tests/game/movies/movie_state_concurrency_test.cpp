#include "movies/movie_state.h"

#include "animationeditor/scenenode.h"
#include "game/game_state_fixture.h"
#include "movie_fixture.h"
#include "support/main_mode_level.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The shipped intro dialogue loads on its job while the main thread updates
// and draws the shipped loading scene and runs the state manager's frame, as
// the application does: the manager takes the movie up in the first frame
// that sees it loaded. A second request during the load adds a job that
// neither loads beside the first nor leaks a scene. Nothing on the job
// reached the render device. Again after each time the movie was left.
TEST(MovieStateConcurrencyTest, TheMovieLoadsOnItsJobWhileTheLoopDrawsTheLoadingScene)
{
    ZKTest::MovieFixture env;
    ZKTest::LevelFixture& f = env.f;
    ZKTest::shipDialogContent(f);
    f.addFile("loading_scene_xml", "scenes/loading_scene.xml",
              ZKTest::MainModeLevel::shippedText("scenes/loading_scene.xml"));
    std::unique_ptr<AE::ISceneNode> loading(AE::ISceneNode::loadScene("loading_scene_xml"));
    ASSERT_NE(loading, nullptr);
    loading->play(true);
    ASSERT_TRUE(f.manager().addState(new ZKTest::RecordingState("Other", nullptr)));

    ZKTest::CountingMovieListener listener;
    env.movie->setListener(&listener);
    env.movie->setScene("dialog_1_xml");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        f.manager().setState("MovieState");
        // A second request while the first load runs: its job waits for the
        // first and leaves the movie it loaded.
        f.manager().setState("MovieState");
        int loadingFrames = 0;
        while (f.jobs().update() != 0 || !env.movie->isLoaded()) {
            loading->update(ZKTest::LevelFixture::kStep);
            if (f.renderer().beginFrame()) {
                loading->renderTree();
                f.renderer().endFrame();
            }
            f.frames();
            ++loadingFrames;
            ASSERT_LT(loadingFrames, 20000);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(env.movie->getParts().size(), 3u);
        // The first page's text fades in; the click comes once it can be read.
        ASSERT_TRUE(env.framesUntilItTakesClicks());
        ASSERT_TRUE(env.movie->takesClicks());
        env.click();
        EXPECT_EQ(env.movie->getCurrentPart(), 1);
        f.manager().setState("Other");
        EXPECT_FALSE(env.movie->isLoaded());
    }
    EXPECT_EQ(listener.finished, 0);
    EXPECT_EQ(f.device().offThreadCalls.load(), 0);
}

} // namespace
