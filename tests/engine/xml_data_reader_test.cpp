/*
 * Checks a reader that keeps a cursor on one element of a document and fetches typed values from
 * that element's children by name. The fixture loads one shared document before each test, and the
 * tests then read values, move the cursor, or load other text over it. Opening an element or
 * stepping an iterator changes which children the getters see, so the order of these calls
 * matters. The reader takes its text buffer from the engine allocators, which must be initialised
 * before the first load and outlive the reader.
 */
#include "color.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "rect.h"
#include "vector2.h"
#include "xml_data_reader.h"

#include "support/fatal_answer.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The values sit at the edges the tests need: `big` exceeds a signed `int`, the blue of `tint`
// exceeds a byte, `opaque` has no alpha, and `frames` skips v2 so that the numbered run has a gap.
const char* const kDocument = R"(<?xml version="1.0"?>
<root>
  <name v="logo"/>
  <flagYes v="yes"/><flagOne v="1"/><flagTrue v="True"/><flagZero v="0"/><flagFalse v="false"/><flagEmpty/>
  <scale v="0.75"/>
  <count v="-12"/>
  <big v="4294967295"/>
  <negative v="-1"/>
  <offset v0="1.5" v1="-2"/>
  <frame v0="1" v1="2" v2="3" v3="4"/>
  <tint r="255" g="128" b="300" a="64"/>
  <opaque r="1" g="2" b="3"/>
  <frames>
    <v0><index v="10"/></v0>
    <v1><index v="11"/></v1>
    <v3><index v="13"/></v3>
  </frames>
</root>)";

class XmlDataReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mAllocators = std::make_unique<ZK::EngineAllocators>();
        // Must come before the load below, which already takes a block from the allocators.
        mAllocators->initialize();
        mReader = std::make_unique<ZK::XmlDataReader>();
        ASSERT_TRUE(mReader->loadText(kDocument, std::strlen(kDocument), "test_xml"));
    }
    void TearDown() override
    {
        // The reader goes first, because its buffer belongs to the allocators.
        mReader.reset();
        mAllocators.reset();
    }

    std::unique_ptr<ZK::EngineAllocators> mAllocators;
    std::unique_ptr<ZK::XmlDataReader> mReader;
};

TEST_F(XmlDataReaderTest, ScalarGetters)
{
    std::string name;
    EXPECT_TRUE(mReader->getString("name", &name));
    EXPECT_EQ(name, "logo");

    struct BoolCase
    {
        const char* element;
        bool value;
    };
    for (BoolCase c : {BoolCase{"flagYes", true}, {"flagOne", true}, {"flagTrue", true}, {"flagZero", false},
                       {"flagFalse", false}, {"flagEmpty", false}}) {
        // Starts as the opposite of the expected value, so a getter that returned true without
        // writing would be caught. `flagEmpty` shows that an element without "v" still counts as
        // found and reads as false.
        bool value = !c.value;
        EXPECT_TRUE(mReader->getBool(c.element, &value)) << c.element;
        EXPECT_EQ(value, c.value) << c.element;
    }

    float scale = 0.0f;
    EXPECT_TRUE(mReader->getFloat("scale", &scale));
    EXPECT_EQ(scale, 0.75f);
    int count = 0;
    EXPECT_TRUE(mReader->getInt("count", &count));
    EXPECT_EQ(count, -12);
    unsigned big = 0;
    EXPECT_TRUE(mReader->getUInt("big", &big));
    // The text is read as a signed `int` and clamped to its maximum, so the upper half of the
    // unsigned range cannot be written directly.
    EXPECT_EQ(big, 2147483647u);
    unsigned negative = 0;
    EXPECT_TRUE(mReader->getUInt("negative", &negative));
    // The signed -1 is converted to unsigned, which wraps it to 2^32 - 1.
    EXPECT_EQ(negative, 4294967295u);
}

