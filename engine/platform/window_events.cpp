#include "window_events.h"

#include <SDL.h>

namespace ZK::Platform {

namespace {
WindowMessage activation(WindowMessageKind kind, bool active)
{
    WindowMessage message;
    message.kind = kind;
    message.active = active;
    return message;
}

WindowMessage cursor(bool overClient)
{
    WindowMessage message;
    message.kind = WindowMessageKind::SetCursor;
    message.overClient = overClient;
    return message;
}

WindowMessage size(int width, int height, bool maximized)
{
    WindowMessage message;
    message.kind = WindowMessageKind::Size;
    message.width = width;
    message.height = height;
    message.maximized = maximized;
    return message;
}
} // namespace

std::vector<WindowMessage> translateEvent(const SDL_Event& event, SDL_Window* window)
{
    using Kind = WindowMessageKind;
    if (event.type == SDL_QUIT)
        return {WindowMessage{Kind::Destroy}};
    if (event.type == SDL_MOUSEMOTION) {
        if (window == nullptr || event.motion.windowID != SDL_GetWindowID(window))
            return {};
        return {cursor(true)};
    }
    if (event.type != SDL_WINDOWEVENT)
        return {};
    if (window == nullptr || event.window.windowID != SDL_GetWindowID(window))
        return {};

    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        return {WindowMessage{Kind::Destroy}};
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return {activation(Kind::Activate, true), activation(Kind::NcActivate, true)};
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return {activation(Kind::NcActivate, false), activation(Kind::Activate, false)};
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        return {activation(Kind::ActivateApp, true)};
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
        return {activation(Kind::ActivateApp, false)};
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return {size(event.window.data1, event.window.data2, false)};
    case SDL_WINDOWEVENT_MAXIMIZED: {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        return {size(width, height, true)};
    }
    case SDL_WINDOWEVENT_EXPOSED:
        return {WindowMessage{Kind::Paint}};
    case SDL_WINDOWEVENT_ENTER:
        return {cursor(true)};
    case SDL_WINDOWEVENT_LEAVE:
        return {cursor(false)};
    default:
        return {};
    }
}

} // namespace ZK::Platform

#include "message_box.h"

#include <csignal>
#include <unistd.h>

namespace ZK::Platform {

namespace {
volatile sig_atomic_t gQuitSignal = 0;

void onQuitSignal(int)
{
    // A fatal error's box is open: the game ends as the box's Cancel ends it,
    // and the box goes with it.
    if (isMessageBoxOpen())
        _exit(255);
    gQuitSignal = 1;
}
} // namespace

void installQuitSignalHandlers()
{
    // Our handlers stand in for SDL's, which would only work once SDL runs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action{};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool takeQuitSignal()
{
    if (gQuitSignal == 0)
        return false;
    gQuitSignal = 0;
    return true;
}

} // namespace ZK::Platform
