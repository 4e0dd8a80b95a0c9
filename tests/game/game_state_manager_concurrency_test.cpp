#include "game_state_manager.h"

#include "function.h"
#include "game_state_fixture.h"
#include "job_manager.h"
#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

// A state that loads on a loading job: the job builds the state's data and
// sets the loaded flag last. Its update and render (main thread) read the
// data the job wrote.
class JobLoadedState : public IGameState
{
public:
    void load() override
    {
        ZK::Job* job = ZK::JobManager::getInstance()->addJob(ZK_NEW ZK::Function<JobLoadedState>(this, &JobLoadedState::loadOnJob));
        job->start();
        // A job that ends before the switch does (for a minute at most).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (waitForJob && !isLoaded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    void unload() override
    {
        mValues.clear();
        setLoaded(false);
    }
    void update(float) override
    {
        ++updates;
        sum = std::accumulate(mValues.begin(), mValues.end(), 0L);
    }
    void render() override { renders += static_cast<int>(mValues.size()); }
    std::string getName() const override { return "GameLevel"; }

    int updates = 0;
    int renders = 0;
    long sum = 0;
    // load returns only once the job has ended.
    bool waitForJob = false;

private:
    void loadOnJob()
    {
        for (int i = 1; i <= 1000; ++i) {
            mValues.push_back(i);
            if (i % 100 == 0)
                std::this_thread::yield();
        }
        setLoaded(true);
    }

    std::vector<int> mValues;
};

class GameStateManagerConcurrencyTest : public ZKTest::GameStateTest
{
};

TEST_F(GameStateManagerConcurrencyTest, AStateLoadingOnAJobIsDrawnOnlyOnceItsDataIsThere)
{
    ZK::JobManager jobs;
    makeManager();
    auto* state = new JobLoadedState;
    ASSERT_TRUE(manager->addState(state));
    manager->setState("GameLevel");

    // Frames run on this thread while the job loads, until the test's
    // deadline at most (a load on a busy machine is slow).
    const auto where = [&] {
        return "the state was " + std::string(state->isLoaded() ? "loaded" : "not loaded") + ", " +
               std::to_string(jobs.getJobCount()) + " job(s) not ended";
    };
    while (state->updates < 3 && ZKTest::keepWaiting(where)) {
        manager->update(0.016f);
        manager->render();
        jobs.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(state->updates, 3) << where();
    EXPECT_EQ(state->sum, 500500L) << "an update saw the job's data half written";
    EXPECT_EQ(state->renders % 1000, 0);
    jobs.clear();
}

} // namespace

TEST_F(GameStateManagerConcurrencyTest, AStateIsNotUpdatedInTheFrameItsLoadingJobBeganHoweverSoonTheJobEnds)
{
    ZK::JobManager jobs;
    makeManager();
    auto* state = new JobLoadedState;
    ASSERT_TRUE(manager->addState(state));
    // A load begun in the frame (by a dialog's route, before the states'
    // update), and a machine fast enough to end it before that update.
    manager->setState("GameLevel");
    while (!state->isLoaded())
        std::this_thread::yield();
    manager->update(0.016f);
    EXPECT_EQ(state->updates, 0) << "what the frame does must not hang on the job's speed";
    // The next frame begins by deleting the ended job.
    while (jobs.update() != 0)
        std::this_thread::yield();
    manager->update(0.016f);
    EXPECT_EQ(state->updates, 1);
    EXPECT_EQ(state->sum, 500500);
}

// The same for a switch asked for inside another state's update: the next
// frame makes it, begins the load on its job and ends there, even when the
// job has ended by then.
TEST_F(GameStateManagerConcurrencyTest, AStateAskedForInAnUpdateIsNotUpdatedInTheFrameItsLoadingJobBegan)
{
    ZK::JobManager jobs;
    makeManager();
    std::vector<std::string> log;
    auto* menu = new ZKTest::RecordingState("MainMenu", &log);
    auto* state = new JobLoadedState;
    state->waitForJob = true;
    ASSERT_TRUE(manager->addState(menu));
    ASSERT_TRUE(manager->addState(state));
    manager->setState("MainMenu");
    menu->onUpdate = [this] { manager->setState("GameLevel"); };
    manager->update(0.016f);
    menu->onUpdate = nullptr;
    ASSERT_EQ(manager->getCurrentState(), menu) << "the switch waits for the next frame";

    log.clear();
    manager->update(0.016f);
    ASSERT_EQ(manager->getCurrentState(), state);
    ASSERT_TRUE(state->isLoaded()) << "the job has not ended within a minute";
    EXPECT_EQ(state->updates, 0) << "updated in the frame its job began";
    EXPECT_EQ(log, std::vector<std::string>{"MainMenu:deactivate"});

    while (jobs.update() != 0)
        std::this_thread::yield();
    manager->update(0.016f);
    EXPECT_EQ(state->updates, 1);
    EXPECT_EQ(state->sum, 500500);
}
