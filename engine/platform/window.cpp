#include "window.h"

#include "gl_device.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <png.h>
#include <unistd.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ZK::Platform {

namespace {
std::string gVideoError;

void keepError(const char* what)
{
    gVideoError = std::string(what) + ": " + SDL_GetError();
}

// The size the window system last gave a window of ours, kept with the window
// (width in the high bits, height in the low 16, plus one so that a kept size
// is never null). SDL takes a size or full screen it asked for as done at
// once; a window system may delay it or refuse it (X without a window
// manager carries out no full-screen request at all), and then only the
// window system knows the size the window really has.
const char* const kRealSizeKey = "zk.realSize";

void (*gDisplayLostHandler)() = nullptr;

#if defined(SDL_VIDEO_DRIVER_X11)
// The connection to the X server broke (the server ended or the display
// closed): nothing can be shown any more, and every further call on the
// connection would come back here. What must be kept is kept, then the
// process ends at once (Xlib's own handler would run the exit handlers, whose
// window clean-up calls on the broken connection again and hangs there).
int onDisplayLost(Display*)
{
    static bool lost = false;
    if (!lost) {
        lost = true;
        static const char kSaid[] = "The display closed; the game ends.\n";
        (void)!write(2, kSaid, sizeof kSaid - 1);
        if (gDisplayLostHandler != nullptr)
            gDisplayLostHandler();
    }
    _exit(1);
}

XErrorHandler gPreviousErrorHandler = nullptr;

// A request about a window that is gone meanwhile fails, and nothing is lost
// by it: SDL asks about the frame a window manager put around our window
// while the manager destroys that frame (twm, as the window is mapped anew),
// and Xlib's own handler would end the game on it. Any other error goes on to
// the handler that was set before (SDL's, then Xlib's).
int onXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        return 0;
    return gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, error) : 0;
}
#endif

void keepRealSize(SDL_Window* window, int width, int height)
{
    const auto packed = (static_cast<std::uintptr_t>(std::clamp(width, 0, 0x7FFF)) << 16) |
                        static_cast<std::uintptr_t>(std::clamp(height, 0, 0xFFFF));
    SDL_SetWindowData(window, kRealSizeKey, reinterpret_cast<void*>(packed + 1));
}

bool keptRealSize(SDL_Window* window, int* width, int* height)
{
    const auto packed = reinterpret_cast<std::uintptr_t>(SDL_GetWindowData(window, kRealSizeKey));
    if (packed == 0)
        return false;
    if (width != nullptr)
        *width = static_cast<int>((packed - 1) >> 16);
    if (height != nullptr)
        *height = static_cast<int>((packed - 1) & 0xFFFF);
    return true;
}

#if defined(SDL_VIDEO_DRIVER_X11)
bool x11Window(SDL_Window* window, Display** display, ::Window* xwindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return *display != nullptr && *xwindow != 0;
}

// Whether a running window manager says it carries out full-screen requests.
bool managerDoesFullScreen(Display* display)
{
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (supported == None || fullScreen == None || check == None)
        return false;
    const ::Window root = DefaultRootWindow(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The manager's check window: without it the list below is a dead manager's.
    bool live = false;
    if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        live = count == 1 && format == 32;
        XFree(data);
        data = nullptr;
    }
    if (!live)
        return false;
    bool found = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        found = format == 32 && std::find(atoms, atoms + count, fullScreen) != atoms + count;
        XFree(data);
    }
    return found;
}
#endif

// Where no client has named the Motif decoration hints yet, SDL marks a
// window transient for the root window in their place, whatever border was
// asked for; a manager such as twm gives a transient window no title bar, so
// it could not be moved. Takes that mark off; true when there was one.
bool dropRootTransient(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window xwindow = 0;
    ::Window owner = 0;
    if (x11Window(window, &display, &xwindow) && XGetTransientForHint(display, xwindow, &owner) != 0 &&
        owner == DefaultRootWindow(display)) {
        XDeleteProperty(display, xwindow, XA_WM_TRANSIENT_FOR);
        XFlush(display);
        return true;
    }
#else
    (void)window;
#endif
    return false;
}

// Whether the window is kept out of a window manager's hands
// (override-redirect). A manager decorates every window it manages as its
// own settings say (twm ignores the Motif decoration hints, and its stock
// file gives a title bar even to a window transient for the root), so only a
// window it does not manage is sure to show without one.
bool isUnmanaged(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window xwindow = 0;
    XWindowAttributes attributes{};
    return x11Window(window, &display, &xwindow) && XGetWindowAttributes(display, xwindow, &attributes) != 0 &&
           attributes.override_redirect != False;
#else
    (void)window;
    return false;
#endif
}

// Takes the window out of the manager's hands or gives it back. X reads the
// mark as the window is mapped: a mapped window must be mapped anew.
void setUnmanaged(SDL_Window* window, bool unmanaged)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow))
        return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = unmanaged ? True : False;
    XChangeWindowAttributes(display, xwindow, CWOverrideRedirect, &attributes);
    XFlush(display);
#else
    (void)window;
    (void)unmanaged;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Waits, 3 s at most, until no manager holds the window in a frame of its
