/*
 * Checks how the game window's size is chosen, how window messages change the running game, and
 * how the frame loop ends. The sizing tests pass hand-built inputs to computeWindowSize and need
 * neither a window nor a game. The WindowProcTest tests run against a created game application,
 * either handing messages straight to windowProc or queuing a quit for runFrameLoop. Window state
 * and the application pointer outlive a single test, so the fixture resets them around each one.
 * Failure to create a window ends the process, so that case runs in a child process.
 */
#include "app_window.h"
#include "facebook/facebook_data_saver.h"
#include "facebook/facebook_data_streamer.h"
#include "facebook/facebook_integration.h"
#include "game_application.h"
#include "game_properties.h"
#include "platform/message_box.h"
#include "platform/window_events.h"
#include "platform_config.h"
#include "save_file.h"
#include "support/media_root.h"
#include "support/platform_config_fixture.h"
#include "support/save_folder.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The screen and the work area are the same rectangle at the origin and the border keeps its
// default, so the expected client size depends on the work area and the display settings alone.
// Tests that need an offset, a border or full screen change the returned input.
WindowSizeInput windowed(int workW, int workH, DisplaySettings display = {})
{
    WindowSizeInput input;
    input.screenWidth = workW;
    input.screenHeight = workH;
    input.workArea = {0, 0, workW, workH};
    input.display = display;
    return input;
}

// fitType 0 keeps the design's own aspect when shrinking. fitType 1 lets the aspect follow the
// work area between minimalAspect and the design aspect.
DisplaySettings design(int width, int height, int fitType = 0, float minimalAspect = 1.33f)
{
    DisplaySettings display;
    display.designWidth = width;
    display.designHeight = height;
    display.fitType = fitType;
    display.minimalAspect = minimalAspect;
    return display;
}

} // namespace

