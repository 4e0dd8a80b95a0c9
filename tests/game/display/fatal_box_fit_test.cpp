// The fatal-error box of a game started from a deep working folder without
// its content, on a 1280-pixel-wide screen: the box names the working
// folder's path, and it must fit the screen whole.
#include "support/game_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

struct BoxPlace
{
    int x = 0;
    int width = 0;
};

// The viewable window named `title` below `window`, if any.
std::optional<BoxPlace> findTitledWindow(Display* display, ::Window window, const std::string& title)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable) {
        // The name may be of any encoding (SDL gives UTF-8): its bytes are compared.
        XTextProperty name{};
        if (XGetWMName(display, window, &name) != 0 && name.value != nullptr) {
            const bool found = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
            XFree(name.value);
            if (found) {
                int x = 0;
                int y = 0;
                ::Window child = 0;
                XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
                return BoxPlace{x, attributes.width};
            }
        }
    }
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::optional<BoxPlace> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = findTitledWindow(display, children[i], title);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The game started from a deep working folder without its content, on a
// 1280 x 1024 screen, up to its fatal box.
class FatalBoxFitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(screen.name().empty()) << screen.failure();
        // A working folder whose path alone is wider than the screen in the box's font.
        folder = root.path();
        for (int i = 0; i < 12; ++i)
            folder /= "a_folder_of_the_players_games_" + std::to_string(i);
        std::filesystem::create_directories(folder);

        ZKTest::Launch launch;
        launch.unset = {"WAYLAND_DISPLAY"};
        launch.set = {"DISPLAY=" + screen.name(), "SDL_VIDEODRIVER=x11"};
        launch.output = runtime.path() / "output.txt";
        game = std::make_unique<ZKTest::GameProcess>(folder, runtime.path(), launch);
        ASSERT_TRUE(game->started());

        Display* display = XOpenDisplay(screen.name().c_str());
        ASSERT_NE(display, nullptr);
        // A window can go between the tree's listing and the look at it.
        const XErrorHandler old = XSetErrorHandler(&ignoreXError);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!box && std::chrono::steady_clock::now() < end) {
            box = findTitledWindow(display, DefaultRootWindow(display), "An error was occured");
            if (!box)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        screenWidth = WidthOfScreen(DefaultScreenOfDisplay(display));
        XCloseDisplay(display);
        XSetErrorHandler(old);
        ASSERT_TRUE(box.has_value()) << "the fatal box shows; " << game->report();
    }

    // A quit signal answers the box as Cancel.
    void TearDown() override
    {
        if (game == nullptr)
            return;
        game->signal(SIGTERM);
        EXPECT_TRUE(game->waitRunEnded(10)) << "the quit signal ends the game in its box; " << game->report();
    }

    const ZKTest::VirtualDisplay screen{"1280x1024x24"};
    const ZKTest::TempDir root;
    const ZKTest::TempDir runtime;
    std::filesystem::path folder;
    std::unique_ptr<ZKTest::GameProcess> game;
    std::optional<BoxPlace> box;
    int screenWidth = 0;
};

TEST_F(FatalBoxFitTest, TheBoxOfADeepFolderWithoutContentFitsA1280PixelScreen)
{
    EXPECT_EQ(screenWidth, 1280);
    EXPECT_GE(box->x, 0) << "the box's left edge is off the screen";
    EXPECT_LE(box->x + box->width, screenWidth) << "the box is " << box->width << " pixels wide";
}

// While the box is up, its caption and text (the folder's path whole, not
// broken as in the box) are on standard error too, where a player who
// started the game from a terminal reads them.
TEST_F(FatalBoxFitTest, TheBoxsTextGoesToStandardErrorAsItShows)
{
    EXPECT_FALSE(game->waitExit(0).has_value()) << "the box waits for its answer";
    const std::string printed = ZKTest::readWholeFile(runtime.path() / "output.txt");
    EXPECT_NE(printed.find("An error was occured\n\nName:\n  ZK\n\nDescription:\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find(folder.string()), std::string::npos) << printed;
    EXPECT_EQ(printed.find("An error was occured"), printed.rfind("An error was occured")) << "once: " << printed;
}

} // namespace
