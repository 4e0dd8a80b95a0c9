#pragma once
#include <cstdint>

union SDL_Event;

namespace ZK::Platform {

// Gives the mouse button events of the window the time they were made, on
// the clock of the presses' time stamps (getClockMilliseconds()), where the
// input manager compares them with the frames the player saw.
//
// SDL stamps an event when it fetches it from the window system, which can
// be long after the press: a press made while a slow frame ran waits in the
// connection until the frame is over. The X server stamps its own events as
// they happen; that time is on the server's clock, so its distance from
// ours is learned from the events as they come: the smallest gap between an
// event's server time and the time it was fetched (an event fetched at once
// gives the distance itself, a late one a larger gap).
//
// Without the server's time (another window system, or events made by
// hand), a press fetched after a frame began counts as made when that frame
// began: it may have been made while the frame ran.
class PressTimes
{
public:
    // Asks SDL for the window system's own events, which carry its times.
    static void askForServerEvents();

    // Every event the window's pump fetched, in order, before it is handed
    // on; `frameBegan` is when the last frame began (getClockMilliseconds()).
    // A button event's `timestamp` becomes when it was made (never 0).
    void stamp(SDL_Event& event, uint32_t frameBegan);

private:
    // Our clock minus the server's.
    int32_t mServerOffset = 0;
    bool mServerOffsetKnown = false;
    // The server time of the button event that SDL hands out next.
    uint32_t mButtonServerTime = 0;
    bool mButtonServerTimeKnown = false;
};

} // namespace ZK::Platform
