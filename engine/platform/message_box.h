#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace ZK::Platform {

enum class MessageBoxButtons { Ok, OkCancel };
enum class MessageBoxResult { Ok, Cancel };

// Shows a modal message box. On an X display the box takes the keyboard as
// it shows, with or without a window manager, so Return (OK) and Escape
// (Cancel) answer it at once. Without a display the text goes to standard
// error and the answer is Cancel. A box never outlives this process: where the
// window system shows it from a child process, that child is killed when this
// process ends, however it ends (SIGKILL included). With `toStandardError`
// the caption and text go to standard error as the box shows too (once, with
// or without a display): a user who started the program from a terminal
// reads there why it stops. `onShown`, when given, is called once as the box
// shows: on an X display once its window is viewable (from another thread);
// where that cannot be watched (no X display, a box of another window system)
// as the box is asked for; with a hook set, before the hook is asked.
MessageBoxResult showMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons,
                                bool toStandardError = false, const std::function<void()>& onShown = nullptr);

// `text` with every line longer than `columns` characters (UTF-8 code
// points) broken, at its last space (which goes) or after its last '/' within
// the limit, else at the limit: the box is as wide as its longest line and
// would otherwise run past the screen's edges.
std::string wrapMessageBoxText(const std::string& text, std::size_t columns);

// True while a box of showMessageBox is open, or one that another process
// shows for this one (safe in a signal handler).
bool isMessageBoxOpen();

// Counts a box that another process shows for this one as open while it is
// up (lock-free: safe in a signal handler).
void noteBoxShownElsewhere(bool open);

// Tests choose the answer: while a hook is set it is asked instead of a box.
using MessageBoxHook = std::function<MessageBoxResult(const std::string& text, const std::string& caption)>;
void setMessageBoxHook(MessageBoxHook hook);
// Whether a hook is set (safe in a signal handler).
bool hasMessageBoxHook();

} // namespace ZK::Platform
