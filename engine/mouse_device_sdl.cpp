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
    mLeftDown = mRightDown = mLeftWasDown = mRightWasDown = 0;
    mPosition = Point(0, 0);
    mWorkspacePosition = windowToWorkspace(mPosition);
    mWheel = 0;
    mEventPosition = mEventMotion = Point(0, 0);
    mEventLeft = mEventRight = mLeftLatched = mRightLatched = false;
    mLeftEnded = mRightEnded = false;
    mEventLeftPressTime = mLeftPressTime = 0;
    mEventWheel = 0.0f;
}

void MouseDeviceSDL::endPresses()
{
    mLeftEnded = mLeftEnded || mLeftDown != 0 || mEventLeft || mLeftLatched;
    mRightEnded = mRightEnded || mRightDown != 0 || mEventRight || mRightLatched;
    mLeftLatched = mRightLatched = false;
    // Nothing of the ended presses is left in this sample either.
    mLeftDown = mLeftWasDown = mRightDown = mRightWasDown = 0;
}

void MouseDeviceSDL::endPressesMadeBefore(uint32_t time)
{
    mPressesCountFrom = time;
    mPressesCountFromSet = true;
}

void MouseDeviceSDL::setExclusive(bool exclusive)
{
    mExclusive = exclusive;
    // Exclusive use hides the pointer and reports motion only.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetRelativeMouseMode(exclusive ? SDL_TRUE : SDL_FALSE);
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
        // A press whose event comes late (a slow frame) but was made while
        // the screen before showed, or too soon after the new one showed to
        // answer it, belongs to the screen before.
        const bool madeBefore = down && event.button.timestamp != 0 && mPressesCountFromSet &&
                                static_cast<int32_t>(event.button.timestamp - mPressesCountFrom) < 0;
        if (event.button.button == SDL_BUTTON_LEFT) {
            if (down && !madeBefore)
                mEventLeftPressTime = event.button.timestamp;
            mEventLeft = down;
            mLeftLatched = (mLeftLatched || down) && !madeBefore;
            mLeftEnded = madeBefore || (mLeftEnded && !down);
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            mEventRight = down;
            mRightLatched = (mRightLatched || down) && !madeBefore;
            mRightEnded = madeBefore || (mRightEnded && !down);
        }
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

void MouseDeviceSDL::update()
{
    mLeftWasDown = mLeftDown;
    mRightWasDown = mRightDown;
    mLeftDown = (!mLeftEnded && (mEventLeft || mLeftLatched)) ? 0x80 : 0;
    mRightDown = (!mRightEnded && (mEventRight || mRightLatched)) ? 0x80 : 0;
    if (isLeftButtonPressed())
        mLeftPressTime = mEventLeftPressTime != 0 ? mEventLeftPressTime : getClockMilliseconds();
    mEventLeftPressTime = 0;
    mLeftLatched = mRightLatched = false;
    // An ended press that has been let go leaves nothing to hold back.
    mLeftEnded = mLeftEnded && mEventLeft;
    mRightEnded = mRightEnded && mEventRight;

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
