// Strings files of any content, read by the text manager. Malformed XML and
// texts that are not UTF-8 are fatal by design, so inputs that would hit them
// are filtered out here; every other file must load, and each key must give the
// text of its first item.
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "ui/text_manager.h"

#include <pugixml.hpp>
#include <utf8.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ZK::FileSystem* fileSystem = [] {
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        auto* files = new ZK::FileSystem();
        files->setFileLocation("strings_xml", "/strings.xml", "default");
        return files;
    }();
    static ZK::TextManager* texts = new ZK::TextManager();
    (void)fileSystem;
    if (size > 0x100000)
        return 0;

    pugi::xml_document probe;
    if (!probe.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto))
        return 0;
    std::map<std::string, std::u16string> expected;
    for (pugi::xml_node item : probe.child("root").children()) {
        const std::string value = item.child("translate").child_value();
        if (!utf8::is_valid(value.begin(), value.end()))
            return 0;
        std::u16string wide;
        utf8::unchecked::utf8to16(value.begin(), value.end(), std::back_inserter(wide));
        expected.emplace(item.child("text").child_value(), wide);
    }

    ZKFuzz::writeInput("strings.xml", data, size);
    texts->load();
    for (const auto& [key, text] : expected)
        if (texts->getText(key) != text)
            std::abort();
    if (expected.count("\x01") == 0 && &texts->getText("\x01") != &ZK::TextManager::getErrorText())
        std::abort();
    return 0;
}
