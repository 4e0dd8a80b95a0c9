/*
 * Checks how SDL window events turn into window messages, how a window is measured and placed, and
 * how quit signals reach the frame loop. The fixture tests build SDL events by hand and pass them
 * straight to the translator, so no event queue has to be pumped. The signal tests need no window:
 * each case runs in a death-test child, since handlers, the quit flag and the watchdog belong to
 * the whole process, and the child reports through its exit code, its ending signal or its stderr.
 */
#include "platform/window.h"
#include "platform/window_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

using Kind = ZK::Platform::WindowMessageKind;

class WindowEventsTest : public testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use the window without
    // checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(ZK::Platform::initVideo()) << ZK::Platform::getVideoError();
        window = ZK::Platform::createWindow("events", 0, 0, 640, 480);
        ASSERT_NE(window, nullptr) << ZK::Platform::getVideoError();
    }
    void TearDown() override
    {
        ZK::Platform::destroyWindow(window);
    }

    // Carries the fixture window's own id, because the translator drops events of other windows;
    // data1 and data2 matter only to kinds that carry values, such as a new size.
    SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0) const
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    }

    SDL_Window* window = nullptr;
};

} // namespace

TEST_F(WindowEventsTest, WindowEventsBecomeWindowProcedureMessages)
{
    struct Case
    {
        Uint8 event;
        // In the order expected, each with its `active` flag; the comparison goes by index, so
        // swapped messages fail.
        std::vector<std::pair<Kind, bool>> messages;
    };
    // Focus gained and lost give the same two kinds in opposite order. A move expects an empty
    // list, which shows that it yields no message at all.
    const Case cases[] = {
        {SDL_WINDOWEVENT_CLOSE, {{Kind::Destroy, false}}},
        {SDL_WINDOWEVENT_FOCUS_GAINED, {{Kind::Activate, true}, {Kind::NcActivate, true}}},
        {SDL_WINDOWEVENT_FOCUS_LOST, {{Kind::NcActivate, false}, {Kind::Activate, false}}},
        {SDL_WINDOWEVENT_SHOWN, {{Kind::ActivateApp, true}}},
        {SDL_WINDOWEVENT_RESTORED, {{Kind::ActivateApp, true}}},
        {SDL_WINDOWEVENT_HIDDEN, {{Kind::ActivateApp, false}}},
        {SDL_WINDOWEVENT_MINIMIZED, {{Kind::ActivateApp, false}}},
        {SDL_WINDOWEVENT_EXPOSED, {{Kind::Paint, false}}},
        {SDL_WINDOWEVENT_MOVED, {}},
    };
    for (const Case& c : cases) {
        // Cast because a Uint8 would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.event));
        const auto messages = ZK::Platform::translateEvent(windowEvent(c.event), window);
        // Has to stop the test on a mismatch, as the loop below indexes both lists by one count.
        ASSERT_EQ(messages.size(), c.messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].kind, c.messages[i].first);
            EXPECT_EQ(messages[i].active, c.messages[i].second);
        }
    }

    // 800 by 600 differs from the 640 by 480 the window was created with, so the size must come
    // from the event.
    const auto resized = ZK::Platform::translateEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), window);
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0].kind, Kind::Size);
    EXPECT_EQ(resized[0].width, 800);
    EXPECT_EQ(resized[0].height, 600);
    EXPECT_FALSE(resized[0].maximized);

    const auto maximized = ZK::Platform::translateEvent(windowEvent(SDL_WINDOWEVENT_MAXIMIZED), window);
    ASSERT_EQ(maximized.size(), 1u);
    EXPECT_EQ(maximized[0].kind, Kind::Size);
    EXPECT_TRUE(maximized[0].maximized);
    // The event was built with data1 = 0, so a width above 0 cannot have been copied from it.
    EXPECT_GT(maximized[0].width, 0);

    const auto entered = ZK::Platform::translateEvent(windowEvent(SDL_WINDOWEVENT_ENTER), window);
    const auto left = ZK::Platform::translateEvent(windowEvent(SDL_WINDOWEVENT_LEAVE), window);
    ASSERT_EQ(entered.size(), 1u);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(entered[0].kind, Kind::SetCursor);
    EXPECT_TRUE(entered[0].overClient);
    EXPECT_FALSE(left[0].overClient);

    // SDL_QUIT names no window, yet gives the same message as closing this one.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const auto destroyed = ZK::Platform::translateEvent(quit, window);
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].kind, Kind::Destroy);

    // Another window's events are not ours.
    SDL_Event other = windowEvent(SDL_WINDOWEVENT_CLOSE);
    other.window.windowID += 100;
    EXPECT_TRUE(ZK::Platform::translateEvent(other, window).empty());
}

