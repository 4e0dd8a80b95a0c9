/*
 * Runs the score bar and the score text helper over the game's own scenes, checking bar times,
 * stars shown, marker limits, and that the bar draws something. The fixture brings up the media
 * services first and adds the text manager on top of them.
 */
#include "game_helpers/progress_helper.h"
#include "game_helpers/score_text_helper.h"

#include "animationeditor/spritescenenode.h"
#include "config_manager.h"
#include "file_system.h"
#include "game/shipped_media_fixture.h"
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
class ShippedScoreScenesTest : public ZKTest::ShippedMediaTest
{
protected:
    void SetUp() override
    {
        ShippedMediaTest::SetUp();
        texts = std::make_unique<ZK::TextManager>();
        texts->load();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the texts go while the base fixture's services still exist.
        texts.reset();
        ShippedMediaTest::TearDown();
    }

    std::unique_ptr<ZK::TextManager> texts;
};

TEST_F(ShippedScoreScenesTest, TheShippedBarReachesItsStarsAndDraws)
{
    auto bar = std::make_unique<ProgressHelper>("score_scene_xml");
    bar->setStarScores(1000, 3000, 6000);
    bar->reset();
    // 2000 lies half-way between the star scores 1000 and 3000, so the bar stands half-way between
    // the first star's 1 s and the second's 2 s. 7000 is past the last star and stops at 3 s.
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
    // Cleared inside the frame, so what is recorded afterwards comes from the bar.
    device.draws.clear();
    bar->drawOverField();
    renderer->flush();
    EXPECT_FALSE(device.draws.empty());
    renderer->endFrame();
    bar.reset();
}

TEST_F(ShippedScoreScenesTest, TheShippedScoreTextHasItsThreeSizes)
{
    // No level is needed here: the sizes are available right after construction, sorted by limit.
    ScoreTextHelper helper;
    EXPECT_EQ(helper.getSizeMarkers(), (std::vector<std::pair<int, std::string>>{
                                           {0, "limit:0"}, {500, "limit:500"}, {1000, "limit:1000"}}));
}

} // namespace
