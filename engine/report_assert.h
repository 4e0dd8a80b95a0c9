#pragma once
#include <string>

namespace ZK {

// Shows the fatal-error box ("Name:", "Description:", "File:", "Line:") captioned
// "An error was occured". Cancel ends the process with exit code -1 (255);
// OK returns, and the caller's breakpoint trap follows.
void reportAssert(const std::string& name, const std::string& description, const char* file, long line);

// Builds the text the fatal-error box shows.
std::string formatAssertText(const std::string& name, const std::string& description, const char* file, long line);

// The breakpoint trap that follows a fatal error: stops under a debugger,
// otherwise reaches the crash handler (SIGTRAP) which writes "ZK.dmp".
[[noreturn]] void breakpointTrap();

} // namespace ZK

// A fatal error at the call site: report it, then trap.
#define ZK_FATAL(description)                                                   \
    do {                                                                        \
        ::ZK::reportAssert("ZK", (description), __FILE__, __LINE__);            \
        ::ZK::breakpointTrap();                                                 \
    } while (0)

// A condition that must hold; otherwise a fatal error with the given description.
#define ZK_ASSERT(condition, description)                                       \
    do {                                                                        \
        if (!(condition)) ZK_FATAL(description);                                \
    } while (0)