TEST_F(XmlDataReaderTest, CompoundGetters)
{
    ZK::Vector2 offset;
    EXPECT_TRUE(mReader->getVector2("offset", &offset));
    EXPECT_EQ(offset.x, 1.5f);
    EXPECT_EQ(offset.y, -2.0f);

    ZK::Rect frame;
    // The attributes v0 to v3 run top, left, bottom, right, while the `Rect` constructor takes
    // left, top, right, bottom.
    EXPECT_TRUE(mReader->getRect("frame", &frame));
    EXPECT_EQ(frame, ZK::Rect(2.0f, 1.0f, 4.0f, 3.0f)); // left 2, top 1, right 4, bottom 3

    ZK::Color tint;
    EXPECT_TRUE(mReader->getColor("tint", &tint));
    // The blue of 300 keeps only its low byte: 300 - 256 = 44.
    EXPECT_EQ(tint.getValue(), ZK::Color(255, 128, 44, 64).getValue());
    ZK::Color noAlpha(255, 255, 255, 255);
    EXPECT_TRUE(mReader->getColor("opaque", &noAlpha));
    // A present element without "a" gets alpha 0 even though the variable held 255. A missing
    // element is different: it gives opaque white.
    EXPECT_EQ(noAlpha.getAlphaByte(), 0);
}

TEST_F(XmlDataReaderTest, MissingElementsGiveDefaults)
{
    // The variables start with values other than the defaults, because the getters must overwrite
    // the result even when they return false.
    std::string text = "x";
    bool flag = true;
    float f = 1.0f;
    int i = 1;
    unsigned u = 1;
    ZK::Vector2 v(1.0f, 1.0f);
    ZK::Rect r(1.0f, 1.0f, 1.0f, 1.0f);
    ZK::Color c;
    EXPECT_FALSE(mReader->getString("absent", &text));
    EXPECT_FALSE(mReader->getBool("absent", &flag));
    EXPECT_FALSE(mReader->getFloat("absent", &f));
    EXPECT_FALSE(mReader->getInt("absent", &i));
    EXPECT_FALSE(mReader->getUInt("absent", &u));
    EXPECT_FALSE(mReader->getVector2("absent", &v));
    EXPECT_FALSE(mReader->getRect("absent", &r));
    EXPECT_FALSE(mReader->getColor("absent", &c));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(flag);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(r, ZK::Rect());
    EXPECT_EQ(c.getValue(), 0xFFFFFFFFu); // opaque white
    // A null result pointer is refused even for a present element.
    EXPECT_FALSE(mReader->getInt("count", nullptr));
}

TEST_F(XmlDataReaderTest, NavigationAndNumberedLists)
{
    // A failed `openNode` leaves the cursor where it was, so "frames" can still be opened from the
    // root on the next line.
    EXPECT_FALSE(mReader->openNode("absent"));
    ASSERT_TRUE(mReader->openNode("frames"));
    std::vector<int> seen;
    // `begin()` moves the cursor into v0 and each increment moves it to the next number, so
    // `getInt` finds the "index" of the current entry. When the run ends, the cursor is back on
    // the list.
    for (ZK::XmlDataReader::Iterator it = mReader->begin(); it != mReader->end(); ++it) {
        int index = -1;
        EXPECT_TRUE(mReader->getInt("index", &index));
        seen.push_back(index);
    }
    // The run stops at the first missing number (v2).
    EXPECT_EQ(seen, (std::vector<int>{10, 11}));
    EXPECT_STREQ(mReader->getCurrentNode().name(), "frames");

    // Leaving a loop early puts the element that was current back.
    for (ZK::XmlDataReader::Iterator it = mReader->begin(); it != mReader->end(); ++it) {
        EXPECT_STREQ(mReader->getCurrentNode().name(), "v0");
        // The iterator's lifetime ends with the loop, and the cursor is put back with it.
        break;
    }
    EXPECT_STREQ(mReader->getCurrentNode().name(), "frames");

    mReader->closeNode();
    EXPECT_STREQ(mReader->getCurrentNode().name(), "root");
    ASSERT_TRUE(mReader->openNode("frames"));
    // Goes to the root without a matching `closeNode`.
    mReader->openRoot();
    EXPECT_STREQ(mReader->getCurrentNode().name(), "root");

    // A list with no "v0" is empty and leaves the cursor alone.
    int loops = 0;
    for (ZK::XmlDataReader::Iterator it = mReader->begin(); it != mReader->end(); ++it)
        ++loops;
    EXPECT_EQ(loops, 0);
    EXPECT_STREQ(mReader->getCurrentNode().name(), "root");
}

