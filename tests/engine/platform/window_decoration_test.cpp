// A window on a real X display with and without twm: full screen (which
// makes the window borderless where the manager does not carry out
// full-screen requests) covers the screen from its corner with no title bar,
// also under twm's stock settings, which give even a transient window one;
// turned off, the window must get its title bar back, since a window without
// one cannot be moved.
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
#include <memory>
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

// Ends a death test's child: what failed, or `passed` when nothing did.
[[noreturn]] void endChild(const std::string& failed, const char* passed)
{
    std::fprintf(stderr, "%s\n", failed.empty() ? passed : failed.c_str());
    std::fflush(stderr);
    std::_Exit(failed.empty() ? 0 : 1);
}

// Where the window's client area lies on the screen and its size.
struct Placement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Placement&) const = default;
};

Placement placement(SDL_Window* window)
{
    Placement p;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return p;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0)
        return p;
    ::Window child = 0;
    XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &p.x, &p.y, &child);
    p.width = attributes.width;
    p.height = attributes.height;
    return p;
}

TEST(WindowDecorationDeathTest, FullScreenCoversTheScreenAndTurnedOffGivesTheWindowItsTitleBarBack)
{
    struct Case
    {
        const char* name;
        bool twm;
        ZKTest::TwmSettings settings;
    } cases[] = {{"without a window manager", false, ZKTest::TwmSettings::Few},
                 {"under twm", true, ZKTest::TwmSettings::Few},
                 {"under twm's stock settings", true, ZKTest::TwmSettings::Stock}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZKTest::VirtualDisplay screen("1280x1024x24");
        ASSERT_FALSE(screen.name().empty()) << screen.failure();
        const ZKTest::TempDir folder;
        std::unique_ptr<ZKTest::WindowManager> twm;
        if (c.twm) {
            twm = std::make_unique<ZKTest::WindowManager>(screen.name(), folder, c.settings);
            ASSERT_TRUE(twm->running());
            // A window made before twm takes the display would stay without a frame.
            ASSERT_TRUE(twm->waitUntilManaging(60)) << "twm did not take the display";
        }
        const ZKTest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
        const ZKTest::ScopedEnv display("DISPLAY", screen.name().c_str());
        // In a forked process of its own, where SDL starts afresh: in this one
        // its video may be running on another driver, left by an earlier test.
        GTEST_FLAG_SET(death_test_style, "fast");
        const bool framed = c.twm;
        const Placement wholeScreen{0, 0, 1280, 1024};
        EXPECT_EXIT(
            {
                SDL_Quit();
                std::string failed = "";
                // With the game's handler of X errors: twm destroys its frame
                // while the title bar is looked for.
                if (!ZK::Platform::initVideo()) {
                    failed = "no video: " + ZK::Platform::getVideoError();
                } else {
                    // Made hidden and shown once drawn, as the game's window is.
                    SDL_Window* window = ZK::Platform::createWindow("Decorated", 100, 100, 640, 480, false);
                    if (window == nullptr) {
                        failed = "no window";
                    } else {
                        ZK::Platform::showWindow(window);
                        if (framed && !pumpUntil([&] { return titleHeight(window) > 0; }))
                            failed = "twm gave the new window no title bar";
                        // Twice, the second time from a window that had full
                        // screen before.
                        for (int turn = 0; turn < 2 && failed.empty(); ++turn) {
                            // Full screen: no title bar, in a frame without
                            // one or in none.
                            ZK::Platform::setWindowFullScreen(window);
                            if (!pumpUntil([&] { return titleHeight(window) <= 0; }))
                                failed = "full screen kept the title bar";
                            else if (!pumpUntil([&] { return placement(window) == wholeScreen; })) {
                                const Placement p = placement(window);
                                failed = "full screen does not cover the screen from its corner: " +
                                         std::to_string(p.width) + " x " + std::to_string(p.height) + " at " +
                                         std::to_string(p.x) + ", " + std::to_string(p.y);
                            }
                            if (!failed.empty())
                                break;
                            ZK::Platform::placeWindow(window, 50, 50, 640, 480);
                            if (framed && !pumpUntil([&] { return titleHeight(window) > 0; }))
                                failed = "the window has no title bar after full screen was turned off";
                            else if (!pumpUntil([&] {
                                         const Placement p = placement(window);
                                         return p.width == 640 && p.height == 480;
                                     }))
                                failed = "the window has not its size after full screen was turned off";
                        }
                        ZK::Platform::destroyWindow(window);
                    }
                    SDL_QuitSubSystem(SDL_INIT_VIDEO);
                }
                endChild(failed, "decorated");
            },
            ::testing::ExitedWithCode(0), "decorated");
    }
}

// Something takes the input focus from the full-screen window, which no
// manager manages (a manager starting gives it to the window under the
// pointer, which SDL does not count as focus): a press in the window takes
// it back, or the game would stay inactive.
TEST(WindowDecorationDeathTest, APressGivesTheFullScreenWindowTheFocusBack)
{
    const ZKTest::VirtualDisplay screen("1280x1024x24");
    ASSERT_FALSE(screen.name().empty()) << screen.failure();
    const ZKTest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    const ZKTest::ScopedEnv display("DISPLAY", screen.name().c_str());
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string name = screen.name();
    EXPECT_EXIT(
        {
            SDL_Quit();
            std::string failed = "";
            SDL_Window* window = nullptr;
            auto focused = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0; };
            if (!ZK::Platform::initVideo()) {
                failed = "no video: " + ZK::Platform::getVideoError();
            } else if ((window = ZK::Platform::createWindow("Focused", 100, 100, 640, 480, false)) == nullptr) {
                failed = "no window";
            } else {
                ZK::Platform::setWindowFullScreen(window);
                if (!pumpUntil(focused))
                    failed = "the full-screen window has no focus";
                Display* other = XOpenDisplay(name.c_str());
                if (failed.empty() && other != nullptr) {
                    XSetInputFocus(other, PointerRoot, RevertToPointerRoot, CurrentTime);
                    XSync(other, False);
                    if (!pumpUntil([&] { return !focused(); }))
                        failed = "the focus did not go";
                    ZK::Platform::focusOnPress(window);
                    if (failed.empty() && !pumpUntil(focused))
                        failed = "a press did not give the window the focus back";
                }
                if (other != nullptr)
                    XCloseDisplay(other);
                ZK::Platform::destroyWindow(window);
            }
            endChild(failed, "focused");
        },
        ::testing::ExitedWithCode(0), "focused");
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
            endChild(said == "runs on" ? "" : said, "runs on");
        },
        ::testing::ExitedWithCode(0), "runs on");
}

} // namespace
