// The map and the level load on their jobs while the main thread keeps
// running whole frames, as the application's loop does when a switch comes
// from a dialog's route or a key in the middle of a frame: the timers, the
// dialog manager, the UI manager, the states' update and drawing. No test
// here waits for a job: the frames run until the state is loaded. Every
// scenario loops a few times, since a race shows only now and then.
#include "map/main_mode_map_state.h"

#include "dialogs/win_level_window.h"
#include "game/map/map_flow_fixture.h"
#include "game_level/game_level.h"
#include "game_helpers/ice_helper.h"
#include "support/loading_jobs.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using ZKTest::MapFlow;

constexpr int kRounds = 3;

// Whole frames beside whatever job runs, the jobs reaped as the loop does.
class FramedMapFlow : public MapFlow
{
public:
    // A scenario cut short leaves no job building on the mode as it goes.
    ~FramedMapFlow()
    {
        f.waitForJobs();
        f.endJobs();
    }

    // One frame; true when a job ran beside it. Such a frame takes a
    // millisecond, as a frame of the loop paced by the display would.
    bool frame()
    {
        const bool loading = f.jobs().update() != 0;
        frames();
        if (loading)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return loading;
    }

    // Frames until `done` holds: at most `limit` frames without a job
    // beside them, and until the test's deadline at most (a load on a busy
    // machine is slow).
    template <class Done>
    bool framesUntil(Done done, int limit = 3000)
    {
        for (int i = 0; i < limit && ZKTest::keepWaiting([this] { return states(); });) {
            if (done())
                return true;
            if (!frame())
                ++i;
        }
        return done();
    }

    // Where the states stand, for a failure's message.
    std::string states()
    {
        IGameState* current = f.manager().getCurrentState();
        std::string text = "current " + (current != nullptr ? current->getName() : std::string("(none)"));
        for (IGameState* state : {static_cast<IGameState*>(map()), static_cast<IGameState*>(&f.level())})
            text += "; " + state->getName() + (state->isLoaded() ? " loaded" : " not loaded") +
                    (state->isLoading() ? ", loading" : "");
        text += "; started " + std::to_string(mode->isLevelStarted()) + ", begun " +
                std::to_string(mode->isBeginEventSent());
        return text;
    }

    // A map the frames saw loaded is whole: its scene, every level's button
    // on it, the camera, the interface and the commands.
    void expectWholeMap()
    {
        MainModeMapState* m = map();
        ASSERT_TRUE(m->isLoaded());
        ASSERT_EQ(f.manager().getCurrentState(), m);
        ASSERT_FALSE(m->getRecords().empty());
        const std::vector<AE::ISceneNode*>& buttons = m->getRecords().at(0).buttons;
        ASSERT_EQ(buttons.size(), 6u);
        for (AE::ISceneNode* button : buttons)
            EXPECT_NE(button, nullptr);
        EXPECT_NE(m->getInterface(), nullptr);
        EXPECT_TRUE(commandsRegistered(true));
    }

    void enterMapWithFrames()
    {
        mode->goToMap();
        ASSERT_TRUE(framesUntil([&] { return map()->isLoaded(); })) << states();
        ASSERT_NO_FATAL_FAILURE(expectWholeMap());
    }

    // Level `level`'s button clicked and its play dialog's "play": the
    // level loads on its job with the frames running and starts.
    void playFromTheMap(int level)
    {
        ASSERT_NO_FATAL_FAILURE(clickLevel(level));
        PlayLevelWindow* play = playWindow();
        ASSERT_TRUE(framesUntil([&] { return play->getState() == DialogWindow::kShown; }, 600));
        play->setResult(1);
        play->hide();
        ASSERT_TRUE(framesUntil([&] { return f.manager().getCurrentState() == &f.level(); }, 600)) << states();
        ASSERT_TRUE(framesUntil([&] {
            return f.level().isLoaded() && mode->isLevelStarted() && mode->isBeginEventSent();
        })) << states();
        ASSERT_EQ(f.manager().getCurrentState(), &f.level());
        EXPECT_EQ(mode->getCurrentLevel(), mode->getEpisode(0)->getPart(0)->getLevel(level));
        EXPECT_NE(mode->getIceHelper(), nullptr);
        EXPECT_NE(mode->getMoveLimitHelper(), nullptr);
        EXPECT_NE(f.level().getField(), nullptr);
    }
};