TEST_F(WindowEventsTest, ScreenMetricsAndPlacement)
{
    int width = 0;
    int height = 0;
    ZK::Platform::getScreenResolution(&width, &height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    const ZK::Platform::ScreenRect work = ZK::Platform::getWorkArea();
    EXPECT_GT(work.right - work.left, 0);
    // Equal widths pass too, as a desktop without side panels leaves the full width free.
    EXPECT_LE(work.right - work.left, width);

    ZK::Platform::setMinimumClientSize(window, 640, 480);
    // Larger than the minimum of 640 by 480 in both directions, so the limit does not alter the
    // size read back.
    ZK::Platform::placeWindow(window, 10, 20, 700, 500);
    int clientW = 0;
    int clientH = 0;
    ZK::Platform::getClientSize(window, &clientW, &clientH);
    EXPECT_EQ(clientW, 700);
    EXPECT_EQ(clientH, 500);
    EXPECT_TRUE(ZK::Platform::setWindowIconFromPng(window, ZK_MEDIA_DIR "/icon.png"));
    EXPECT_FALSE(ZK::Platform::setWindowIconFromPng(window, ZK_MEDIA_DIR "/no_such_icon.png"));
}

// Each signal raises the flag the frame loop takes once; each is tried in a
// process of its own, as a second one ends the process.
TEST(QuitSignalDeathTest, SigtermAndSigintRaiseTheQuitFlagOnce)
{
    for (int signalNumber : {SIGTERM, SIGINT}) {
        // raise() returns only after the handler has run, so the next take must see the flag. Exit
        // code 0 needs all three reads right: false, true, false.
        EXPECT_EXIT(
            {
                ZK::Platform::installQuitSignalHandlers();
                const bool before = ZK::Platform::takeQuitSignal();
                std::raise(signalNumber);
                const bool first = ZK::Platform::takeQuitSignal();
                const bool again = ZK::Platform::takeQuitSignal();
                std::exit(!before && first && !again ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << signalNumber;
    }
}

// A second signal ends the process from the watchdog, whether or not a frame
// took the first, after the forced-quit step, by the signal that came last.
TEST(QuitSignalDeathTest, ASecondSignalEndsTheProcessAfterTheForcedQuitStep)
{
    for (bool taken : {true, false}) {
        // The child never exits by itself: pause() returns after a handled signal, hence the loop,
        // and only the watchdog can end it. SIGTERM goes first and SIGINT second, so dying by
        // SIGINT shows that the last signal counts. The pattern also fixes the order of the two
        // stderr lines.
        EXPECT_EXIT(
            {
                ZK::Platform::installQuitSignalHandlers();
                ZK::Platform::setForcedQuitStep([] { std::fputs("forced-quit step\n", stderr); });
                std::raise(SIGTERM);
                if (taken)
                    ZK::Platform::takeQuitSignal();
                std::raise(SIGINT);
                for (;;)
                    pause();
            },
            testing::KilledBySignal(SIGINT), "Ombrastel: a second quit signal arrived; ending now\nforced-quit step")
            << (taken ? "taken" : "not taken");
    }
}

// A quit signal during a step of the start that waits on the system (the
// window, the devices) longer than the usual grace does not end the start:
// the first frame takes the flag. (A stuck start outside such a step still
// ends after the usual grace: StuckGameTest.)
TEST(QuitSignalDeathTest, ASlowStartStepIsNotTakenForAStuckOne)
{
    // The signal and the whole sleep, two seconds past the grace, fall within the life of `slow`.
    // The inner braces end it before the flag is read, since std::exit does not destroy locals.
    // Were the start cut short, the exit code would not be 0.
    EXPECT_EXIT(
        {
            ZK::Platform::installQuitSignalHandlers();
            {
                const ZK::Platform::SlowStartStep slow;
                std::raise(SIGTERM);
                std::this_thread::sleep_for(std::chrono::seconds(ZK::Platform::kQuitGraceSeconds + 2));
            }
            std::exit(ZK::Platform::takeQuitSignal() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
