/*
 * Feeds synthetic SDL events to an InputManager and compares what its mouse and keyboard devices
 * report with tables of expected values. Events go in through handleEvent and show in the devices
 * only after update has taken a sample, so the tests hand over a batch, sample, then read the
 * down, pressed and released states. Tests of screen changes call onScreenChanged first and then
 * either onFrameShown or a fixed time limit, and stamp their events to fall before or after it.
 * Tests of workspace positions need an application as well, since the mapping depends on its
 * window size and on the screen fit override. Those tests share gApplication and the override with
 * the rest of the process and put both back at the end.
 */
#include "application.h"
#include "input_manager_sdl.h"
#include "platform/key_codes.h"
#include "press_clock.h"
#include "render_system.h"
#include "support/media_root.h"
#include "support/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZK::InputManager;
using ZKTest::key;
using ZKTest::mouseButton;
using ZKTest::mouseMotion;
using ZKTest::textInput;
using ZKTest::wheel;

// An input manager with its devices, fed with synthetic events.
class InputTest : public testing::Test
{
protected:
    // The devices exist only after initialize; events handed over earlier are dropped, so it has
    // to run before a test body feeds anything. The manager gets no application here.
    InputTest() : mInput(nullptr) { mInput.initialize(); }

    // Takes exactly one sample, however many events it is given. A press and a release of one
    // button in the same list therefore need a second call, with an empty list, before the release
    // is seen.
    void frame(std::initializer_list<SDL_Event> events)
    {
        for (const SDL_Event& event : events)
            mInput.handleEvent(event);
        mInput.update();
    }
    ZK::MouseDeviceSDL& mouse() { return *mInput.getMouseDevice(); }
    ZK::KeyboardDevice& keyboard() { return *mInput.getKeyboardDevice(); }

    InputManager mInput;
};

} // namespace

TEST_F(InputTest, ButtonEdgesLastOneFrame)
{
    struct Step
    {
        // The list does not own its events: their arrays live as long as the steps array that is
        // initialized with them in place. A Step copied elsewhere must not outlive that array.
        std::initializer_list<SDL_Event> events;
        bool down, pressed, released;
    };
    // Both buttons run on the same manager. The left button's steps end with it up, so the right
    // button's steps start with nothing held.
    for (Uint8 button : {Uint8(SDL_BUTTON_LEFT), Uint8(SDL_BUTTON_RIGHT)}) {
        // Converted to int because a Uint8 would be streamed into the trace as a character.
        SCOPED_TRACE(int(button));
        const Step steps[] = {
            {{mouseButton(true, button)}, true, true, false},
            {{}, true, false, false},
            {{mouseMotion(5, 5)}, true, false, false},
            {{mouseButton(false, button)}, false, false, true},
            {{}, false, false, false},
            // Down and up between two samples: one frame down, then released.
            {{mouseButton(true, button), mouseButton(false, button)}, true, true, false},
            {{}, false, false, true},
        };
        for (const Step& step : steps) {
            frame(step.events);
            if (button == SDL_BUTTON_LEFT) {
                EXPECT_EQ(step.down, mouse().isLeftButtonDown());
                EXPECT_EQ(step.pressed, mouse().isLeftButtonPressed());
                EXPECT_EQ(step.released, mouse().isLeftButtonReleased());
                // The manager's own mouse interface has to show the same edges as the device, as
                // callers may read either.
                EXPECT_EQ(step.pressed, mInput.getMouseInput().isLeftButtonPressed());
                EXPECT_EQ(step.released, mInput.getMouseInput().isLeftButtonReleased());
                // The steps press only one button, so an edge on the other one would mean that the
                // two are mixed up.
                EXPECT_FALSE(mouse().isRightButtonPressed() || mouse().isRightButtonReleased());
            } else {
                EXPECT_EQ(step.pressed, mouse().isRightButtonPressed());
                EXPECT_EQ(step.released, mouse().isRightButtonReleased());
                EXPECT_EQ(step.released, mInput.getMouseInput().isRightButtonReleased());
                EXPECT_FALSE(mouse().isLeftButtonDown());
            }
        }
    }
}

