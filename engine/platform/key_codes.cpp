/*
 * Translates between SDL scancodes and Windows-style virtual key codes in both directions. A
 * single list of rows is the only source of the data; on first use it is expanded into two arrays,
 * one indexed by scancode and one by virtual key, so each lookup is a plain array read. The two
 * public functions share that one table, which is constant once built. A key with no row gives a
 * default mapping in one direction and SDL_SCANCODE_UNKNOWN in the other.
 */
#include "platform/key_codes.h"

#include <array>

namespace ZK::Platform {

namespace {

// One row of the key list. Row order matters where two rows share a virtual key, because the
// reverse lookup keeps the earlier one.
struct KeyEntry
{
    // Used unchecked as an index into byScancode, so it must be below SDL_NUM_SCANCODES.
    SDL_Scancode scancode;
    unsigned char virtualKey;
    // The side-independent code for the left and right Shift, Ctrl and Alt rows, such as VK_SHIFT
    // for VK_LSHIFT; 0 in the other rows.
    unsigned char neutralKey;
};

// The one table from SDL's physical keys (US positions) to virtual keys.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0}, {SDL_SCANCODE_B, 'B', 0}, {SDL_SCANCODE_C, 'C', 0}, {SDL_SCANCODE_D, 'D', 0},
    {SDL_SCANCODE_E, 'E', 0}, {SDL_SCANCODE_F, 'F', 0}, {SDL_SCANCODE_G, 'G', 0}, {SDL_SCANCODE_H, 'H', 0},
    {SDL_SCANCODE_I, 'I', 0}, {SDL_SCANCODE_J, 'J', 0}, {SDL_SCANCODE_K, 'K', 0}, {SDL_SCANCODE_L, 'L', 0},
    {SDL_SCANCODE_M, 'M', 0}, {SDL_SCANCODE_N, 'N', 0}, {SDL_SCANCODE_O, 'O', 0}, {SDL_SCANCODE_P, 'P', 0},
    {SDL_SCANCODE_Q, 'Q', 0}, {SDL_SCANCODE_R, 'R', 0}, {SDL_SCANCODE_S, 'S', 0}, {SDL_SCANCODE_T, 'T', 0},
    {SDL_SCANCODE_U, 'U', 0}, {SDL_SCANCODE_V, 'V', 0}, {SDL_SCANCODE_W, 'W', 0}, {SDL_SCANCODE_X, 'X', 0},
    {SDL_SCANCODE_Y, 'Y', 0}, {SDL_SCANCODE_Z, 'Z', 0},
    {SDL_SCANCODE_1, '1', 0}, {SDL_SCANCODE_2, '2', 0}, {SDL_SCANCODE_3, '3', 0}, {SDL_SCANCODE_4, '4', 0},
    {SDL_SCANCODE_5, '5', 0}, {SDL_SCANCODE_6, '6', 0}, {SDL_SCANCODE_7, '7', 0}, {SDL_SCANCODE_8, '8', 0},
    {SDL_SCANCODE_9, '9', 0}, {SDL_SCANCODE_0, '0', 0},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0}, {SDL_SCANCODE_TAB, VK_TAB, 0}, {SDL_SCANCODE_SPACE, VK_SPACE, 0},
    {SDL_SCANCODE_MINUS, 0xBD, 0}, {SDL_SCANCODE_EQUALS, 0xBB, 0}, {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0}, {SDL_SCANCODE_BACKSLASH, 0xDC, 0}, {SDL_SCANCODE_NONUSHASH, 0xDC, 0},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0}, {SDL_SCANCODE_APOSTROPHE, 0xDE, 0}, {SDL_SCANCODE_GRAVE, 0xC0, 0},
    {SDL_SCANCODE_COMMA, 0xBC, 0}, {SDL_SCANCODE_PERIOD, 0xBE, 0}, {SDL_SCANCODE_SLASH, 0xBF, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0},
    {SDL_SCANCODE_F1, 0x70, 0}, {SDL_SCANCODE_F2, 0x71, 0}, {SDL_SCANCODE_F3, 0x72, 0},
    {SDL_SCANCODE_F4, 0x73, 0}, {SDL_SCANCODE_F5, 0x74, 0}, {SDL_SCANCODE_F6, 0x75, 0},
    {SDL_SCANCODE_F7, 0x76, 0}, {SDL_SCANCODE_F8, 0x77, 0}, {SDL_SCANCODE_F9, 0x78, 0},
    {SDL_SCANCODE_F10, 0x79, 0}, {SDL_SCANCODE_F11, 0x7A, 0}, {SDL_SCANCODE_F12, 0x7B, 0},
    {SDL_SCANCODE_F13, 0x7C, 0}, {SDL_SCANCODE_F14, 0x7D, 0}, {SDL_SCANCODE_F15, 0x7E, 0},
    {SDL_SCANCODE_F16, 0x7F, 0}, {SDL_SCANCODE_F17, 0x80, 0}, {SDL_SCANCODE_F18, 0x81, 0},
    {SDL_SCANCODE_F19, 0x82, 0}, {SDL_SCANCODE_F20, 0x83, 0}, {SDL_SCANCODE_F21, 0x84, 0},
    {SDL_SCANCODE_F22, 0x85, 0}, {SDL_SCANCODE_F23, 0x86, 0}, {SDL_SCANCODE_F24, 0x87, 0},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0}, {SDL_SCANCODE_SCROLLLOCK, 0x91, 0}, {SDL_SCANCODE_PAUSE, VK_PAUSE, 0},
    {SDL_SCANCODE_INSERT, 0x2D, 0}, {SDL_SCANCODE_HOME, 0x24, 0}, {SDL_SCANCODE_PAGEUP, 0x21, 0},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0}, {SDL_SCANCODE_END, 0x23, 0}, {SDL_SCANCODE_PAGEDOWN, 0x22, 0},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0}, {SDL_SCANCODE_LEFT, VK_LEFT, 0}, {SDL_SCANCODE_DOWN, VK_DOWN, 0},
    {SDL_SCANCODE_UP, VK_UP, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0}, {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0}, {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0},
    {SDL_SCANCODE_KP_MINUS, 0x6D, 0}, {SDL_SCANCODE_KP_PLUS, 0x6B, 0}, {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0},
    {SDL_SCANCODE_KP_1, 0x61, 0}, {SDL_SCANCODE_KP_2, 0x62, 0}, {SDL_SCANCODE_KP_3, 0x63, 0},
    {SDL_SCANCODE_KP_4, 0x64, 0}, {SDL_SCANCODE_KP_5, 0x65, 0}, {SDL_SCANCODE_KP_6, 0x66, 0},
    {SDL_SCANCODE_KP_7, 0x67, 0}, {SDL_SCANCODE_KP_8, 0x68, 0}, {SDL_SCANCODE_KP_9, 0x69, 0},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0}, {SDL_SCANCODE_KP_PERIOD, 0x6E, 0},
    {SDL_SCANCODE_APPLICATION, 0x5D, 0}, {SDL_SCANCODE_LGUI, 0x5B, 0}, {SDL_SCANCODE_RGUI, 0x5C, 0},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, VK_SHIFT}, {SDL_SCANCODE_RSHIFT, VK_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL, VK_CONTROL}, {SDL_SCANCODE_RCTRL, VK_RCONTROL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_LMENU, VK_MENU}, {SDL_SCANCODE_RALT, VK_RMENU, VK_MENU},
    {SDL_SCANCODE_MUTE, 0xAD, 0}, {SDL_SCANCODE_VOLUMEDOWN, 0xAE, 0}, {SDL_SCANCODE_VOLUMEUP, 0xAF, 0},
    {SDL_SCANCODE_AUDIONEXT, 0xB0, 0}, {SDL_SCANCODE_AUDIOPREV, 0xB1, 0}, {SDL_SCANCODE_AUDIOSTOP, 0xB2, 0},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3, 0},
};

