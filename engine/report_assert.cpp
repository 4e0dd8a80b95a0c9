#include "report_assert.h"

#include "log_system.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "string_utils.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace ZK {

std::string formatAssertText(const std::string& name, const std::string& description, const char* file, long line)
{
    return "Name:\n  " + name + "\n\nDescription:\n  " + description + "\n\nFile:\n  " + (file ? file : "") +
           "\n\nLine:\n  " + toString(static_cast<int>(line));
}

void reportAssert(const std::string& name, const std::string& description, const char* file, long line)
{
    const std::string text = formatAssertText(name, description, file, line);
    logMessage(formatString("ERROR: Assert occured\n %s", text.c_str()));
    // The game ends whatever the answer: a later start must not find it
    // still holding the single instance while the box waits.
    Platform::releaseSingleInstance();
    // The text goes to standard error too (logging is off): a player who
    // started the game from a terminal, or a test's log, shows why it stops.
    const Platform::MessageBoxResult answer = Platform::showMessageBox(
        text, "An error was occured", Platform::MessageBoxButtons::OkCancel, /*toStandardError=*/true);
    if (answer != Platform::MessageBoxResult::Ok)
        _exit(255);
}

void breakpointTrap()
{
    std::raise(SIGTRAP);
    // Resumed under a debugger or with SIGTRAP ignored: there is no way back.
    std::abort();
}

} // namespace ZK