// A frame may read several presses and releases, and the pointer's moves
// after them: each press and release is reported in a sample of its own, in
// order, where it was made; the pointer's position is where the last event
// left it.
TEST(MouseEventOrderTest, EachPressAndReleaseIsSampledWhereItWasMade)
{
    // The workspace is the window.
    class App : public Application
    {
    };
    // Declared before the app, so that it is destroyed after it.
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    App app;
    // The app is a local object, so the global pointer has to go back to its former value before
    // the test returns. The checks below are all EXPECT, which do not leave the test early, so the
    // lines at the end are reached.
    Application* previous = gApplication;
    gApplication = &app;
    // The design size equals the window size set below, so there are no bars and no scaling: a
    // point such as (100, 120) in an event is expected unchanged as a workspace position.
    ZK::ScreenFitSettings fit;
    fit.designWidth = 1024;
    fit.designHeight = 768;
    fit.fitType = 0;
    fit.minimalAspect = 1.33f;
    ZK::RenderSystem::setScreenFitOverride(&fit);
    app.getWindowInfo()->width = 1024;
    app.getWindowInfo()->height = 768;

    const Point a(100, 120);
    const Point b(300, 320);
    struct Sample
    {
        bool pressed, released, down;
        Point button; // where the change was made, or the pointer
        Point pointer;
    };
    struct Case
    {
        const char* name;
        // The button is down before the frame.
        bool heldBefore;
        // Vectors own their elements, so a case does not depend on the lifetime of the lists it
        // was written with.
        std::vector<SDL_Event> events;
        std::vector<Sample> samples;
    };
    for (Uint8 button : {Uint8(SDL_BUTTON_LEFT), Uint8(SDL_BUTTON_RIGHT)}) {
        const auto down = [button](const Point& p) { return mouseButton(true, button, p.x, p.y); };
        const auto up = [button](const Point& p) { return mouseButton(false, button, p.x, p.y); };
        const auto move = [](const Point& p) { return mouseMotion(p.x, p.y); };
        // In the first case four events make three samples: pressed at a, released at a, then no
        // change. The pointer reads b in all three, because the last event moved it there, while
        // the button's position stays at a until both edges are reported and only then follows the
        // pointer. In "two clicks" four edges take four samples, and a fifth shows the button at
        // rest.
        const Case cases[] = {
            {"a click, then the pointer moves on",
             false,
             {move(a), down(a), up(a), move(b)},
             {{true, false, true, a, b}, {false, true, false, a, b}, {false, false, false, b, b}}},
            {"pressed, moved onto another place and let go there",
             false,
             {down(a), move(b), up(b)},
             {{true, false, true, a, b}, {false, true, false, b, b}, {false, false, false, b, b}}},
            {"two clicks",
             false,
             {down(a), up(a), down(b), up(b), move(a)},
             {{true, false, true, a, a},
              {false, true, false, a, a},
              {true, false, true, b, a},
              {false, true, false, b, a},
              {false, false, false, a, a}}},
            {"a held button let go and pressed anew",
             true,
             {up(a), move(b), down(b)},
             {{false, true, false, a, b}, {true, false, true, b, b}, {false, false, true, b, b}}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (button == SDL_BUTTON_LEFT ? ", left" : ", right"));
            // The singleton that exists while the app does, not a manager of the test's own: the
            // app's window and screen fit are what the positions are worked out from.
            InputManager& input = *InputManager::getInstance();
            input.initialize();
            ZK::MouseDeviceSDL& m = *input.getMouseDevice();
            // The last case ends with its button still down, so without the reset the next round
            // would start with a held button.
            m.reset();
            if (c.heldBefore) {
                // This press gets a sample of its own, so its edge is used up before the case
                // starts and the first sample below can only report what the case's events did.
                input.handleEvent(down(Point(0, 0)));
                input.update();
            }
            // All events are handed over before the first update, as if one frame had read them
            // together. The updates below get no new events and only work off the edges that are
            // waiting.
            for (const SDL_Event& event : c.events)
                input.handleEvent(event);
            int index = 0;
            for (const Sample& sample : c.samples) {
                SCOPED_TRACE(index++);
                input.update();
                const bool left = button == SDL_BUTTON_LEFT;
                EXPECT_EQ(sample.pressed, left ? m.isLeftButtonPressed() : m.isRightButtonPressed());
                EXPECT_EQ(sample.released, left ? m.isLeftButtonReleased() : m.isRightButtonReleased());
                if (left)
                    EXPECT_EQ(sample.down, m.isLeftButtonDown());
                // In a sample with an edge this is the place of that press or release; in one
                // without, it equals the pointer's position. Code that asks what was clicked needs
                // the first, since the pointer may already be elsewhere.
                EXPECT_EQ(sample.button, left ? m.getLeftButtonPosition() : m.getRightButtonPosition());
                EXPECT_EQ(sample.button, left ? input.getMouseInput().getLeftButtonPosition()
                                              : input.getMouseInput().getRightButtonPosition());
                EXPECT_EQ(sample.pointer, m.getPosition());
                // The other button saw nothing.
                EXPECT_EQ(m.getPosition(), left ? m.getRightButtonPosition() : m.getLeftButtonPosition());
            }
        }
    }
    // A null takes the override away before the local settings it was given go out of scope.
    ZK::RenderSystem::setScreenFitOverride(nullptr);
    gApplication = previous;
    app.shutdown();
}