// own. A manager lets go of a withdrawn window only after it has seen it
// unmapped, and then puts it back where its frame was: a window mapped
// unmanaged before that would be moved and sized back.
void waitUntilLetGo(Display* display, ::Window xwindow)
{
    for (int i = 0; i < 600; ++i) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, xwindow, &root, &parent, &children, &count) == 0)
            return;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return;
        SDL_Delay(5);
    }
}
#endif

// Asks the window system for the window's size now (after every request sent
// before) and keeps it; elsewhere than on X, SDL's size is the window's.
void refreshRealSize(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (x11Window(window, &display, &xwindow)) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, xwindow, &attributes) != 0 && attributes.width > 0 &&
            attributes.height > 0) {
            keepRealSize(window, attributes.width, attributes.height);
            return;
        }
    }
#endif
    SDL_SetWindowData(window, kRealSizeKey, nullptr);
}
} // namespace

bool initVideo()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        keepError("SDL video could not start");
        return false;
    }
    // Keeps the OpenGL driver loaded for the life of the process: SDL would
    // unload it with the last window, and the leak checker could then no
    // longer tell the driver's own allocations from ours.
    static const bool driverKept = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverKept;
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) {
        XSetIOErrorHandler(&onDisplayLost);
        // Set after SDL's own, which it sets as its video starts.
        const XErrorHandler previous = XSetErrorHandler(&onXError);
        if (previous != &onXError)
            gPreviousErrorHandler = previous;
    }
#endif
    return true;
}

void setDisplayLostHandler(void (*handler)())
{
    gDisplayLostHandler = handler;
}

std::string getVideoError()
{
    return gVideoError;
}

std::string describeMissingDisplay(const std::string& programName)
{
    const char* current = SDL_GetCurrentVideoDriver();
    if (current == nullptr)
        return {};
    const std::string driver = current;
    if (SDL_strcasecmp(current, "offscreen") != 0 && SDL_strcasecmp(current, "dummy") != 0)
        return {};
    // Asked for by name (SDL_VIDEODRIVER may list several, comma-separated).
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string list = asked != nullptr ? asked : "";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), current) == 0)
            return {};
        start = end + 1;
    }
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    std::string missing;
    if ((display == nullptr || display[0] == '\0') && (wayland == nullptr || wayland[0] == '\0'))
        missing = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    else
        missing = std::string("the display named by ") +
                  (display != nullptr && display[0] != '\0' ? "DISPLAY=" + std::string(display)
                                                            : "WAYLAND_DISPLAY=" + std::string(wayland)) +
                  " could not be opened";
    return programName + " cannot start: there is no display to show its window on (" + missing +
           "), and the only video driver left is '" + driver +
           "', which shows nothing.\nRun it from a desktop session (X11 or Wayland), or set DISPLAY to a running X "
           "server, for example: DISPLAY=:0 " + programName + "\n";
}

void getScreenResolution(int* width, int* height)
{
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        mode.w = mode.h = 0;
    if (width != nullptr)
        *width = mode.w;
    if (height != nullptr)
        *height = mode.h;
}

ScreenRect getWorkArea()
{
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
        int width = 0;
        int height = 0;
        getScreenResolution(&width, &height);
        return {0, 0, width, height};
    }
    return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

BorderMetrics getBorderMetrics(SDL_Window* window)
{
    BorderMetrics metrics;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (window != nullptr && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
        metrics.frame = std::max(0, left);
        metrics.caption = std::max(0, top - metrics.frame);
    }
    return metrics;
}

SDL_Window* createWindow(const std::string& title, int x, int y, int width, int height, bool shown)
{
    // The render system creates its OpenGL context on this window.
    requestOpenGLContext();
    const Uint32 visibility = shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, std::max(1, width), std::max(1, height),
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | visibility);
    if (window == nullptr) {
        keepError("The window could not be created");
        return nullptr;
    }
    // A manager reads the hints when the window is mapped.
    if (dropRootTransient(window) && shown) {
        SDL_HideWindow(window);
        SDL_ShowWindow(window);
    }
    refreshRealSize(window);
    return window;
}

void showWindow(SDL_Window* window)
{
    if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0)
        SDL_ShowWindow(window);
}

void destroyWindow(SDL_Window* window)
{
    if (window != nullptr)
        SDL_DestroyWindow(window);
}

void setWindowTitle(SDL_Window* window, const std::string& title)
{
    SDL_SetWindowTitle(window, title.c_str());
}

bool setWindowIconFromPng(SDL_Window* window, const std::string& path)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        png_image_free(&image);
        return false;
    }
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height), 32,
        static_cast<int>(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr)
        return false;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}

