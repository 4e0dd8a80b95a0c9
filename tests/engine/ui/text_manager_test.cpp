/*
 * Checks how texts are loaded from XML strings files and looked up by key. Each test writes files
 * into a temporary media root, registers them with a file system under a resource id and package,
 * calls load() and compares the UTF-16 texts it gets back. Files must be written and registered
 * before load(), which reads "strings_xml" and then the numbered chain from "strings0_xml". A last
 * test reads the English strings file in the media directory directly with pugixml, without the
 * text manager.
 */
#include "ui/text_manager.h"

#include "file_system.h"
#include "support/fatal_answer.h"
#include "support/media_root.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

using ZK::TextManager;

// A media root with a file system whose strings files the tests write.
class TextManagerTest : public testing::Test
{
protected:
    TextManagerTest() : mFileSystem(std::make_unique<ZK::FileSystem>()) {}

    // Writes a strings file under the resource id, in `package`.
    void strings(const std::string& id, const std::string& bytes, const std::string& package = "default")
    {
        // The path comes from the id alone, so writing an id again replaces its file, whatever the
        // package.
        mRoot.write(id + ".xml", bytes);
        mFileSystem->setFileLocation(id, "/" + id + ".xml", package);
    }
    // The text goes in unescaped, which lets tests pass entities, CDATA and invalid bytes straight
    // into the file.
    static std::string item(const std::string& key, const std::string& text)
    {
        return "<item><text>" + key + "</text><translate>" + text + "</translate></item>";
    }
    static std::string root(const std::string& items) { return "<root>" + items + "</root>"; }

    // Members are built in this order and destroyed in reverse, so the media root exists before
    // the file system and outlives it.
    ZKTest::TempMediaRoot mRoot;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
    TextManager mTexts;
};

TEST_F(TextManagerTest, NumberedFilesLoadUpToTheFirstGap)
{
    // No "strings_xml": the numbered chain still loads, and ends at the gap.
    strings("strings0_xml", root(item("A", "a")));
    strings("strings1_xml", root(item("B", "b")));
    strings("strings3_xml", root(item("D", "d")));
    mTexts.load();
    EXPECT_EQ(mTexts.getText("A"), u"a");
    EXPECT_EQ(mTexts.getText("B"), u"b");
    EXPECT_EQ(mTexts.getText("D"), u"!ERROR!");

    // The result tells whether the chain has ended: true for the unregistered strings2_xml, false
    // for strings3_xml, which was loaded, as the text of "D" then shows.
    EXPECT_TRUE(mTexts.loadStrings("strings2_xml", "localization"));
    EXPECT_FALSE(mTexts.loadStrings("strings3_xml", "localization"));
    EXPECT_EQ(mTexts.getText("D"), u"d");
}

// The chain starts at strings0_xml whether or not strings_xml exists, so a gap at 0 hides
// strings1_xml.
TEST_F(TextManagerTest, WithoutStrings0TheLaterFilesAreNeverRead)
{
    strings("strings_xml", root(item("A", "a")));
    strings("strings1_xml", root(item("B", "b")));
    mTexts.load();
    EXPECT_EQ(mTexts.getText("A"), u"a");
    EXPECT_EQ(mTexts.getText("B"), u"!ERROR!");
}

// A key already held is not overwritten, neither by a later item of the same file nor by a later
// file; strings_xml is read before strings0_xml.
TEST_F(TextManagerTest, FirstKeyWinsAndKeysAreCaseSensitive)
{
    strings("strings_xml", root(item("KEY", "first") + item("KEY", "second") + item("key", "lower")));
    strings("strings0_xml", root(item("KEY", "from strings0") + item("OTHER", "other")));
    mTexts.load();
    EXPECT_EQ(mTexts.getText("KEY"), u"first");
    EXPECT_EQ(mTexts.getText("key"), u"lower");
    EXPECT_EQ(mTexts.getText("Key"), u"!ERROR!");
    EXPECT_EQ(mTexts.getText("OTHER"), u"other");
}

TEST_F(TextManagerTest, TheLanguagePackageComesBeforeDefault)
{
    // The two packages use different ids, since the same id would write to the same file.
    strings("strings_xml", root(item("A", "english")), "en");
    strings("strings0_xml", root(item("A", "default") + item("B", "default b")));
    mTexts.load();
    EXPECT_EQ(mTexts.getText("A"), u"english");
    EXPECT_EQ(mTexts.getText("B"), u"default b");
}

