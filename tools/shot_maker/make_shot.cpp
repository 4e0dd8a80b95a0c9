// zk_make_shot <media folder> <picture.png>: the game's own picture of its
// first level. The whole game runs over the given content on a 1024x768
// window of SDL's off-screen driver (Mesa's software renderer), the main mode
// starts the episode's first level as the map starts it, and once the chips
// have flown in and the first lesson shows, the frame is read back and
// written as a PNG.
// The frame clock is stepped (33 ms a frame), so the picture shows the same
// moment of the level however fast the machine is, and the move hint is kept
// from coming up; the chips are dealt at random as in play. The saves go to a
// scratch folder that is removed afterwards, never to the player's.
#include "application.h"
#include "game_application.h"
#include "game_field.h"
#include "hint_finder.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "modes/main_mode.h"
#include "platform/gl_device.h"
#include "platform_config.h"
#include "profile.h"
#include "render_system.h"
#include "timer_manager.h"

#include <SDL.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFrameMs = 33;
// Frames after the load: the move limit's intro, the chips' fly-in and the
// first lesson's fade.
constexpr int kSettleFrames = 300;

// The frame clock stands still within a frame; each frame is kFrameMs.
int64_t sTicks = 0;
int64_t steppedTicks()
{
    return sTicks;
}

bool writePng(const std::string& path, const std::vector<unsigned char>& rgba)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = kWidth;
    png.height = kHeight;
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Opaque: the frame's alpha is whatever blending left in it.
void makeOpaque(std::vector<unsigned char>& rgba)
{
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <media folder> <picture.png>\n", argv[0]);
        return 2;
    }
    std::error_code error;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("zk_make_shot." + std::to_string(getpid()));
    std::filesystem::create_directories(scratch, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", scratch.c_str(), error.message().c_str());
        return 1;
    }
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    mediaRoot = std::filesystem::absolute(argv[1]).string() + "/";

    ZK::setClockSource(steppedTicks, 1000);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0) {
        std::fprintf(stderr, "no OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    auto* app = new GameApplication();
    gApplication = app;
    // As the entry point makes it: the main mode comes from it.
    const auto config = std::make_unique<PlatformConfig>();
    SDL_Window* window = SDL_CreateWindow("shot", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (window == nullptr) {
        std::fprintf(stderr, "no OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    WindowInfo* info = app->getWindowInfo();
    info->window = window;
    info->width = kWidth;
    info->height = kHeight;
    app->createDevices();
    app->create();

    int status = 1;
    GameLevel* level = GameStateManager::getInstance()->getLevel();
    auto* mode = dynamic_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
    if (level != nullptr && mode != nullptr) {
        // The map's choice of the first level.
        mode->selectLevel(0, 0, 0);
        const auto frame = [app, level] {
            sTicks += kFrameMs;
            // The picture shows the field as dealt: the move hint is kept
            // from coming up while the frames pass.
            if (level->isLoaded() && level->getField() != nullptr && level->getField()->getHintFinder() != nullptr)
                level->getField()->getHintFinder()->reset();
            app->update();
            app->render();
        };
        for (int i = 0; i < 10000 && !level->isLoaded(); ++i)
            frame();
        for (int i = 0; i < kSettleFrames; ++i)
            frame();
        ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
        // The picture shows no mouse pointer.
        GameProperties::getInstance()->getProfile()->setGameCursor(false);
        app->update();
        if (level->isLoaded() && renderer->beginFrame()) {
            GameStateManager::getInstance()->render();
            renderer->endFrame();
            std::vector<unsigned char> pixels = renderer->getGLDevice()->readPixels(0, 0, kWidth, kHeight);
            renderer->present();
            makeOpaque(pixels);
            if (writePng(argv[2], pixels))
                status = 0;
            else
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
        } else {
            std::fprintf(stderr, "the first level did not load\n");
        }
    } else {
        std::fprintf(stderr, "the content has no main mode\n");
    }
    app->shutdown();
    delete app;
    gApplication = nullptr;
    SDL_DestroyWindow(window);
    std::filesystem::remove_all(scratch, error);
    return status;
}
