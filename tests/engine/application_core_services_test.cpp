/*
 * Checks the services an application owns while it lives: they exist from its construction until
 * shutdown, changes of activation reach listeners, and a started job diverts frames to the loading
 * callbacks. LoadingApplication counts which callback each update and render reached, Recorder
 * keeps notification codes in order of arrival, and Gate keeps a job running until the test lets
 * it end. The tests set the media root before constructing the application.
 */
#include "application.h"
#include "support/loading_jobs.h"
#include "support/media_root.h"

#include "alloc_operators.h"
#include "function.h"
#include "job_manager.h"
#include "lex_binder.h"
#include "notification_dispatcher.h"
#include "timer_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

class LoadingApplication : public Application
{
public:
    void onUpdate() override { ++updates; }
    void onRender() override { ++renders; }
    void onLoadingUpdate() override { ++loadingUpdates; }
    void renderLoading() override { ++loadingRenders; }
    int updates = 0, renders = 0, loadingUpdates = 0, loadingRenders = 0;
};

struct Recorder : ZK::NotificationListener
{
    std::vector<int> codes;
    void onNotification(const ZK::Notification& n) override { codes.push_back(n.code); }
};

struct Gate
{
    // Atomic because the job polls it on its own thread while the test sets it.
    std::atomic<bool> open{false};
    void wait()
    {
        while (!open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

TEST(ApplicationCoreServicesTest, ServicesLiveFromInitToShutdown)
{
    {
        ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
        LoadingApplication app;
        EXPECT_TRUE(ZK::EngineNotificationDispatcher::hasInstance());
        EXPECT_TRUE(ZK::LexBindedFunctionManager::hasInstance());
        EXPECT_TRUE(ZK::JobManager::hasInstance());
        EXPECT_TRUE(ZK::TimerManager::hasInstance());
        app.shutdown();
        EXPECT_FALSE(ZK::EngineNotificationDispatcher::hasInstance());
        EXPECT_FALSE(ZK::LexBindedFunctionManager::hasInstance());
        EXPECT_FALSE(ZK::JobManager::hasInstance());
        EXPECT_FALSE(ZK::TimerManager::hasInstance());
    }
}

TEST(ApplicationCoreServicesTest, ActivationNotifiesOncePerChange)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    LoadingApplication app;
    Recorder recorder;
    ZK::EngineNotificationDispatcher::getInstance()->addListener(&recorder);
    app.activate(); // already active: nothing
    app.deactivate();
    app.deactivate();
    app.activate();
    // Four calls make two changes: the first deactivate gives 3 and the last activate gives 2.
    EXPECT_EQ(recorder.codes, (std::vector<int>{3, 2}));
    // Must come before shutdown, which deletes the dispatcher.
    ZK::EngineNotificationDispatcher::getInstance()->removeListener(&recorder);
    app.shutdown();
}

TEST(ApplicationCoreServicesConcurrencyTest, RunningJobShowsTheLoadingFrame)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    LoadingApplication app;
    Gate gate;
    // The job works on the local gate through a pointer, so it has to end before the test returns.
    ZK::Job* job = ZK::JobManager::getInstance()->addJob(ZK_NEW ZK::Function<Gate>(&gate, &Gate::wait));
    app.update();
    app.render();
    EXPECT_EQ(app.updates, 1); // a job not started does not count
    job->start();
    app.update();
    app.render();
    EXPECT_EQ(app.loadingUpdates, 1);
    EXPECT_EQ(app.loadingRenders, 1);
    // Still 1 from the frame before the start: a loading frame replaces the game's callbacks.
    EXPECT_EQ(app.updates, 1);
    EXPECT_EQ(app.renders, 1);

    // Opened before the wait below, which could not succeed while the job still polls.
    gate.open = true;
    ASSERT_TRUE(ZKTest::waitForLoadingJobs(*ZK::JobManager::getInstance()));
    app.update();
    app.render();
    EXPECT_EQ(app.updates, 2);
    EXPECT_EQ(app.renders, 2);
    app.shutdown();
}
