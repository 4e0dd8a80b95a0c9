// The movie's developer key in the cheats build: the release of 'R' loads
// the scene again at once and starts it from its first part. This program
// links the cheats build.
#include "game/movies/movie_fixture.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

namespace {

TEST(MovieStateCheatsTest, TheReleaseOfRRestartsTheMovieFromItsFirstPart)
{
    ZKTest::MovieFixture env;
    ZKTest::CountingMovieListener listener;
    ASSERT_NO_FATAL_FAILURE(env.start(ZKTest::cutSceneFixture(ZKTest::kThreeParts), &listener));
    ASSERT_TRUE(env.framesUntilItTakesClicks());
    env.click();
    env.frames(20);
    ASSERT_EQ(env.movie->getCurrentPart(), 2);

    env.f.input({ZKTest::key(true, SDL_SCANCODE_R, SDLK_r)});
    env.f.frames();
    EXPECT_EQ(env.movie->getCurrentPart(), 2) << "a key held down does nothing";
    env.f.input({ZKTest::key(false, SDL_SCANCODE_R, SDLK_r)});
    env.f.frames();
    env.f.input({});
    EXPECT_TRUE(env.movie->isLoaded()) << "loaded at once, on the main thread";
    EXPECT_EQ(env.movie->getCurrentPart(), 0);
    EXPECT_FLOAT_EQ(env.x(), 0.0f) << "the scene is new";
    EXPECT_EQ(env.movie->getParts().size(), 3u);
    env.frames(20);
    EXPECT_FLOAT_EQ(env.x(), 12.0f);
    EXPECT_EQ(env.movie->getCurrentPart(), 0);
    ASSERT_TRUE(env.movie->takesClicks());
    env.click();
    EXPECT_EQ(env.movie->getCurrentPart(), 1);
    EXPECT_EQ(listener.finished, 0);
}

} // namespace
