#pragma once
#include <string>

struct SDL_Window;

namespace ZK::Platform {

// A rectangle given by its edges, as the work area is.
struct ScreenRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The window border: the side frame and the caption above the client area.
struct BorderMetrics
{
    int frame = 0;
    int caption = 0;
};

// Starts the video and event subsystems, which then stay up until the process
// ends. Returns false and keeps the reason on failure. On X, an error about a
// window gone meanwhile does not end the process.
bool initVideo();
// Called, on the main thread, when the connection to the display breaks,
// before the process ends (with exit code 1): for keeping what must be kept.
void setDisplayLostHandler(void (*handler)());
// The last failure of the video layer, in words.
std::string getVideoError();
// After initVideo: when SDL fell back to a video driver that shows nothing
// (offscreen, dummy) although the environment did not ask for it in
// SDL_VIDEODRIVER, what is missing and how to run `programName`, for standard
// error; empty when there is a display (or a driver was asked for).
std::string describeMissingDisplay(const std::string& programName);

// The screen resolution of the first display; each output may be null.
void getScreenResolution(int* width, int* height);
// The part of the screen not taken by panels and docks.
ScreenRect getWorkArea();
// The border of a window of ours; before one exists, or where the window
// system does not tell, all zero.
BorderMetrics getBorderMetrics(SDL_Window* window);

// Creates the resizable top-level window with an OpenGL 3.3 core surface,
// its client area `width` x `height` at the outer position (x, y); visible
// unless `shown` is false (showWindow then shows it). Returns null on
// failure (see getVideoError).
SDL_Window* createWindow(const std::string& title, int x, int y, int width, int height, bool shown = true);
// Shows a window made hidden (in full screen when it was set so meanwhile);
// nothing for a window already shown.
void showWindow(SDL_Window* window);
void destroyWindow(SDL_Window* window);
void setWindowTitle(SDL_Window* window, const std::string& title);
// Sets the window icon from a PNG file; false when the file is missing or bad.
bool setWindowIconFromPng(SDL_Window* window, const std::string& path);

// Windowed: outer top-left (x, y) and client size. Leaves desktop full screen first.
void placeWindow(SDL_Window* window, int x, int y, int width, int height);
// Desktop full screen (the screen's resolution, no mode change). On X
// without a window manager that does full screen, the window covers the
// screen borderless, out of the manager's hands.
void setWindowFullScreen(SDL_Window* window);
// For a press of a mouse button in the window: a window out of the manager's
// hands takes the input focus back, as a manager gives it to its windows.
void focusOnPress(SDL_Window* window);
// The outer top-left corner of the window.
void getWindowPosition(SDL_Window* window, int* x, int* y);
// The client size the window really has: on X the window system's, which
// differs from SDL's while a size or full-screen request is delayed or was
// refused.
void getClientSize(SDL_Window* window, int* width, int* height);
// The size of the window's OpenGL drawable, as real as the client size.
void getDrawableSize(SDL_Window* window, int* width, int* height);
// The client size as the window system last told it; false where it does not
// tell (SDL's size is then the window's).
bool getRealClientSize(SDL_Window* window, int* width, int* height);
// Asks the window system again for the client size; true when it changed.
bool updateClientSize(SDL_Window* window);
void setMinimumClientSize(SDL_Window* window, int width, int height);
void setMaximumClientSize(SDL_Window* window, int width, int height);
void restoreWindow(SDL_Window* window);
void minimizeWindow(SDL_Window* window);
// Restores a minimised window and brings it to the front.
void restoreAndRaise(SDL_Window* window);
// Returns once the window system has carried out every request the window's
// connection sent so far, the last frame presented included: the player sees
// that frame from then on. Returns at once where there is nothing to wait for.
void waitForWindowSystem(SDL_Window* window);

// The screen saver may start (windowed) or not (full screen).
void setScreenSaverAllowed(bool allowed);
// The system cursor over the window as the game asks for it: hidden where
// the game draws its own at each frame's end.
void setSystemCursorVisible(bool visible);
// Whether the last frame presented a picture. One that presented nothing drew
// no game cursor, and the picture before stays up with the game's cursor
// where it was: the system cursor shows, whatever was asked, until a frame
// presents again.
void setFramePresented(bool presented);
// Whether the system cursor shows over the window, as the two above settle it.
bool isSystemCursorShown();

} // namespace ZK::Platform
