// The whole game run inside a test program on SDL's off-screen driver, as
// the program's loop runs it, over a content folder and with a data folder
// of its own.
#pragma once

#include "application.h"
#include "game_application.h"
#include "game_state_manager.h"
#include "input_manager_sdl.h"
#include "job_manager.h"
#include "platform/gl_device.h"
#include "platform/render_system_gl.h"
#include "platform_config.h"
#include "render_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include "support/game_activity.h"
#include "support/game_window.h"
#include "support/loading_jobs.h"
#include "support/media_root.h"
#include "support/scoped_env.h"
#include "support/sdl_events.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZKTest {

// The main menu's widget while it shows, or null.
inline ZK::UIWidget* shownMainMenu()
{
    for (ZK::UIWidget* w : ZK::UIManager::getInstance()->getTopLevelWidgets())
        if (w->getName() == "MainMenu" && w->isShown() && w->isVisible() && !w->isReleased())
            return w;
    return nullptr;
}

// The game over `media` in a window of its design's size, or of the size
// given; shut down (its saves flushed) by stop() or when the object goes. A
// failure to start is reported as a test failure and leaves started() false.
class OffScreenGame
{
public:
    explicit OffScreenGame(const std::string& media, int windowWidth = 0, int windowHeight = 0)
        : mHome(makeForJobs<ScopedEnv>("XDG_DATA_HOME", mData->path().c_str())),
          mMedia(makeForJobs<MediaRootOverride>(media))
    {
        static const bool video = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        EXPECT_TRUE(video) << SDL_GetError();
        if (!video)
            return;
        mApp = new GameApplication();
        ZK::RenderSystem::getDesignResolution(mWidth, mHeight);
        if (windowWidth > 0 && windowHeight > 0) {
            mWidth = windowWidth;
            mHeight = windowHeight;
        }
        mWindow = giveWindow(mApp, "game", mWidth, mHeight);
        EXPECT_NE(mWindow, nullptr) << SDL_GetError();
        // Made as main makes it: the modes come from it.
        mPlatformConfig = makeForJobs<PlatformConfig>();
        mApp->createDevices();
        mApp->create();
        mApp->setRunning(true);
        mApp->activate();
    }
    ~OffScreenGame() { stop(); }
    OffScreenGame(const OffScreenGame&) = delete;
    OffScreenGame& operator=(const OffScreenGame&) = delete;

    bool started() const { return mApp != nullptr && mWindow != nullptr; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    const std::filesystem::path& dataFolder() const { return mData->path(); }

    // One frame, as the program's loop runs it.
    void runFrame()
    {
        mApp->update();
        mApp->render();
    }

    // Runs frames by `frame` until the main menu has shown for
    // `settleFrames` of them, at most `maxFrames` frames of the game: a
    // click in the middle of the screen every 30 frames skips the logos. A
    // loading frame (a job loads beside it) is not counted and the next comes
    // a little apart, until the test's deadline at most (loading_jobs.h: the
    // test has failed then).
    // `settledFor` is told each frame the menu has shown. True when the menu
    // stood so long.
    bool reachMainMenu(int settleFrames, int maxFrames, const std::function<void()>& frame,
                       const std::function<void(int)>& settledFor = {})
    {
        ZK::InputManager* input = ZK::InputManager::getInstance();
        int settled = 0;
        int gameFrames = 0;
        for (int i = 0; gameFrames < maxFrames && settled < settleFrames && !waitsGaveUp(); ++i) {
            IGameState* state = GameStateManager::getInstance()->getCurrentState();
            if (state != nullptr && state->isLoaded() && state->getName() == "MainMenu" && shownMainMenu() != nullptr) {
                ++settled;
                if (settledFor)
                    settledFor(settled);
            } else if (i % 30 == 29) {
                input->handleEvent(mouseMotion(mWidth / 2, mHeight / 2));
                input->handleEvent(mouseButton(true, SDL_BUTTON_LEFT, mWidth / 2, mHeight / 2));
                frame();
                input->handleEvent(mouseButton(false, SDL_BUTTON_LEFT, mWidth / 2, mHeight / 2));
            }
            frame();
            if (mApp->isLoadingFrame()) {
                if (!keepWaiting(gameActivity))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            ++gameFrames;
        }
        return settled == settleFrames;
    }

    // The last frame drawn, RGBA, its top row first.
    std::vector<unsigned char> readPixels() const
    {
        auto* renderer = static_cast<ZK::RenderSystemGL*>(ZK::RenderSystem::getInstance());
        return renderer->getGLDevice()->readPixels(0, 0, mWidth, mHeight);
    }

    // Shuts the game down as the program does (the shutdown saves, and waits
    // for the save files' writer). A load still running at the test's
    // deadline keeps the game and all the rest (loading_jobs.h).
    void stop()
    {
        if (mApp != nullptr) {
            if (ZK::JobManager::hasInstance() && !endLoadingJobs(*ZK::JobManager::getInstance(), gameActivity))
                return;
            mApp->shutdown();
            delete mApp;
            mApp = nullptr;
            gApplication = nullptr;
        }
        mPlatformConfig.reset();
        if (mWindow != nullptr) {
            SDL_DestroyWindow(mWindow);
            mWindow = nullptr;
        }
    }

private:
    // All of it may be used by a load (kept when one is left running).
    ForJobs<TempDir> mData = makeForJobs<TempDir>();
    ForJobs<ScopedEnv> mHome;
    ForJobs<MediaRootOverride> mMedia;
    GameApplication* mApp = nullptr;
    SDL_Window* mWindow = nullptr;
    ForJobs<PlatformConfig> mPlatformConfig;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace ZKTest
