/*
 * Sizes, creates and runs the game window. createAppWindow makes it hidden at the design size and
 * hands over to resetWindow, which applies the size from computeWindowSize and feeds an activation
 * message back into windowProc. runFrameLoop then pumps events: translated ones go through
 * windowProc, which resizes, activates, deactivates or ends the game, and a frame is updated and
 * drawn once the queue is empty. The functions share gState (mode, activation bits, last screen
 * size, quit flag) and the WindowInfo of the application, so the application must exist before the
 * window is created or reset.
 */
#include "app_window.h"

#include "application.h"
#include "facebook/facebook_data_saver.h"
#include "game_properties.h"
#include "input_manager_sdl.h"
#include "log_system.h"
#include "platform/press_times.h"
#include "platform/single_instance.h"
#include "platform/timing.h"
#include "platform/window_events.h"
#include "platform_config.h"
#include "progress_saver.h"
#include "report_assert.h"
#include "save_file.h"
#include "string_utils.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// The windowed style: visible, caption, system menu, minimise and maximise
// boxes, sizing frame.
constexpr unsigned kWindowedStyle = 0x10CF0000u;
// Smallest client size, handed to the platform when the window is created; the sizes computed
// below are not checked against it.
constexpr int kMinimumTrackingWidth = 640;
constexpr int kMinimumTrackingHeight = 480;
// One bit per activation message: 2 for Activate, 4 for ActivateApp, 8 for NcActivate. The
// application is activated only when the sum is 14.
constexpr int kAllActive = 2 | 4 | 8;
// Shortest time from one frame's start to the next, about 62 frames a second at most.
constexpr uint32_t kFrameMilliseconds = 16;

struct WindowState
{
    // The mode in force, not the one wished for: runFrameLoop compares it with the profile and
    // switches when they differ.
    bool fullScreen = false;
    int activationFlags = kAllActive;
    // Written by the Point form of computeWindowSize: the client size in full screen, the outer
    // size with frame and caption in a window.
    int maxTrackWidth = 0;
    int maxTrackHeight = 0;
    // Screen size at the last checkScreenResolution. Starting from 0 makes the first check count
    // as a change, so it resets the window.
    int screenWidth = 0;
    int screenHeight = 0;
    // Ends runFrameLoop; set by the Destroy message.
    bool quit = false;
    // The pointer lies over the window (it left when the window said so).
    bool pointerOver = true;
};
WindowState gState;

// Null until createAppWindow has stored the window, and again after destroyWindowAtExit, so
// callers test it.
SDL_Window* appWindow()
{
    if (gApplication == nullptr || gApplication->getWindowInfo() == nullptr)
        return nullptr;
    return gApplication->getWindowInfo()->window;
}

