/*
 * Gathers SDL input events between frames and turns them into one sample per frame.
 * InputManager::handleEvent() passes mouse events to the mouse device and key and text events to
 * the keyboard device, which only records them. InputManager::update() then makes the keyboard's
 * records its current sample, and a key counts as pressed or released when that sample differs
 * from the one before. MouseInput forwards its questions to the input manager's mouse. After a
 * screen change, onScreenChanged() and the next onFrameShown() work as a pair to end presses that
 * belong to the old screen.
 */
#include "input_manager_sdl.h"

#include "alloc_operators.h"
#include "platform/key_codes.h"
#include "press_clock.h"

#include <SDL.h>
#include <utf8.h>

#include <iterator>

namespace ZK {

using namespace Platform;

// ---------------------------------------------------------------- keyboard

bool KeyboardDeviceBase::isKeyReleased(unsigned char key) const
{
    return !isDown(mCurrent, key) && isDown(mPrevious, key);
}

unsigned char KeyboardDeviceBase::getPressedKey() const
{
    // When two keys go down in the same sample, only the lower code is returned: 0x41 hides 0x42.
    // The counter is an int because an unsigned char could never reach 256 and end the loop.
    for (int key = 0; key < 256; ++key)
        if (isDown(mCurrent, key) && !isDown(mPrevious, key))
            return static_cast<unsigned char>(key);
    return 0;
}

unsigned char KeyboardDeviceBase::getReleasedKey() const
{
    for (int key = 0; key < 256; ++key)
        if (!isDown(mCurrent, key) && isDown(mPrevious, key))
            return static_cast<unsigned char>(key);
    return 0;
}

unsigned char KeyboardDeviceBase::getDownKey() const
{
    for (int key = 0; key < 256; ++key)
        if (isDown(mCurrent, key))
            return static_cast<unsigned char>(key);
    return 0;
}

void KeyboardDevice::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Scancode scancode = event.key.keysym.scancode;
        // The scancode indexes arrays of SDL_NUM_SCANCODES entries, so anything outside that range
        // is dropped first.
        if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES)
            break;
        const bool down = event.type == SDL_KEYDOWN;
        mScancodeDown[scancode] = down;
        mEventModifiers = event.key.keysym.mod;
        const KeyMapping mapping = virtualKeyFromScancode(scancode);
        if (mapping.virtualKey != 0)
            mKeycodes[mapping.virtualKey] = event.key.keysym.sym;
        // A release leaves the latch set, so a key tapped between two updates is down in one
        // sample and up in the next. An automatic repeat sets the same flags again, which makes no
        // new press but lets the repeated text find its key.
        if (down) {
            mScancodeLatched[scancode] = true;
            mLastDownKey = mapping.virtualKey;
        }
        break;
    }
    case SDL_TEXTINPUT: {
        // Text follows the key press that typed it.
        if (mLastDownKey == 0)
            break;
        const char* text = event.text.text;
        const char* end = text + SDL_strlen(text);
        // Only the first character of the text is kept; empty or malformed UTF-8 stores nothing.
        if (text != end && utf8::is_valid(text, end)) {
            const uint32_t codePoint = utf8::peek_next(text, end);
            // A character outside the 16-bit plane has no single code unit.
            if (codePoint < 0x10000)
                mEventTyped[mLastDownKey] = static_cast<char16_t>(codePoint);
        }
        // One key press takes at most one text event; further text without a new press is ignored.
        mLastDownKey = 0;
        break;
    }
    default:
        break;
    }
}

void KeyboardDevice::update()
{
    // The old sample must be saved before it is cleared, or no key could ever read as released.
    mPrevious = mCurrent;
    mCurrent.fill(0);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (!mScancodeDown[scancode] && !mScancodeLatched[scancode])
            continue;
        // Entries are only set in this loop, never cleared, so if several physical keys share a
        // code it stays down until the last of them is up.
        const KeyMapping mapping = virtualKeyFromScancode(scancode);
        if (mapping.virtualKey != 0)
            mCurrent[mapping.virtualKey] = 0x80;
        if (mapping.neutralKey != 0)
            mCurrent[mapping.neutralKey] = 0x80;
    }
    // The latch has been counted now; a key still held stays down through mScancodeDown.
    mScancodeLatched.fill(false);
    // Mouse buttons never count as keys.
    mCurrent[VK_LBUTTON] = mCurrent[VK_RBUTTON] = mCurrent[VK_CANCEL] = 0;

    // Typed characters last for one sample. A key held on without new text gets its character from
    // the fallback in getKeyChar().
    mTyped = mEventTyped;
    mEventTyped.fill(0);
    mModifiers = mEventModifiers;
}

