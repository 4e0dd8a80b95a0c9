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

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace ZK::Platform {

namespace {
// Lock-free atomics: the handler, the frame loop and the watchdog share them.
std::atomic<int> gQuitSignal{0};
// Signals so far, and the last one's number.
std::atomic<int> gQuitSignalCount{0};
std::atomic<int> gLastQuitSignal{SIGTERM};
// Raised by every sign of the main thread's progress.
std::atomic<unsigned> gProgress{0};
// How long the main thread may go without progress: longer in a slow step.
std::atomic<int> gGraceSeconds{kQuitGraceSeconds};
static_assert(std::atomic<int>::is_always_lock_free);
// The handler's wake-up call to the watchdog: one byte per signal.
int gWakePipe[2] = {-1, -1};
std::atomic<void (*)()> gForcedQuitStep{nullptr};

void onQuitSignal(int signalNumber)
{
    // A fatal error's box is open: the game ends as the box's Cancel ends it,
    // and the box goes with it.
    if (isMessageBoxOpen())
        _exit(255);
    gLastQuitSignal = signalNumber;
    ++gQuitSignalCount;
    gQuitSignal = 1;
    if (gWakePipe[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(gWakePipe[1], &byte, 1);
        errno = saved;
    }
}

[[noreturn]] void endForcibly(const std::string& why)
{
    const std::string line = "Ombrastel: " + why + "; ending now\n";
    [[maybe_unused]] const ssize_t written = write(2, line.data(), line.size());
    if (void (*step)() = gForcedQuitStep.load())
        step();
    const int signalNumber = gLastQuitSignal;
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

// Waits for a byte from the handler; false when the pipe is gone.
bool waitForWake(int timeoutMilliseconds)
{
    pollfd wake{gWakePipe[0], POLLIN, 0};
    const int ready = poll(&wake, 1, timeoutMilliseconds);
    if (ready <= 0)
        return false;
    char bytes[16];
    [[maybe_unused]] const ssize_t got = read(gWakePipe[0], bytes, sizeof bytes);
    return true;
}

void watchQuitSignals()
{
    for (;;) {
        if (!waitForWake(-1))
            continue;
        if (gQuitSignalCount >= 2)
            endForcibly("a second quit signal arrived");
        // The frame loop takes the flag at its next turn; a stuck frame never
        // does, and a stuck start shows no progress either.
        unsigned progress = gProgress;
        auto since = std::chrono::steady_clock::now();
        while (gQuitSignal != 0) {
            if (gProgress != progress) {
                progress = gProgress;
                since = std::chrono::steady_clock::now();
            }
            // Read at each turn: a slow step may begin or end meanwhile.
            const int grace = gGraceSeconds;
            if (std::chrono::steady_clock::now() >= since + std::chrono::seconds(grace))
                endForcibly("the game showed no progress for " + std::to_string(grace) +
                            " seconds after the quit signal");
            waitForWake(100);
            if (gQuitSignalCount >= 2)
                endForcibly("a second quit signal arrived");
        }
    }
}
} // namespace

void installQuitSignalHandlers()
{
    // Our handlers stand in for SDL's, which would only work once SDL runs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    static const bool watching = [] {
        if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            gWakePipe[0] = gWakePipe[1] = -1;
            return false;
        }
        std::thread(watchQuitSignals).detach();
        return true;
    }();
    (void)watching;
    // The signals count from the handlers' installation: a frame loop run
    // again in the same process starts with none.
    gQuitSignalCount = 0;
    struct sigaction action{};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool takeQuitSignal()
{
    ++gProgress;
    return gQuitSignal.exchange(0) != 0;
}

void noteMainThreadProgress()
{
    ++gProgress;
}

SlowStartStep::SlowStartStep()
{
    gGraceSeconds = kSlowStartStepSeconds;
    ++gProgress;
}

SlowStartStep::~SlowStartStep()
{
    ++gProgress;
    gGraceSeconds = kQuitGraceSeconds;
}

void setForcedQuitStep(void (*step)())
{
    gForcedQuitStep = step;
}

} // namespace ZK::Platform
