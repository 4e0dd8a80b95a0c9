#pragma once
#include "vector2.h"

#include <cstdint>

union SDL_Event;
class Application;

namespace ZK {

// The system mouse. SDL's mouse events are gathered between frames; update()
// takes one sample of them, so every question within a frame gets the same
// answer. Positions are window client coordinates; getPosition() hands out
// workspace coordinates through the screen fit.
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
    // however late. A press event's `timestamp` is when it was made, on
    // that clock; events without one (made by hand) count as made now.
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
    // workspace position).
    Point getPosition();
    Vector2 getPositionF();
    Point getWindowPosition() const { return mPosition; }
    // The wheel movement of the sampled frame, positive away from the user.
    int getWheel() const { return mWheel; }
    int getWheelDelta() const { return mWheel; }

    bool isLeftButtonPressed() const { return mLeftDown && !mLeftWasDown; }
    bool isLeftButtonReleased() const { return mLeftWasDown && !mLeftDown; }
    bool isLeftButtonDown() const { return mLeftDown != 0; }
    bool isRightButtonPressed() const { return mRightDown && !mRightWasDown; }
    bool isRightButtonReleased() const { return mRightWasDown && !mRightDown; }

private:
    Application* mApplication = nullptr;
    Point mPosition;
    Point mWorkspacePosition;
    unsigned char mLeftDown = 0;
    unsigned char mRightDown = 0;
    unsigned char mLeftWasDown = 0;
    unsigned char mRightWasDown = 0;
    int mWheel = 0;
    bool mExclusive = false;

    // What the events said since the last sample. A button that went down and
    // up again between two samples still counts as down in the next sample.
    Point mEventPosition;
    Point mEventMotion;
    bool mEventLeft = false;
    bool mEventRight = false;
    bool mLeftLatched = false;
    bool mRightLatched = false;
    // Held since endPresses(): read as up until the next press.
    bool mLeftEnded = false;
    bool mRightEnded = false;
    // Presses made before this belong to the screen before.
    uint32_t mPressesCountFrom = 0;
    bool mPressesCountFromSet = false;
    // The time stamp of the left press latched since the last sample (0:
    // none), and of the sampled one.
    uint32_t mEventLeftPressTime = 0;
    uint32_t mLeftPressTime = 0;
    uint32_t mFrameShownTime = 0;
    bool mFrameShown = false;
    float mEventWheel = 0.0f;
};

} // namespace ZK