TEST_F(XmlDataReaderTest, DocumentWithoutRootAndUtf16Text)
{
    const char other[] = "<top><name v=\"x\"/></top>";
    // The text is well-formed but its top element is not "root", so the load returns false instead
    // of being fatal. The size leaves out the terminating zero.
    EXPECT_FALSE(mReader->loadText(other, sizeof(other) - 1, "other_xml"));
    std::string name = "y";
    EXPECT_FALSE(mReader->getString("name", &name));

    // UTF-16 with a byte-order mark is recognised.
    std::u16string wide = u"\xFEFF<root><name v=\"caf\u00e9\"/></root>";
    // The size is in bytes, two for each UTF-16 unit, and the string comes back as UTF-8. It also
    // shows that the reader can be used again after a failed load.
    ASSERT_TRUE(mReader->loadText(reinterpret_cast<const char*>(wide.data()), wide.size() * 2, "wide_xml"));
    EXPECT_TRUE(mReader->getString("name", &name));
    EXPECT_EQ(name, "caf\xc3\xa9");
}

TEST_F(XmlDataReaderTest, ReloadingGivesTheBufferBack)
{
    // Each load takes a block of the 2 MB buddy allocator and gives the
    // previous one back, so repeated loads of a 1.5 MB document never run out.
    std::string big = "<root><pad v=\"" + std::string(1500000, 'a') + "\"/><n v=\"5\"/></root>";
    for (int round = 0; round < 4; ++round) {
        // Two such documents need about 3 MB, so the old buffer must be returned before the next
        // round can succeed.
        ASSERT_TRUE(mReader->loadText(big.data(), big.size(), "big_xml"));
        int n = 0;
        EXPECT_TRUE(mReader->getInt("n", &n));
        EXPECT_EQ(n, 5);
    }
}

TEST_F(XmlDataReaderTest, LoadsResourcesThroughTheFileSystem)
{
    ZKTest::TempMediaRoot root;
    ZK::FileSystem fileSystem;
    root.write("movies/intro.xml", "<root><frames><v0><index v=\"4\"/></v0></frames></root>");
    fileSystem.setFileLocation("intro_xml", "/movies/intro.xml", "default");
    // Listed without a file behind it, while "never_listed_xml" has no entry; both make `load`
    // return false.
    fileSystem.setFileLocation("lost_xml", "/movies/lost.xml", "default");

    ASSERT_TRUE(mReader->load("intro_xml", "default"));
    ASSERT_TRUE(mReader->openNode("frames"));
    int index = 0;
    // "index" is looked up inside v0, where the iterator has put the cursor.
    for (ZK::XmlDataReader::Iterator it = mReader->begin(); it != mReader->end(); ++it)
        mReader->getInt("index", &index);
    EXPECT_EQ(index, 4);

    // A missing file gives false and leaves nothing loaded.
    EXPECT_FALSE(mReader->load("lost_xml", "default"));
    EXPECT_FALSE(mReader->load("never_listed_xml", "default"));
    std::string name = "x";
    EXPECT_FALSE(mReader->getString("name", &name));
    EXPECT_EQ(name, "");
}

using XmlDataReaderDeathTest = XmlDataReaderTest;

TEST_F(XmlDataReaderDeathTest, MalformedOrOversizeDocumentsAreFatal)
{
    // `name` is never closed, so the end tag of `root` does not match.
    const char broken[] = "<root><name v=\"x\"></root>";
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            mReader->loadText(broken, sizeof(broken) - 1, "broken_xml");
        },
        testing::ExitedWithCode(255), "Description:");
    // 0x200000 characters are exactly 2 MB, and the surrounding tags push the document past what
    // the 2 MB allocator can hold.
    std::string tooBig = "<root><pad v=\"" + std::string(0x200000, 'a') + "\"/></root>";
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            mReader->loadText(tooBig.data(), tooBig.size(), "big_xml");
        },
        testing::ExitedWithCode(255), "Description:");
}

} // namespace
