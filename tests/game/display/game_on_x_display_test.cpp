// The built game in a real X window on a virtual screen of its own, with and
// without a window manager: the window's pixels, read from the X server, must
// show the main menu as the game draws it off-screen, fitted whole into the
// window's real size, and a click of the real pointer on "Play" must press it.
#include "game_application.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "input_manager_sdl.h"
#include "platform/gl_device.h"
#include "platform/render_system_gl.h"
#include "platform_config.h"
#include "profile.h"
#include "progress_saver.h"
#include "render_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include "support/game_process.h"
#include "support/off_screen_game.h"
#include "support/media_root.h"
#include "support/scoped_env.h"
#include "support/sdl_events.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ZKTest::runOnDisplay;
using ZKTest::WindowManager;

// An RGB picture, top row first.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const
    {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
    }
};

// The main menu as the game draws it in a window of the design's size, where
// its "Play" button lies, and the save files of a player who switched full
// screen off (each path under the data folder, and its bytes).
struct DrawnMenu
{
    Picture picture;
    ZK::Vector2 play;
    std::vector<std::pair<std::string, std::string>> windowedSaves;
};

// Runs the whole game in this process on SDL's off-screen driver, as the
// program's loop runs it, past the logos to the main menu, and reads its
// frame; then switches full screen off and keeps the profile file that makes.
DrawnMenu drawMenuOffScreen()
{
    DrawnMenu drawn;
    ZKTest::OffScreenGame game(ZK_MEDIA_DIR);
    if (!game.started())
        return drawn;
    const int width = game.width();
    const int height = game.height();
    // The logos go by themselves or at a click; the menu then stands for a
    // while, so that what it shows at its start is over.
    const bool shown = game.reachMainMenu(
        120, 6000,
        [&game] {
            game.runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        },
        [&](int settled) {
            if (settled == 60)
                ZK::InputManager::getInstance()->handleEvent(ZKTest::mouseMotion(width - 1, height - 1));
        });
    EXPECT_TRUE(shown) << "the main menu comes; " << ZKTest::gameActivity();
    if (shown) {
        const std::vector<unsigned char> rgba = game.readPixels();
        drawn.picture.width = width;
        drawn.picture.height = height;
        drawn.picture.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        for (std::size_t i = 0, n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height); i < n; ++i)
            std::copy_n(&rgba[i * 4], 3, &drawn.picture.rgb[i * 3]);
        ZK::UIWidget* play = ZKTest::shownMainMenu()->findChild("btnPlay");
        EXPECT_NE(play, nullptr);
        if (play != nullptr) {
            // A button takes clicks only where something of it draws: the
            // middle of the points that press it, found on a 4-unit grid.
            float left = static_cast<float>(width), top = static_cast<float>(height), right = -1.0f, bottom = -1.0f;
            for (int y = 0; y < height; y += 4)
                for (int x = 0; x < width; x += 4) {
                    const ZK::Vector2 p(static_cast<float>(x), static_cast<float>(y));
                    if (!play->hitTest(p))
                        continue;
                    left = std::min(left, p.x);
                    top = std::min(top, p.y);
                    right = std::max(right, p.x);
                    bottom = std::max(bottom, p.y);
                }
            EXPECT_GE(right, left) << "Play takes a click somewhere";
            drawn.play = ZK::Vector2((left + right) * 0.5f, (top + bottom) * 0.5f);
            EXPECT_TRUE(play->hitTest(drawn.play)) << "the middle of Play takes the click";
        }

        GameProperties::getInstance()->getProfile()->setFullScreen(false);
        EXPECT_TRUE(ProgressSaver::getInstance()->save());
    }
    // The shutdown saves too, and waits for the save files' writer.
    game.stop();
    const std::filesystem::path& data = game.dataFolder();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
        if (entry.is_regular_file())
            drawn.windowedSaves.emplace_back(std::filesystem::relative(entry.path(), data).string(),
                                             ZKTest::readWholeFile(entry.path()));
    EXPECT_FALSE(drawn.windowedSaves.empty()) << "the profile is written";
    return drawn;
}

const DrawnMenu& drawnMenu()
{
    static const DrawnMenu drawn = drawMenuOffScreen();
    return drawn;
}

