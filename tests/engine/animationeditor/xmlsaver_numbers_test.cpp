// Numbers in scene files: the loader's conversion must give, bit for bit, the
// float of ZK::parseDouble (0 for what is not finite as a float), whatever
// the text looks like.
#include "animationeditor/xmlsaver.h"

#include "number_text.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The comparison is on the stored bits because == treats 0.0f and -0.0f as equal, so a loader that
// lost the sign of "-0" would pass unnoticed.
uint32_t bits(float v)
{
    uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Finiteness is tested after narrowing to float. "1e39" is finite as a double but not as a float,
// so it becomes 0 here, while "1e-46" merely underflows.
float reference(const char* text)
{
    const float v = static_cast<float>(ZK::parseDouble(text));
    return std::isfinite(v) ? v : 0.0f;
}

TEST(SceneXmlNumbersTest, FloatsReadAsParseDoubleGivesThem)
{
    // Several entries sit on limits: 16777217 is 2^24 + 1, which no float can hold, and the runs
    // of 14 to 17 digits approach or pass what a double keeps exactly.
    const char* texts[] = {"0", "-0", "+0", "1", "-1", "12.5", "-12.5", ".5", "-.5", "5.", "0.1", "0.30000001",
                           "3.14159265358979", "1234567890.12345", "12345678901234567", "99999999999999.9",
                           "16777217", "0.0000000000000000000001", "0.00000000000000000000001", "1e3", "1E-3",
                           "0.1e1", "0x10", "0X1p4", " 5", "\t7", "5 ", "1.5x", "1,5", "1.2.3", "00012", "", "-",
                           ".", "+", "--5", "+-5", "inf", "-Infinity", "nan", "1e39", "-1e39", "3.4028235e38",
                           "340282356779733661637539395458142568448", "1e-46", "0.000000000000001",
                           "123456789012345", "1234567890123456"};
    for (const char* text : texts) {
        pugi::xml_document doc;
        pugi::xml_node element = doc.append_child("Attributes");
        element.append_attribute("X") = text;
        const float got = AE::SceneXmlLoader::readFloat(element, "X");
        EXPECT_EQ(bits(got), bits(reference(text))) << '"' << text << "\" gave " << got;
    }
}

} // namespace