// Back on the map after a win: the win dialog's route asks for the map in
// the middle of a frame and the map reloads on its job while the frames go
// on; the map the frames then see is whole, and the avatar walks on.
TEST(MainModeMapFlowConcurrencyTest, TheMapReloadsAfterAWinWithWholeFramesBesideItsJob)
{
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        FramedMapFlow env;
        ASSERT_NO_FATAL_FAILURE(env.start());
        ASSERT_NO_FATAL_FAILURE(env.enterMapWithFrames());
        ASSERT_NO_FATAL_FAILURE(env.playFromTheMap(0));
        env.score(2500);
        env.destroyGoalWall();
        env.moves()->consume();
        WinLevelWindow* win = env.mode->getWinWindow();
        ASSERT_TRUE(env.framesUntil([&] { return win->getState() == DialogWindow::kShown; }, 600));
        win->setResult(1);
        win->hide();
        ASSERT_TRUE(env.framesUntil([&] { return env.map()->isLoaded(); }));
        ASSERT_NO_FATAL_FAILURE(env.expectWholeMap());
        EXPECT_TRUE(env.map()->isBackFromLevel() || env.map()->getAvatarState() != 0);
        ASSERT_TRUE(env.framesUntil(
            [&] { return !env.map()->isAwardPending() && env.map()->getAvatarState() == 0 && !env.map()->isBackFromLevel(); },
            600));
    }
}

// A second request for the map while its job runs, from code, from the
// mode's activation or from the "setState" command, is served by the
// running load: one load, and the map the frames see is whole. A turn of
// the orientation and a click during the load change nothing of that.
TEST(MainModeMapFlowConcurrencyTest, ASecondRequestForTheMapDuringItsLoadIsServedByTheRunningLoad)
{
    FramedMapFlow env;
    ASSERT_NO_FATAL_FAILURE(env.start());
    for (int round = 0; round < kRounds * 2; ++round) {
        SCOPED_TRACE(round);
        MainModeMapState* map = env.map();
        // Unloaded and still current, as after a load that never came.
        map->unload();
        ASSERT_FALSE(map->isLoaded());
        if (round % 2 == 0) {
            env.mode->goToMap();
            env.mode->goToMap();
        } else {
            env.mode->activate();
            env.mode->goToMap();
        }
        env.frame();
        env.f.manager().setState("MainModeMap");
        env.f.manager().setOrientation(1 - env.f.manager().getOrientation());
        env.f.input({ZKTest::mouseMotion(400, 300), ZKTest::mouseButton(true, SDL_BUTTON_LEFT, 400, 300)});
        env.frame();
        env.f.input({ZKTest::mouseButton(false, SDL_BUTTON_LEFT, 400, 300)});
        ASSERT_TRUE(env.framesUntil([&] { return map->isLoaded(); })) << env.states();
        ASSERT_NO_FATAL_FAILURE(env.expectWholeMap());
        // The map the frames first saw stays: no later load replaces it.
        AE::ISceneNode* scene = map->getMapScene();
        ZK::UIWidget* gui = map->getInterface();
        ASSERT_TRUE(env.framesUntil([&] { return env.f.jobs().update() == 0; }));
        env.frames(3);
        ASSERT_NO_FATAL_FAILURE(env.expectWholeMap());
        EXPECT_EQ(map->getMapScene(), scene);
        EXPECT_EQ(map->getInterface(), gui);
    }
}

// Level 1 chosen on the map and loaded on its job with the frames running:
// the mode's helpers and the level's scenes are made on the job, and the
// frames see the level only whole. Back to the map and again.
TEST(MainModeMapFlowConcurrencyTest, ALevelChosenOnTheMapLoadsWithFramesRunning)
{
    FramedMapFlow env;
    ASSERT_NO_FATAL_FAILURE(env.start());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(env.enterMapWithFrames());
        ASSERT_NO_FATAL_FAILURE(env.playFromTheMap(0));
        env.frames(3);
    }
}

} // namespace
