#pragma once
// An OpenGL window for a game application, given to it as the entry point
// gives it one, before its devices are made.
#include "application.h"

#include <SDL.h>

namespace ZKTest {

// The window of `width` x `height`, or null (SDL_GetError says why).
inline SDL_Window* giveWindow(Application* app, const char* title, int width, int height)
{
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (window == nullptr)
        return nullptr;
    WindowInfo* info = app->getWindowInfo();
    info->window = window;
    info->width = width;
    info->height = height;
    return window;
}

} // namespace ZKTest
