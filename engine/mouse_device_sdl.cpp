#include "mouse_device_sdl.h"

#include "render_system.h"
#include "press_clock.h"

#include <SDL.h>

#include <cmath>

namespace ZK {

namespace {

Point windowToWorkspace(const Point& window)
{
    Point workspace;
    RenderSystem::screenToWorkspace(workspace, window);
    return workspace;
}

} // namespace

void MouseDeviceSDL::create(Application* application)
{
    mApplication = application;
    reset();
    setExclusive(false);
}

void MouseDeviceSDL::reset()
{
    mLeft = Button();
    mRight = Button();
    mPosition = Point(0, 0);
    mWorkspacePosition = windowToWorkspace(mPosition);
    mWheel = 0;
    mEventPosition = mEventMotion = Point(0, 0);
    mLeftPressTime = 0;
    mEventWheel = 0.0f;
}

void MouseDeviceSDL::endButton(Button& button)
{
    // A button still held has its release to come, which reports nothing.
    button.ended = button.eventDown;
    button.pending.clear();
    // Nothing of the ended presses is left in this sample either.
    button.down = button.wasDown = button.changed = false;
}

void MouseDeviceSDL::endPresses()
{
    endButton(mLeft);
    endButton(mRight);
}

void MouseDeviceSDL::endPressesMadeBefore(uint32_t time)
{
    // No press is among the events here: the screen change that asked for
    // the bound ended every one, and the window's events are read only
    // between frames, after the frame that sets it.
    mPressesCountFrom = time;
    mPressesCountFromSet = true;
}

bool MouseDeviceSDL::madeBeforePressesCount(uint32_t timestamp) const
{
    return timestamp != 0 && mPressesCountFromSet && static_cast<int32_t>(timestamp - mPressesCountFrom) < 0;
}

void MouseDeviceSDL::setExclusive(bool exclusive)
{
    mExclusive = exclusive;
    // Exclusive use hides the pointer and reports motion only.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetRelativeMouseMode(exclusive ? SDL_TRUE : SDL_FALSE);
}

void MouseDeviceSDL::handleButton(Button& button, bool down, const Point& position, uint32_t timestamp)
{
    if (down == button.eventDown && !button.ended)
        return;
    button.eventDown = down;
    if (button.ended) {
        // The release of an ended press reports nothing; a press counts anew.
        button.ended = false;
        if (!down)
            return;
    }
    // A press whose event comes late (a slow frame) but was made while the
    // screen before showed, or too soon after the new one showed to answer
    // it, belongs to the screen before.
    if (down && madeBeforePressesCount(timestamp)) {
        button.ended = true;
        return;
    }
    button.pending.push_back(Change{down, position, timestamp});
    // Frames that sample nothing (the game in the background) leave a
    // click or two to come, not a long-gone series; the changes alternate,
    // so dropping the oldest two keeps the rest in step with the sample.
    while (button.pending.size() > kMaxPendingChanges)
        button.pending.erase(button.pending.begin(), button.pending.begin() + 2);
}

void MouseDeviceSDL::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        mEventPosition = Point(event.motion.x, event.motion.y);
        mEventMotion.x += event.motion.xrel;
        mEventMotion.y += event.motion.yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        mEventPosition = Point(event.button.x, event.button.y);
        // Each press and release keeps the place it was made: the pointer
        // may leave it before the frame reads the events.
        const Point at = mExclusive ? Point(mPosition.x + mEventMotion.x, mPosition.y + mEventMotion.y)
                                    : mEventPosition;
        if (event.button.button == SDL_BUTTON_LEFT)
            handleButton(mLeft, down, at, event.button.timestamp);
        else if (event.button.button == SDL_BUTTON_RIGHT)
            handleButton(mRight, down, at, event.button.timestamp);
        break;
    }
    case SDL_MOUSEWHEEL: {
        float steps = event.wheel.preciseY;
        if (steps == 0.0f)
            steps = static_cast<float>(event.wheel.y);
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        mEventWheel += steps * kWheelNotch;
        break;
    }
    default:
        break;
    }
}

bool MouseDeviceSDL::sampleButton(Button& button, uint32_t& time)
{
    button.wasDown = button.down;
    button.changed = false;
    if (button.pending.empty())
        return false;
    const Change change = button.pending.front();
    button.pending.pop_front();
    button.down = change.down;
    button.changed = button.down != button.wasDown;
    button.changePosition = change.position;
    time = change.time;
    return button.changed;
}

void MouseDeviceSDL::update()
{
    uint32_t time = 0;
    if (sampleButton(mLeft, time) && mLeft.down)
        mLeftPressTime = time != 0 ? time : getClockMilliseconds();
    sampleButton(mRight, time);

    const int wheel = static_cast<int>(std::lround(mEventWheel));
    mEventWheel = 0.0f;
    if (mExclusive) {
        mPosition.x += mEventMotion.x;
        mPosition.y += mEventMotion.y;
        mWheel += wheel;
    } else {
        mPosition = mEventPosition;
        mWheel = wheel;
    }
    mEventMotion = Point(0, 0);
}

Point MouseDeviceSDL::buttonPosition(const Button& button) const
{
    return windowToWorkspace(button.changed ? button.changePosition : mPosition);
}

Point MouseDeviceSDL::getPosition()
{
    mWorkspacePosition = windowToWorkspace(mPosition);
    return mWorkspacePosition;
}

Vector2 MouseDeviceSDL::getPositionF()
{
    Point p = getPosition();
    return Vector2(static_cast<float>(p.x), static_cast<float>(p.y));
}

} // namespace ZK
