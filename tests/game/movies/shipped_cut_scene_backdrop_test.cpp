// The shipped cut-scenes' backdrop as the game shows it, in landscape, on an
// upright screen and with the upright design between black bars: the hill
// stands with its foot in the water, which reaches the screen's bottom (no
// sky under the hill), and its flag waves at the top of its pole, as on the
// main menu.
#include "game/recorded_game_fixture.h"
#include "game/shipped_cut_scenes.h"
#include "support/drawn_boxes.h"
#include "support/media_root.h"
#include "support/temp_dir.h"

#include "mesh_anim/mesh_scene_node.h"
#include "movies/movie_state.h"
#include "render_system.h"

#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class ShippedCutSceneBackdropTest : public ZKTest::RecordedGameTest
{
protected:
    // The whole game in a window of `width` x `height`; with `upright` over
    // the shipped content whose platform stands upright.
    void startGame(int width, int height, bool upright)
    {
        std::string folder = ZK_MEDIA_DIR;
        if (upright) {
            folder = uprightMedia();
            ASSERT_FALSE(folder.empty());
        }
        start(width, height, folder);
        ZK::RenderSystem::getDesignResolution(designWidth, designHeight);
    }

    // The scene loaded and shown by the movie state, a few frames in.
    MovieState* show(const std::string& scene)
    {
        GameStateManager* states = GameStateManager::getInstance();
        MovieState* movie = states->getMovieState();
        movie->setScene(scene);
        states->setState("MovieState");
        // The scene loads on its job, beside the frames, until the test's
        // deadline at most (a load on a busy machine is slow).
        while (!(states->getCurrentState() == movie && movie->isLoaded()) &&
               ZKTest::keepWaiting([&] { return "the scene " + scene + " never loaded"; })) {
            ZK::JobManager::getInstance()->update();
            states->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 10; ++i)
            states->update(1.0f / 60.0f);
        return movie->isLoaded() ? movie : nullptr;
    }

    // Every scene's hill, flag and water.
    void checkBackdrops()
    {
        for (const std::string& scene : ZKTest::shippedCutScenes()) {
            SCOPED_TRACE(scene);
            MovieState* movie = show(scene);
            ASSERT_NE(movie, nullptr);
            AE::ISceneNode* root = movie->getRoot();
            ZKTest::DrawnBox hill;
            bool hasHill = false;
            for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(root))
                if (b.name.size() >= 5 && b.name.compare(b.name.size() - 5, 5, "/hill") == 0) {
                    hill = b;
                    hasHill = true;
                }
            ASSERT_TRUE(hasHill) << "the hill is drawn";
            // The flag and the water are meshes that move, as the menu's.
            auto* flag = dynamic_cast<MeshSceneNode*>(root->findChild("#mesh:flag"));
            auto* water = dynamic_cast<MeshSceneNode*>(root->findChild("#mesh:water"));
            ASSERT_NE(flag, nullptr) << "the hill's pole carries a waving flag";
            ASSERT_NE(water, nullptr) << "the hill stands in waving water";
            const ZK::Vector2 flagAt = flag->getWorldPosition();
            const ZK::Vector2 waterAt = water->getWorldPosition();
            const float waterBottom = waterAt.y + water->getMeshSize().y;
            EXPECT_TRUE(waterAt.y <= hill.bottom && waterBottom >= hill.bottom)
                << "the hill's foot at " << hill.bottom << " lies outside the water (" << waterAt.y << " to "
                << waterBottom << ")";
            EXPECT_GE(waterBottom, static_cast<float>(designHeight)) << "sky shows under the water";
            EXPECT_TRUE(flagAt.x < hill.right && flagAt.x + flag->getMeshSize().x > hill.left &&
                        flagAt.y < hill.top + hill.height() / 2)
                << "the flag at " << flagAt.x << ", " << flagAt.y << " does not fly from the hill's top";
        }
    }

    int designWidth = 0;
    int designHeight = 0;
};

TEST_F(ShippedCutSceneBackdropTest, LandscapeHillStandsInTheWaterWithItsFlag)
{
    startGame(1024, 768, false);
    ASSERT_FALSE(HasFatalFailure());
    checkBackdrops();
}

TEST_F(ShippedCutSceneBackdropTest, UprightHillStandsInTheWaterWithItsFlag)
{
    startGame(768, 1024, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(designHeight, 1024);
    checkBackdrops();
}

TEST_F(ShippedCutSceneBackdropTest, UprightBetweenBlackBarsHillStandsInTheWaterWithItsFlag)
{
    startGame(1024, 768, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(designHeight, 1024);
    checkBackdrops();
}

} // namespace
