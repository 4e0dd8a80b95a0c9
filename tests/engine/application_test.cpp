#include "application.h"
#include "support/media_root.h"
#include "support/held_job.h"
#include "support/recording_render_device.h"
#include "support/render_quads.h"
#include "support/sdl_events.h"
#include "benchmarker.h"
#include "function.h"
#include "input_manager_sdl.h"
#include "press_clock.h"
#include "job_manager.h"
#include "log_system.h"
#include "random.h"
#include "render_system.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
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
    // An empty frame, presented as the game presents its own.
    void onRender() override
    {
        if (!mRenderSystem->beginFrame())
            return;
        mRenderSystem->endFrame();
        mRenderSystem->present();
    }

    std::vector<size_t> treesAtUpdate;
};

using ZKTest::HeldJob;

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

// The loading screen is a screen of its own: a press held from the game
// into it, or made on it, is no click on the screen the load brings, however
// it is let go, nor is one made while that screen's first frame was being
// drawn, whose event comes only after it (a slow frame); a press made once
// that screen shows counts. Events come between frames, as the window's
// loop reads them.
TEST(ApplicationTest, APressMadeBeforeOrDuringALoadIsNoClickAfterIt)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    enum class Press
    {
        // Goes down in a game frame before the load.
        kBeforeTheLoad,
        // Goes down in a loading frame.
        kDuringTheLoad,
        // Made once the load has ended, while the game's first frame after
        // it was being drawn; its event comes after that frame.
        kBeforeTheFirstFrameAfterIt,
    };
    struct Case
    {
        const char* name;
        Press press;
        // Let go in a loading frame, else in the first frame after the load.
        bool letGoDuringTheLoad;
    } cases[] = {
        {"held into the load, let go after it", Press::kBeforeTheLoad, false},
        {"held into the load, let go during it", Press::kBeforeTheLoad, true},
        {"pressed during the load, let go after it", Press::kDuringTheLoad, false},
        {"pressed as the game's first frame after the load is drawn", Press::kBeforeTheFirstFrameAfterIt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderDevice device;
        UIFrameApplication app;
        ZK::RenderSystem::getInstance()->initialize(&device);
        ZK::InputManager* input = ZK::InputManager::getInstance();
        input->initialize();
        ZK::MouseInput& mouse = input->getMouseInput();
        // A frame as the application runs it: its update, then its drawing.
        const auto frame = [&app] {
            app.update();
            app.render();
        };
        frame();
        if (c.press == Press::kBeforeTheLoad) {
            input->handleEvent(ZKTest::mouseButton(true, SDL_BUTTON_LEFT));
            frame();
            ASSERT_TRUE(mouse.isLeftButtonPressed());
        }
        HeldJob held;
        ZK::JobManager::getInstance()->addJob(new ZK::Function<HeldJob>(&held, &HeldJob::run))->start();
        if (c.press == Press::kDuringTheLoad)
            input->handleEvent(ZKTest::mouseButton(true, SDL_BUTTON_LEFT));
        frame();
        ASSERT_TRUE(app.isLoadingFrame());
        EXPECT_FALSE(mouse.isLeftButtonDown() || mouse.isLeftButtonPressed());
        if (c.letGoDuringTheLoad) {
            input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT));
            frame();
        }
        held.stop = true;
        while (ZK::JobManager::getInstance()->update() != 0)
            std::this_thread::yield();
        app.update();
        ASSERT_FALSE(app.isLoadingFrame());
        const uint32_t drawing = ZK::getClockMilliseconds();
        app.render();
        if (c.press == Press::kBeforeTheFirstFrameAfterIt) {
            SDL_Event press = ZKTest::mouseButton(true, SDL_BUTTON_LEFT);
            press.button.timestamp = drawing;
            input->handleEvent(press);
        }
        if (!c.letGoDuringTheLoad)
            input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT));
        frame();
        EXPECT_FALSE(mouse.isLeftButtonPressed() || mouse.isLeftButtonReleased() || mouse.isLeftButtonDown())
            << "no click, and the release reports nothing";
        frame();
        EXPECT_FALSE(mouse.isLeftButtonPressed() || mouse.isLeftButtonReleased());

        input->handleEvent(ZKTest::mouseButton(true, SDL_BUTTON_LEFT));
        input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT));
        frame();
        EXPECT_TRUE(mouse.isLeftButtonPressed()) << "a press made after the load";
        frame();
        EXPECT_TRUE(mouse.isLeftButtonReleased());
        app.shutdown();
    }
}