TEST(WindowSizeTest, FitsTheDesignIntoTheWorkArea)
{
    struct Case
    {
        const char* what;
        WindowSizeInput input;
        int clientW, clientH;
    };
    // Fractions of a pixel are dropped. With fit type 0, 1000x700 scales by 700/768, so the width
    // is 1024 * 700 / 768 = 933.3, giving 933. With fit type 1, 1900x700 is wider than 16:9, so
    // the width is 700 * 1920 / 1080 = 1244.4, giving 1244. 1000x900 is squarer than 1.33, so the
    // full width stays and the height is 1000 / 1.33 = 751.9, giving 751.
    const Case cases[] = {
        {"room to spare: the design size", windowed(1920, 1080), 1024, 768},
        {"exactly the design", windowed(1024, 768), 1024, 768},
        {"too narrow and low, fit type 0 keeps the design aspect", windowed(1000, 700), 933, 700},
        {"too narrow only", windowed(800, 1000), 800, 600},
        {"fit type 1: a wide area is clamped to the design aspect", windowed(1900, 700, design(1920, 1080, 1, 1.33f)),
         1244, 700},
        {"fit type 1: an area inside the aspect range keeps its own aspect",
         windowed(1200, 700, design(1280, 720, 1, 1.33f)), 1200, 700},
        {"fit type 1: a squarer area is clamped to the minimal aspect",
         windowed(1000, 900, design(1920, 1080, 1, 1.33f)), 1000, 751},
        {"fit type 1: narrower than the minimal aspect", windowed(900, 800, design(1280, 720, 1, 1.33f)), 900, 676},
        {"portrait design, too low", windowed(1920, 700, design(768, 1024)), 525, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowSize size = computeWindowSize(c.input);
        EXPECT_EQ(size.clientWidth, c.clientW);
        EXPECT_EQ(size.clientHeight, c.clientH);
    }
}

TEST(WindowSizeTest, FitTypeOneKeepsTheAspectBetweenMinimalAndDesign)
{
    const DisplaySettings wide = design(1920, 1080, 1, 1.33f);
    // The sweep runs from 700x992 (aspect about 0.71) to 1773x500 (about 3.55), so it crosses both
    // clamps as well as the free range between them. The odd steps avoid testing only round sizes.
    for (int workW = 700; workW <= 1800; workW += 37) {
        for (int workH = 500; workH <= 1000; workH += 41) {
            const WindowSize size = computeWindowSize(windowed(workW, workH, wide));
            const float aspect = static_cast<float>(size.clientWidth) / static_cast<float>(size.clientHeight);
            SCOPED_TRACE(testing::Message() << workW << "x" << workH << " -> " << size.clientWidth << "x"
                                            << size.clientHeight);
            EXPECT_LE(size.clientWidth, workW);
            EXPECT_LE(size.clientHeight, workH);
            // The 0.01 margin covers the rounding to whole pixels: at height 500 the design aspect
            // gives a width of 888.9, and 888 / 500 is 1.776 rather than 1.778.
            EXPECT_GE(aspect, 1.33f - 0.01f);
            EXPECT_LE(aspect, 1920.0f / 1080.0f + 0.01f);
        }
    }
}

TEST(WindowSizeTest, BorderAndCentring)
{
    WindowSizeInput input = windowed(1000, 700);
    input.workArea = {100, 50, 1100, 750};
    // The border counts on both sides and the 20 only once, at the top: 1000 - 2 * 4 = 992 wide
    // and 700 - 20 - 2 * 4 = 672 high are left for the client.
    input.border = {4, 20};
    const WindowSize size = computeWindowSize(input);
    // Available 992 x 672: fitted to the 4:3 design.
    EXPECT_EQ(size.clientWidth, 896);
    EXPECT_EQ(size.clientHeight, 672);
    EXPECT_EQ(size.windowWidth, 896 + 8);
    EXPECT_EQ(size.windowHeight, 672 + 20 + 8);
    // Centre (600, 390), less half the client size.
    EXPECT_EQ(size.x, 600 - 448);
    EXPECT_EQ(size.y, 390 - 336);

    // Full screen takes the screen size as it is. The work area, its offset and the border are
    // still set in the input and must have no effect.
    input.fullScreen = true;
    input.screenWidth = 1366;
    input.screenHeight = 768;
    const WindowSize full = computeWindowSize(input);
    EXPECT_EQ(full.clientWidth, 1366);
    EXPECT_EQ(full.clientHeight, 768);
    EXPECT_EQ(full.windowWidth, 1366);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
}

TEST(WindowSizeTest, ResolutionFileIsUsedOnlyWhenBothLinesArePositiveNumbers)
{
    struct Case
    {
        const char* text;
        bool portrait;
        int width, height; // 0: the file is ignored
    };
    // Spaces and a carriage return around a number are accepted, and the last line needs no line
    // end. Anything else after the digits, a zero, a minus sign, a missing line or a number too
    // large for an integer rejects the whole text, so one good line is never used alone. For a
    // portrait design the two numbers are swapped: 800 and 600 give 600x800.
    const Case cases[] = {
        {"800\n600\n", false, 800, 600},
        {"800\r\n600", false, 800, 600},
        {" 800 \n 600 \n", false, 800, 600},
        {"800\n600\n", true, 600, 800},
        {"2560\n1600\n", false, 2560, 1600}, // larger than the screen: used as it stands
        {"800\n", false, 0, 0},
        {"800", false, 0, 0},
        {"", false, 0, 0},
        {"wide\n600\n", false, 0, 0},
        {"800x\n600\n", false, 0, 0},
        {"0\n600\n", false, 0, 0},
        {"-800\n600\n", false, 0, 0},
        {"800\n\n", false, 0, 0},
        {"99999999999999999999\n600\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" portrait " << c.portrait);
        const auto parsed = parseResolutionText(c.text, c.portrait);
        // A work area of 1280x1024 holds either design unscaled, so a rejected text shows up as
        // exactly 1024x768 or 768x1024.
        WindowSizeInput input = windowed(1280, 1024, c.portrait ? design(768, 1024) : design(1024, 768));
        input.resolutionText = c.text;
        const WindowSize size = computeWindowSize(input);
        if (c.width == 0) {
            EXPECT_FALSE(parsed.has_value());
            EXPECT_EQ(size.clientWidth, c.portrait ? 768 : 1024);
            EXPECT_EQ(size.clientHeight, c.portrait ? 1024 : 768);
        } else {
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(size.clientWidth, c.width);
            EXPECT_EQ(size.clientHeight, c.height);
        }
    }
}

TEST(GameHelpersTest, SaveFileTagAndVersion)
{
    {
        // The inner scope ends the replaced platform configuration before the version is read.
        ZKTest::PlatformConfigFixture platform("modes = {}");  // no platform code
        EXPECT_EQ(getSaveFileTag(), 0x41u);
    }
    EXPECT_EQ(getVersionString(), "v1.1");
}

namespace {

// A game application with counted hooks, its window state fresh.
class WindowProcTest : public testing::Test
{
protected:
    // Neither hook calls the base class, so a frame of this game draws and presents nothing; the
    // cursor test depends on that.
    class CountingGame : public GameApplication
    {
    public:
        void onUpdate() override { ++updates; }
        void onRender() override { ++renders; }
        int updates = 0;
        int renders = 0;
    };

    void SetUp() override
    {
        // State left by an earlier test must go before the game is created, because the tests
        // expect it to start active with all activation bits set.
        resetWindowState();
        media = std::make_unique<ZKTest::MediaRootOverride>(ZK_MEDIA_DIR);
        app = new CountingGame();
        // Closing the window saves the social data file under the tag.
        PlatformConfig::createInstance();
        app->create();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the game shuts down while the configuration
        // and the media root still exist. The global pointer is cleared by hand so that it cannot
        // keep the address of the deleted game.
        app->shutdown();
        delete app;
        gApplication = nullptr;
        PlatformConfig::destroyInstance();
        media.reset();
        resetWindowState();
    }

    // Calls windowProc directly instead of going through the SDL queue, so the effect can be
    // checked on the next line. The active argument matters to the activation kinds and is ignored
    // by callers sending others.
    static void send(ZK::Platform::WindowMessageKind kind, bool active = false)
    {
        ZK::Platform::WindowMessage message;
        message.kind = kind;
        message.active = active;
        windowProc(message);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so files saved during
    // shutdown still land in the temporary save folder.
    ZKTest::ScopedSaveFolder saveFolder;
    std::unique_ptr<ZKTest::MediaRootOverride> media;
    CountingGame* app = nullptr;
};

using Kind = ZK::Platform::WindowMessageKind;

} // namespace

TEST_F(WindowProcTest, ActivatesOnlyWhenAllThreeBitsAreSetAndDeactivatesOnFirstLoss)
{
    ASSERT_TRUE(app->isActive());
    // 14 is 2 + 4 + 8: Activate owns bit 2, ActivateApp bit 4 and NcActivate bit 8.
    EXPECT_EQ(getActivationFlags(), 14);

    // Losing focus deactivates at once and clears bit 2.
    send(Kind::Activate, false);
    EXPECT_FALSE(app->isActive());
    EXPECT_EQ(getActivationFlags(), 12);

    send(Kind::NcActivate, false);
    EXPECT_EQ(getActivationFlags(), 4);
    send(Kind::ActivateApp, false);
    EXPECT_EQ(getActivationFlags(), 0);

    // Each gain sets its bit; only the third activates.
    send(Kind::ActivateApp, true);
    EXPECT_FALSE(app->isActive());
    send(Kind::Activate, true);
    EXPECT_FALSE(app->isActive());
    EXPECT_EQ(getActivationFlags(), 6);
    send(Kind::NcActivate, true);
    EXPECT_TRUE(app->isActive());
    EXPECT_EQ(getActivationFlags(), 14);

    // Hiding deactivates and also clears the focus bit.
    send(Kind::ActivateApp, false);
    // ActivateApp takes away bit 2 along with its own bit 4, so 14 becomes 8. Getting bit 4 back
    // gives 12, which is not enough; a new Activate must arrive before the game runs again.
    EXPECT_FALSE(app->isActive());
    EXPECT_EQ(getActivationFlags(), 8);
    send(Kind::ActivateApp, true);
    EXPECT_FALSE(app->isActive());
    send(Kind::Activate, true);
    EXPECT_TRUE(app->isActive());
}

TEST_F(WindowProcTest, PaintRendersOnlyWhileActiveAndSizeIgnoresZero)
{
    send(Kind::Paint);
    EXPECT_EQ(app->renders, 1);
    send(Kind::Activate, false);
    send(Kind::Paint);
    EXPECT_EQ(app->renders, 1);

    ZK::Platform::WindowMessage size;
    size.kind = Kind::Size;
    size.width = 800;
    size.height = 600;
    windowProc(size);
    EXPECT_EQ(app->getWindowInfo()->width, 800);
    EXPECT_EQ(app->getWindowInfo()->height, 600);
    // A zero in either dimension rejects the whole message. With 0x500 the height must stay 600,
    // not become 500.
    for (auto [w, h] : {std::pair{0, 500}, std::pair{700, 0}, std::pair{0, 0}}) {
        size.width = w;
        size.height = h;
        windowProc(size);
        EXPECT_EQ(app->getWindowInfo()->width, 800);
        EXPECT_EQ(app->getWindowInfo()->height, 600);
    }
}

TEST_F(WindowProcTest, ProfileCursorOptionReachesTheWindowRecord)
{
    Profile* profile = GameProperties::getInstance()->getProfile();
    // No message is sent here: the profile setter itself must write through to the window record.
    profile->setGameCursor(true);
    EXPECT_EQ(app->getWindowInfo()->useGameCursor, 1);
    profile->setGameCursor(false);
    EXPECT_EQ(app->getWindowInfo()->useGameCursor, 0);
}

TEST_F(WindowProcTest, FrameLoopRunsFramesUntilClosedThenSavesAndStops)
{
    // SDL_PushEvent needs the event subsystem, and the fixture does not start it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    app->setRunning(true);
    // Must come before the raise below, since the default action of SIGTERM would end the test
    // process.
    ZK::Platform::installQuitSignalHandlers();

    // After a social session (its photo worker running), closing the window
    // saves the social data once and the loop ends.
    FacebookIntegration::getInstance()->openSession();
    ASSERT_TRUE(FacebookDataStreamer::getInstance()->isStarted());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The quit is queued before the loop starts, because runFrameLoop blocks until something ends
    // it.
    SDL_PushEvent(&quit);
    EXPECT_EQ(runFrameLoop(nullptr), 0);
    EXPECT_FALSE(app->isRunning());
    EXPECT_EQ(FacebookDataSaver::getInstance()->getSaveCount(), 1);
    ASSERT_EQ(getSaveFileSize("facebook_data.dat"), 4);
    // Filled with ones so that the zeros compared below can only have come from the file.
    unsigned char payload[4] = {1, 1, 1, 1};
    ASSERT_EQ(readSaveFile("facebook_data.dat", payload, 4), 4);
    EXPECT_EQ(std::vector<unsigned char>(payload, payload + 4), std::vector<unsigned char>(4, 0)) << "no entries";

    // SIGTERM ends it the same way, after frames ran; the full-screen option
    // is applied on the next pass.
    app->setRunning(true);
    GameProperties::getInstance()->getProfile()->setFullScreen(true);
    std::raise(SIGTERM);
    EXPECT_EQ(runFrameLoop(nullptr), 0);
    EXPECT_TRUE(isFullScreenApplied());
    EXPECT_EQ(FacebookDataSaver::getInstance()->getSaveCount(), 2);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(AppWindowDeathTest, WindowThatCannotBeCreatedIsFatalWithClearText)
{
    // The statement runs in a child process, so the changed environment variable, the hook and the
    // undeleted application do not reach the other tests. The pattern is matched against the
    // child's standard error, which is why the hook prints there, caption first, and answers at
    // once instead of showing a box that would wait for a user.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no_such_video_driver", 1);
            ZK::Platform::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
                return ZK::Platform::MessageBoxResult::Cancel;
            });
            ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
            GameApplication* application = new GameApplication();
            (void)application;
            createAppWindow();
        },
        testing::ExitedWithCode(255), "\\[An error was occured\\] .*The game window could not be created: ");
}

