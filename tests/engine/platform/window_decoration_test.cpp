// A window on a real X display under twm: after full screen (which makes the
// window borderless where the manager does not carry out full-screen
// requests) is turned off, the window must get its title bar back, since a
// window without one cannot be moved.
#include "platform/window.h"

#include "support/game_process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <csignal>
#include <thread>

namespace {

// How far the window's client area lies below the top of the manager's frame
// around it (its title bar), or -1 while the window has no frame.
int titleHeight(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return -1;
    Display* display = info.info.x11.display;
    ::Window top = info.info.x11.window;
    // Up to the window just below the root: the manager's frame.
    for (;;) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, top, &root, &parent, &children, &count) == 0)
            return -1;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            break;
        top = parent;
    }
    if (top == info.info.x11.window)
        return -1;
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, info.info.x11.window, top, 0, 0, &x, &y, &child);
    return y;
}

// Runs SDL's events until `done` or about 10 s.
template <class Done>
bool pumpUntil(Done done)
{
    for (int i = 0; i < 500; ++i) {
        SDL_PumpEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

TEST(WindowDecorationDeathTest, TurningFullScreenOffUnderTwmGivesTheWindowItsTitleBarBack)
{
    const ZKTest::VirtualDisplay screen("1280x1024x24");
    ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
    const ZKTest::TempDir folder;
    const ZKTest::WindowManager twm(screen.name(), folder);
    ASSERT_TRUE(twm.running());
    const ZKTest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    const ZKTest::ScopedEnv display("DISPLAY", screen.name().c_str());
    // twm takes the display once it has started: a window made before would
    // stay without a frame.
    {
        Display* probe = nullptr;
        for (int i = 0; i < 500 && probe == nullptr; ++i) {
            probe = XOpenDisplay(screen.name().c_str());
            if (probe == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(probe, nullptr);
        bool managed = false;
        for (int i = 0; i < 500 && !managed; ++i) {
            XWindowAttributes root{};
            XGetWindowAttributes(probe, DefaultRootWindow(probe), &root);
            managed = (root.all_event_masks & SubstructureRedirectMask) != 0;
            if (!managed)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(probe);
        ASSERT_TRUE(managed) << "twm did not take the display";
    }
    // In a forked process of its own, where SDL starts afresh: in this one its
    // video may be running on another driver, left by an earlier test.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            SDL_Quit();
            std::string failed = "";
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                failed = std::string("no video: ") + SDL_GetError();
            } else {
                // Made hidden and shown once drawn, as the game's window is.
                SDL_Window* window = ZK::Platform::createWindow("Decorated", 100, 100, 640, 480, false);
                if (window == nullptr) {
                    failed = "no window";
                } else {
                    ZK::Platform::showWindow(window);
                    if (!pumpUntil([&] { return titleHeight(window) > 0; }))
                        failed = "twm gave the new window no title bar";
                    // Full screen: no title bar, in a frame without one or
                    // in none (twm may let go of a window mapped anew).
                    ZK::Platform::setWindowFullScreen(window);
                    if (failed.empty() && !pumpUntil([&] { return titleHeight(window) <= 0; }))
                        failed = "full screen kept the title bar";
                    ZK::Platform::placeWindow(window, 50, 50, 640, 480);
                    if (failed.empty() && !pumpUntil([&] { return titleHeight(window) > 0; }))
                        failed = "the window has no title bar after full screen was turned off";
                    ZK::Platform::destroyWindow(window);
                }
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            }
            std::fprintf(stderr, "%s\n", failed.empty() ? "decorated" : failed.c_str());
            std::fflush(stderr);
            std::_Exit(failed.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "decorated");
}

// A window manager destroys the frame it put around the game's window while
// SDL asks where that frame lies (twm, as the window is mapped anew): the
// request about the window gone meanwhile fails, and the game plays on,
// where Xlib's own handler would have ended it (and the "Dump" box of a
// crash with it).
TEST(XErrorDeathTest, ARequestAboutAWindowGoneMeanwhileLeavesTheGameRunning)
{
    const ZKTest::VirtualDisplay screen("1280x1024x24");
    ASSERT_FALSE(screen.name().empty()) << screen.failure();
    const ZKTest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    const ZKTest::ScopedEnv display("DISPLAY", screen.name().c_str());
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            SDL_Quit();
            std::string said = "runs on";
            SDL_Window* window = nullptr;
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (!ZK::Platform::initVideo()) {
                said = "no video: " + ZK::Platform::getVideoError();
            } else if ((window = ZK::Platform::createWindow("Framed", 100, 100, 320, 240, true)) == nullptr ||
                       SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
                said = "no window";
            } else {
                Display* x = info.info.x11.display;
                const ::Window frame = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
                XDestroyWindow(x, frame);
                int rootX = 0;
                int rootY = 0;
                ::Window child = 0;
                XTranslateCoordinates(x, frame, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
                XSync(x, False);
                // The game's own events go on.
                SDL_PumpEvents();
            }
            std::fprintf(stderr, "%s\n", said.c_str());
            std::fflush(stderr);
            std::_Exit(said == "runs on" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "runs on");
}

} // namespace