namespace {

// A job that has ended once `run` returns.
struct QuickJob
{
    void run() {}
};

// Starts a job in its update when told to, and holds the update until the
// job has ended: the fastest machine there could be.
class LoadStartingApplication : public CountingApplication
{
public:
    void onUpdate() override
    {
        CountingApplication::onUpdate();
        if (!startLoad)
            return;
        startLoad = false;
        ZK::Job* job = ZK::JobManager::getInstance()->addJob(new ZK::Function<QuickJob>(&quick, &QuickJob::run));
        job->start();
        while (job->isRunning())
            std::this_thread::yield();
    }

    bool startLoad = false;
    QuickJob quick;
};

HeldJob* gHeldByClock = nullptr;
int64_t gAppTicks = 0;
// A clock that lets the held job go and waits for its end when first read.
int64_t releasingTicks()
{
    if (gHeldByClock != nullptr) {
        gHeldByClock->stop = true;
        while (ZK::JobManager::getInstance()->getJobCount() != 0 && ZK::JobManager::getInstance()->update() != 0)
            std::this_thread::yield();
        gHeldByClock = nullptr;
    }
    return gAppTicks;
}

} // namespace

TEST(ApplicationTest, AFrameThatBeginsALoadDrawsTheLoadingScreenHoweverSoonTheJobEnds)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    LoadStartingApplication app;
    app.startLoad = true;
    app.update();
    EXPECT_TRUE(app.hasStartedLoad());
    EXPECT_FALSE(app.isLoadingFrame());
    app.render();
    EXPECT_EQ(app.renders, 0) << "what the job loaded is not drawn before a frame has updated it";
    EXPECT_EQ(app.loadingRenders, 1);

    app.update();
    app.render();
    EXPECT_FALSE(app.hasStartedLoad());
    EXPECT_EQ(app.updates, 2);
    EXPECT_EQ(app.renders, 1);
    app.shutdown();
}

// The frame that begins a load shows the loading screen even when the job
// ends before the next frame: a press made while it showed is no click on
// the screen that follows, and a press made once that screen shows is one.
TEST(ApplicationTest, APressMadeWhileTheLoadingScreenShowedIsNoClickOnTheScreenAfterIt)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    LoadStartingApplication app;
    ZK::InputManager* input = ZK::InputManager::getInstance();
    input->initialize();
    const ZK::MouseInput& mouse = input->getMouseInput();
    app.update();
    app.render();
    app.startLoad = true;
    app.update();
    app.render();
    ASSERT_EQ(app.loadingRenders, 1) << "the frame that began the load drew the loading screen";

    input->handleEvent(ZKTest::mouseButton(true, SDL_BUTTON_LEFT));
    input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT));
    app.update();
    ASSERT_FALSE(app.isLoadingFrame());
    EXPECT_FALSE(mouse.isLeftButtonPressed()) << "pressed while the loading screen showed";
    app.render();
    app.update();
    EXPECT_FALSE(mouse.isLeftButtonReleased());
    app.render();

    input->handleEvent(ZKTest::mouseButton(true, SDL_BUTTON_LEFT));
    app.update();
    EXPECT_TRUE(mouse.isLeftButtonPressed()) << "pressed on the screen after the load";
    app.shutdown();
}

TEST(ApplicationTest, AJobThatEndsDuringAFrameChangesThatFrameInNoWay)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    CountingApplication app;
    HeldJob held;
    ZK::JobManager::getInstance()->addJob(new ZK::Function<HeldJob>(&held, &HeldJob::run))->start();
    gAppTicks = 0;
    gHeldByClock = &held;
    ZK::setClockSource(releasingTicks, 1000);
    app.update();
    app.render();
    ZK::setClockSource(nullptr, 0);
    gHeldByClock = nullptr;
    EXPECT_TRUE(app.isLoadingFrame());
    EXPECT_EQ(app.updates, 0);
    EXPECT_EQ(app.renders, 0);
    EXPECT_EQ(app.loadingUpdates, 1);
    EXPECT_EQ(app.loadingRenders, 1);
    app.shutdown();
}

namespace {

// Draws random numbers on the loading screen; records the game's own
// numbers and steps.
class RandomDrawingApplication : public Application
{
public:
    void onUpdate() override
    {
        draws.push_back(ZK::rand());
        steps.push_back(ZK::TimerManager::getInstance()->getFrameTime());
    }
    void onRender() override {}
    void onLoadingUpdate() override
    {
        for (int i = 0; i < 5; ++i)
            ZK::rand();
    }
    void renderLoading() override { ZK::rand(); }

