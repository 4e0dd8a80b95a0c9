// A press's time stamp is when it was made, not when the frame loop fetched
// it: the X server's own time of the event, carried over to the engine's
// clock by the distance the events show between the two clocks.
#include "platform/press_times.h"

#include "input_manager_sdl.h"
#include "press_clock.h"
#include "support/game_process.h"
#include "support/sdl_events.h"
#include "timer_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

std::atomic<int64_t> gNow{0};
int64_t now()
{
    return gNow.load();
}

class PressTimesTest : public testing::Test
{
protected:
    void SetUp() override { ZK::setClockSource(now, 1000); }
    void TearDown() override { ZK::setClockSource(nullptr, 0); }

#if defined(SDL_VIDEO_DRIVER_X11)
    // The window system's event of type `type` at server time `time`, fetched
    // at `fetchedAt` on our clock.
    void serverEvent(int type, uint32_t time, int64_t fetchedAt, unsigned button = 1)
    {
        gNow = fetchedAt;
        message = SDL_SysWMmsg{};
        message.subsystem = SDL_SYSWM_X11;
        XEvent& x = message.msg.x11.event;
        x.type = type;
        if (type == MotionNotify) {
            x.xmotion.time = time;
        } else {
            x.xbutton.time = time;
            x.xbutton.button = button;
        }
        SDL_Event event{};
        event.type = SDL_SYSWMEVENT;
        event.syswm.msg = &message;
        times.stamp(event);
    }
#endif
    // SDL's button event as it follows (without SDL's own stamp, which
    // counts as fetched now); its stamp as the frame loop leaves it.
    uint32_t button(bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        times.stamp(event);
        return event.button.timestamp;
    }

    ZK::Platform::PressTimes times;
    SDL_SysWMmsg message{};
};

#if defined(SDL_VIDEO_DRIVER_X11)
// The server's clock runs 5 s behind ours. A frame begins at 10.05 s and
// takes 0.6 s; a press made at 10.1 s waits in the connection until the
// frame is over: it is stamped 10.1 s, neither when the frame began nor when
// it was fetched.
TEST_F(PressTimesTest, APressFetchedAfterASlowFrameKeepsTheServerTimeItWasMadeAt)
{
    // Events fetched as they come teach the distance between the clocks.
    serverEvent(MotionNotify, 4000, 9003);
    serverEvent(MotionNotify, 4990, 9992);
    serverEvent(ButtonPress, 5100, 10650);
    EXPECT_EQ(button(true), 10102u) << "the press, made at the server's 5.1 s";
    serverEvent(ButtonRelease, 5160, 10651);
    EXPECT_EQ(button(false), 10162u);
    // A gap smaller than any before is the better measure of the distance.
    serverEvent(ButtonPress, 5700, 10700);
    EXPECT_EQ(button(true), 10700u);
    serverEvent(ButtonPress, 5800, 11000);
    EXPECT_EQ(button(true), 10800u);
}

// The wheel's buttons make no button event of SDL's: their server times
// are not handed to the next button event.
TEST_F(PressTimesTest, AWheelNotchLeavesTheNextPressItsOwnTime)
{
    serverEvent(MotionNotify, 1000, 20000);
    serverEvent(ButtonPress, 900, 20001, 4);
    // No server time came with it: it counts as made when it was fetched.
    gNow = 20300;
    EXPECT_EQ(button(true), 20300u);
}

// The first press after the start is timed right too. Until then the only
// server times the game has read come from its start, all read late; the
// distance between the clocks is learned at once from a round trip to the
// server, so a press fetched late still keeps the time it was made. (Taught
// by the press's own late fetch, it would count as made when it was read.)
TEST_F(PressTimesTest, TheDistanceToTheServersClockIsLearnedBeforeTheFirstPress)
{
    const ZKTest::VirtualDisplay screen("640x480x24");
    ASSERT_FALSE(screen.name().empty()) << screen.failure();
    // The server may take its connection up long after it started on a
    // busy machine: two minutes at most.
    Display* display = nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while ((display = XOpenDisplay(screen.name().c_str())) == nullptr && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(display, nullptr) << "no connection to " << screen.name();
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWEventMask, &attributes);
    // The server's time now, by a change of a property of the test's own.
    const Atom probe = XInternAtom(display, "PRESS_TIMES_TEST", False);
    const auto serverNow = [&] {
        XChangeProperty(display, window, probe, XA_STRING, 8, PropModeReplace, nullptr, 0);
        XEvent event{};
        XWindowEvent(display, window, PropertyChangeMask, &event);
        return static_cast<uint32_t>(event.xproperty.time);
    };

    // The start's late events: read 3 s after they were made.
    const uint32_t started = serverNow();
    serverEvent(MotionNotify, started, 50000 + 3000);
    gNow = 50000;
    const uint32_t before = serverNow();
    times.learnServerOffset(display, window);
    const uint32_t after = serverNow();
    ASSERT_GE(static_cast<int32_t>(after - before), 0);
    // A press made 0.1 s after the learning, fetched 0.9 s late.
    serverEvent(ButtonPress, after + 100, 50000 + (after - before) + 1000);
    const uint32_t stamped = button(true);
    EXPECT_GE(stamped, 50100u);
    EXPECT_LE(stamped, 50100u + (after - before));

    // The learning leaves nothing behind for the window's own events.
    XSync(display, False);
    EXPECT_EQ(XPending(display), 0);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
#endif

// Without the server's time, a press counts as made when it was fetched:
// the latest it can have been made. A new screen's first frame shows at
// 10 s, and the frame after it takes 0.7 s; a press made in that frame,
// 0.35 s after the screen showed (past the reaction time), is fetched after
// it. It is the new screen's, although the frame that may have held it
// began before the reaction time was up. No stamp is 0, which stands for
// none.
TEST_F(PressTimesTest, WithoutAServerTimeAPressMadeLateInASlowFrameCounts)
{
    ZK::InputManager input(nullptr);
    input.initialize();
    gNow = 10000;
    input.onScreenChanged();
    input.onFrameShown();
    gNow = 10700;
    SDL_Event press = ZKTest::mouseButton(true, SDL_BUTTON_LEFT);
    times.stamp(press);
    EXPECT_EQ(press.button.timestamp, 10700u);
    input.handleEvent(press);
    input.update();
    EXPECT_TRUE(input.getMouseDevice()->isLeftButtonPressed());

    gNow = 0;
    EXPECT_EQ(button(true), 1u);
}

} // namespace
