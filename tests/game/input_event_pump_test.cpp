#include "app_window.h"
#include "game_application.h"
#include "input_manager_sdl.h"
#include "job_manager.h"
#include "platform_config.h"
#include "support/media_root.h"
#include "support/save_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(InputEventPumpTest, FrameLoopHandsMouseAndKeyEventsToTheInputManager)
{
    resetWindowState();
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    // Closing the window saves the social data file.
    ZKTest::ScopedSaveFolder saveFolder;
    GameApplication* app = new GameApplication();
    PlatformConfig::createInstance();
    app->create();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    app->setRunning(true);
    ZK::InputManager* input = ZK::InputManager::getInstance();
    input->initialize();
    // The start's loading ends first: a press belongs to the screen it was
    // made on, so a change of screen between the loop and the sample below
    // would rightly end it.
    for (int i = 0; i < 20000; ++i) {
        app->update();
        app->render();
        if (!app->isLoadingFrame() && ZK::JobManager::getInstance()->update() == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(app->isLoadingFrame());
    // The screen after the load has shown by now; a press made too soon
    // after it would rightly be taken as meant for the loading screen.
    const Uint32 shownBy = SDL_GetTicks();
    while (SDL_GetTicks() <= shownBy + ZK::InputManager::kReactionMilliseconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Events that earlier tests of this program left in SDL's queue (a
    // window's focus, its close) are not this test's.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.x = 12;
    button.button.y = 34;
    SDL_PushEvent(&button);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(runFrameLoop(nullptr), 0);

    // The next active frame samples what the loop handed over. A job still
    // running then (on a busy machine, one the frames started) would make it
    // a loading frame, which rightly ends the presses of the screen before:
    // the sample waits for the jobs.
    app->setRunning(true);
    for (int i = 0; i < 60000 && ZK::JobManager::getInstance()->update() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(ZK::JobManager::getInstance()->update(), 0) << "a job still runs after a minute";
    app->update();
    EXPECT_TRUE(input->getMouseInput().isLeftButtonPressed());
    EXPECT_EQ(Point(12, 34), input->getMouseDevice()->getWindowPosition());
    EXPECT_EQ(0x7A, input->getKeyboardDevice()->getPressedKey());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);

    app->shutdown();
    delete app;
    gApplication = nullptr;
    PlatformConfig::destroyInstance();
    resetWindowState();
}