    std::vector<int> draws;
    std::vector<float> steps;
};

int64_t plainTicks()
{
    return gAppTicks;
}

} // namespace

namespace {

// A window system that puts a presented frame up only some time after the
// swap, as a busy X server does.
class SlowScreenDevice : public RecordingRenderDevice
{
public:
    void waitUntilShown() override
    {
        ++waits;
        gAppTicks += lag;
    }
    int waits = 0;
    int64_t lag = 300;
};

SDL_Event pressMadeAt(uint32_t time)
{
    SDL_Event event = ZKTest::mouseButton(true, SDL_BUTTON_LEFT);
    event.button.timestamp = time;
    return event;
}

} // namespace

// A new screen shows once the window system has put its first frame up, not
// when the swap returned: a press made in between, even the reaction time
// after the swap, answers the screen before. Only a screen's first frame
// waits for the window system.
TEST(ApplicationTest, ANewScreenCountsAsShownOnceTheWindowSystemHasItsFirstFrame)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    gAppTicks = 1000;
    ZK::setClockSource(plainTicks, 1000);
    {
        SlowScreenDevice device;
        UIFrameApplication app;
        ZK::RenderSystem::getInstance()->initialize(&device);
        ZK::InputManager* input = ZK::InputManager::getInstance();
        input->initialize();
        ZK::MouseInput& mouse = input->getMouseInput();
        const auto frame = [&app] {
            gAppTicks += 16;
            app.update();
            app.render();
        };
        frame();
        frame();
        EXPECT_EQ(device.waits, 0) << "no screen change yet";

        // A dialog opens: its first frame is swapped at `swapped` and the
        // server puts it up 300 ms later.
        ZK::InputManager::screenChanged();
        gAppTicks += 16;
        app.update();
        const auto swapped = static_cast<uint32_t>(gAppTicks);
        app.render();
        EXPECT_EQ(device.waits, 1);
        const auto shown = static_cast<uint32_t>(gAppTicks);
        ASSERT_EQ(shown, swapped + 300);
        frame();
        EXPECT_EQ(device.waits, 1) << "a frame of the same screen does not wait";

        input->handleEvent(pressMadeAt(swapped + ZK::InputManager::kReactionMilliseconds + 10));
        input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT));
        frame();
        EXPECT_FALSE(mouse.isLeftButtonPressed()) << "made before the screen was up";
        frame();
        EXPECT_FALSE(mouse.isLeftButtonReleased());

        input->handleEvent(pressMadeAt(shown + ZK::InputManager::kReactionMilliseconds + 10));
        input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT));
        frame();
        EXPECT_TRUE(mouse.isLeftButtonPressed()) << "made once the screen was up and seen";
        frame();
        EXPECT_TRUE(mouse.isLeftButtonReleased());

        // Only a presented frame is shown: a new screen whose first frame
        // presents nothing (a lost device) shows with the first that does.
        ZK::RenderSystem::getInstance()->simulateDeviceLoss(1);
        frame();
        ZK::InputManager::screenChanged();
        const int waits = device.waits;
        frame();
        EXPECT_EQ(device.waits, waits) << "a frame that presents nothing is not waited for";
        // Had that frame counted, the screen would have been up by now.
        const auto unpresented = static_cast<uint32_t>(gAppTicks) + 300;
        frame();
        EXPECT_EQ(device.waits, waits + 1) << "the first frame that presents";
        input->handleEvent(pressMadeAt(unpresented + ZK::InputManager::kReactionMilliseconds + 10));
        input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT));
        frame();
        EXPECT_FALSE(mouse.isLeftButtonPressed()) << "made before the screen's first presented frame was up";
        frame();
        EXPECT_FALSE(mouse.isLeftButtonReleased());
        app.shutdown();
    }
    ZK::setClockSource(nullptr, 0);
}