char16_t KeyboardDevice::getKeyChar(unsigned char virtualKey) const
{
    if (mTyped[virtualKey] != 0)
        return mTyped[virtualKey];

    // Without text input for this key: its key code in the current layout with
    // the sampled Shift, Caps Lock and Control.
    SDL_Keycode code = mKeycodes[virtualKey];
    if (code == SDLK_UNKNOWN) {
        const SDL_Scancode scancode = scancodeFromVirtualKey(virtualKey);
        if (scancode != SDL_SCANCODE_UNKNOWN)
            code = SDL_GetKeyFromScancode(scancode);
    }
    // Keeps only codes that fit one UTF-16 unit. SDL sets the mask bit on keys without a
    // character, such as the arrows, and 0xD800 to 0xDFFF are surrogate halves.
    if (code <= 0 || (code & SDLK_SCANCODE_MASK) != 0 || code == SDLK_DELETE || code >= 0x10000 ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    const bool shift = isDown(mCurrent, VK_SHIFT);
    const bool control = isDown(mCurrent, VK_CONTROL);
    const bool alt = isDown(mCurrent, VK_MENU);
    const bool capsLock = (mModifiers & KMOD_CAPS) != 0;
    const bool letter = code >= 'a' && code <= 'z';
    // Control with C gives 'c' - 'a' + 1 = 3.
    if (control || alt) {
        // Control with a letter types its control code; other combinations
        // type what only text input can tell.
        return (control && !alt && letter) ? static_cast<char16_t>(code - 'a' + 1) : 0;
    }
    // Shift and Caps Lock cancel each other: either one alone turns 'a' into 'A', both together
    // leave 'a'.
    if (letter)
        return static_cast<char16_t>(shift != capsLock ? code - 'a' + 'A' : code);
    // What Shift makes of a digit or a sign depends on the layout, so no guess is returned.
    // Control characters such as Tab pass unchanged.
    if (shift && code >= 0x20)
        return 0;
    return static_cast<char16_t>(code);
}

// ---------------------------------------------------------------- mouse input

Point MouseInput::getPosition() const
{
    // Needs an input manager on which initialize() has run, as do the other questions below,
    // because the mouse device exists only from then on.
    return InputManager::getInstance()->getMouseDevice()->getPosition();
}

Point MouseInput::getLeftButtonPosition() const
{
    return InputManager::getInstance()->getMouseDevice()->getLeftButtonPosition();
}

Point MouseInput::getRightButtonPosition() const
{
    return InputManager::getInstance()->getMouseDevice()->getRightButtonPosition();
}

bool MouseInput::isLeftButtonPressed() const
{
    return InputManager::getInstance()->getMouseDevice()->isLeftButtonPressed();
}

bool MouseInput::isLeftButtonReleased() const
{
    return InputManager::getInstance()->getMouseDevice()->isLeftButtonReleased();
}

bool MouseInput::isLeftButtonDown() const
{
    return InputManager::getInstance()->getMouseDevice()->isLeftButtonDown();
}

bool MouseInput::isRightButtonPressed() const
{
    return InputManager::getInstance()->getMouseDevice()->isRightButtonPressed();
}

bool MouseInput::isRightButtonReleased() const
{
    return InputManager::getInstance()->getMouseDevice()->isRightButtonReleased();
}

// ---------------------------------------------------------------- manager

InputManager::InputManager(Application* application) : mApplication(application)
{
}

InputManager::~InputManager()
{
    delete mMouse;
    mMouse = nullptr;
    delete mKeyboard;
    mKeyboard = nullptr;
}

void InputManager::initialize()
{
    // A second call keeps the existing devices together with their state.
    if (mMouse == nullptr) {
        mMouse = ZK_NEW MouseDeviceSDL();
        mMouse->create(mApplication);
    }
    if (mKeyboard == nullptr)
        mKeyboard = ZK_NEW KeyboardDevice();
}

void InputManager::update()
{
    if (mMouse)
        mMouse->update();
    if (mKeyboard)
        mKeyboard->update();
}

void InputManager::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        if (mMouse)
            mMouse->handleEvent(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        if (mKeyboard)
            mKeyboard->handleEvent(event);
        break;
    default:
        break;
    }
}

void InputManager::onScreenChanged()
{
    if (mMouse)
        mMouse->endPresses();
    // Set with or without a mouse, and held until the next onFrameShown().
    mScreenChangeToShow = true;
}

void InputManager::onFrameShown()
{
    // Taken on the clock of the presses' time stamps.
    const uint32_t shown = getClockMilliseconds();
    if (mMouse)
        mMouse->noteFrameShown(shown);
    if (!mScreenChangeToShow)
        return;
    // Cleared at once, so only the first frame after a change ends presses; later frames return
    // above.
    mScreenChangeToShow = false;
    // With a frame shown at 10000 the limit is 10250: a press made at 10100 belongs to the old
    // screen, one at 10300 to the new.
    if (mMouse)
        mMouse->endPressesMadeBefore(shown + kReactionMilliseconds);
}

void InputManager::screenChanged()
{
    if (hasInstance())
        getInstance()->onScreenChanged();
}

char16_t InputManager::getKeyChar(unsigned char virtualKey) const
{
    return mKeyboard ? mKeyboard->getKeyChar(virtualKey) : 0;
}

} // namespace ZK
