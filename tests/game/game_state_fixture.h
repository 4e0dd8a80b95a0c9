#pragma once
// The game-state manager over a render system with the recording device,
// the command registry and screen settings of the test's choosing, and a
// state that records what the manager asks of it.
#include "game_level/game_level.h"
#include "game_state_manager.h"
#include "lex_binder.h"
#include "main_menu.h"
#include "movies/movie_state.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"
#include "tutorial/tutorial_manager.h"
#include "support/recording_render_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

// A state that appends "<name>:<call>" to a shared log for each slot the
// manager calls. It loads at once unless told to wait; then finishLoading()
// ends the load.
class RecordingState : public IGameState
{
public:
    RecordingState(std::string name, std::vector<std::string>* log, bool loadsAtOnce = true)
        : mName(std::move(name)), mLog(log), mLoadsAtOnce(loadsAtOnce)
    {
    }
    ~RecordingState() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    void load() override
    {
        note("load");
        if (mLoadsAtOnce)
            setLoaded(true);
    }
    void unload() override
    {
        note("unload");
        setLoaded(false);
    }
    void update(float dt) override
    {
        note("update");
        lastStep = dt;
        if (onUpdate)
            onUpdate();
    }
    void render() override { note("render"); }
    void onActivate() override { note("activate"); }
    void onDeactivate() override { note("deactivate"); }
    std::string getName() const override { return mName; }
    void onOrientationChanged(int orientation) override { note("orientation" + std::to_string(orientation)); }

    void finishLoading() { setLoaded(true); }

    float lastStep = 0.0f;
    std::function<void()> onUpdate;
    bool* deleted = nullptr;

private:
    void note(const std::string& call)
    {
        if (mLog != nullptr)
            mLog->push_back(mName + ":" + call);
    }

    std::string mName;
    std::vector<std::string>* mLog;
    bool mLoadsAtOnce;
};

// Screen settings and a window size (set before makeManager/makeRenderer),
// the render system over the recording device and the command registry.
class GameStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        commands = std::make_unique<ZK::LexBindedFunctionManager>();
        setScreen(1024, 768, 1024, 768, 0);
    }
    void TearDown() override
    {
        manager.reset();
        // The manager's updates made the tutorial's list.
        TutorialManager::destroyInstance();
        if (renderer)
            renderer->clearRenderData();
        sprites.reset();
        // The texture manager reports its count as it goes.
        testing::internal::CaptureStdout();
        textures.reset();
        testing::internal::GetCapturedStdout();
        renderer.reset();
        commands.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }

    // A design of designW x designH in a window of windowW x windowH fitted
    // with `fitType` (1 crops the sides of a wide design, and above and below
    // too where the window is narrower than `minimalAspect`).
    void setScreen(int designW, int designH, int windowW, int windowH, int fitType, float minimalAspect = 1.33f)
    {
        settings.designWidth = designW;
        settings.designHeight = designH;
        settings.fitType = fitType;
        settings.minimalAspect = minimalAspect;
        ZK::RenderSystem::setScreenFitOverride(&settings);
        device.windowWidth = windowW;
        device.windowHeight = windowH;
        if (!renderer) {
            textures = std::make_unique<ZK::TextureManager>();
            sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
            renderer = std::make_unique<ZK::RenderSystem>(nullptr);
            renderer->initialize(&device);
        }
    }

    // A new manager. Unless `withOwnStates`, the states the manager makes
    // itself go at once, so the test's recording states fill an empty registry.
    GameStateManager& makeManager(bool withOwnStates = false)
    {
        manager.reset();
        manager = std::make_unique<GameStateManager>();
        if (!withOwnStates) {
            delete manager->getLevel();
            delete manager->getMainMenu();
            delete manager->getMovieState();
            delete manager->findState("LogoGameState");
        }
        return *manager;
    }

    // A new recording state on the shared log, added to the manager.
    RecordingState* addState(const std::string& name, bool loadsAtOnce = true)
    {
        auto* state = new RecordingState(name, &log, loadsAtOnce);
        EXPECT_TRUE(manager->addState(state)) << name;
        return state;
    }

    ZK::ScreenFitSettings settings;
    RecordingRenderDevice device;
    std::unique_ptr<ZK::LexBindedFunctionManager> commands;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::RenderSystem> renderer;
    std::unique_ptr<GameStateManager> manager;
    std::vector<std::string> log;
};

} // namespace ZKTest