// A client of the display, for finding the game's window and reading it.
class XClient
{
public:
    // A window can go between the tree's listing and the look at it (a
    // manager's frame, a helper's window): such a request fails with
    // BadWindow, which Xlib's own handler would answer by ending the test
    // program. Here the request only fails.
    explicit XClient(const std::string& display)
        : mDisplay(XOpenDisplay(display.c_str())), mOldHandler(XSetErrorHandler(&ignoreError))
    {
    }
    ~XClient()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
        XSetErrorHandler(mOldHandler);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool open() const { return mDisplay != nullptr; }

    // The viewable window whose _NET_WM_PID is `pid`, searched from the root
    // down (a window manager puts it in a frame of its own); 0 if none.
    ::Window windowOf(pid_t pid) { return find(DefaultRootWindow(mDisplay), pid); }

    struct Geometry
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // Where the window lies on the screen and its size.
    Geometry geometry(::Window window)
    {
        Geometry g;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(mDisplay, window, &attributes) == 0)
            return g;
        ::Window child = 0;
        XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), 0, 0, &g.x, &g.y, &child);
        g.width = attributes.width;
        g.height = attributes.height;
        return g;
    }

    // Whether the window lies in another than the root (a manager's frame).
    bool isFramed(::Window window)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(mDisplay, window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        return parent != root;
    }

    // The window's pixels as the X server holds them.
    Picture read(::Window window)
    {
        Picture picture;
        const Geometry g = geometry(window);
        if (g.width <= 0 || g.height <= 0)
            return picture;
        XImage* image = XGetImage(mDisplay, window, 0, 0, static_cast<unsigned>(g.width),
                                  static_cast<unsigned>(g.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return picture;
        picture.width = g.width;
        picture.height = g.height;
        picture.rgb.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height) * 3);
        auto channel = [](unsigned long pixel, unsigned long mask) {
            if (mask == 0)
                return static_cast<unsigned char>(0);
            int shift = 0;
            while (((mask >> shift) & 1u) == 0)
                ++shift;
            const unsigned long top = mask >> shift;
            return static_cast<unsigned char>(((pixel & mask) >> shift) * 255u / top);
        };
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char* out = &picture.rgb[(static_cast<std::size_t>(y) * g.width + x) * 3];
                out[0] = channel(pixel, image->red_mask);
                out[1] = channel(pixel, image->green_mask);
                out[2] = channel(pixel, image->blue_mask);
            }
        XDestroyImage(image);
        return picture;
    }

private:
    ::Window find(::Window window, pid_t pid)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(mDisplay, window, &attributes) != 0 && attributes.map_state == IsViewable) {
            const Atom pidAtom = XInternAtom(mDisplay, "_NET_WM_PID", False);
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(mDisplay, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                   &after, &data) == 0 &&
                data != nullptr) {
                const bool ours = count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
                XFree(data);
                if (ours)
                    return window;
            }
        }
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        if (XQueryTree(mDisplay, window, &root, &parent, &children, &count) != 0) {
            for (unsigned i = 0; i < count && found == 0; ++i)
                found = find(children[i], pid);
            if (children != nullptr)
                XFree(children);
        }
        return found;
    }

    static int ignoreError(Display*, XErrorEvent*) { return 0; }

    Display* mDisplay;
    XErrorHandler mOldHandler;
};

// How a picture of the window compares with the menu drawn off-screen,
// both seen as cells of 32 x 32 design pixels (a cell's mean colour, so the
// software renderers' small differences and the scaling's filtering do not
// count; a picture drawn larger, cut or shifted does).
struct Comparison
{
    int cells = 0;
    int alike = 0;
    // The brightest channel of the part of the window outside the fitted
    // design (the bars), 0 without bars.
    int brightestBar = 0;
};

