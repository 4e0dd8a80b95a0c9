// The level's developer keys of the cheats build: 'A' switches the
// auto-player on and off, 'N' asks for the stuck-field check. This program
// links the cheats build of the game.
#include "game_level/game_level.h"
#include "support/main_mode_level.h"
#include "support/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

void release(ZKTest::MainModeLevel& env, SDL_Scancode code, SDL_Keycode sym)
{
    env.f.input({ZKTest::key(true, code, sym)});
    env.f.frames();
    env.f.input({ZKTest::key(false, code, sym)});
    env.f.frames();
    // A new sample without events: the release was seen in one frame only.
    env.f.input({});
}

TEST(MainModeLevelEndCheatsTest, ATogglesTheAutoPlayerWhichPlaysAnUnwonLevel)
{
    ZKTest::MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 30"));
    ASSERT_FALSE(env.mode->isStarted());
    release(env, SDL_SCANCODE_A, SDLK_a);
    EXPECT_TRUE(env.mode->isAutoPlay());
    EXPECT_TRUE(env.mode->isStarted()) << "the key starts the attempt";
    ASSERT_TRUE(env.runUntil([&] { return env.moves()->getMovesLeft() <= 27; }, 1200)) << "it plays by itself";

    release(env, SDL_SCANCODE_A, SDLK_a);
    EXPECT_FALSE(env.mode->isAutoPlay());
    env.f.frames(200);
    const int left = env.moves()->getMovesLeft();
    env.f.frames(200);
    EXPECT_EQ(env.moves()->getMovesLeft(), left) << "switched off, it clicks no more";
}

TEST(MainModeLevelEndCheatsTest, NShowsTheFieldStuckAndShufflesIt)
{
    ZKTest::MainModeLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 30"));
    release(env, SDL_SCANCODE_N, SDLK_n);
    EXPECT_TRUE(env.shows(NoPossibleMovesEffect));
    EXPECT_TRUE(env.runUntil([&] { return !env.mode->isNoPossibleMovesShown(); }, 120));
}

} // namespace
