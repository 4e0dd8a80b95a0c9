#include "message_box.h"

#include <SDL.h>

#include <xcb/xcb.h>

#include <algorithm>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Held by the focus watcher (below) while it works, and taken around every
// fork of this process: the window system shows the box from a forked
// child, and a fork while the watcher is inside the allocator or its
// connection's locks would leave the child holding them for ever. The
// watcher lets go of it only while it waits for the server.
std::mutex gFocusWork;

void guardForksAgainstTheFocusWatcher()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_atfork([] { gFocusWork.lock(); }, [] { gFocusWork.unlock(); }, [] { gFocusWork.unlock(); });
    });
}

// Gives the keyboard to the box once it shows on the X display. The window
// system shows the box from a process of its own and never asks for the
// input focus: without a window manager the keyboard would stay with the
// window that had it (the game's), and Return or Escape would not answer the
// box until it is clicked. A thread of this process watches the windows
// made on the screen while the box is on its way and, once the one with the
// box's caption is viewable, sets the input focus on it (which a window
// manager that places windows by the pointer, twm, leaves alone until the
// pointer moves to another window). Nothing is done where no X display
// can be reached. It tells `shown` once the box is viewable; where it
// cannot watch for that (or can no longer), at once.
class BoxFocus
{
public:
    BoxFocus(const std::string& caption, const std::function<void()>& shown) : mCaption(caption), mShown(shown)
    {
        int screenNumber = 0;
        mConnection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(mConnection) != 0) {
            sayShown();
            return;
        }
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
        for (; screen.rem > 0 && screenNumber > 0; --screenNumber)
            xcb_screen_next(&screen);
        if (screen.rem == 0) {
            sayShown();
            return;
        }
        mRoot = screen.data->root;
        mNetWmName = internAtom("_NET_WM_NAME");
        // Every window made on the screen from here on is told: the box's is
        // made after this request has reached the server.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error =
            xcb_request_check(mConnection, xcb_change_window_attributes_checked(mConnection, mRoot,
                                                                                XCB_CW_EVENT_MASK, &mask));
        if (error != nullptr) {
            std::free(error);
            sayShown();
            return;
        }
        if (pipe2(mStop, O_CLOEXEC) != 0) {
            sayShown();
            return;
        }
        guardForksAgainstTheFocusWatcher();
        // The box's fork comes once the thread is up and holds the lock: its
        // start's own allocations are over by then.
        std::promise<void> started;
        std::future<void> up = started.get_future();
        mThread = std::thread([this, &started] {
            std::unique_lock<std::mutex> work(gFocusWork);
            started.set_value();
            watch(work);
        });
        up.wait();
    }
    ~BoxFocus()
    {
        if (mThread.joinable()) {
            (void)!write(mStop[1], "", 1);
            mThread.join();
        }
        for (int fd : mStop)
            if (fd >= 0)
                close(fd);
        // Also frees a connection that failed.
        if (mConnection != nullptr)
            xcb_disconnect(mConnection);
    }
    BoxFocus(const BoxFocus&) = delete;
    BoxFocus& operator=(const BoxFocus&) = delete;

private:
    void sayShown()
    {
        if (mShown && !mSaidShown) {
            mSaidShown = true;
            mShown();
        }
    }

    xcb_atom_t internAtom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // Runs until the box has the focus, or the box is gone (the stop pipe);
    // `work` is held but while it waits.
    void watch(std::unique_lock<std::mutex>& work)
    {
        bool lookAgain = false;
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(mConnection)) {
                lookAgain = note(event) || lookAgain;
                std::free(event);
                continue;
            }
            if (xcb_connection_has_error(mConnection) != 0) {
                sayShown();
                return;
            }
            if (lookAgain) {
                lookAgain = false;
                if (focusShownBox())
                    return;
                // The look's replies may have brought events along.
                continue;
            }
            xcb_flush(mConnection);
            pollfd waits[2] = {{xcb_get_file_descriptor(mConnection), POLLIN, 0}, {mStop[0], POLLIN, 0}};
            work.unlock();
            const int polled = poll(waits, 2, -1);
            const int pollError = errno;
            work.lock();
            if (polled < 0 && pollError != EINTR) {
                sayShown();
                return;
            }
            if (waits[1].revents != 0)
                return;
        }
    }

    // Takes in one event; true when the windows are worth a look.
    bool note(const xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (created->parent != mRoot)
                return false;
            // A window manager maps it inside a frame of its own: the
            // window itself tells when it is mapped, and when it is named.
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(mConnection, created->window, XCB_CW_EVENT_MASK, &mask);
            mMade.push_back(created->window);
            return true;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            mMade.erase(std::remove(mMade.begin(), mMade.end(), destroyed->window), mMade.end());
            return false;
        }
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_PROPERTY_NOTIFY:
            return true;
        default:
            // Errors of requests about windows gone meanwhile among them.
            return false;
        }
    }

    // The title of `window` (its UTF-8 name, else its plain one).
    std::string titleOf(xcb_window_t window)
    {
        for (const xcb_atom_t property : {mNetWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            if (property == XCB_ATOM_NONE)
                continue;
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                mConnection, xcb_get_property(mConnection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr);
            std::string title;
            if (reply != nullptr && reply->format == 8)
                title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                             static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
            if (!title.empty())
                return title;
        }
        return {};
    }

    // Sets the focus on the box if it is viewable now; true once it is set.
    bool focusShownBox()
    {
        for (const xcb_window_t window : mMade) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                mConnection, xcb_get_window_attributes(mConnection, window), nullptr);
            const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable || titleOf(window) != mCaption)
                continue;
            sayShown();
            // The window may go unviewable in between: the request then fails.
            xcb_generic_error_t* error = xcb_request_check(
                mConnection,
                xcb_set_input_focus_checked(mConnection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
            if (error == nullptr)
                return true;
            std::free(error);
        }
        return false;
    }

    std::string mCaption;
    std::function<void()> mShown;
    // Set once `mShown` is called: by the constructor, or later by the
    // watcher alone.
    bool mSaidShown = false;
    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mRoot = XCB_NONE;
    xcb_atom_t mNetWmName = XCB_ATOM_NONE;
    // The windows made on the screen since the watch began, still there.
    std::vector<xcb_window_t> mMade;
    int mStop[2] = {-1, -1};
    std::thread mThread;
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

namespace {
void writeToStandardError(const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s\n\n%s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}
} // namespace

MessageBoxResult showMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons,
                                bool toStandardError, const std::function<void()>& onShown)
{
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        if (gHook) {
            if (onShown)
                onShown();
            return gHook(text, caption);
        }
    }
    // Written before the box shows: the box may never show (a display that
    // takes no clients) or wait long for its answer.
    if (toStandardError)
        writeToStandardError(text, caption);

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
        const BoxFocus focus(caption, onShown);
        const OpenBox open;
        shown = SDL_ShowMessageBox(&data, &chosen);
    }
    if (shown != 0) {
        // No display: the text still reaches the user, and the answer is Cancel.
        if (!toStandardError)
            writeToStandardError(text, caption);
        return MessageBoxResult::Cancel;
    }
    return chosen == 1 ? MessageBoxResult::Ok : MessageBoxResult::Cancel;
}

} // namespace ZK::Platform