// The pointer's window position (-1 for none): the game's cursor drawn there
// does not count as a lit bar.
Comparison compare(const Picture& window, const Picture& menu, int pointerX = -1, int pointerY = -1)
{
    Comparison result;
    ZK::Vector2 size;
    ZK::Vector2 offset;
    float scale = 0.0f;
    ZK::RenderSystem::getScreenFit(window.width, window.height, size, offset, scale);
    const float sx = size.x / static_cast<float>(menu.width);
    const float sy = size.y / static_cast<float>(menu.height);
    constexpr int kCell = 32;
    auto mean = [](const Picture& p, int left, int top, int right, int bottom, float out[3]) {
        double sum[3] = {0, 0, 0};
        long count = 0;
        for (int y = std::max(0, top); y < std::min(p.height, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(p.width, right); ++x) {
                const unsigned char* c = p.at(x, y);
                for (int k = 0; k < 3; ++k)
                    sum[k] += c[k];
                ++count;
            }
        for (int k = 0; k < 3; ++k)
            out[k] = count > 0 ? static_cast<float>(sum[k] / static_cast<double>(count)) : -1000.0f;
    };
    for (int cy = 0; cy < menu.height / kCell; ++cy)
        for (int cx = 0; cx < menu.width / kCell; ++cx) {
            float expected[3];
            float seen[3];
            mean(menu, cx * kCell + 2, cy * kCell + 2, (cx + 1) * kCell - 2, (cy + 1) * kCell - 2, expected);
            mean(window, static_cast<int>(offset.x + (static_cast<float>(cx * kCell) + 2.0f) * sx + 0.5f),
                 static_cast<int>(offset.y + (static_cast<float>(cy * kCell) + 2.0f) * sy + 0.5f),
                 static_cast<int>(offset.x + (static_cast<float>((cx + 1) * kCell) - 2.0f) * sx + 0.5f),
                 static_cast<int>(offset.y + (static_cast<float>((cy + 1) * kCell) - 2.0f) * sy + 0.5f), seen);
            float worst = 0.0f;
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(expected[k] - seen[k]));
            ++result.cells;
            if (worst <= 24.0f)
                ++result.alike;
        }
    const int left = static_cast<int>(offset.x) - 1;
    const int top = static_cast<int>(offset.y) - 1;
    const int right = static_cast<int>(offset.x + size.x) + 1;
    const int bottom = static_cast<int>(offset.y + size.y) + 1;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
            if ((x < left || x > right || y < top || y > bottom) &&
                !(x >= pointerX - 4 && x < pointerX + 64 && y >= pointerY - 4 && y < pointerY + 64)) {
                const unsigned char* c = window.at(x, y);
                result.brightestBar = std::max({result.brightestBar, int(c[0]), int(c[1]), int(c[2])});
            }
    return result;
}

bool showsMenu(const Comparison& c)
{
    // A few cells may differ: the menu's own animations go on (about 2 in
    // 100 do; the menu drawn 1.4 times too large leaves about 1 in 4 alike).
    return c.cells > 0 && c.alike * 100 >= c.cells * 95;
}

// The window manager a case runs under: none, twm with a few settings of
// the tests' own, or twm with its stock file.
enum class Manager
{
    Absent,
    Twm,
    StockTwm
};

struct DisplayCase
{
    const char* screen;
    Manager manager;
    // A brand-new player's profile asks for full screen; the other case
    // starts with the profile of a player who switched it off.
    bool fullScreen;
};

std::string describe(const DisplayCase& c)
{
    const char* under[] = {" without a window manager", " under twm", " under twm's stock settings"};
    return std::string(c.screen) + under[static_cast<int>(c.manager)] +
           (c.fullScreen ? ", full screen" : ", windowed");
}

