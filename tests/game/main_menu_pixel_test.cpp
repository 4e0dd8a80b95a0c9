// The main menu as the whole game draws it over the shipped content (Mesa's
// software renderer under SDL's off-screen driver), in landscape and over
// the content turned upright, each in a window of its design's size.
#include "game_application.h"
#include "game_state_manager.h"
#include "input_manager_sdl.h"
#include "platform/gl_device.h"
#include "platform/render_system_gl.h"
#include "platform_config.h"
#include "render_system.h"
#include "timer_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include "support/game_window.h"
#include "support/media_root.h"
#include "support/scoped_env.h"
#include "support/sdl_events.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

int64_t sMenuTicks = 0;
int64_t menuTicks()
{
    return sMenuTicks += 33;
}

bool menuShown()
{
    for (ZK::UIWidget* w : ZK::UIManager::getInstance()->getTopLevelWidgets())
        if (w->getName() == "MainMenu" && w->isShown() && w->isVisible() && !w->isReleased())
            return true;
    return false;
}

struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // top row first

    const unsigned char* at(int x, int y) const
    {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    }
};

// Runs the game over `media` past its logos (a click skips each) to the main
// menu, lets the menu stand a second, and reads its frame.
Frame drawMenu(const std::string& media)
{
    Frame drawn;
    ZKTest::TempDir data;
    ZKTest::ScopedEnv home("XDG_DATA_HOME", data.path().c_str());
    static const bool video = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    EXPECT_TRUE(video) << SDL_GetError();
    if (!video)
        return drawn;
    ZKTest::MediaRootOverride root(media);
    ZK::setClockSource(menuTicks, 1000);
    auto* app = new GameApplication();
    int width = 0;
    int height = 0;
    ZK::RenderSystem::getDesignResolution(width, height);
    SDL_Window* window = ZKTest::giveWindow(app, "menu", width, height);
    EXPECT_NE(window, nullptr) << SDL_GetError();
    auto platformConfig = std::make_unique<PlatformConfig>();
    app->createDevices();
    app->create();
    app->setRunning(true);
    app->activate();
    ZK::InputManager* input = ZK::InputManager::getInstance();
    int settled = 0;
    for (int i = 0; i < 3000 && settled < 30; ++i) {
        IGameState* state = GameStateManager::getInstance()->getCurrentState();
        if (state != nullptr && state->isLoaded() && state->getName() == "MainMenu" && menuShown()) {
            ++settled;
        } else if (i % 30 == 29) {
            input->handleEvent(ZKTest::mouseMotion(width / 2, height / 2));
            input->handleEvent(ZKTest::mouseButton(true, SDL_BUTTON_LEFT, width / 2, height / 2));
            app->update();
            app->render();
            input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT, width / 2, height / 2));
        }
        app->update();
        app->render();
    }
    EXPECT_EQ(settled, 30) << "the main menu comes";
    if (settled == 30) {
        auto* renderer = static_cast<ZK::RenderSystemGL*>(ZK::RenderSystem::getInstance());
        drawn.rgba = renderer->getGLDevice()->readPixels(0, 0, width, height);
        drawn.width = width;
        drawn.height = height;
    }
    app->shutdown();
    delete app;
    gApplication = nullptr;
    platformConfig.reset();
    SDL_DestroyWindow(window);
    ZK::setClockSource(nullptr, 0);
    return drawn;
}

// The sky is a small picture stretched over the whole screen, dark blue at
// its top and pink at its bottom: its top rows are the dark blue of the rows
// below them, with nothing of the pink of its bottom edge.
void expectSkyTopKeepsItsColour(const Frame& drawn)
{
    ASSERT_FALSE(drawn.rgba.empty());
    for (int x : {2, drawn.width / 4, drawn.width - 3}) {
        const unsigned char* below = drawn.at(x, 12);
        EXPECT_LT(below[0], 50) << "x " << x << ": row 12 is the sky's dark blue";
        for (int y = 0; y < 8; ++y) {
            const unsigned char* p = drawn.at(x, y);
            SCOPED_TRACE("x " + std::to_string(x) + ", row " + std::to_string(y));
            EXPECT_NEAR(p[0], below[0], 3);
            EXPECT_NEAR(p[1], below[1], 3);
            EXPECT_NEAR(p[2], below[2], 3);
        }
    }
}

TEST(ShippedMainMenuPixelTest, TheSkysTopRowsAreItsTopColourInLandscape)
{
    const Frame drawn = drawMenu(ZK_MEDIA_DIR);
    EXPECT_EQ(drawn.width, 1024);
    expectSkyTopKeepsItsColour(drawn);
}

TEST(ShippedMainMenuPixelTest, TheSkysTopRowsAreItsTopColourUpright)
{
    ZKTest::TempDir upright;
    const std::string folder = ZKTest::writeUprightMedia(upright, ZK_MEDIA_DIR);
    ASSERT_FALSE(folder.empty());
    const Frame drawn = drawMenu(folder);
    EXPECT_EQ(drawn.width, 768);
    expectSkyTopKeepsItsColour(drawn);
}

} // namespace
