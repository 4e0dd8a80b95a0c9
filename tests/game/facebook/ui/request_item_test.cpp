#include "facebook/ui/request_item.h"

#include "facebook/facebook_integration.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The request's XML as the back end writes it, and what is made of other
// texts: only a well-formed document's "params" element counts.
TEST(RequestParamsTest, TheTypeAndValueComeFromTheParamsElementOfAWellFormedDocument)
{
    std::string written;
    makeRequestParams(written, "takeSteps");
    const struct Case
    {
        std::string data;
        std::string type;
        int32_t value;
    } cases[] = {
        {written, "takeSteps", 1},
        {"<params type=\"takeLife\" value=\"7\"/>", "takeLife", 7},
        {"<params type=\"takeLife\"/>", "takeLife", 0},
        {"<params value=\"-4\"/>", "", -4},
        {"<params type=\"takeLife\" value=\"many\"/>", "takeLife", 0},
        {"<params type=\"takeLife\" value=\"99999999999999999999\"/>", "takeLife", 2147483647},
        // Another root, or none.
        {"<other type=\"takeLife\" value=\"1\"/>", "", 0},
        {"<root><params type=\"takeLife\" value=\"1\"/></root>", "", 0},
        {"", "", 0},
        {"takeLife", "", 0},
        // Broken documents give nothing, however much was read before the fault.
        {"<params type=\"takeLife\" value=\"1\"/><", "", 0},
        {"<params type=\"takeLife\" value=\"1\">", "", 0},
        {"<params type=\"takeLife\" value=\"1\"/></params>", "", 0},
        {std::string("<params type=\"take\0Life\" value=\"1\"/>", 36), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const RequestParams params = readRequestParams(c.data);
        EXPECT_EQ(params.type, c.type);
        EXPECT_EQ(params.value, c.value);
    }
}

} // namespace
