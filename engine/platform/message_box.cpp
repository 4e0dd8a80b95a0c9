#include "message_box.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

namespace ZK::Platform {

namespace {
std::mutex gHookMutex;
MessageBoxHook gHook;
} // namespace

void setMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = std::move(hook);
}

MessageBoxResult showMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons)
{
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        if (gHook)
            return gHook(text, caption);
    }

    const SDL_MessageBoxButtonData okCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    const SDL_MessageBoxButtonData okOnly[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.buttons = buttons == MessageBoxButtons::OkCancel ? okCancel : okOnly;
    data.numbuttons = buttons == MessageBoxButtons::OkCancel ? 2 : 1;

    int chosen = 0;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        // No display: the text still reaches the user, and the answer is Cancel.
        std::fprintf(stderr, "%s\n\n%s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return MessageBoxResult::Cancel;
    }
    return chosen == 1 ? MessageBoxResult::Ok : MessageBoxResult::Cancel;
}

} // namespace ZK::Platform