TEST_F(TextManagerTest, TextsAreWideAsWritten)
{
    struct Case
    {
        const char* label;
        std::string itemXml;
        std::string key;
        std::u16string expected;
    };
    // All the cases share one document, so their keys must differ. The emoji U+1F600 becomes the
    // surrogate pair D83D DE00, CR LF becomes a single LF, and CDATA keeps its markup as text. An
    // item without a key is found under the empty key, and a missing or empty translation gives an
    // empty text, not the error text.
    const Case cases[] = {
        {"Latin-1 letter", item("E", "caf\xC3\xA9"), "E", u"caf\u00E9"},
        {"beyond the basic plane", item("SMILE", "\xF0\x9F\x98\x80"), "SMILE", std::u16string{0xD83D, 0xDE00}},
        {"entity", item("AMP", "a &amp; b &lt;c&gt;"), "AMP", u"a & b <c>"},
        {"CDATA", item("CDATA", "<![CDATA[<b>&amp;</b>]]>"), "CDATA", u"<b>&amp;</b>"},
        {"line ends", item("LINES", "one\r\ntwo"), "LINES", u"one\ntwo"},
        {"no text element", "<item><translate>keyless</translate></item>", "", u"keyless"},
        {"no translate element", "<item><text>EMPTY</text></item>", "EMPTY", u""},
        {"empty translate", item("BLANK", ""), "BLANK", u""},
    };
    std::string items;
    for (const Case& c : cases)
        items += c.itemXml;
    // The declaration, the comment and the white space between items must not disturb the texts.
    strings("strings_xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- texts -->\n" + root("\n  " + items + "\n"));
    mTexts.load();
    for (const Case& c : cases)
        EXPECT_EQ(mTexts.getText(c.key), c.expected) << c.label;
}

TEST_F(TextManagerTest, Utf16FileWithByteOrderMark)
{
    const std::u16string text = u"<root><item><text>HI</text><translate>h\u00E9\u4E16</translate></item></root>";
    // The mark FF FE announces little-endian units, so the loop writes the low byte first: U+4E16
    // becomes 16 4E.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    strings("strings_xml", bytes);
    mTexts.load();
    EXPECT_EQ(mTexts.getText("HI"), u"h\u00E9\u4E16");
}

TEST_F(TextManagerTest, MissingKeysShareOneErrorText)
{
    strings("strings_xml", root(item("A", "a")));
    mTexts.load();
    const std::u16string& first = mTexts.getText("MISSING");
    const std::u16string& second = mTexts.getText("ALSO_MISSING");
    EXPECT_EQ(first, u"!ERROR!");
    // The addresses must match: callers get a reference to one shared text, which `first` still
    // names after the second load below.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&first, &TextManager::getErrorText());

    // A document without "root" gives no texts.
    strings("strings0_xml", "<texts>" + item("B", "b") + "</texts>");
    mTexts.load();
    EXPECT_EQ(&mTexts.getText("B"), &first);
    EXPECT_EQ(mTexts.getText("A"), u"a");
}

TEST_F(TextManagerTest, LoadStartsAfresh)
{
    // load() drops texts set by hand as well as those of an earlier load.
    mTexts.setText("GIVEN", u"given");
    strings("strings_xml", root(item("A", "a")));
    mTexts.load();
    EXPECT_EQ(mTexts.getText("GIVEN"), u"!ERROR!");
    EXPECT_EQ(mTexts.getText("A"), u"a");
}

TEST_F(TextManagerTest, BrokenFilesAreFatal)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        const char* message;
    };
    // A lone E9 opens a UTF-8 sequence that never continues, and ED A0 80 encodes the surrogate
    // D800, which UTF-8 forbids. Both messages name the key, so the faulty item can be found.
    const Case cases[] = {
        {"malformed", "<root><item><text>A</text>", "Failed to parse XML"},
        {"empty", "", "Failed to parse XML"},
        {"text not UTF-8", root(item("BAD_KEY", "caf\xE9")),
         "Invalid UTF-8 in the text of key 'BAD_KEY' in strings_xml"},
        {"surrogate encoded in UTF-8", root(item("SURROGATE", "\xED\xA0\x80")),
         "Invalid UTF-8 in the text of key 'SURROGATE' in strings_xml"},
    };
    for (const Case& c : cases) {
        strings("strings_xml", c.bytes);
        // The file is written before the child process starts; load() runs and exits only in the
        // child, so mTexts stays untouched for the next case.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                mTexts.load();
            },
            testing::ExitedWithCode(255), c.message)
            << c.label;
    }
}

// The English strings the game ships: well-formed (xmllint agrees), every
// item with a key and a text, no key twice (a second one would be dropped).
TEST(ShippedStringsTest, WellFormedWithOneTextPerKey)
{
    const std::string path = std::string(ZK_MEDIA_DIR) + "/text/en/strings.xml";
    // Needs xmllint on the path; a command that cannot be found also gives a non-zero result.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(path.c_str()));
    std::set<std::string> keys;
    for (pugi::xml_node item : document.child("root").children()) {
        const std::string key = item.child("text").child_value();
        EXPECT_FALSE(key.empty());
        // Tests only that the element exists; its text may be empty.
        EXPECT_TRUE(item.child("translate")) << key;
        EXPECT_TRUE(keys.insert(key).second) << key << " appears twice";
    }
    // With no "root" or no items the loop above would check nothing, and these two lookups would
    // then fail.
    for (const char* key : {"APP_WINDOW_TITLE", "SKIP"})
        EXPECT_EQ(keys.count(key), 1u) << key;
}

} // namespace
