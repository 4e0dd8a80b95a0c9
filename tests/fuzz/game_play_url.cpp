// Any bytes as the text of the "play.url" shortcut. An address comes back
// only when it is the value of a "URL=" line as it stands, an http or https
// address of at most the longest length, every character printable ASCII
// other than the space; anything else gives none. Never a crash.
#include "play_url.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool startsWithWebScheme(const std::string& url)
{
    std::string head = url.substr(0, 8);
    for (char& c : head)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return (head.rfind("https://", 0) == 0 && url.size() > 8) || (head.rfind("http://", 0) == 0 && url.size() > 7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> url = readPlayUrl(text);
    if (!url)
        return 0;
    if (url->empty() || url->size() > kMaxPlayUrlLength || !startsWithWebScheme(*url))
        std::abort();
    for (const char c : *url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            std::abort();
    }
    // The address is the rest of a "URL=" line, unchanged.
    bool found = false;
    for (std::size_t at = text.find(*url); at != std::string_view::npos && !found; at = text.find(*url, at + 1)) {
        std::string key(text.substr(at < 4 ? 0 : at - 4, at < 4 ? 0 : 4));
        for (char& c : key)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        const std::string_view after = text.substr(at + url->size());
        found = key == "URL=" && (after.empty() || after.front() == '\r' || after.front() == '\n');
    }
    if (!found)
        std::abort();
    return 0;
}
