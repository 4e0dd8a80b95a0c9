#pragma once
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace ZK::Platform {

// The messages the game's window procedure handles, as the SDL events of our
// window arrive.
enum class WindowMessageKind {
    Destroy,     // the window was closed, or the process asked to end (SIGINT, SIGTERM)
    Size,        // the client size changed (maximized: the window was maximized)
    Activate,    // keyboard focus gained or lost
    ActivateApp, // the window shown/restored or hidden/minimised
    NcActivate,  // the frame drawn active or inactive (follows the focus)
    Paint,       // the client area must be drawn again
    SetCursor,   // the mouse is over the window (overClient) or left it
};

struct WindowMessage
{
    WindowMessageKind kind = WindowMessageKind::Paint;
    bool active = false;     // Activate, ActivateApp, NcActivate
    int width = 0;           // Size
    int height = 0;          // Size
    bool maximized = false;  // Size
    bool overClient = false; // SetCursor
};

// The messages one SDL event stands for, in the order they are handled.
// `window` is ours: events of other windows give nothing; it is also asked for
// the client size when the window is maximized.
std::vector<WindowMessage> translateEvent(const SDL_Event& event, SDL_Window* window);

} // namespace ZK::Platform

namespace ZK::Platform {

// SIGINT and SIGTERM end the game the way closing its window does: from the
// start of the program they only raise a flag, which the frame loop takes as
// a close of the window. While a fatal error's box is open they end the game
// at once with exit code 255, as the box's Cancel does.
//
// The game always ends on them, even when no frame comes to take the flag (a
// frame, or the start, stuck in a call that does not return): a second
// signal, or a signal that no frame has taken while the main thread showed
// no progress for kQuitGraceSeconds, ends the process from a watchdog
// thread. It says why on standard error, runs the forced-quit step (the
// saves that are still safe to finish), and then ends as the signal ends a
// program that does not handle it.
constexpr int kQuitGraceSeconds = 10;
void installQuitSignalHandlers();
// True once after SIGINT or SIGTERM arrived. Each call is also a sign of the
// main thread's progress.
bool takeQuitSignal();
// A sign of the main thread's progress where no frame runs yet (the steps of
// the start).
void noteMainThreadProgress();
// A step of the start that waits on the system (the window server, the GL
// driver, the sound devices): on a busy machine one such step has taken over
// 10 s. While it runs, the watchdog allows the main thread
// kSlowStartStepSeconds without progress before it counts as stuck; the
// step's start and end are signs of progress.
constexpr int kSlowStartStepSeconds = 120;
class SlowStartStep
{
public:
    SlowStartStep();
    ~SlowStartStep();
    SlowStartStep(const SlowStartStep&) = delete;
    SlowStartStep& operator=(const SlowStartStep&) = delete;
};
// What runs on the watchdog thread before a forced end; it must not wait for
// the main thread, which may be stuck. Null for none.
void setForcedQuitStep(void (*step)());

} // namespace ZK::Platform
