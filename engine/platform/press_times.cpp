#include "press_times.h"

#include "press_clock.h"

#include <SDL.h>
#include <SDL_syswm.h>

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
#endif

} // namespace

void PressTimes::askForServerEvents()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void PressTimes::stamp(SDL_Event& event, uint32_t frameBegan)
{
    const uint32_t now = getClockMilliseconds();
    if (event.type == SDL_SYSWMEVENT) {
        // SDL hands out the window system's event just before its own.
        mButtonServerTimeKnown = false;
#if defined(SDL_VIDEO_DRIVER_X11)
        const SDL_SysWMmsg* message = event.syswm.msg;
        uint32_t time = 0;
        if (message != nullptr && message->subsystem == SDL_SYSWM_X11 && serverTime(message->msg.x11.event, time)) {
            const auto gap = static_cast<int32_t>(now - time);
            if (!mServerOffsetKnown || gap < mServerOffset) {
                mServerOffset = gap;
                mServerOffsetKnown = true;
            }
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
        // SDL's stamp is when it fetched the event, on its own clock.
        const Uint32 age = event.button.timestamp != 0 ? SDL_GetTicks() - event.button.timestamp : 0;
        made = now - age;
        if (static_cast<int32_t>(made - frameBegan) > 0)
            made = frameBegan;
    }
    mButtonServerTimeKnown = false;
    // 0 stands for an event without a time stamp.
    event.button.timestamp = made != 0 ? made : 1;
}

} // namespace ZK::Platform
