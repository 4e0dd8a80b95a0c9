#include "game_helpers/progress_helper.h"
#include "game_helpers/score_text_helper.h"

#include "animationeditor/spritescenenode.h"
#include "config_manager.h"
#include "file_system.h"
#include "game/game_state_fixture.h"
#include "log_system.h"
#include "support/media_root.h"
#include "ui/text_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The score bar and the score texts over the game's own media.
class ShippedScoreScenesTest : public ZKTest::GameStateTest
{
protected:
    void SetUp() override
    {
        GameStateTest::SetUp();
        media = std::make_unique<ZKTest::MediaRootOverride>(ZK_MEDIA_DIR);
        logs = std::make_unique<ZK::LogSystem>();
        files = std::make_unique<ZK::FileSystem>();
        configuration = std::make_unique<ZK::ConfigManager>();
        files->loadLocations();
        texts = std::make_unique<ZK::TextManager>();
        texts->load();
    }
    void TearDown() override
    {
        AE::SpriteSceneNode::clearXmlCache();
        texts.reset();
        configuration.reset();
        files.reset();
        logs.reset();
        media.reset();
        GameStateTest::TearDown();
    }

    std::unique_ptr<ZKTest::MediaRootOverride> media;
    std::unique_ptr<ZK::LogSystem> logs;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::ConfigManager> configuration;
    std::unique_ptr<ZK::TextManager> texts;
};

TEST_F(ShippedScoreScenesTest, TheShippedBarReachesItsStarsAndDraws)
{
    auto bar = std::make_unique<ProgressHelper>("score_scene_xml");
    bar->setStarScores(1000, 3000, 6000);
    bar->reset();
    bar->setScore(2000, false);
    bar->update(1.0f);
    EXPECT_FLOAT_EQ(bar->getBarTime(), 1.5f);
    bar->setScore(7000, false);
    bar->update(1.0f);
    EXPECT_FLOAT_EQ(bar->getBarTime(), 3.0f);
    EXPECT_EQ(bar->getStarsShown(), 3);

    // The pictures uploaded, as the main loop does before drawing.
    textures->processUploads();
    ASSERT_TRUE(renderer->beginFrame());
    device.draws.clear();
    bar->drawOverField();
    renderer->flush();
    EXPECT_FALSE(device.draws.empty());
    renderer->endFrame();
    bar.reset();
}

TEST_F(ShippedScoreScenesTest, TheShippedScoreTextHasItsThreeSizes)
{
    ScoreTextHelper helper;
    EXPECT_EQ(helper.getSizeMarkers(), (std::vector<std::pair<int, std::string>>{
                                           {0, "limit:0"}, {500, "limit:500"}, {1000, "limit:1000"}}));
}

} // namespace
