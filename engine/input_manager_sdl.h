#pragma once
#include "mouse_device_sdl.h"
#include "singleton.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <cstdint>

union SDL_Event;
class Application;

namespace ZK {

// Two samples of the keyboard, 256 entries indexed by virtual-key code; a key
// is down when the high bit (0x80) of its entry is set.
class KeyboardDeviceBase
{
public:
    virtual ~KeyboardDeviceBase() = default;

    // Up now and down in the previous sample.
    bool isKeyReleased(unsigned char key) const;
    // The lowest key code that is down now and was up before; 0 when none.
    unsigned char getPressedKey() const;
    // The lowest key code that is up now and was down before; 0 when none.
    unsigned char getReleasedKey() const;
    // The lowest key code that is down now; 0 when none.
    unsigned char getDownKey() const;

protected:
    static bool isDown(const std::array<unsigned char, 256>& keys, unsigned char key) { return keys[key] & 0x80; }

    std::array<unsigned char, 256> mCurrent{};
    std::array<unsigned char, 256> mPrevious{};
};

// The keyboard over SDL's key and text events, gathered between frames and
// sampled by update(). Physical keys become virtual keys through the engine's
// key table; the mouse buttons (entries 1 to 3) never appear.
class KeyboardDevice : public KeyboardDeviceBase
{
public:
    void update();
    // Key and text-input events of the application's window.
    void handleEvent(const SDL_Event& event);
    // The UTF-16 character the key types with the sampled modifiers in the
    // current layout; 0 when it types none.
    char16_t getKeyChar(unsigned char virtualKey) const;

private:
    std::array<bool, SDL_NUM_SCANCODES> mScancodeDown{};
    // A key that went down and up again between two samples still counts as
    // down in the next sample.
    std::array<bool, SDL_NUM_SCANCODES> mScancodeLatched{};
    // The layout's key code last reported for each virtual key.
    std::array<SDL_Keycode, 256> mKeycodes{};
    // The character text input produced for a key that went down since the
    // last sample, and for the keys of the current sample.
    std::array<char16_t, 256> mEventTyped{};
    std::array<char16_t, 256> mTyped{};
    unsigned char mLastDownKey = 0;
    unsigned mEventModifiers = 0;
    unsigned mModifiers = 0;
};

// Mouse questions of the game, answered by the input manager's mouse.
class MouseInput
{
public:
    // Where the pointer is now (hover, drags).
    Point getPosition() const;
    // Where this sample's press or release of the button was made;
    // getPosition() when it did not change. Hit tests of clicks use these.
    Point getLeftButtonPosition() const;
    Point getRightButtonPosition() const;
    bool isLeftButtonPressed() const;
    bool isLeftButtonReleased() const;
    bool isLeftButtonDown() const;
    bool isRightButtonPressed() const;
    bool isRightButtonReleased() const;
};

// Samples the mouse and the keyboard once per active frame.
class InputManager : public Singleton<InputManager>
{
public:
    explicit InputManager(Application* application);
    ~InputManager() override;

    // Creates the devices; called once the window exists.
    void initialize();
    // Takes this frame's sample: the mouse, then the keyboard.
    void update();
    // The window's event pump hands every event here; input events before
    // initialize() are dropped.
    void handleEvent(const SDL_Event& event);

    // What the player sees changed (another state, a video, the loading
    // screen, a dialog opened or closed): a click belongs to the screen where
    // it was pressed, so the buttons down now or pressed since the last
    // sample read as up from here on, and their releases report nothing, to
    // every reader of the mouse. A press whose event comes later is judged
    // by the time it was made once the new screen's first frame is shown
    // (onFrameShown()). Without a mouse yet, nothing happens.
    void onScreenChanged();
    // onScreenChanged() of the input manager, when there is one.
    static void screenChanged();
    // Nobody answers a new picture sooner than this: a press made within it
    // of a new screen's first frame was meant for the screen before.
    static constexpr uint32_t kReactionMilliseconds = 250;

    // A frame was shown: after a screen change, the first one shows the new
    // screen, and a press made before it, or within the reaction time after
    // it, belongs to the screen before, however late its event comes.
    void onFrameShown();
    // A screen change waits for its first frame to be shown.
    bool isScreenChangeToShow() const { return mScreenChangeToShow; }

    char16_t getKeyChar(unsigned char virtualKey) const;

    MouseDeviceSDL* getMouseDevice() const { return mMouse; }
    KeyboardDevice* getKeyboardDevice() const { return mKeyboard; }
    MouseInput& getMouseInput() { return mMouseInput; }

private:
    Application* mApplication;
    KeyboardDevice* mKeyboard = nullptr;
    MouseDeviceSDL* mMouse = nullptr;
    // A screen change whose first frame is still to be shown.
    bool mScreenChangeToShow = false;
    MouseInput mMouseInput;
};

} // namespace ZK