// A press belongs to the screen it was made on: once the screen changes, a
// button down (sampled or still among the events) reads as up to everyone,
// its release reports nothing, and only a press made afterwards counts.
TEST_F(InputTest, AScreenChangeEndsThePressesMadeBeforeIt)
{
    struct Step
    {
        // Owned: the steps are copied into each case's vector.
        std::vector<SDL_Event> events;
        // The events are sampled (otherwise they wait for the next sample).
        bool sampled;
        // The screen changes after that, and its first frame is shown.
        bool change;
        // What the device reads once the step's events, its sample and its screen change have all
        // been carried out, in that order.
        bool down, pressed, released;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    for (Uint8 button : {Uint8(SDL_BUTTON_LEFT), Uint8(SDL_BUTTON_RIGHT)}) {
        // In the first case the held button reads as up right after the change, its release two
        // steps later gives no edge, and the following press works as usual. In "let go and
        // pressed anew" the release and the new press arrive together: the release belongs to an
        // ended press and takes no sample of its own, so the new press is reported at once.
        const Case cases[] = {
            {"held across the change",
             {{{mouseButton(true, button)}, true, false, true, true, false},
              {{}, true, true, false, false, false},
              {{}, true, false, false, false, false},
              {{mouseButton(false, button)}, true, false, false, false, false},
              {{mouseButton(true, button)}, true, false, true, true, false},
              {{mouseButton(false, button)}, true, false, false, false, true}}},
            {"pressed and let go in one sample",
             {{{mouseButton(true, button), mouseButton(false, button)}, true, true, false, false, false},
              {{}, true, false, false, false, false}}},
            {"pressed, not sampled yet",
             {{{mouseButton(true, button)}, false, true, false, false, false},
              {{}, true, false, false, false, false},
              {{mouseButton(false, button)}, true, false, false, false, false}}},
            {"let go and pressed anew before the next sample",
             {{{mouseButton(true, button)}, true, true, false, false, false},
              {{mouseButton(false, button), mouseButton(true, button)}, true, false, true, true, false},
              {{mouseButton(false, button)}, true, false, false, false, true}}},
            {"nothing down",
             {{{}, true, true, false, false, false},
              {{mouseButton(true, button), mouseButton(false, button)}, true, false, true, true, false},
              {{}, true, false, false, false, true}}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (button == SDL_BUTTON_LEFT ? ", left" : ", right"));
            // A new manager for each case, so that no ended press or screen change carries over.
            // The fixture's own manager is not used.
            InputManager input(nullptr);
            input.initialize();
            int index = 0;
            for (const Step& step : c.steps) {
                SCOPED_TRACE(index++);
                for (const SDL_Event& event : step.events)
                    input.handleEvent(event);
                // When this is skipped the events are still waiting as the screen changes, so the
                // change has to end presses among them as well as those already sampled.
                if (step.sampled)
                    input.update();
                if (step.change) {
                    input.onScreenChanged();
                    // This starts the reaction time, yet presses in later steps are expected to
                    // count at once: they carry no time stamp, and such a press is not held
                    // against the limit.
                    input.onFrameShown();
                }
                const ZK::MouseDeviceSDL& m = *input.getMouseDevice();
                if (button == SDL_BUTTON_LEFT) {
                    EXPECT_EQ(step.down, m.isLeftButtonDown());
                    EXPECT_EQ(step.pressed, m.isLeftButtonPressed());
                    EXPECT_EQ(step.released, m.isLeftButtonReleased());
                } else {
                    EXPECT_EQ(step.pressed, m.isRightButtonPressed());
                    EXPECT_EQ(step.released, m.isRightButtonReleased());
                }
            }
        }
    }
}

namespace {

// A left-button event made at `ticks` (0: without a time stamp).
SDL_Event stamped(bool down, Uint32 ticks)
{
    SDL_Event event = mouseButton(down, SDL_BUTTON_LEFT);
    event.button.timestamp = ticks;
    return event;
}

} // namespace

// A press whose event comes after the new screen was first shown, but which
// was made before (its time stamp says so), belongs to the screen before;
// one made after it counts, and so does one without a time stamp.
TEST_F(InputTest, APressMadeBeforeTheNewScreenShowedIsEndedWhenItsEventComesLate)
{
    // The limit is 1000 and itself counts as after: 990 is ended, 1000 is not. A stamp of 0 is
    // smaller than the limit too, but means that the time is unknown, so that press counts.
    struct Case
    {
        const char* what;
        Uint32 pressedAt;
        bool counts;
    } cases[] = {
        {"made before the screen showed", 990, false},
        {"made as it showed", 1000, true},
        {"made after", 1010, true},
        {"no time stamp", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputManager input(nullptr);
        input.initialize();
        input.onScreenChanged();
        // Sets the limit directly instead of through onFrameShown, which goes by the running
        // clock; a fixed number lets the table test the exact boundary.
        input.getMouseDevice()->endPressesMadeBefore(1000);
        input.handleEvent(stamped(true, c.pressedAt));
        input.update();
        EXPECT_EQ(input.getMouseDevice()->isLeftButtonPressed(), c.counts);
        // The release is stamped after the limit in every case. Whether it is reported depends on
        // its press alone, so an ended press cannot show up as a release without a press.
        input.handleEvent(stamped(false, 1020));
        input.update();
        EXPECT_EQ(input.getMouseDevice()->isLeftButtonReleased(), c.counts);
        // The next press counts, whatever came before.
        input.handleEvent(stamped(true, 1030));
        input.update();
        EXPECT_TRUE(input.getMouseDevice()->isLeftButtonPressed());
    }
}

// Nobody answers a new picture sooner than the reaction time: a press made
// before the new screen's first frame, or within that time after it, belongs
// to the screen before, whenever its event comes; one made later counts.
TEST_F(InputTest, APressMadeWithinTheReactionTimeOfANewScreenIsEnded)
{
    constexpr Uint32 reaction = InputManager::kReactionMilliseconds;
    // The table below relies on these bounds: with at least 200 a press 100 ms after the frame is
    // still within the reaction time, and with at most 300 one made after 400 ms is past it.
    static_assert(reaction >= 200 && reaction <= 300, "about a quarter of a second");
    struct Case
    {
        const char* what;
        // After the frame was shown, in milliseconds; negative: before it.
        int pressedAfter;
        bool counts;
    } cases[] = {
        {"before the new screen showed", -20, false},
        {"as it showed", 0, false},
        {"a tenth of a second after", 100, false},
        {"just short of the reaction time", static_cast<int>(reaction) - 60, false},
        {"once the reaction time has passed", static_cast<int>(reaction), true},
        {"0.4 s after", 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputManager input(nullptr);
        input.initialize();
        input.onScreenChanged();
        // The frame is shown somewhere between the two readings of the clock
        // the presses are timed on: a press counts as made before the one or
        // after the other.
        const Uint32 before = ZK::getClockMilliseconds();
        input.onFrameShown();
        const Uint32 after = ZK::getClockMilliseconds();
        // Presses that should count are timed from the later reading and the others from the
        // earlier one, so the result holds wherever between the two the frame was shown. If the
        // readings are 5000 and 5002, a press due to count is stamped 5002 plus the reaction time.
        // A negative offset wraps in the cast and comes out right in the unsigned sum: 5000 with
        // -20 gives 4980.
        const Uint32 pressedAt =
            c.counts ? after + static_cast<Uint32>(c.pressedAfter) : before + static_cast<Uint32>(c.pressedAfter);
        input.handleEvent(stamped(true, pressedAt));
        input.update();
        EXPECT_EQ(input.getMouseDevice()->isLeftButtonPressed(), c.counts);
        // For the press 60 ms short of the reaction time, this release falls 40 ms after it has
        // passed. It still reports nothing, because its press was ended.
        input.handleEvent(stamped(false, pressedAt + 100));
        input.update();
        EXPECT_EQ(input.getMouseDevice()->isLeftButtonReleased(), c.counts) << "its release";
    }
    // Only the first frame after a change starts the reaction time: a press
    // made later on a screen that stays is a click, however many frames are
    // shown meanwhile.
    InputManager input(nullptr);
    input.initialize();
    input.onScreenChanged();
    input.onFrameShown();
    const Uint32 firstShown = ZK::getClockMilliseconds();
    // SDL_Delay waits at least the time given, so the next frame is shown 20 ms or more after the
    // reaction time of the first has run out.
    SDL_Delay(reaction + 20);
    input.onFrameShown();
    // The stamp lies 10 ms after the end of the first frame's reaction time and at least 10 ms
    // before the second frame was shown. Had the second frame started the time anew, this press
    // would be ended, so the check below tells the two apart.
    input.handleEvent(stamped(true, firstShown + reaction + 10));
    input.update();
    EXPECT_TRUE(input.getMouseDevice()->isLeftButtonPressed());
}

// The time a press was made, as its event says, is what the sample reports
// with it: the readers that time a click (a cut-scene page) compare it with
// the frames the player saw, not with the frame that fetched it. A press
// without a time stamp counts as made when it is sampled.
TEST_F(InputTest, TheSampledPressKeepsTheTimeItWasMade)
{
    SDL_Event stamped = mouseButton(true, SDL_BUTTON_LEFT);
    stamped.button.timestamp = 123456;
    frame({stamped});
    ASSERT_TRUE(mInput.getMouseDevice()->isLeftButtonPressed());
    EXPECT_EQ(mInput.getMouseDevice()->getLeftPressTime(), 123456u);
    // The button has to be up again before the next part, or its event would not be a new press.
    frame({mouseButton(false, SDL_BUTTON_LEFT)});

    const uint32_t before = ZK::getClockMilliseconds();
    frame({mouseButton(true, SDL_BUTTON_LEFT)});
    const uint32_t after = ZK::getClockMilliseconds();
    ASSERT_TRUE(mInput.getMouseDevice()->isLeftButtonPressed());
    const uint32_t sampled = mInput.getMouseDevice()->getLeftPressTime();
    // The differences are compared as signed numbers, so the order comes out right even if the
    // millisecond counter wraps between the readings: from 0xFFFFFFFE to 1 is 3, not a huge step
    // back.
    EXPECT_GE(static_cast<int32_t>(sampled - before), 0);
    EXPECT_LE(static_cast<int32_t>(sampled - after), 0);
}

TEST_F(InputTest, SamplesChangeOnlyInUpdate)
{
    frame({mouseMotion(10, 20)});
    mInput.handleEvent(mouseMotion(30, 40));
    mInput.handleEvent(mouseButton(true, SDL_BUTTON_LEFT, 30, 40));
    mInput.handleEvent(key(true, SDL_SCANCODE_A, SDLK_a));
    // Still the position of the last sample, although a later move has already been handed over.
    // Readers within one frame thus see one unchanging state.
    EXPECT_EQ(Point(10, 20), mouse().getWindowPosition());
    EXPECT_FALSE(mouse().isLeftButtonDown());
    EXPECT_EQ(0, keyboard().getDownKey());
    mInput.update();
    EXPECT_EQ(Point(30, 40), mouse().getWindowPosition());
    EXPECT_TRUE(mouse().isLeftButtonPressed());
    EXPECT_EQ('A', keyboard().getPressedKey());
}

TEST_F(InputTest, WheelIsSummedPerFrameInNotchUnits)
{
    // One notch is 120 units and a sample adds up its events: two notches give 240. The sum starts
    // from zero at each update, so the empty frame that follows reads 0.
    frame({wheel(1), wheel(1)});
    EXPECT_EQ(240, mouse().getWheel());
    frame({});
    EXPECT_EQ(0, mouse().getWheel());
    frame({wheel(-1)});
    EXPECT_EQ(-120, mouse().getWheelDelta());
    // With the second argument true, the same single notch upward reads as -120 instead of 120.
    frame({wheel(1, true)});
    EXPECT_EQ(-120, mouse().getWheel());
}

TEST_F(InputTest, KeyEdgesReportTheLowestCode)
{
    // B goes in before A, so the expected 0x41 can only come from the order of the codes, not from
    // that of the events.
    frame({key(true, SDL_SCANCODE_B), key(true, SDL_SCANCODE_A)});
    EXPECT_EQ(0x41, keyboard().getPressedKey());
    EXPECT_EQ(0x41, keyboard().getDownKey());
    EXPECT_EQ(0, keyboard().getReleasedKey());

    frame({});
    EXPECT_EQ(0, keyboard().getPressedKey());
    EXPECT_EQ(0x41, keyboard().getDownKey());

    frame({key(false, SDL_SCANCODE_B)});
    EXPECT_EQ(0x42, keyboard().getReleasedKey());
    EXPECT_TRUE(keyboard().isKeyReleased(0x42));
    EXPECT_FALSE(keyboard().isKeyReleased(0x41)); // still down

    frame({});
    EXPECT_FALSE(keyboard().isKeyReleased(0x42));

    // A key tapped between two samples is down for one sample.
    frame({key(false, SDL_SCANCODE_A), key(true, SDL_SCANCODE_9), key(false, SDL_SCANCODE_9)});
    EXPECT_EQ('9', keyboard().getPressedKey());
    // Only a second change of the same key has to wait for the next sample. A's release shares
    // this one with the press of 9, while the release of 9 comes in the next.
    EXPECT_EQ(0x41, keyboard().getReleasedKey());
    frame({});
    EXPECT_EQ('9', keyboard().getReleasedKey());
    EXPECT_EQ(0, keyboard().getDownKey());
}

TEST_F(InputTest, ModifierKeysSetTheirNeutralCode)
{
    // A right Shift sets two entries, its own and the neutral one. The queries give the lowest
    // code that matches, which is the neutral one, so a caller need not know which side was
    // pressed.
    frame({key(true, SDL_SCANCODE_RSHIFT)});
    EXPECT_EQ(ZK::Platform::VK_SHIFT, keyboard().getPressedKey());
    frame({key(false, SDL_SCANCODE_RSHIFT), key(true, SDL_SCANCODE_LCTRL)});
    EXPECT_EQ(ZK::Platform::VK_SHIFT, keyboard().getReleasedKey());
    EXPECT_TRUE(keyboard().isKeyReleased(ZK::Platform::VK_RSHIFT));
    EXPECT_EQ(ZK::Platform::VK_CONTROL, keyboard().getDownKey());
}

TEST_F(InputTest, MouseButtonEntriesAreNeverKeys)
{
    std::initializer_list<SDL_Event> none{};
    // Starts at 1 because scancode 0 is SDL_SCANCODE_UNKNOWN. With all the others down at once,
    // the lowest code that is down tells whether any of them reached an entry below backspace.
    for (int scancode = 1; scancode < SDL_NUM_SCANCODES; ++scancode)
        mInput.handleEvent(key(true, static_cast<SDL_Scancode>(scancode)));
    frame(none);
    // Backspace is the lowest key code a key can set.
    EXPECT_EQ(ZK::Platform::VK_BACK, keyboard().getDownKey());
    // The way back is closed as well: no scancode stands for these entries.
    for (unsigned char entry : {1, 2, 3})
        EXPECT_EQ(SDL_SCANCODE_UNKNOWN, ZK::Platform::scancodeFromVirtualKey(entry));
}

TEST_F(InputTest, KeyTableRoundTrips)
{
    int mapped = 0;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        auto mapping = ZK::Platform::virtualKeyFromScancode(scancode);
        if (mapping.virtualKey == 0)
            continue;
        ++mapped;
        SDL_Scancode back = ZK::Platform::scancodeFromVirtualKey(mapping.virtualKey);
        // Compares virtual keys rather than scancodes, since several scancodes may share one
        // virtual key and the way back can name only one of them.
        EXPECT_EQ(mapping.virtualKey, ZK::Platform::virtualKeyFromScancode(back).virtualKey) << scancode;
    }
    // Unmapped scancodes are skipped above, so a table that mapped nothing would pass the loop;
    // the count rules that out.
    EXPECT_GT(mapped, 100);
    // The indexes just outside the table on either side have to give no key instead of reading
    // past its ends.
    EXPECT_EQ(0, ZK::Platform::virtualKeyFromScancode(-1).virtualKey);
    EXPECT_EQ(0, ZK::Platform::virtualKeyFromScancode(SDL_NUM_SCANCODES).virtualKey);
}

TEST_F(InputTest, TypedCharacterFollowsShiftCapsLockAndLayout)
{
    struct Case
    {
        const char* label;
        std::initializer_list<SDL_Event> events;
        unsigned char virtualKey;
        char16_t expected;
    };
    // Shift and control stay down from one case to the next until a case sends the matching
    // release, so the order of the cases matters: "shift a" leaves Shift down and "caps a" lets it
    // go first. A case inserted between them would start with Shift held.
    const SDL_Event shiftDown = key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    const SDL_Event shiftUp = key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    const SDL_Event ctrlUp = key(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    // Caps Lock and Shift cancel each other for a letter, so both together give a small a, and
    // control with A gives character 1. A digit with Shift and no text gives 0, because the key
    // code alone does not say which sign the layout puts there. A four-byte UTF-8 character does
    // not fit into one char16_t, so the last case falls back on the key code.
    const Case cases[] = {
        // No text input for the key: the layout's key code and the modifiers.
        {"a", {key(true, SDL_SCANCODE_A, SDLK_a)}, 'A', u'a'},
        {"shift a", {shiftDown, key(true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT)}, 'A', u'A'},
        {"caps a", {shiftUp, key(true, SDL_SCANCODE_A, SDLK_a, KMOD_CAPS)}, 'A', u'A'},
        {"caps shift a", {shiftDown, key(true, SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_LSHIFT)}, 'A', u'a'},
        {"control a", {shiftUp, key(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL), key(true, SDL_SCANCODE_A, SDLK_a)}, 'A', 1},
        {"digit", {ctrlUp, key(true, SDL_SCANCODE_1, SDLK_1)}, '1', u'1'},
        {"shift digit without text", {shiftDown, key(true, SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT)}, '1', 0},
        {"return", {shiftUp, key(true, SDL_SCANCODE_RETURN, SDLK_RETURN)}, ZK::Platform::VK_RETURN, u'\r'},
        {"arrow", {key(true, SDL_SCANCODE_LEFT, SDLK_LEFT)}, ZK::Platform::VK_LEFT, 0},
        {"delete", {key(true, SDL_SCANCODE_DELETE, SDLK_DELETE)}, ZK::Platform::VK_DELETE, 0},
        // A German layout: the Y key types z.
        {"layout", {key(true, SDL_SCANCODE_Y, SDLK_z)}, 'Y', u'z'},
        // Text input says what the key typed.
        {"shift digit with text", {shiftDown, key(true, SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT), textInput("@")}, '2', u'@'},
        {"cyrillic", {shiftUp, key(true, SDL_SCANCODE_A, 0x0444), textInput("\xD1\x84")}, 'A', u'\u0444'},
        {"text of another plane", {key(true, SDL_SCANCODE_A, SDLK_a), textInput("\xF0\x9F\x98\x80")}, 'A', u'a'},
    };
    // Return, the arrow and delete are not released after their cases; no later case asks for
    // their characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        frame(c.events);
        EXPECT_EQ(c.expected, mInput.getKeyChar(c.virtualKey));
        // Release every letter and digit so the next case starts clean.
        frame({key(false, SDL_SCANCODE_A), key(false, SDL_SCANCODE_1), key(false, SDL_SCANCODE_2),
               key(false, SDL_SCANCODE_Y)});
    }
}

TEST(InputManagerTest, EventsBeforeTheDevicesExistAreDropped)
{
    InputManager input(nullptr);
    input.handleEvent(mouseButton(true, SDL_BUTTON_LEFT));
    input.handleEvent(key(true, SDL_SCANCODE_A));
    input.update();
    // Without a keyboard device the answer is 0, so asking this early is allowed.
    EXPECT_EQ(0, input.getKeyChar('A'));
    input.initialize();
    // The press sent before initialize must not turn up now: early events are thrown away, not
    // kept for the devices.
    input.update();
    EXPECT_FALSE(input.getMouseDevice()->isLeftButtonDown());
    EXPECT_EQ(0, input.getKeyboardDevice()->getDownKey());
}

TEST(InputManagerTest, ApplicationSamplesInputOnlyInActiveFrames)
{
    class App : public Application
    {
    };
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    App app;
    // The app brings the manager into being. This is an ASSERT because everything below uses the
    // pointer.
    ASSERT_TRUE(InputManager::hasInstance());
    InputManager* input = InputManager::getInstance();
    input->initialize();
    input->handleEvent(mouseButton(true, SDL_BUTTON_LEFT));
    app.update();
    EXPECT_TRUE(input->getMouseInput().isLeftButtonPressed());

    app.deactivate();
    // The manager still accepts the event while the app is inactive; only sampling stops. The
    // release waits and is reported by the first update after activate, so the button does not
    // stay stuck down.
    input->handleEvent(mouseButton(false, SDL_BUTTON_LEFT));
    app.update();
    EXPECT_TRUE(input->getMouseInput().isLeftButtonPressed()); // the last sample stays
    app.activate();
    app.update();
    EXPECT_TRUE(input->getMouseInput().isLeftButtonReleased());

    app.shutdown();
    // Shutdown ends the singleton, so the input pointer taken above must not be used from here on.
    EXPECT_FALSE(InputManager::hasInstance());
}

TEST(MouseWorkspaceTest, PositionFollowsTheScreenFit)
{
    class App : public Application
    {
    };
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    App app;
    Application* previous = gApplication;
    gApplication = &app;
    struct Case
    {
        const char* label;
        ZK::ScreenFitSettings settings;
        int windowWidth, windowHeight;
        Point window;
        // Where the window point lies in the design's coordinates. A 1280 wide window around a
        // 1024 wide design leaves 256 pixels, a bar of 128 on each side, so x 128 maps to 0 and
        // 1151 to 1023. A point within a bar is not clamped: 28 gives -100.
        Point workspace;
    };
    auto fit = [](int width, int height, int type, float minimalAspect) {
        ZK::ScreenFitSettings s;
        s.designWidth = width;
        s.designHeight = height;
        s.fitType = type;
        s.minimalAspect = minimalAspect;
        return s;
    };
    // A window at half the design size doubles the coordinates. At twice the size they are halved
    // and the fraction dropped: 801 gives 400 and 3 gives 1. In "portrait" the scale is 768 / 1024
    // = 0.75, the picture is 576 wide with bars of 224, and x 299 becomes 75 / 0.75 = 100. With
    // fit type 1 the picture fills the window and loses its sides, so the window's left edge
    // already lies inside the design.
    const Case cases[] = {
        {"same size", fit(1024, 768, 0, 1.33f), 1024, 768, Point(10, 20), Point(10, 20)},
        {"bars left and right", fit(1024, 768, 0, 1.33f), 1280, 768, Point(128, 0), Point(0, 0)},
        {"bars left and right, far corner", fit(1024, 768, 0, 1.33f), 1280, 768, Point(1151, 767), Point(1023, 767)},
        {"in the left bar", fit(1024, 768, 0, 1.33f), 1280, 768, Point(28, 10), Point(-100, 10)},
        {"bars above and below", fit(1024, 768, 0, 1.33f), 1024, 1024, Point(512, 128), Point(512, 0)},
        {"scaled down", fit(1024, 768, 0, 1.33f), 512, 384, Point(100, 50), Point(200, 100)},
        {"scaled up", fit(800, 600, 0, 1.33f), 1600, 1200, Point(801, 3), Point(400, 1)},
        {"sides cut", fit(1280, 720, 1, 1.33f), 1024, 768, Point(0, 0), Point(159, 0)},
        {"portrait", fit(768, 1024, 0, 1.33f), 1024, 768, Point(224 + 75, 384), Point(100, 512)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZK::RenderSystem::setScreenFitOverride(&c.settings);
        // Window size and screen fit are both set before the device takes its sample, since the
        // workspace position is derived from them.
        app.getWindowInfo()->width = c.windowWidth;
        app.getWindowInfo()->height = c.windowHeight;
        // A device on its own, without a manager: create gives it the app, and the test calls
        // handleEvent and update on it directly.
        ZK::MouseDeviceSDL mouse;
        mouse.create(&app);
        mouse.handleEvent(mouseMotion(c.window.x, c.window.y));
        mouse.update();
        EXPECT_EQ(c.window, mouse.getWindowPosition());
        EXPECT_EQ(c.workspace, mouse.getPosition());
        // The float version holds the same whole numbers and not the fraction lost in scaling: in
        // "scaled up" x is 400, not 400.5.
        const ZK::Vector2 asFloats = mouse.getPositionF();
        EXPECT_EQ(float(c.workspace.x), asFloats.x);
        EXPECT_EQ(float(c.workspace.y), asFloats.y);
    }
    ZK::RenderSystem::setScreenFitOverride(nullptr);
    gApplication = previous;
    app.shutdown();
}
