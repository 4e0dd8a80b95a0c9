#pragma once
#include "vector2.h"

#include <cstddef>
#include <cstdint>
#include <deque>

union SDL_Event;
class Application;

namespace ZK {

// The system mouse. SDL's mouse events are gathered between frames; update()
// takes one sample of them, so every question within a frame gets the same
// answer. A button's presses and releases keep their order and the place
// where each was made: a sample reports at most one change of each button,
// so a click read in one frame is a press in one sample and its release in
// the next. Positions are window client coordinates; getPosition() and the
// button positions hand out workspace coordinates through the screen fit.
class MouseDeviceSDL
{
public:
    // One notch of the wheel, in the units getWheel() reports.
    static constexpr int kWheelNotch = 120;

    void create(Application* application);
    void reset();
    void update();
    void setExclusive(bool exclusive);
    // Mouse motion, button and wheel events of the application's window.
    void handleEvent(const SDL_Event& event);
    // The buttons down now, or gone down since the last sample, belong to
    // what was on the screen until now: from here on they read as up (this
    // sample included), and their release reports nothing. A button counts
    // again once it goes down anew.
    void endPresses();
    // A press made before `time` (getClockMilliseconds(): the new screen's
    // first frame, and the time to answer it) was meant for what showed
    // before, and is ended as endPresses() ends one when its event comes,
    // however late. A press event's `timestamp` is when it was made, on that
    // clock; events without one (made by hand) count as made now.
    void endPressesMadeBefore(uint32_t time);
    // When the left press of this sample was made (getClockMilliseconds()):
    // its event's time stamp, or the time of the sample for an event
    // without one. Meaningful while isLeftButtonPressed().
    uint32_t getLeftPressTime() const { return mLeftPressTime; }
    // A frame was shown to the player at `time` (getClockMilliseconds()).
    void noteFrameShown(uint32_t time)
    {
        mFrameShownTime = time;
        mFrameShown = true;
    }
    // When the last frame was shown; false before the first one.
    bool getFrameShownTime(uint32_t& time) const
    {
        time = mFrameShownTime;
        return mFrameShown;
    }

    // The sampled position in workspace coordinates (also kept as the
    // workspace position): where the last event read put the pointer.
    Point getPosition();
    // Where this sample's press or release of the button was made, in
    // workspace coordinates; getPosition() in a sample where it did not
    // change. A click is judged here, not where the pointer went after it.
    Point getLeftButtonPosition() const { return buttonPosition(mLeft); }
    Point getRightButtonPosition() const { return buttonPosition(mRight); }
    Vector2 getPositionF();
    Point getWindowPosition() const { return mPosition; }
    // The wheel movement of the sampled frame, positive away from the user.
    int getWheel() const { return mWheel; }
    int getWheelDelta() const { return mWheel; }

    bool isLeftButtonPressed() const { return mLeft.down && !mLeft.wasDown; }
    bool isLeftButtonReleased() const { return mLeft.wasDown && !mLeft.down; }
    bool isLeftButtonDown() const { return mLeft.down; }
    bool isRightButtonPressed() const { return mRight.down && !mRight.wasDown; }
    bool isRightButtonReleased() const { return mRight.wasDown && !mRight.down; }

private:
    // A press or a release as its event told it.
    struct Change
    {
        bool down = false;
        Point position; // window coordinates
        uint32_t time = 0; // the event's time stamp; 0: none
    };
    struct Button
    {
        // The sample: down now, and in the sample before.
        bool down = false;
        bool wasDown = false;
        // The sampled change's position (window coordinates), when there is one.
        Point changePosition;
        bool changed = false;
        // What the events said since: the button's state after the last of
        // them, and the changes not sampled yet, oldest first.
        bool eventDown = false;
        std::deque<Change> pending;
        // Held since endPresses(): its release reports nothing.
        bool ended = false;
    };
    // The unsampled changes a button keeps: two clicks.
    static constexpr std::size_t kMaxPendingChanges = 4;
    void handleButton(Button& button, bool down, const Point& position, uint32_t timestamp);
    // Takes the button's oldest unsampled change into the sample; false when none.
    bool sampleButton(Button& button, uint32_t& time);
    static void endButton(Button& button);
    // Whether a press made at `timestamp` belongs to the screen before.
    bool madeBeforePressesCount(uint32_t timestamp) const;
    Point buttonPosition(const Button& button) const;

    Application* mApplication = nullptr;
    Point mPosition;
    Point mWorkspacePosition;
    Button mLeft;
    Button mRight;
    int mWheel = 0;
    bool mExclusive = false;

    // What the events said since the last sample.
    Point mEventPosition;
    Point mEventMotion;
    // Presses made before this belong to the screen before.
    uint32_t mPressesCountFrom = 0;
    bool mPressesCountFromSet = false;
    // The time stamp of the sampled left press.
    uint32_t mLeftPressTime = 0;
    uint32_t mFrameShownTime = 0;
    bool mFrameShown = false;
    float mEventWheel = 0.0f;
};

} // namespace ZK
