#pragma once
#include "platform/window.h"
#include "render_system.h"
#include "vector2.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace ZK::Platform {
struct WindowMessage;
class SingleInstance;
} // namespace ZK::Platform

// The game's one window, its placement and the frame loop.

// The display settings of the current platform that size the window: the
// same design size and fit rules the renderer fits the workspace with.
using DisplaySettings = ZK::ScreenFitSettings;

// The current platform's display settings.
DisplaySettings getDisplaySettings();

// Everything the window size depends on.
struct WindowSizeInput
{
    bool fullScreen = false;
    int screenWidth = 0;
    int screenHeight = 0;
    ZK::Platform::ScreenRect workArea;
    ZK::Platform::BorderMetrics border;
    DisplaySettings display;
    // The text of "resolution.txt" when the file opened.
    std::optional<std::string> resolutionText;
};

struct WindowSize
{
    int clientWidth = 0;
    int clientHeight = 0;
    int windowWidth = 0; // outer size, border included
    int windowHeight = 0;
    int x = 0; // outer top-left corner
    int y = 0;
};

// The client size, outer size and position of the window: the screen in full
// screen; windowed, the design size fitted into the work area and centred.
WindowSize computeWindowSize(const WindowSizeInput& input);

// The client size from the text of "resolution.txt": two lines, width then
// height (height then width on a portrait platform). Used only when both lines
// hold positive whole numbers.
std::optional<std::pair<int, int>> parseResolutionText(const std::string& text, bool portrait);

// The same inputs read from the screen, the window and the working folder.
WindowSizeInput gatherWindowSizeInput(bool fullScreen);

// The window's sizes for the mode applied now; each output may be null. The
// maximum tracking size becomes the outer size (the screen in full screen;
// 0 x 0 when no outer size was asked for).
void computeWindowSize(Point* clientSize, Point* windowSize, Point* position);

// Creates the window titled with the application's name, centred on the
// screen, with the icon; a window that cannot be created is a fatal error.
// The window stays hidden until runFrameLoop has drawn the first frame.
void createAppWindow();
// Places the window for the current mode; resets the render device when asked
// and the application runs.
void resetWindow(bool resetDevice, bool recenter);
void windowSizeChanged(int width, int height);
void checkScreenResolution();

// The window procedure: one message of our window.
void windowProc(const ZK::Platform::WindowMessage& message);

// Runs frames every 16 ms at most until the window closes; returns 0.
// `instance` (may be null) brings the window to the front when asked.
int runFrameLoop(ZK::Platform::SingleInstance* instance);

// The activation bits: 2 (focus), 4 (shown), 8 (frame active); 14 when all set.
int getActivationFlags();
void setActivationFlag(int bit, bool on);
bool isFullScreenApplied();
// The pointer lies over the window: no message said it left, or one said it
// came back (true before the window has any).
bool isPointerOverWindow();
// The largest outer size the window may be dragged to (the last computed one).
std::pair<int, int> getMaximumTrackingSize();
// Forgets the window and its state (flags 14, windowed, nothing remembered,
// no frame missed).
void resetWindowState();

// The version text shown in the main menu.
std::string getVersionString();
