#pragma once
#include <SDL_scancode.h>

namespace ZK::Platform {

// Windows virtual-key codes used by the engine and the game.
enum VirtualKey : unsigned char
{
    VK_NONE = 0x00,
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_F1 = 0x70,
    VK_F3 = 0x72,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
};

// The virtual key of a physical key (0 for keys without one), and the
// side-neutral key that goes down with it (VK_SHIFT for either shift key,
// VK_CONTROL, VK_MENU; otherwise 0).
struct KeyMapping
{
    unsigned char virtualKey = 0;
    unsigned char neutralKey = 0;
};
// A number out of SDL's scancodes maps to no key.
KeyMapping virtualKeyFromScancode(int scancode);

// The physical key that gives a virtual key (the first one in the table);
// SDL_SCANCODE_UNKNOWN when none does.
SDL_Scancode scancodeFromVirtualKey(unsigned char virtualKey);

} // namespace ZK::Platform
