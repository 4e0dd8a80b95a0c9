// The level's developer key in the cheats build: the release of 'R' reads
// every level's star thresholds again and plays the level anew. This program
// links the cheats build of the game.
#include "game_level/game_level.h"
#include "modes/main_mode.h"

#include "support/level_fixture.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

namespace {

TEST(MainModeCheatsTest, TheReleaseOfRReadsTheLevelsAgain)
{
    ZKTest::LevelFixture f;
    f.addFile("main_mode_lua", "main_mode.lua", "episodes = { { parts = { { levels = { { file = \"lv\" } } } } } }");
    f.addFile("lv_lua", "lv.lua", "GameField = { stars = { 1, 2, 3 } }");
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    f.frames(2);
    MainMode mode("");
    ASSERT_EQ(mode.findLevelById(0)->getStarScore(0), 1);
    f.level().setMode(&mode);
    f.addFile("lv_lua", "lv.lua", "GameField = { stars = { 40, 50, 60 } }");

    f.input({ZKTest::key(true, SDL_SCANCODE_R, SDLK_r)});
    f.frames(1);
    EXPECT_EQ(mode.findLevelById(0)->getStarScore(0), 1) << "a key held down reads nothing";
    f.input({ZKTest::key(false, SDL_SCANCODE_R, SDLK_r)});
    f.frames(1);
    EXPECT_EQ(mode.findLevelById(0)->getStarScore(0), 40);
    EXPECT_EQ(mode.findLevelById(0)->getStarScore(2), 60);

    // Another key reads nothing.
    f.addFile("lv_lua", "lv.lua", "GameField = { stars = { 7, 8, 9 } }");
    f.input({ZKTest::key(true, SDL_SCANCODE_Q, SDLK_q)});
    f.frames(1);
    f.input({ZKTest::key(false, SDL_SCANCODE_Q, SDLK_q)});
    f.frames(1);
    EXPECT_EQ(mode.findLevelById(0)->getStarScore(0), 40);
    f.level().setMode(&f.mode());
}

} // namespace
