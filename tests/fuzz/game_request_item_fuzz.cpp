// Any bytes as the XML of a friend's request, read as a request row reads
// it. Never a crash; text that is not a well-formed document gives an empty
// type and 0, and a document gives no more than its root "params" element
// holds.
#include "facebook/ui/request_item.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RequestParams params = readRequestParams(text);
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) {
        if (!params.type.empty() || params.value != 0)
            std::abort();
        return 0;
    }
    const pugi::xml_node root = document.child("params");
    if (!root && (!params.type.empty() || params.value != 0))
        std::abort();
    if (params.type != root.attribute("type").as_string())
        std::abort();
    return 0;
}
