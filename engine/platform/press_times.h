#pragma once
#include <cstdint>

union SDL_Event;
struct SDL_Window;
struct _XDisplay;

namespace ZK::Platform {

// Gives the mouse button events of the window the time they were made, on
// the clock of the presses' time stamps (getClockMilliseconds()), where the
// input manager compares them with the frames the player saw.
//
// SDL stamps an event when it fetches it from the window system, which can
// be long after the press: a press made while a slow frame ran waits in the
// connection until the frame is over. The X server stamps its own events as
// they happen; that time is on the server's clock, so its distance from
// ours is learned: at the start from an event the game asks for and reads at
// once (learnServerOffset()), and then from the events as they come, by the
// smallest gap between an event's server time and the time it was fetched
// (an event fetched at once gives the distance itself, a late one a larger
// gap).
//
// Without the server's time (another window system, or events made by
// hand), a press counts as made when it was fetched: the latest it can have
// been made, so a press made once a new screen's reaction time has passed is
// never taken for one made before.
class PressTimes
{
public:
    // Asks SDL for the window system's own events, which carry its times.
    static void askForServerEvents();

    // Learns the distance between the clocks before any press is read: a
    // change of a property of `window` makes the X server send an event
    // stamped with its time, which is read as soon as it comes. Nothing on
    // another window system.
    void learnServerOffset(SDL_Window* window);
    // The same over an X connection and one of its windows that reports
    // property changes.
    void learnServerOffset(_XDisplay* display, unsigned long window);

    // Every event the window's pump fetched, in order, before it is handed
    // on. A button event's `timestamp` becomes when it was made (never 0).
    void stamp(SDL_Event& event);

private:
    // An event made at `serverTime` was fetched at `fetchedAt` (our clock).
    void noteServerTime(uint32_t serverTime, uint32_t fetchedAt);

    // Our clock minus the server's.
    int32_t mServerOffset = 0;
    bool mServerOffsetKnown = false;
    // The server time of the button event that SDL hands out next.
    uint32_t mButtonServerTime = 0;
    bool mButtonServerTimeKnown = false;
};

} // namespace ZK::Platform
