// Our level in the whole game: the shipped scenes, interface, end effects
// and ambient loop, loaded by the level on its job while the application
// draws its loading scene on an OpenGL window (Mesa's software renderer
// under SDL's offscreen driver).
#include "game_level/game_level.h"

#include "animationeditor/scenenode.h"
#include "game_application.h"
#include "game_field.h"
#include "game_state_manager.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "support/game_window.h"
#include "support/loading_jobs.h"
#include "support/media_root.h"
#include "support/recording_mode.h"
#include "ui/ui_widget.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The application, counting the loading frames it draws.
class CountingApplication : public GameApplication
{
public:
    void renderLoading() override
    {
        GameApplication::renderLoading();
        ++loadingFrames;
    }
    std::atomic<int> loadingFrames{0};
};

// Sets our level up as the game's mode will, after ten loading frames.
class ShippedMode : public ZKTest::RecordingMode
{
public:
    void onStateEntered(const std::string& stateName) override
    {
        RecordingMode::onStateEntered(stateName);
        while (application->loadingFrames.load() < 10 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        framesBeforeEntry = application->loadingFrames.load();
        GameLevel* level = GameStateManager::getInstance()->getLevel();
        level->setBackgroundScene("level_back_1_scene_xml");
        level->setLevelScene("level_field_1_scene_xml");
        // No level data ships yet: the field stays without rows.
        level->startLevel("no_level_lua");
    }
    void update(float dt) override
    {
        RecordingMode::update(dt);
        if (framesBeforeFirstUpdate < 0)
            framesBeforeFirstUpdate = application->loadingFrames.load();
    }
    CountingApplication* application = nullptr;
    // Made on the test's thread: the job waits no longer than the test.
    const ZKTest::TestDeadline::Clock::time_point deadline = ZKTest::testDeadline();
    int framesBeforeEntry = 0;
    int framesBeforeFirstUpdate = -1;
};

// A helper the mode would own: it outlives the level at shutdown.
class IdleHelper : public GameHelper
{
};

TEST(GameLevelShippedTest, OurLevelLoadsOnItsJobWhileTheGameDrawsLoadingFramesAndPlaysAfterwards)
{
    static bool loaded = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    ASSERT_TRUE(loaded) << SDL_GetError();
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    auto* app = new CountingApplication();
    SDL_Window* window = ZKTest::giveWindow(app, "level", 512, 384);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    app->createDevices();
    app->create();

    ShippedMode mode;
    mode.application = app;
    GameLevel* level = GameStateManager::getInstance()->getLevel();
    ASSERT_NE(level, nullptr);
    level->setMode(&mode);
    GameStateManager::getInstance()->setState("GameLevel");
    for (int frame = 0; frame < 20000 && !level->isLoaded(); ++frame) {
        app->update();
        app->render();
    }
    ASSERT_TRUE(level->isLoaded());
    EXPECT_GE(mode.framesBeforeEntry, 10);
    // The job is joined by the next frame; from then on the level plays.
    for (int frame = 0; frame < 5; ++frame) {
        app->update();
        app->render();
    }
    EXPECT_GE(mode.count("update"), 3);
    EXPECT_GE(mode.framesBeforeFirstUpdate, mode.framesBeforeEntry) << "the level runs after its loading frames";
    EXPECT_EQ(mode.count("layoutInterface"), 1);

    // What the level found in our content.
    ASSERT_NE(level->getLevelScene(), nullptr);
    EXPECT_NE(level->getBackgroundScene(), nullptr);
    EXPECT_NE(level->getInterface(), nullptr);
    for (int i = 0; i < kGameLevelEffectCount; ++i) {
        AE::ISceneNode* effect = level->getEndEffectScene(static_cast<GameLevelEffect>(i));
        ASSERT_NE(effect, nullptr) << i;
        EXPECT_NE(effect->findMarker("init"), nullptr) << i;
    }
    for (int orientation : {1, 0}) {
        GameStateManager::getInstance()->setOrientation(orientation);
        for (const char* name : {"menuButton", "fieldCenter", "goals", "moves", "score", "bonusPanel", "passiveBonusPanel"}) {
            AE::ISceneNode* anchor = level->getLevelScene()->findChild(getLayoutAnchorName(name, orientation).c_str());
            ASSERT_NE(anchor, nullptr) << name << " " << orientation;
            EXPECT_FALSE(anchor->isVisible()) << name;
        }
    }
    ZK::SoundManager* sound = ZK::SoundManager::getInstance();
    EXPECT_NE(level->getAmbientResource(), 0u);
    if (sound->isEnabled()) {
        EXPECT_TRUE(sound->isPlaying(level->getAmbientVoice()));
    }

    // The end effect of a time-out plays and is told.
    level->showEndEffect(TimeUpEffect);
    for (int frame = 0; frame < 2000 && level->isEndEffectPlaying(); ++frame) {
        app->update();
        app->render();
    }
    EXPECT_EQ(mode.count("onEffectPlayed 4"), 1);

    // Shut down with the level current and a helper that goes afterwards.
    auto helper = std::make_unique<IdleHelper>();
    level->addHelper(helper.get());
    app->shutdown();
    delete app;
    gApplication = nullptr;
    EXPECT_EQ(mode.count("onStateLeft GameLevel"), 1);
    EXPECT_EQ(helper->getLevel(), nullptr);
    helper.reset();
    SDL_DestroyWindow(window);
}

} // namespace