TEST(ApplicationTest, LoadingFramesLeaveTheGamesRandomNumbersAloneAndTheNextGameFrameStepsOneFrame)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    gAppTicks = 0;
    ZK::setClockSource(plainTicks, 1000);
    std::vector<std::vector<int>> draws;
    for (int loadingFrames : {0, 1, 6}) {
        SCOPED_TRACE(loadingFrames);
        RandomDrawingApplication app;
        ZK::srand(9);
        ++gAppTicks;
        app.update();
        app.render();
        HeldJob held;
        ZK::JobManager::getInstance()->addJob(new ZK::Function<HeldJob>(&held, &HeldJob::run))->start();
        for (int i = 0; i < loadingFrames; ++i) {
            gAppTicks += 40;
            app.update();
            app.render();
            EXPECT_TRUE(app.isLoadingFrame());
        }
        held.stop = true;
        while (ZK::JobManager::getInstance()->update() != 0)
            std::this_thread::yield();
        ++gAppTicks;
        app.update();
        app.render();
        ASSERT_EQ(app.steps.size(), 2u);
        // The frame clock moved on through the loading frames: the game's
        // step is its own frame's, however long the load took.
        EXPECT_FLOAT_EQ(app.steps[1], 1.0f / 1000.0f);
        draws.push_back(app.draws);
        app.shutdown();
    }
    ZK::setClockSource(nullptr, 0);
    EXPECT_EQ(draws[1], draws[0]);
    EXPECT_EQ(draws[2], draws[0]);
}

namespace {

ZK::Texture* makeTwoByTwo(const std::string& name)
{
    return ZK::TextureManager::getInstance()->createTexture(ZK::Platform::PixelFormat::RGBA8, 2, 2,
                                                            std::vector<unsigned char>(16, 200), name, "default");
}

// A load that is let go by the test and makes a texture as its very last
// act: on a busy machine the last loading frame has ended by then.
struct TextureMakingJob
{
    std::atomic<bool> stop{false};
    std::atomic<ZK::Texture*> made{nullptr};
    void run()
    {
        while (!stop)
            std::this_thread::yield();
        made = makeTwoByTwo("made_by_the_load");
    }
};

// Draws one quad of `texture` a frame, as a state draws its screen, and makes
// a texture of its own in its update when told to (a dialog opened there).
class TextureDrawingApplication : public Application
{
public:
    void onUpdate() override
    {
        if (makeInUpdate)
            texture = makeTwoByTwo("made_by_the_update");
        makeInUpdate = false;
    }
    void onRender() override
    {
        if (!mRenderSystem->beginFrame())
            return;
        if (texture != nullptr) {
            readyWhenDrawn = texture->isReady();
            quad = ZKTest::makeQuads(1, 0.0f, 0.0f, 8.0f, 8.0f, 0xFFFFFFFFu, texture);
            mRenderSystem->draw(quad.get());
        }
        mRenderSystem->endFrame();
        mRenderSystem->present();
    }
    void destroy() override { quad.reset(); }

    ZK::Texture* texture = nullptr;
    bool makeInUpdate = false;
    bool readyWhenDrawn = false;
    std::unique_ptr<ZK::RenderData> quad;
};

} // namespace

// A screen's first frame is whole: every texture made before the frame
// began, by a load that ended after the last loading frame or by the frame's
// own update, is on the device before the frame draws.
TEST(ApplicationTest, TheFirstFrameOfAScreenDrawsEveryTextureMadeBeforeIt)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    for (const bool byTheLoad : {true, false}) {
        SCOPED_TRACE(byTheLoad ? "made by the load" : "made by the frame's update");
        RecordingRenderDevice device;
        TextureDrawingApplication app;
        ZK::RenderSystem::getInstance()->initialize(&device);
        TextureMakingJob job;
        if (byTheLoad) {
            ZK::JobManager::getInstance()
                ->addJob(new ZK::Function<TextureMakingJob>(&job, &TextureMakingJob::run))
                ->start();
            app.update();
            app.render();
            ASSERT_TRUE(app.isLoadingFrame());
            // The load ends between two frames, after the loading frame's end.
            job.stop = true;
            while (ZK::JobManager::getInstance()->update() != 0)
                std::this_thread::yield();
            app.texture = job.made;
            ASSERT_NE(app.texture, nullptr);
        } else {
            app.makeInUpdate = true;
        }
        device.draws.clear();
        app.update();
        ASSERT_FALSE(app.isLoadingFrame());
        app.render();
        ASSERT_NE(app.texture, nullptr);
        EXPECT_TRUE(app.readyWhenDrawn);
        const bool drawn = std::any_of(device.draws.begin(), device.draws.end(), [&](const auto& draw) {
            return draw.texture != 0 && draw.texture == app.texture->getHandle();
        });
        EXPECT_TRUE(drawn) << "the frame drew its quad with the texture";
        app.shutdown();
        ZK::Platform::setRenderDevice(nullptr);
    }
}
