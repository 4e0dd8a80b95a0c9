#pragma once
#include <functional>
#include <string>

namespace ZK::Platform {

enum class MessageBoxButtons { Ok, OkCancel };
enum class MessageBoxResult { Ok, Cancel };

// Shows a modal message box. Without a display the text goes to standard
// error and the answer is Cancel. A box never outlives this process: where the
// window system shows it from a child process, that child is killed when this
// process ends, however it ends (SIGKILL included).
MessageBoxResult showMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons);

// True while a box of showMessageBox is open (safe in a signal handler).
bool isMessageBoxOpen();

// Tests choose the answer: while a hook is set it is asked instead of a box.
using MessageBoxHook = std::function<MessageBoxResult(const std::string& text, const std::string& caption)>;
void setMessageBoxHook(MessageBoxHook hook);

} // namespace ZK::Platform
