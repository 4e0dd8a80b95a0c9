#include "application.h"
#include "support/media_root.h"
#include "benchmarker.h"
#include "function.h"
#include "job_manager.h"
#include "log_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class CountingApplication : public Application
{
public:
    void onUpdate() override { ++updates; }
    void onRender() override { ++renders; }
    void onLoadingUpdate() override { ++loadingUpdates; }
    void renderLoading() override { ++loadingRenders; }
    void destroy() override
    {
        ++destroys;
        // The game's tear-down runs while the services still exist.
        servicesAtDestroy = ZK::LogSystem::hasInstance() && ZK::Benchmarker::hasInstance();
        runningAtDestroy = isRunning();
    }

    int updates = 0;
    int renders = 0;
    int loadingUpdates = 0;
    int loadingRenders = 0;
    int destroys = 0;
    bool servicesAtDestroy = false;
    bool runningAtDestroy = false;
};

} // namespace

TEST(ApplicationTest, ConstructionCreatesServicesAndStartsActiveAndRunning)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    CountingApplication app;
    EXPECT_TRUE(app.isRunning());
    EXPECT_TRUE(app.isActive());
    EXPECT_TRUE(ZK::LogSystem::hasInstance());
    EXPECT_TRUE(ZK::Benchmarker::hasInstance());
    ASSERT_NE(app.getWindowInfo(), nullptr);
    EXPECT_EQ(app.getWindowInfo()->useGameCursor, 0);
    EXPECT_TRUE(app.getName().empty());

    app.shutdown();
    EXPECT_EQ(app.destroys, 1);
    EXPECT_TRUE(app.servicesAtDestroy);
    EXPECT_TRUE(app.runningAtDestroy);
    EXPECT_FALSE(app.isRunning());
    EXPECT_FALSE(ZK::LogSystem::hasInstance());
    EXPECT_FALSE(ZK::Benchmarker::hasInstance());
}

TEST(ApplicationTest, UpdateAndRenderRunOnlyWhileActiveAndRunning)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    CountingApplication app;
    struct Case
    {
        bool running;
        bool active;
        int expected;
    };
    for (const Case& c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}, Case{false, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "running " << c.running << " active " << c.active);
        app.updates = app.renders = 0;
        app.setRunning(c.running);
        if (c.active)
            app.activate();
        else
            app.deactivate();
        app.update();
        app.render();
        EXPECT_EQ(app.updates, c.expected);
        EXPECT_EQ(app.renders, c.expected);
        EXPECT_EQ(app.loadingUpdates, 0);
        EXPECT_EQ(app.loadingRenders, 0);
    }
    app.setRunning(true);
    app.shutdown();
}

namespace {

// Records, at each onUpdate, whether the UI manager had already deleted the
// released tree in this frame.
class UIFrameApplication : public Application
{
public:
    void onUpdate() override { treesAtUpdate.push_back(ZK::UIManager::getInstance()->getTopLevelWidgets().size()); }

    std::vector<size_t> treesAtUpdate;
};

// A job that runs until told to stop.
struct HeldJob
{
    std::atomic<bool> stop{false};
    void run()
    {
        while (!stop)
            std::this_thread::yield();
    }
};

} // namespace

TEST(ApplicationTest, FrameUpdatesTheUIBeforeTheGameButNotWhileAJobRuns)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    UIFrameApplication app;
    ZK::UIManager* ui = ZK::UIManager::getInstance();
    auto* widget = new ZK::UIWidget("released", nullptr);
    ui->addTopLevelWidget(widget);
    widget->release();

    HeldJob held;
    ZK::Job* job = ZK::JobManager::getInstance()->addJob(new ZK::Function<HeldJob>(&held, &HeldJob::run));
    job->start();
    app.update();
    EXPECT_EQ(ui->getTopLevelWidgets().size(), 1u) << "no UI update while a job runs";
    held.stop = true;
    while (ZK::JobManager::getInstance()->update() != 0)
        std::this_thread::yield();

    app.update();
    EXPECT_EQ(app.treesAtUpdate, (std::vector<size_t>{0u}));
    app.shutdown();
    EXPECT_FALSE(ZK::UIManager::hasInstance());
}