// One line as the strict reading takes it: optional blanks around a positive
// whole number.
std::optional<int> parsePositive(const std::string& line)
{
    std::size_t begin = line.find_first_not_of(" \t\r");
    std::size_t end = line.find_last_not_of(" \t\r");
    // An empty or blank line. Both searches fail together, so testing one is enough.
    if (begin == std::string::npos)
        return std::nullopt;
    long long value = 0;
    for (std::size_t i = begin; i <= end; ++i) {
        // A sign, a point or a blank between digits rejects the whole line: " 1024\r" gives 1024,
        // "10 24" gives nothing.
        const char c = line[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the value stays far below overflow however long the line is.
        if (value > 1000000)
            return std::nullopt;
    }
    if (value <= 0)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<std::string> readResolutionFile()
{
    // Looked up in the working directory. Binary mode keeps a carriage return at a line's end,
    // which parsePositive trims.
    std::ifstream in("resolution.txt", std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Deactivates first, then minimises a window that was in full screen; an ordinary window stays
// where it is.
void deactivateApplication(bool wasFullScreen)
{
    gApplication->deactivate();
    if (wasFullScreen && appWindow() != nullptr)
        ZK::Platform::minimizeWindow(appWindow());
}

// The system cursor is hidden only while the application is active, draws its own cursor and has
// the pointer over the client area. In the other cases it is shown, so the player is not left
// without one.
void applyCursor(bool overClient)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    const WindowInfo* info = gApplication->getWindowInfo();
    if (gApplication->isActive() && info != nullptr && info->useGameCursor != 0)
        ZK::Platform::setSystemCursorVisible(!overClient);
    else
        ZK::Platform::setSystemCursorVisible(true);
}

// The display is gone with the window: the player's progress is kept as
// closing the window and the shutdown keep it.
void keepProgressOnDisplayLoss()
{
    if (FacebookDataSaver::hasInstance())
        FacebookDataSaver::getInstance()->save();
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
    // Comes last, so that both saves are made while the writer still runs.
    stopSaveWriter();
}

// Registered with atexit by createAppWindow. The application may be gone by then, hence the tests;
// clearing the pointer makes appWindow return null afterwards.
void destroyWindowAtExit()
{
    if (gApplication != nullptr && gApplication->getWindowInfo() != nullptr) {
        ZK::Platform::destroyWindow(gApplication->getWindowInfo()->window);
        gApplication->getWindowInfo()->window = nullptr;
    }
}

} // namespace

DisplaySettings getDisplaySettings()
{
    return ZK::RenderSystem::getScreenFitSettings();
}

// Takes the first two lines and ignores the rest; if either is missing or invalid, there is no
// result. "1024" then "768" gives 1024 x 768, or 768 x 1024 in portrait.
std::optional<std::pair<int, int>> parseResolutionText(const std::string& text, bool portrait)
{
    std::istringstream in(text);
    std::string first;
    std::string second;
    if (!std::getline(in, first) || !std::getline(in, second))
        return std::nullopt;
    const std::optional<int> a = parsePositive(first);
    const std::optional<int> b = parsePositive(second);
    if (!a || !b)
        return std::nullopt;
    if (portrait)
        return std::make_pair(*b, *a);
    return std::make_pair(*a, *b);
}

// Works from its input alone, without touching the window or gState. Example: design 1024 x 768,
// work area 1920 x 1040 at 0,0, frame 8, caption 23. The room is 1904 x 1001, so the client keeps
// the design size, the outer size is 1040 x 807 and the position is 448, 125.
WindowSize computeWindowSize(const WindowSizeInput& input)
{
    WindowSize out;
    if (input.fullScreen) {
        out.clientWidth = out.windowWidth = input.screenWidth;
        out.clientHeight = out.windowHeight = input.screenHeight;
        return out;
    }

    const DisplaySettings& display = input.display;
    const float designAspect = static_cast<float>(display.designWidth) / static_cast<float>(display.designHeight);
    const int frame = input.border.frame;
    const int caption = input.border.caption;
    const int workW = input.workArea.right - input.workArea.left;
    const int workH = input.workArea.bottom - input.workArea.top;

    // Room for the client area once the frame on both sides and the caption are taken off.
    const int availableW = workW - 2 * frame;
    const int availableH = workH - caption - 2 * frame;
    // At least one pixel, so the aspect below stays finite on a degenerate work area.
    int width = std::max(1, std::min(display.designWidth, availableW));
    int height = std::max(1, std::min(display.designHeight, availableH));
    const float sizeAspect = static_cast<float>(width) / static_cast<float>(height);

    // A valid file wins over the fitting below and is not limited to the work area; an invalid one
    // is ignored as if absent.
    const std::optional<std::pair<int, int>> fromFile =
        input.resolutionText ? parseResolutionText(*input.resolutionText, display.isPortrait()) : std::nullopt;
    if (fromFile) {
        width = fromFile->first;
        height = fromFile->second;
    } else if (availableW < display.designWidth || availableH < display.designHeight) {
        // Fit type 1 lets the aspect move between the minimal and the design one. With design 1000
        // x 500 and room for 600 x 400 (aspect 1.5), a minimal aspect of 1.25 keeps 600 x 400,
        // while 1.75 cuts the height to 342.
        if (display.fitType == 1) {
            const float aspect = std::min(std::max(display.minimalAspect, sizeAspect), designAspect);
            if (sizeAspect >= aspect)
                width = static_cast<int>(static_cast<float>(height) * aspect);
            else
                height = static_cast<int>(static_cast<float>(width) / aspect);
        } else {
            // Other fit types keep the design aspect and shrink one side: the same 600 x 400 with
            // design aspect 2 becomes 600 x 300.
            if (designAspect >= sizeAspect)
                height = static_cast<int>(static_cast<float>(width) / designAspect);
            else
                width = static_cast<int>(static_cast<float>(height) * designAspect);
        }
    } else {
        width = display.designWidth;
        height = display.designHeight;
    }

    // Centre of the work area, whose origin need not be 0,0; the y is raised by half the caption.
    const int centreX = workW / 2 + input.workArea.left;
    const int centreY = workH / 2 + input.workArea.top - caption / 2;
    out.clientWidth = width;
    out.clientHeight = height;
    out.windowWidth = width + 2 * frame;
    out.windowHeight = height + caption + 2 * frame;
    out.x = centreX - width / 2;
    out.y = centreY - height / 2;
    return out;
}

WindowSizeInput gatherWindowSizeInput(bool fullScreen)
{
    WindowSizeInput input;
    input.fullScreen = fullScreen;
    ZK::Platform::getScreenResolution(&input.screenWidth, &input.screenHeight);
    input.workArea = ZK::Platform::getWorkArea();
    input.border = ZK::Platform::getBorderMetrics(appWindow());
    input.display = getDisplaySettings();
    // The resolution file counts in windowed mode only, and is read again each time, so an edit
    // takes effect at the next reset.
    if (!fullScreen)
        input.resolutionText = readResolutionFile();
    return input;
}

// Each pointer may be null when its value is not wanted. Besides filling them it records the
// tracking limits in gState; in windowed mode a null windowSize sets those to 0.
void computeWindowSize(Point* clientSize, Point* windowSize, Point* position)
{
    const WindowSize size = computeWindowSize(gatherWindowSizeInput(gState.fullScreen));
    if (clientSize != nullptr)
        *clientSize = Point(size.clientWidth, size.clientHeight);
    if (windowSize != nullptr)
        *windowSize = Point(size.windowWidth, size.windowHeight);
    if (position != nullptr)
        *position = Point(size.x, size.y);
    if (gState.fullScreen) {
        gState.maxTrackWidth = size.clientWidth;
        gState.maxTrackHeight = size.clientHeight;
    } else {
        gState.maxTrackWidth = windowSize != nullptr ? size.windowWidth : 0;
        gState.maxTrackHeight = windowSize != nullptr ? size.windowHeight : 0;
    }
}

void windowSizeChanged(int width, int height)
{
    // A size with a zero side is dropped, so the last usable size stays in the window info.
    if (width == 0 || height == 0)
        return;
    ZK::logMessage(ZK::formatString("windowSizeChanged %i; %i", width, height));
    WindowInfo* info = gApplication->getWindowInfo();
    info->width = width;
    info->height = height;
}

// Brings the window in line with gState.fullScreen. `recenter` matters only in windowed mode:
// false keeps the present position. Without a window it still stores the computed size.
void resetWindow(bool resetDevice, bool recenter)
{
    SDL_Window* window = appWindow();
    WindowInfo* info = gApplication->getWindowInfo();
    if (window != nullptr)
        ZK::Platform::restoreWindow(window);

    if (!gState.fullScreen) {
        ZK::logMessage("resetWindow, window");
        Point client;
        Point outer;
        Point position;
        computeWindowSize(&client, &outer, &position);
        info->width = client.x;
        info->height = client.y;
        ZK::logMessage(ZK::formatString("Render target size: (%i, %i)", client.x, client.y));
        ZK::logMessage(ZK::formatString("set window size %i %i ", outer.x, outer.y));
        if (window != nullptr) {
            // Overwrites the computed position with the current one.
            if (!recenter)
                ZK::Platform::getWindowPosition(window, &position.x, &position.y);
            // Set before placing, since the limit of an earlier, smaller size could hold the
            // window back.
            ZK::Platform::setMaximumClientSize(window, client.x, client.y);
            ZK::Platform::placeWindow(window, position.x, position.y, client.x, client.y);
            // The window system may not give the size asked for, or not yet.
            ZK::Platform::getClientSize(window, &info->width, &info->height);
        }
    } else {
        ZK::logMessage("resetWindow, fullscreen");
        Point size;
        computeWindowSize(&size, nullptr, nullptr);
        info->width = size.x;
        info->height = size.y;
        ZK::logMessage(ZK::formatString("set window size %i %i ", size.x, size.y));
        if (window != nullptr) {
            ZK::Platform::setMaximumClientSize(window, size.x, size.y);
            ZK::Platform::setWindowFullScreen(window);
            ZK::Platform::getClientSize(window, &info->width, &info->height);
        }
    }

    // Comes after the window info has its final size, and is skipped before the application runs.
    if (resetDevice && gApplication->isRunning())
        gApplication->resetDevice();

    // The display stays on in full screen.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        ZK::Platform::setScreenSaverAllowed(!gState.fullScreen);

    // Acts as if the system had reported activation. windowProc then calls checkScreenResolution,
    // which can reset the window once more if the screen has changed.
    ZK::Platform::WindowMessage shown;
    shown.kind = ZK::Platform::WindowMessageKind::ActivateApp;
    shown.active = true;
    windowProc(shown);
}

void checkScreenResolution()
{
    int width = 0;
    int height = 0;
    ZK::Platform::getScreenResolution(&width, &height);
    if (width != gState.screenWidth || height != gState.screenHeight) {
        ZK::logMessage("resolution changed!!!! ");
        // Stored before resetWindow, because that leads back here through windowProc; with the old
        // values still in place the two would call each other without end.
        gState.screenWidth = width;
        gState.screenHeight = height;
        resetWindow(true, true);
    }
}

void createAppWindow()
{
    WindowInfo* info = gApplication->getWindowInfo();
    info->style = kWindowedStyle;
    if (!ZK::Platform::initVideo())
        ZK_FATAL("The game window could not be created: " + ZK::Platform::getVideoError());
    ZK::Platform::setDisplayLostHandler(&keepProgressOnDisplayLoss);
    // Without a display SDL ends up on a driver that shows nothing: the game
    // would run unseen. Say so and end instead (no box: there is nowhere to
    // show one).
    const std::string noDisplay = ZK::Platform::describeMissingDisplay(gApplication->getName());
    if (!noDisplay.empty()) {
        std::fputs(noDisplay.c_str(), stderr);
        std::fflush(stderr);
        gApplication->shutdown();
        std::exit(1);
    }

    int screenWidth = 0;
    int screenHeight = 0;
    ZK::Platform::getScreenResolution(&screenWidth, &screenHeight);
    const DisplaySettings display = getDisplaySettings();
    // No window exists yet to measure, hence the null. This size and position are provisional:
    // resetWindow at the end sets the real ones.
    const ZK::Platform::BorderMetrics border = ZK::Platform::getBorderMetrics(nullptr);
    const int outerWidth = display.designWidth + 2 * border.frame;
    const int outerHeight = display.designHeight + border.caption + 2 * border.frame;
    info->width = display.designWidth;
    info->height = display.designHeight;

    // Hidden until the game has drawn its first frame (runFrameLoop): the
    // devices, the game's states and the switch to full screen come first,
    // and a window shown now would stand black all that while.
    SDL_Window* window = ZK::Platform::createWindow(gApplication->getName(), (screenWidth - outerWidth) / 2,
                                                    (screenHeight - outerHeight) / 2, display.designWidth,
                                                    display.designHeight, false);
    if (window == nullptr)
        ZK_FATAL("The game window could not be created: " + ZK::Platform::getVideoError());
    // Must be stored before resetWindow, which finds the window through appWindow.
    info->window = window;
    // A static initialiser runs once, so a repeated call does not register the handler twice.
    static const bool destroyedAtExit = std::atexit(&destroyWindowAtExit) == 0;
    (void)destroyedAtExit;
    ZK::Platform::setWindowIconFromPng(window, mediaRoot + "icon.png");
    ZK::Platform::setMinimumClientSize(window, kMinimumTrackingWidth, kMinimumTrackingHeight);
    resetWindow(true, true);
}

// Handles one translated message. Before the application exists only the pointer state is kept.
// resetWindow also calls it with a message of its own, so it can be entered again while a message
// is being handled.
void windowProc(const ZK::Platform::WindowMessage& message)
{
    using Kind = ZK::Platform::WindowMessageKind;
    // Where the pointer is holds whatever the application is doing.
    if (message.kind == Kind::SetCursor)
        gState.pointerOver = message.overClient;
    if (gApplication == nullptr)
        return;
    const bool wasFullScreen = gState.fullScreen;
    switch (message.kind) {
    case Kind::Destroy:
        if (FacebookDataSaver::hasInstance())
            FacebookDataSaver::getInstance()->save();
        gState.quit = true;
        break;
    case Kind::Size:
        windowSizeChanged(message.width, message.height);
        // Maximising puts the window back to its computed size at its present position, without a
        // device reset.
        if (message.maximized && gApplication->isRunning())
            resetWindow(false, false);
        break;
    case Kind::Activate:
        // The flag is updated before the test below, so the message that supplies the last missing
        // bit is the one that activates.
        setActivationFlag(2, message.active);
        if (message.active)
            checkScreenResolution();
        if (!message.active && gApplication->isActive())
            deactivateApplication(wasFullScreen);
        else if (message.active && !gApplication->isActive() && gState.activationFlags == kAllActive)
            gApplication->activate();
        break;
    case Kind::ActivateApp:
        setActivationFlag(4, message.active);
        // Losing the application clears the window's bit too: 14 becomes 8. Its return alone gives
        // only 12, so activation then waits for an Activate message as well.
        if (!message.active)
            setActivationFlag(2, false);
        if (message.active)
            checkScreenResolution();
        if (!message.active && gApplication->isActive()) {
            ZK::logMessage("wParam = FALSE");
            deactivateApplication(wasFullScreen);
        } else if (message.active && !gApplication->isActive() && gState.activationFlags == kAllActive) {
            gApplication->activate();
        }
        break;
    case Kind::NcActivate:
        setActivationFlag(8, message.active);
        // Unlike the two cases above this does not ask isActive, so activate can be called on an
        // application that is already active.
        if (gState.activationFlags == kAllActive)
            gApplication->activate();
        break;
    case Kind::Paint:
        gApplication->render();
        break;
    case Kind::SetCursor:
        applyCursor(message.overClient);
        break;
    }
}

// Each turn handles either one event or one frame, so waiting events are drained before the next
// frame is drawn. Returns 0 once the quit flag is set. `instance` may be null, and raise requests
// are then not looked for.
int runFrameLoop(ZK::Platform::SingleInstance* instance)
{
    uint32_t frameStart = ZK::Platform::getTickCount();
    ZK::Platform::PressTimes pressTimes;
    ZK::Platform::PressTimes::askForServerEvents();
    pressTimes.learnServerOffset(appWindow());
    gState.quit = false;
    // The first frame (its textures' uploads and the first use of the
    // shaders take the longest) is drawn while the window is still hidden.
    gApplication->update();
    gApplication->render();
    while (!gState.quit) {
        // Polled every turn, so a change of the profile's setting takes effect without a message
        // of its own.
        if (GameProperties::hasInstance()) {
            const bool wanted = GameProperties::getInstance()->getProfile()->isFullScreen();
            if (wanted != gState.fullScreen) {
                gState.fullScreen = wanted;
                resetWindow(true, true);
            }
        }
        // A quit signal takes the same way as a closed window, so the save made on Destroy happens
        // here too.
        if (ZK::Platform::takeQuitSignal()) {
            ZK::Platform::WindowMessage destroy;
            destroy.kind = ZK::Platform::WindowMessageKind::Destroy;
            windowProc(destroy);
            continue;
        }
        SDL_Event event;
        if (SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_PollEvent(&event) != 0) {
            // A press is stamped with the time it was made, not the time it
            // was fetched after a slow frame.
            pressTimes.stamp(event);
            if (event.type == SDL_MOUSEBUTTONDOWN && appWindow() != nullptr)
                ZK::Platform::focusOnPress(appWindow());
            // Mouse and keyboard events feed the input manager's next sample.
            if (ZK::InputManager::hasInstance())
                ZK::InputManager::getInstance()->handleEvent(event);
            for (const ZK::Platform::WindowMessage& message : ZK::Platform::translateEvent(event, appWindow())) {
                windowProc(message);
                // One event may yield several messages; those after a Destroy are dropped.
                if (gState.quit)
                    break;
            }
            continue;
        }
        if (instance != nullptr && instance->takeRaiseRequest() && appWindow() != nullptr)
            ZK::Platform::restoreAndRaise(appWindow());

        // Unsigned subtraction stays right when the tick counter wraps. If the last frame began 10
        // ms ago, the loop sleeps 6 ms; after a slow frame it does not sleep.
        const uint32_t elapsed = ZK::Platform::getTickCount() - frameStart;
        if (elapsed < kFrameMilliseconds)
            ZK::Platform::sleepMilliseconds(static_cast<int>(kFrameMilliseconds - elapsed));
        // Read again after the sleep, so a late frame is not made up for by shorter ones.
        frameStart = ZK::Platform::getTickCount();
        gApplication->update();
        gApplication->render();
        // The first frame is drawn: the window shows with the logo in it.
        ZK::Platform::showWindow(appWindow());
    }
    gApplication->setRunning(false);
    return 0;
}

int getActivationFlags()
{
    return gState.activationFlags;
}

void setActivationFlag(int bit, bool on)
{
    if (on)
        gState.activationFlags |= bit;
    else
        gState.activationFlags &= ~bit;
}

// The mode last taken over by runFrameLoop; the profile may already ask for the other until the
// next turn.
bool isFullScreenApplied()
{
    return gState.fullScreen;
}

// Both are 0 until a window size has been computed.
std::pair<int, int> getMaximumTrackingSize()
{
    return {gState.maxTrackWidth, gState.maxTrackHeight};
}

// Back to the starting values, with all activation bits set. The screen size returns to 0, so the
// next checkScreenResolution resets the window again.
void resetWindowState()
{
    gState = WindowState{};
    ZK::Platform::setFramePresented(true);
}

// The last SetCursor message decides; true before the first one.
bool isPointerOverWindow()
{
    return gState.pointerOver;
}

std::string getVersionString()
{
    return "v1.1";
}