// One case from the start of its display to the click on "Play".
void playOnDisplay(const DisplayCase& c, const DrawnMenu& menu)
{
    SCOPED_TRACE(describe(c));
    ZKTest::VirtualDisplay display(c.screen);
    ASSERT_FALSE(display.name().empty()) << display.failure();
    ZKTest::TempDir work;
    ZKTest::TempDir runtime;
    std::filesystem::create_directory_symlink(ZK_MEDIA_DIR, work.path() / "media");
    if (!c.fullScreen)
        for (const auto& [path, bytes] : menu.windowedSaves)
            runtime.write("data/" + path, bytes);
    std::unique_ptr<WindowManager> manager;
    if (c.manager != Manager::Absent) {
        manager = std::make_unique<WindowManager>(
            display.name(), work, c.manager == Manager::Twm ? ZKTest::TwmSettings::Few : ZKTest::TwmSettings::Stock);
        // The game's window is shown under twm, not taken over by it later.
        ASSERT_TRUE(manager->waitUntilManaging(60)) << "twm takes the display";
    }
    XClient x(display.name());
    ASSERT_TRUE(x.open());

    ZKTest::Launch launch;
    launch.unset = {"WAYLAND_DISPLAY"};
    launch.set = {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"};
    launch.output = work.path() / "output.txt";
    ZKTest::GameProcess game(work.path(), runtime.path(), launch);
    ASSERT_TRUE(game.started());

    // The menu in the window, whole: looked at until it shows or a long while
    // has passed. The real pointer rests in the window's corner, where the
    // game's cursor leaves the menu alone.
    ::Window window = 0;
    Comparison last;
    XClient::Geometry where;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < end && !game.waitExit(0).has_value()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (window == 0)
            window = x.windowOf(game.pid());
        if (window == 0)
            continue;
        where = x.geometry(window);
        // The last pixel of the design, where the menu drawn off-screen has
        // the game's cursor.
        ZK::Vector2 size;
        ZK::Vector2 offset;
        float scale = 0.0f;
        ZK::RenderSystem::getScreenFit(where.width, where.height, size, offset, scale);
        const int pointerX = static_cast<int>(offset.x + size.x) - 1;
        const int pointerY = static_cast<int>(offset.y + size.y) - 1;
        runOnDisplay(display.name(), {"xdotool", "mousemove", std::to_string(where.x + pointerX),
                                      std::to_string(where.y + pointerY)});
        last = compare(x.read(window), menu.picture, pointerX, pointerY);
        if (showsMenu(last))
            break;
    }
    ASSERT_NE(window, 0u) << "the game's window shows; " << game.report();
    if (manager != nullptr) {
        EXPECT_TRUE(manager->running()) << "twm runs";
        if (!c.fullScreen)
            EXPECT_TRUE(x.isFramed(window)) << "twm put the window in a frame of its own";
    }
    int screenWidth = 0;
    int screenHeight = 0;
    ASSERT_EQ(std::sscanf(c.screen, "%dx%d", &screenWidth, &screenHeight), 2);
    if (c.fullScreen) {
        EXPECT_EQ(where.x, 0);
        EXPECT_EQ(where.y, 0) << "no title bar above the window";
        EXPECT_EQ(where.width, screenWidth) << "the window covers the screen";
        EXPECT_EQ(where.height, screenHeight);
    } else {
        EXPECT_EQ(where.width, menu.picture.width) << "the window has the design's size";
        EXPECT_EQ(where.height, menu.picture.height);
    }
    EXPECT_TRUE(showsMenu(last)) << last.alike << " of " << last.cells << " cells as the menu drawn off-screen, in a "
                                 << where.width << " x " << where.height << " window at " << where.x << ", "
                                 << where.y;
    EXPECT_LE(last.brightestBar, 8) << "the bars are black";
    ASSERT_TRUE(showsMenu(last)) << "the menu shows; " << game.report();

    // The real pointer over "Play", a click: the menu goes.
    ZK::Vector2 size;
    ZK::Vector2 offset;
    float scale = 0.0f;
    ZK::RenderSystem::getScreenFit(where.width, where.height, size, offset, scale);
    const int px = where.x + static_cast<int>(offset.x + menu.play.x * scale);
    const int py = where.y + static_cast<int>(offset.y + menu.play.y * scale);
    ASSERT_EQ(runOnDisplay(display.name(), {"xdotool", "mousemove", "--sync", std::to_string(px), std::to_string(py)}),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(runOnDisplay(display.name(), {"xdotool", "click", "1"}), 0);
    bool gone = false;
    const auto clickEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!gone && std::chrono::steady_clock::now() < clickEnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gone = !showsMenu(compare(x.read(window), menu.picture));
    }
    EXPECT_TRUE(gone) << "the click under the pointer at " << px << ", " << py << " (\"Play\" at " << menu.play.x
                      << ", " << menu.play.y << " in the design) pressed it; " << game.report();

    game.signal(SIGTERM);
    const std::optional<int> status = game.waitExit(30);
    ASSERT_TRUE(status.has_value()) << "the game ends on SIGTERM; " << game.report();
}

class GameOnXDisplayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_FALSE(drawnMenu().picture.rgb.empty()) << "the menu drawn off-screen"; }
};

} // namespace

// A brand-new player asks for full screen: with no window manager to carry it
// out (or twm, which does not know the request and, with its stock settings,
// gives even a transient window a title bar), and on a screen of another
// shape than the design's, the window covers the screen from its corner and
// the menu is fitted into it between black bars.
TEST_F(GameOnXDisplayTest, FullScreenCoversTheScreenWithTheMenuBetweenBarsAndTakesClicksUnderThePointer)
{
    for (const DisplayCase& c :
         {DisplayCase{"1920x1080x24", Manager::Absent, true}, DisplayCase{"1280x1024x24", Manager::Absent, true},
          DisplayCase{"1280x1024x24", Manager::Twm, true}, DisplayCase{"1280x1024x24", Manager::StockTwm, true}})
        playOnDisplay(c, drawnMenu());
}

// A window of the design's size on screens larger than it, of the design's
// shape and of another, with and without a window manager.
TEST_F(GameOnXDisplayTest, WindowShowsTheWholeMenuAndTakesClicksUnderThePointer)
{
    for (const DisplayCase& c :
         {DisplayCase{"1920x1080x24", Manager::Absent, false}, DisplayCase{"1920x1080x24", Manager::Twm, false},
          DisplayCase{"1280x1024x24", Manager::Absent, false}, DisplayCase{"1280x1024x24", Manager::Twm, false},
          DisplayCase{"1280x1024x24", Manager::StockTwm, false}})
        playOnDisplay(c, drawnMenu());
}

// The X server ends under the running game: the game keeps the player's
// progress and ends at once instead of hanging in its exit on the broken
// connection (where no signal ended it either).
TEST(GameOnXDisplayLossTest, TheGameEndsSoonAfterItsDisplayCloses)
{
    auto display = std::make_unique<ZKTest::VirtualDisplay>("1280x1024x24");
    ASSERT_FALSE(display->name().empty()) << display->failure();
    ZKTest::TempDir work;
    ZKTest::TempDir runtime;
    std::filesystem::create_directory_symlink(ZK_MEDIA_DIR, work.path() / "media");
    XClient* x = new XClient(display->name());
    ASSERT_TRUE(x->open());
    ZKTest::Launch launch;
    launch.unset = {"WAYLAND_DISPLAY"};
    launch.set = {"DISPLAY=" + display->name(), "SDL_VIDEODRIVER=x11"};
    launch.output = work.path() / "output.txt";
    ZKTest::GameProcess game(work.path(), runtime.path(), launch);
    ASSERT_TRUE(game.started());
    ::Window window = 0;
    for (int i = 0; i < 600 && window == 0 && !game.waitExit(0).has_value(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = x->windowOf(game.pid());
    }
    ASSERT_NE(window, 0u) << "the game's window shows; " << game.report();
    // Frames go on for a while on the display.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    delete x;
    display.reset();

    // The game's run ends by itself: it notices the broken connection at its
    // next frame and writes the player's files (each flushed to the disk)
    // before it ends. Under the sanitizers on a loaded machine that took 0.5
    // to 11 s (the next frame up to 5 s, the flushed writes up to 6 s), so
    // the wait tells a game that ends from one that hangs, not a fast end
    // from a slow one. The kernel's freeing of the process after that can
    // take as long again, and is given its own wait.
    ASSERT_TRUE(game.waitRunEnded(30)) << "the game ends when its display is gone; " << game.report();
    const std::optional<int> status = game.waitExit(60);
    ASSERT_TRUE(status.has_value()) << "the ended game's process is freed; " << game.report();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_NE(ZKTest::readWholeFile(launch.output).find("The display closed"), std::string::npos);
    bool profileKept = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime.path() / "data"))
        profileKept = profileKept || entry.path().filename() == "last_profile.dat";
    EXPECT_TRUE(profileKept) << "the player's profile is written before the end";
}