TEST_F(WindowProcTest, CreatedWindowIsPlacedAndFollowsTheFullScreenOption)
{
    ZKTest::TempDir work;
    const std::filesystem::path oldDir = std::filesystem::current_path();
    // Relative paths used during window creation resolve in the temporary folder. The old
    // directory is restored before that folder is removed.
    std::filesystem::current_path(work.path());
    createAppWindow();
    std::filesystem::current_path(oldDir);

    WindowInfo* info = app->getWindowInfo();
    ASSERT_NE(info->window, nullptr);
    EXPECT_EQ(info->style, 0x10CF0000u);
    EXPECT_EQ(SDL_GetWindowTitle(info->window), std::string("Ombrastel"));
    int screenW = 0;
    int screenH = 0;
    ZK::Platform::getScreenResolution(&screenW, &screenH);
    // The expected size is computed from this machine's own screen, as fixed numbers would hold on
    // one display only. The tracking limit is the outer window size, border included, while the
    // recorded width and height are the client's.
    const WindowSize expected = computeWindowSize(gatherWindowSizeInput(false));
    EXPECT_EQ(info->width, expected.clientWidth);
    EXPECT_EQ(info->height, expected.clientHeight);
    EXPECT_EQ(getMaximumTrackingSize(), std::make_pair(expected.windowWidth, expected.windowHeight));
    int clientW = 0;
    int clientH = 0;
    ZK::Platform::getClientSize(info->window, &clientW, &clientH);
    EXPECT_EQ(clientW, expected.clientWidth);
    EXPECT_EQ(clientH, expected.clientHeight);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "windowed, the screen saver may start";

    // The option is applied at the next pass of the loop; closing ends it.
    app->setRunning(true);
    GameProperties::getInstance()->getProfile()->setFullScreen(true);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Although the quit is already waiting, the changed option must still be applied before the
    // loop returns.
    SDL_PushEvent(&quit);
    runFrameLoop(nullptr);
    EXPECT_TRUE(isFullScreenApplied());
    EXPECT_TRUE(SDL_GetWindowFlags(info->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_EQ(info->width, screenW);
    EXPECT_EQ(info->height, screenH);
    // Full screen has no border, so the tracking limit and the client size are both the screen
    // size read before the switch.
    EXPECT_EQ(getMaximumTrackingSize(), std::make_pair(screenW, screenH));
    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "the display stays on in full screen";

    // The window is destroyed here and its pointer cleared, so the shutdown in TearDown does not
    // meet a dead handle.
    ZK::Platform::destroyWindow(info->window);
    info->window = nullptr;
}

TEST_F(WindowProcTest, SystemCursorIsHiddenOverTheClientOnlyWhileActiveWithTheGameCursor)
{
    ASSERT_TRUE(ZK::Platform::initVideo());
    // Sends the message and then reads the cursor state; SDL_QUERY reports it without changing it.
    // The cursor is hidden when four things hold together: the pointer is over the client, the
    // game is active, the game cursor is on and the last frame was presented. The steps below
    // break these one at a time.
    auto cursorShownAfter = [](bool overClient) {
        ZK::Platform::WindowMessage message;
        message.kind = Kind::SetCursor;
        message.overClient = overClient;
        windowProc(message);
        return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    };
    EXPECT_TRUE(cursorShownAfter(true)) << "the game cursor is off";
    GameProperties::getInstance()->getProfile()->setGameCursor(true);
    // Hidden before any frame has been painted, so a fresh window state does not count as a frame
    // that failed to present.
    EXPECT_FALSE(cursorShownAfter(true));
    EXPECT_TRUE(cursorShownAfter(false)) << "over the border";
    // This game's frames present nothing, and so draw no game cursor: the
    // system's shows over the client until a frame presents.
    send(Kind::Paint);
    ASSERT_EQ(app->renders, 1);
    EXPECT_TRUE(cursorShownAfter(true)) << "after a frame that presented nothing";
    // Stands in for a frame that did present, which this game's empty render hook cannot produce.
    ZK::Platform::setFramePresented(true);
    EXPECT_FALSE(cursorShownAfter(true)) << "a frame presented";
    send(Kind::Activate, false);
    EXPECT_TRUE(cursorShownAfter(true)) << "inactive";
    // Puts the option back to off, as the test found it.
    GameProperties::getInstance()->getProfile()->setGameCursor(false);
}
