// A press's time stamp is when it was made, not when the frame loop fetched
// it: the X server's own time of the event, carried over to the engine's
// clock by the distance the events show between the two clocks.
#include "platform/press_times.h"

#include "press_clock.h"
#include "timer_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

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
        times.stamp(event, frameBegan);
    }
#endif
    // SDL's button event as it follows (without SDL's own stamp, which
    // counts as fetched now); its stamp as the frame loop leaves it.
    uint32_t button(bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        times.stamp(event, frameBegan);
        return event.button.timestamp;
    }

    ZK::Platform::PressTimes times;
    SDL_SysWMmsg message{};
    uint32_t frameBegan = 0;
};

#if defined(SDL_VIDEO_DRIVER_X11)
// The server's clock runs 5 s behind ours. A frame begins at 10.05 s and
// takes 0.6 s; a press made at 10.1 s waits in the connection until the
// frame is over: it is stamped 10.1 s, neither when the frame began nor when
// it was fetched.
TEST_F(PressTimesTest, APressFetchedAfterASlowFrameKeepsTheServerTimeItWasMadeAt)
{
    frameBegan = 9000;
    // Events fetched as they come teach the distance between the clocks.
    serverEvent(MotionNotify, 4000, 9003);
    serverEvent(MotionNotify, 4990, 9992);
    frameBegan = 10050;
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
    frameBegan = 20000;
    serverEvent(MotionNotify, 1000, 20000);
    serverEvent(ButtonPress, 900, 20001, 4);
    frameBegan = 20100;
    // No server time came with it: fetched after a frame began, it counts
    // as made when that frame began.
    gNow = 20300;
    EXPECT_EQ(button(true), 20100u);
}
#endif

// Without the server's time, a press fetched after a frame began counts as
// made when that frame began (it may have been made while the frame ran);
// one fetched before that keeps SDL's time of it. No stamp is 0, which
// stands for none.
TEST_F(PressTimesTest, WithoutAServerTimeAPressCountsFromTheFrameItMayHaveBeenMadeIn)
{
    gNow = 30000;
    frameBegan = 29500;
    EXPECT_EQ(button(true), 29500u);
    frameBegan = 31000;
    EXPECT_EQ(button(false), 30000u);
    gNow = 0;
    frameBegan = 0;
    EXPECT_EQ(button(true), 1u);
}

} // namespace
