/*
 * Builds SDL events by filling in the fields that tell one kind of input from another. Nothing is
 * queued: each function returns the event by value, and the caller hands it on.
 */
#pragma once
#include <SDL.h>

#include <cstring>

namespace ZKTest {

// Synthetic SDL input events for feeding the input manager.

inline SDL_Event mouseButton(bool down, Uint8 button, int x = 0, int y = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    // State and type say the same thing, so a reader of either sees the same press or release.
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event mouseMotion(int x, int y, int dx = 0, int dy = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    // The relative motion is the caller's; it is not worked out from earlier positions.
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

inline SDL_Event wheel(int steps, bool flipped = false)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;
    event.wheel.preciseY = static_cast<float>(steps);
    // Flipping changes the direction field alone; the sign of the steps stays as given.
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

inline SDL_Event key(bool down, SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

// Text input typing `utf8`.
inline SDL_Event textInput(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

} // namespace ZKTest