struct ScancodeTable
{
    // Scancodes without a row keep the default KeyMapping from this initialiser.
    std::array<KeyMapping, SDL_NUM_SCANCODES> byScancode{};
    // Has 256 entries so that every unsigned char value is a valid index.
    std::array<SDL_Scancode, 256> byVirtualKey{};

    ScancodeTable()
    {
        // The loop below reads SDL_SCANCODE_UNKNOWN as "slot still free", so this has to come
        // first.
        byVirtualKey.fill(SDL_SCANCODE_UNKNOWN);
        for (const KeyEntry& entry : kKeys) {
            byScancode[entry.scancode] = KeyMapping{entry.virtualKey, entry.neutralKey};
            // The first row wins: VK_RETURN stays with SDL_SCANCODE_RETURN although
            // SDL_SCANCODE_KP_ENTER maps to it too, and 0xDC stays with the backslash key. Neutral
            // codes are not entered here, so looking up VK_SHIFT gives SDL_SCANCODE_UNKNOWN.
            if (byVirtualKey[entry.virtualKey] == SDL_SCANCODE_UNKNOWN)
                byVirtualKey[entry.virtualKey] = entry.scancode;
        }
    }
};

const ScancodeTable& table()
{
    // Built on the first call rather than at program start, so a lookup made from another file's
    // static initialiser still finds it filled.
    static const ScancodeTable instance;
    return instance;
}

} // namespace

KeyMapping virtualKeyFromScancode(int scancode)
{
    // The parameter is a plain int, so both ends are checked; SDL_NUM_SCANCODES itself is already
    // one past the last element.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return KeyMapping{};
    return table().byScancode[scancode];
}

SDL_Scancode scancodeFromVirtualKey(unsigned char virtualKey)
{
    // Needs no range check, as an unsigned char cannot exceed 255.
    return table().byVirtualKey[virtualKey];
}

} // namespace ZK::Platform
