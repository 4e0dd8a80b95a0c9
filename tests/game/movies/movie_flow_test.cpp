// The movies with the real main mode and the shipped cut-scenes: a new
// player's activation plays the intro video, then the intro dialogue, then
// shows the map; the first win of a level with a cut-scene plays it, then
// the map.
#include "movies/movie_state.h"

#include "dialogs/win_level_window.h"
#include "engine_allocators.h"
#include "game/map/map_flow_fixture.h"
#include "video_player.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZKTest::MapFlow;

// The map with the manager's own movie state.
class MovieFlow : public MapFlow
{
public:
    MovieFlow() : MapFlow(true) { movie = f.manager().getMovieState(); }

    // A left click released in the next frame, and nothing more after it.
    void click()
    {
        f.releaseAt(ZK::Vector2(300, 300), true);
        frames();
        f.input({});
    }

    // Clicks through the movie until its listener sends the player to the
    // map, each page once its text has shown long enough to be answered.
    void clickToTheMap()
    {
        for (int i = 0; i < 10 && f.manager().getCurrentState() == movie; ++i) {
            ASSERT_TRUE(runUntil([&] { return movie->takesClicks(); }, 600));
            click();
            // A part that runs on goes to the next by itself, once read.
            runUntil([&] { return !movie->getParts()[static_cast<size_t>(movie->getCurrentPart())].autoAdvance; },
                     600);
        }
        ASSERT_TRUE(runUntil([&] { return f.manager().getCurrentState() == map(); }, 60));
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
        ASSERT_TRUE(runUntil([&] { return map()->isLoaded(); }, 60));
    }

    MovieState* movie = nullptr;
};

TEST(MovieFlowTest, ANewPlayerSeesTheIntroVideoThenTheIntroDialogueThenTheMap)
{
    MovieFlow env;
    ZK::EngineAllocators allocators;
    allocators.initialize();
    ZK::VideoPlayer player;
    env.f.addFile("movie_intro_xml", "movies/movie_intro.xml", env.shippedText("movies/movie_intro.xml"));
    env.f.addFile("lv0_lua", "levels/lv0.lua",
                  "GameField = {\n  Grid = {},\n  AvailableChips = { \"Simple_R\" },\n  " +
                      std::string(ZKTest::kOneMoveWin) + "\n}\n");
    env.mode = std::make_unique<MainMode>("");
    env.mode->createStates();
    ASSERT_FALSE(env.mode->isProgressed());
    env.mode->activate();

    ASSERT_EQ(player.getCount(), 1);
    EXPECT_EQ(player.getMovie(0).videoFileName, "movie_intro_ogv");
    ASSERT_NE(env.movie, nullptr);
    EXPECT_EQ(env.f.manager().getCurrentState(), env.movie);
    EXPECT_EQ(env.movie->getScene(), "dialog_1_xml");
    EXPECT_EQ(env.movie->getListener(), env.mode.get());
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    ASSERT_TRUE(env.movie->isLoaded());
    // The shipped intro dialogue: a part to click, one that runs on, and a last one.
    ASSERT_EQ(env.movie->getParts().size(), 3u);
    EXPECT_TRUE(env.movie->getParts()[1].autoAdvance);
    EXPECT_TRUE(env.movie->isWaitingForVideo());
    env.frames(10);
    EXPECT_FALSE(env.movie->getParts()[0].marker->isPlaying());

    // The video ends under the click that ends it, which the dialogue ignores.
    player.update();
    ASSERT_FALSE(player.isPlaying());
    env.click();
    EXPECT_FALSE(env.movie->isWaitingForVideo());
    EXPECT_EQ(env.movie->getCurrentPart(), 0);

    ASSERT_NO_FATAL_FAILURE(env.clickToTheMap());
    EXPECT_FALSE(env.movie->isLoaded()) << "left behind";
}

TEST(MovieFlowTest, TheFirstWinOfALevelWithACutScenePlaysItThenTheMap)
{
    MovieFlow env;
    // The fixture's six levels, the first with the shipped cut-scene.
    std::string levels;
    for (int i = 0; i < 6; ++i)
        levels += "{ file = \"lv" + std::to_string(i) +
                  "\", back1 = \"test_background_xml\", back2 = \"end_level_scene_xml\"" +
                  (i == 0 ? ", movieScene = \"dialog_2_xml\"" : "") + " },";
    env.f.addFile("main_mode_lua", "main_mode.lua",
                  "episodes = { { mapScene = \"map\", parts = { { levels = {" + levels + "} } } } }");
    ASSERT_NO_FATAL_FAILURE(env.start());
    ASSERT_NO_FATAL_FAILURE(env.winFirstLevelFromTheMap());

    ASSERT_TRUE(env.runUntil([&] { return env.f.manager().getCurrentState() == env.movie; }, 600));
    EXPECT_EQ(env.movie->getScene(), "dialog_2_xml");
    EXPECT_EQ(env.movie->getListener(), env.mode.get());
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    ASSERT_TRUE(env.movie->isLoaded());
    // The shipped cut-scene's three parts, the second running on.
    ASSERT_EQ(env.movie->getParts().size(), 3u);
    EXPECT_TRUE(env.movie->getParts()[1].autoAdvance);
    EXPECT_FALSE(env.movie->getParts()[2].autoAdvance);
    ASSERT_NO_FATAL_FAILURE(env.clickToTheMap());
    EXPECT_TRUE(env.mode->findLevelById(0)->isPassed());
}

} // namespace
