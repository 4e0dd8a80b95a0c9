#include "message_box.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace ZK::Platform {

namespace {
std::mutex gHookMutex;
MessageBoxHook gHook;

// Boxes open now, and the process that shows them: a forked child reads both
// from its copy of memory.
std::atomic<int> gOpenBoxes{0};
std::atomic<pid_t> gBoxOwner{0};

// In every child forked while a box is open (SDL shows its X11 box from one):
// the child dies with this process, so no box stays behind after a kill.
void tieForkedChildToBoxOwner()
{
    if (gOpenBoxes.load() == 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The owner may have ended before the line above took effect.
    if (getppid() != gBoxOwner.load())
        _exit(255);
}

// Set at load time: a box may first be shown from a signal handler.
const bool gChildHandlerSet = pthread_atfork(nullptr, nullptr, &tieForkedChildToBoxOwner) == 0;

class OpenBox
{
public:
    OpenBox()
    {
        (void)gChildHandlerSet;
        gBoxOwner.store(getpid());
        gOpenBoxes.fetch_add(1);
    }
    ~OpenBox() { gOpenBoxes.fetch_sub(1); }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};
} // namespace

bool isMessageBoxOpen()
{
    return gOpenBoxes.load() != 0;
}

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
    int shown;
    {
        const OpenBox open;
        shown = SDL_ShowMessageBox(&data, &chosen);
    }
    if (shown != 0) {
        // No display: the text still reaches the user, and the answer is Cancel.
        std::fprintf(stderr, "%s\n\n%s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return MessageBoxResult::Cancel;
    }
    return chosen == 1 ? MessageBoxResult::Ok : MessageBoxResult::Cancel;
}

} // namespace ZK::Platform