void placeWindow(SDL_Window* window, int x, int y, int width, int height)
{
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(window, 0);
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool wasBorderless = (flags & SDL_WINDOW_BORDERLESS) != 0;
    SDL_SetWindowBordered(window, SDL_TRUE);
    const bool wasTransient = dropRootTransient(window);
    const bool wasUnmanaged = isUnmanaged(window);
    // A manager such as twm reads a window's decoration only when the window
    // is mapped: a window made borderless (and unmanaged) for full screen is
    // mapped anew (below), or it would stay without a title bar and could not
    // be moved.
    if ((wasBorderless || wasTransient || wasUnmanaged) && (flags & SDL_WINDOW_HIDDEN) == 0)
        SDL_HideWindow(window);
    if (wasUnmanaged)
        setUnmanaged(window, false);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowSize(window, std::max(1, width), std::max(1, height));
    // SDL places the client area; the given corner is the outer one.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
        top = left = 0;
    SDL_SetWindowPosition(window, x + left, y + top);
    SDL_ShowWindow(window);
    refreshRealSize(window);
}

void setWindowFullScreen(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // Full screen on X is a request to the window manager; with none, or one
    // that does not do it, the window covers the screen by its own place and
    // size, without a border.
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (x11Window(window, &display, &xwindow) && !managerDoesFullScreen(display)) {
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)
            SDL_SetWindowFullscreen(window, 0);
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) == 0) {
            const Uint32 flags = SDL_GetWindowFlags(window);
            SDL_SetWindowBordered(window, SDL_FALSE);
            // Unmanaged and mapped anew (below), or a manager would keep its
            // title bar over the top of the screen and the window's bottom
            // off it.
            if ((flags & SDL_WINDOW_HIDDEN) == 0 && !isUnmanaged(window))
                SDL_HideWindow(window);
            waitUntilLetGo(display, xwindow);
            setUnmanaged(window, true);
            SDL_SetWindowSize(window, screen.w, screen.h);
            SDL_SetWindowPosition(window, screen.x, screen.y);
        }
        // Shown, SDL gives the window the input focus where no manager
        // (that SDL knows) does.
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        refreshRealSize(window);
        return;
    }
#endif
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    refreshRealSize(window);
}

void focusOnPress(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // No manager gives the focus to a window it does not manage: one that
    // took it meanwhile (a manager starting gives it to the window under the
    // pointer, which SDL does not count as focus) would leave the game
    // inactive.
    Display* display = nullptr;
    ::Window xwindow = 0;
    ::Window focus = 0;
    int revert = 0;
    if (!isUnmanaged(window) || !x11Window(window, &display, &xwindow))
        return;
    XGetInputFocus(display, &focus, &revert);
    if (focus != xwindow) {
        XSetInputFocus(display, xwindow, RevertToParent, CurrentTime);
        XFlush(display);
    }
#else
    (void)window;
#endif
}

void getWindowPosition(SDL_Window* window, int* x, int* y)
{
    int clientX = 0, clientY = 0;
    SDL_GetWindowPosition(window, &clientX, &clientY);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
        top = left = 0;
    if (x != nullptr)
        *x = clientX - left;
    if (y != nullptr)
        *y = clientY - top;
}

void getClientSize(SDL_Window* window, int* width, int* height)
{
    if (!keptRealSize(window, width, height))
        SDL_GetWindowSize(window, width, height);
}

void getDrawableSize(SDL_Window* window, int* width, int* height)
{
    if (!keptRealSize(window, width, height))
        SDL_GL_GetDrawableSize(window, width, height);
}

bool getRealClientSize(SDL_Window* window, int* width, int* height)
{
    return keptRealSize(window, width, height);
}

bool updateClientSize(SDL_Window* window)
{
    int oldWidth = 0;
    int oldHeight = 0;
    getClientSize(window, &oldWidth, &oldHeight);
    refreshRealSize(window);
    int width = 0;
    int height = 0;
    getClientSize(window, &width, &height);
    return width != oldWidth || height != oldHeight;
}

void setMinimumClientSize(SDL_Window* window, int width, int height)
{
    SDL_SetWindowMinimumSize(window, width, height);
}

void setMaximumClientSize(SDL_Window* window, int width, int height)
{
    SDL_SetWindowMaximumSize(window, width, height);
}

void restoreWindow(SDL_Window* window)
{
    SDL_RestoreWindow(window);
}

void minimizeWindow(SDL_Window* window)
{
    SDL_MinimizeWindow(window);
}

void restoreAndRaise(SDL_Window* window)
{
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(window);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void setScreenSaverAllowed(bool allowed)
{
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

namespace {
bool gSystemCursorAsked = true;
bool gFramePresented = true;

void applySystemCursor()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    const int shown = isSystemCursorShown() ? SDL_ENABLE : SDL_DISABLE;
    // Every frame settles the cursor; a change only goes to the window system.
    if (SDL_ShowCursor(SDL_QUERY) != shown)
        SDL_ShowCursor(shown);
}
} // namespace

void setSystemCursorVisible(bool visible)
{
    gSystemCursorAsked = visible;
    applySystemCursor();
}

void setFramePresented(bool presented)
{
    gFramePresented = presented;
    applySystemCursor();
}

bool isSystemCursorShown()
{
    return gSystemCursorAsked || !gFramePresented;
}

void waitForWindowSystem(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window xwindow = 0;
    // The swap only queues the picture; a busy server may put it up long after.
    if (x11Window(window, &display, &xwindow))
        XSync(display, False);
#else
    (void)window;
#endif
}

} // namespace ZK::Platform
