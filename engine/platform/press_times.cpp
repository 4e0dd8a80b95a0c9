#include "press_times.h"

#include "press_clock.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace ZK::Platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The server time of an X event that carries one.
bool serverTime(const XEvent& event, uint32_t& time)
{
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
        time = static_cast<uint32_t>(event.xbutton.time);
        return true;
    case KeyPress:
    case KeyRelease:
        time = static_cast<uint32_t>(event.xkey.time);
        return true;
    case MotionNotify:
        time = static_cast<uint32_t>(event.xmotion.time);
        return true;
    case EnterNotify:
    case LeaveNotify:
        time = static_cast<uint32_t>(event.xcrossing.time);
        return true;
    case PropertyNotify:
        time = static_cast<uint32_t>(event.xproperty.time);
        return true;
    default:
        return false;
    }
}

// Buttons 4 to 7 are the wheel's: SDL makes no button event of them.
bool isButton(const XEvent& event)
{
    return (event.type == ButtonPress || event.type == ButtonRelease) &&
           (event.xbutton.button < 4 || event.xbutton.button > 7);
}

struct PropertyOf
{
    Window window;
    Atom atom;
};

Bool isPropertyEvent(Display*, XEvent* event, XPointer argument)
{
    const auto* wanted = reinterpret_cast<const PropertyOf*>(argument);
    return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
                   event->xproperty.atom == wanted->atom
               ? True
               : False;
}
#endif

} // namespace

void PressTimes::askForServerEvents()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void PressTimes::learnServerOffset(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        learnServerOffset(info.info.x11.display, info.info.x11.window);
#else
    (void)window;
#endif
}

void PressTimes::learnServerOffset(_XDisplay* display, unsigned long window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (display == nullptr || window == 0)
        return;
    // Without this, the first press after the start is timed by the events
    // of the start, all read late: it would count as made when it was read.
    PropertyOf property{window, XInternAtom(display, "_OMBRASTEL_CLOCK", False)};
    // Appending nothing changes no value, and the server still reports it.
    XChangeProperty(display, window, property.atom, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XDeleteProperty(display, window, property.atom);
    // The round trip brings the two events in before it returns.
    XSync(display, False);
    const uint32_t fetchedAt = getClockMilliseconds();
    XEvent event;
    bool first = true;
    while (XCheckIfEvent(display, &event, isPropertyEvent, reinterpret_cast<XPointer>(&property)) == True) {
        if (first)
            noteServerTime(static_cast<uint32_t>(event.xproperty.time), fetchedAt);
        first = false;
    }
#else
    (void)display;
    (void)window;
#endif
}

void PressTimes::noteServerTime(uint32_t serverTime, uint32_t fetchedAt)
{
    const auto gap = static_cast<int32_t>(fetchedAt - serverTime);
    if (!mServerOffsetKnown || gap < mServerOffset) {
        mServerOffset = gap;
        mServerOffsetKnown = true;
    }
}

void PressTimes::stamp(SDL_Event& event)
{
    const uint32_t now = getClockMilliseconds();
    if (event.type == SDL_SYSWMEVENT) {
        // SDL hands out the window system's event just before its own.
        mButtonServerTimeKnown = false;
#if defined(SDL_VIDEO_DRIVER_X11)
        const SDL_SysWMmsg* message = event.syswm.msg;
        uint32_t time = 0;
        if (message != nullptr && message->subsystem == SDL_SYSWM_X11 && serverTime(message->msg.x11.event, time)) {
            noteServerTime(time, now);
            if (isButton(message->msg.x11.event)) {
                mButtonServerTime = time;
                mButtonServerTimeKnown = true;
            }
        }
#endif
        return;
    }
    if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP)
        return;
    uint32_t made = 0;
    if (mButtonServerTimeKnown) {
        // Never later than now: the offset is at most this event's own gap.
        made = mButtonServerTime + static_cast<uint32_t>(mServerOffset);
    } else {
        // SDL's stamp is when it fetched the event, on its own clock. The
        // press may have been made any time before; the latest time keeps a
        // press made late in a slow frame from counting as made before a
        // new screen's reaction time had passed.
        const Uint32 age = event.button.timestamp != 0 ? SDL_GetTicks() - event.button.timestamp : 0;
        made = now - age;
    }
    mButtonServerTimeKnown = false;
    // 0 stands for an event without a time stamp.
    event.button.timestamp = made != 0 ? made : 1;
}

} // namespace ZK::Platform
