#include "window_events.h"

#include "window.h"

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

// The messages of a window event of ours, but for its size.
std::vector<WindowMessage> translateWindowEvent(const SDL_Event& event)
{
    using Kind = WindowMessageKind;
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

    // SDL reports the size it asked for, at once; the window system may have
    // given another, or gives it later with some other event of the window.
    const bool resized = updateClientSize(window);
    int width = 0;
    int height = 0;
    getClientSize(window, &width, &height);
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !getRealClientSize(window, nullptr, nullptr)) {
            width = event.window.data1;
            height = event.window.data2;
        }
        return {size(width, height, event.window.event == SDL_WINDOWEVENT_MAXIMIZED)};
    }
    std::vector<WindowMessage> messages = translateWindowEvent(event);
    if (resized)
        messages.insert(messages.begin(), size(width, height, false));
    return messages;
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
