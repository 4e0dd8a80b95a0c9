#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// The longest URL the game hands to the browser.
constexpr std::size_t kMaxPlayUrlLength = 2048;

// The URL of an Internet-shortcut file's text (the "URL=" line of its
// "[InternetShortcut]" section, CRLF or LF line ends) when it may be opened:
// an http or https URL of at most kMaxPlayUrlLength characters, each a
// printable ASCII character other than the space. Anything else gives none.
std::optional<std::string> readPlayUrl(std::string_view shortcut);

// Opens the URL of the shortcut file `path` in the user's browser with
// "xdg-open" (found on PATH), the URL its one argument and no shell between.
// The process gives up its single-instance hold first and the child inherits
// no descriptor beyond 0-2, so a browser left open never stops the next
// start. Returns the child's id, or -1 when nothing was started (no file, a
// URL that may not be opened, a failed start). The child is not waited for.
pid_t openPlayUrlFile(const std::string& path);
