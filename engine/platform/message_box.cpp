#include "message_box.h"

#include <SDL.h>

#include <xcb/xcb.h>

#include <algorithm>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace ZK::Platform {

namespace {
std::mutex gHookMutex;
MessageBoxHook gHook;
// Whether a hook is set, read without the lock (a crash handler asks).
std::atomic<bool> gHookSet{false};

// Boxes open now, and the process that shows them: a forked child reads both
// from its copy of memory.
std::atomic<int> gOpenBoxes{0};
std::atomic<pid_t> gBoxOwner{0};
// Boxes another process shows for this one (the crash's box).
std::atomic<int> gBoxesElsewhere{0};
static_assert(std::atomic<int>::is_always_lock_free);

// In every child forked while a box is open (SDL shows its X11 box from one):
// the child dies with this process, so no box stays behind after a kill.
void tieForkedChildToBoxOwner()
{
    if (gOpenBoxes.load() == 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The owner may have ended before the line above took effect.
    if (getppid() != gBoxOwner.load())
        _exit(255);
}

// Set at load time: a box may first be shown from a signal handler.
const bool gChildHandlerSet = pthread_atfork(nullptr, nullptr, &tieForkedChildToBoxOwner) == 0;

class OpenBox
{
public:
    OpenBox()
    {
        (void)gChildHandlerSet;
        gBoxOwner.store(getpid());
        gOpenBoxes.fetch_add(1);
    }
    ~OpenBox() { gOpenBoxes.fetch_sub(1); }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};
} // namespace

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The screen a box is shown on, looked at before it shows: the columns a
// box's line may take there. A character of the box's font is at most about
// 10 pixels wide, and the box keeps a margin; without a display, 100.
// Without the video subsystem it asks the window system over a connection of
// its own, held until the box is answered: a server whose last client leaves
// starts over, and the box's connection made while it does would fail.
class ScreenProbe
{
public:
    ScreenProbe()
    {
        int width = 0;
        SDL_Rect bounds{};
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayBounds(0, &bounds) == 0) {
            width = bounds.w;
        } else {
            // A connection's end asks nothing of the server, which may be gone
            // by then.
            int screenNumber = 0;
            mConnection = xcb_connect(nullptr, &screenNumber);
            if (xcb_connection_has_error(mConnection) == 0) {
                xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
                for (; screen.rem > 0 && screenNumber > 0; --screenNumber)
                    xcb_screen_next(&screen);
                if (screen.rem > 0)
                    width = screen.data->width_in_pixels;
            }
        }
        mColumns = width <= 0 ? 100 : static_cast<std::size_t>(std::max(20, width * 8 / 10 / 10));
    }
    ~ScreenProbe()
    {
        // Also frees a connection that failed.
        if (mConnection != nullptr)
            xcb_disconnect(mConnection);
    }
    ScreenProbe(const ScreenProbe&) = delete;
    ScreenProbe& operator=(const ScreenProbe&) = delete;

    std::size_t columns() const { return mColumns; }

private:
    xcb_connection_t* mConnection = nullptr;
    std::size_t mColumns = 100;
};

} // namespace

std::string wrapMessageBoxText(const std::string& text, std::size_t columns)
{
    if (columns == 0)
        return text;
    std::string out;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::size_t start = lineStart;
        for (;;) {
            // The byte after `columns` code points from `start`, or the line's end.
            std::size_t limit = start;
            std::size_t count = 0;
            while (limit < lineEnd && count < columns) {
                ++limit;
                while (limit < lineEnd && isContinuationByte(text[limit]))
                    ++limit;
                ++count;
            }
            if (limit >= lineEnd) {
                out.append(text, start, lineEnd - start);
                break;
            }
            std::size_t cut = limit;
            std::size_t next = limit;
            // A space at the limit itself ends the piece too.
            const std::size_t space = text.rfind(' ', limit);
            const std::size_t slash = text.rfind('/', limit - 1);
            if (space != std::string::npos && space > start) {
                cut = space;
                next = space + 1;
            }
            if (slash != std::string::npos && slash > start && (cut == limit || slash + 1 > cut)) {
                cut = slash + 1;
                next = slash + 1;
            }
            out.append(text, start, cut - start);
            out += '\n';
            start = next;
        }
        if (lineEnd >= text.size())
            break;
        out += '\n';
        lineStart = lineEnd + 1;
    }
    return out;
}

bool isMessageBoxOpen()
{
    return gOpenBoxes.load() != 0 || gBoxesElsewhere.load() != 0;
}

void noteBoxShownElsewhere(bool open)
{
    gBoxesElsewhere.fetch_add(open ? 1 : -1);
}

void setMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = std::move(hook);
    gHookSet.store(static_cast<bool>(gHook));
}

bool hasMessageBoxHook()
{
    return gHookSet.load();
}

MessageBoxResult showMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons)
{
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        if (gHook)
            return gHook(text, caption);
    }

    const SDL_MessageBoxButtonData okCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    const SDL_MessageBoxButtonData okOnly[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
    };
    // The box is as wide as its longest line: long lines (a deep working
    // folder's path) are broken so that it fits the screen.
    const ScreenProbe screen;
    const std::string wrapped = wrapMessageBoxText(text, screen.columns());
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.title = caption.c_str();
    data.message = wrapped.c_str();
    data.buttons = buttons == MessageBoxButtons::OkCancel ? okCancel : okOnly;
    data.numbuttons = buttons == MessageBoxButtons::OkCancel ? 2 : 1;

    int chosen = 0;
    int shown;
    {
        const OpenBox open;
        shown = SDL_ShowMessageBox(&data, &chosen);
    }
    if (shown != 0) {
        // No display: the text still reaches the user, and the answer is Cancel.
        std::fprintf(stderr, "%s\n\n%s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return MessageBoxResult::Cancel;
    }
    return chosen == 1 ? MessageBoxResult::Ok : MessageBoxResult::Cancel;
}

} // namespace ZK::Platform
