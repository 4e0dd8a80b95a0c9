#include "play_url.h"

#include "platform/single_instance.h"

#include <signal.h>
#include <spawn.h>

#include <cstdio>
#include <memory>

extern char** environ;

namespace {

// A shortcut file is a few lines; anything much larger is not one.
constexpr std::size_t kMaxShortcutBytes = 64 * 1024;

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Only a web address goes to the browser: "javascript:", "file:" and the
// like could run or open something on this machine.
bool isOpenableUrl(std::string_view url)
{
    if (url.size() > kMaxPlayUrlLength)
        return false;
    std::size_t rest = 0;
    if (startsWithIgnoringCase(url, "https://"))
        rest = 8;
    else if (startsWithIgnoringCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (url.size() == rest)
        return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> readPlayUrl(std::string_view shortcut)
{
    if (shortcut.substr(0, 3) == "\xEF\xBB\xBF")
        shortcut.remove_prefix(3);
    bool inShortcutSection = false;
    while (!shortcut.empty()) {
        const std::size_t end = shortcut.find('\n');
        std::string_view line = shortcut.substr(0, end);
        shortcut.remove_prefix(end == std::string_view::npos ? shortcut.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view key = trimmed(line);
        if (key.size() >= 2 && key.front() == '[' && key.back() == ']') {
            inShortcutSection = equalsIgnoringCase(key.substr(1, key.size() - 2), "InternetShortcut");
            continue;
        }
        // Only leading blanks go: a blank after the address is part of it.
        std::string_view entry = line;
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        if (!inShortcutSection || !startsWithIgnoringCase(entry, "URL="))
            continue;
        // The first address line decides.
        const std::string_view url = entry.substr(4);
        if (!isOpenableUrl(url))
            return std::nullopt;
        return std::string(url);
    }
    return std::nullopt;
}

pid_t openPlayUrlFile(const std::string& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return -1;
    std::string text(kMaxShortcutBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    if (text.size() > kMaxShortcutBytes)
        return -1;
    const std::optional<std::string> url = readPlayUrl(text);
    if (!url)
        return -1;

    // Our single-instance lock and socket are let go first: a browser
    // started from here must never stand in for a running game.
    ZK::Platform::releaseSingleInstance();

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // Every descriptor from 3 up is closed in the child, close-on-exec or not.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // The browser starts with no signal blocked and the default handling of
    // the signals this game ignores or catches.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = "xdg-open";
    std::string argument = *url;
    char* const argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = -1;
    const int failed = posix_spawnp(&child, "xdg-open", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? child : -1;
}
