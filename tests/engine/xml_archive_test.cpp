/*
 * Checks that an object graph survives being written to XML and read back, and pins how single
 * values, lists, defaults and broken input are decoded. The classes list their members once in a
 * template that both archive directions call, so reading and writing use the same names in the
 * same order. `makeGraph()` builds a sample, `write()` turns it into text, `read()` turns text
 * into a new `Effect`, and `expectEqualGraphs()` compares two of them. An object factory must
 * exist with its classes registered before an archive meets their names, which the fixture's
 * `SetUp()` sees to. Fatal errors are tested in child processes.
 */
#include "color.h"
#include "file_system.h"
#include "object_factory.h"
#include "rect.h"
#include "vector2.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include "support/decimal_comma_locale.h"
#include "support/fatal_answer.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using ZK::nvp;

namespace {

// A small family of serialisable classes shaped like the particle effects:
// a polymorphic base with registered subclasses, owned through pointers and
// lists of pointers, a value object with a list of lists, and plain scalars.
struct Item
{
    virtual ~Item() = default;
    virtual void serialize(ZK::XmlIArchive& ar) { members(ar); }
    virtual void serialize(ZK::XmlOArchive& ar) { members(ar); }
    // Comparing `typeid` of both objects makes the dynamic types count: an `Item` and a
    // `PointItem` with the same id are not equal. The overrides call this first and then compare
    // their own members.
    virtual bool equals(const Item& other) const { return typeid(*this) == typeid(other) && id == other.id; }
    template <class A>
    void members(A& ar)
    {
        // The template serves both overloads of `serialize`, since a virtual function cannot
        // itself be a template. A member added here is therefore both read and written.
        ar & nvp("mId", &id);
    }
    int id = 0;
};

struct PointItem : Item
{
    // The comma operator runs `own` before the base call, so `mPosition` precedes `mId` in the
    // document. The qualified `Item::serialize` call is not dispatched virtually; without the
    // qualifier it would call itself forever.
    void serialize(ZK::XmlIArchive& ar) override { own(ar), Item::serialize(ar); }
    void serialize(ZK::XmlOArchive& ar) override { own(ar), Item::serialize(ar); }
    bool equals(const Item& other) const override
    {
        // The cast gives null for another class, and the `&&` chain tests `o` before its position
        // is read.
        const auto* o = dynamic_cast<const PointItem*>(&other);
        return Item::equals(other) && o && o->position.x == position.x && o->position.y == position.y;
    }
    template <class A>
    void own(A& ar)
    {
        ar & nvp("mPosition", &position);
    }
    // Starts at non-zero values, so a position that the reader left alone can be told from one
    // read as 0.
    ZK::Vector2 position{7.0f, 8.0f};
};

struct BoxItem : Item
{
    void serialize(ZK::XmlIArchive& ar) override { own(ar), Item::serialize(ar); }
    void serialize(ZK::XmlOArchive& ar) override { own(ar), Item::serialize(ar); }
    bool equals(const Item& other) const override
    {
        const auto* o = dynamic_cast<const BoxItem*>(&other);
        // Colours are compared by their packed value, which covers the four channels at once.
        return Item::equals(other) && o && o->box == box && o->tint.getValue() == tint.getValue();
    }
    template <class A>
    void own(A& ar)
    {
        ar & nvp("mBox", &box) & nvp("mTint", &tint);
    }
    ZK::Rect box;
    ZK::Color tint;
};

// Registered, but of another family than Item.
struct Stranger
{
    // Shares no base with `Item`, so an object of this class can never stand behind an `Item*`.
    // The test of bad archives names it where an `Item` is expected.
    virtual ~Stranger() = default;
    virtual void serialize(ZK::XmlIArchive&) {}
    virtual void serialize(ZK::XmlOArchive&) {}
};

// Owns the items in its nested lists and frees them in its destructor. It must not be copied: the
// implicit copy would share the pointers, and both destructors would delete them.
struct Curve
{
    void serialize(ZK::XmlIArchive& ar) { members(ar); }
    void serialize(ZK::XmlOArchive& ar) { members(ar); }
    template <class A>
    void members(A& ar)
    {
        // The element for `lines` is called `mValues`; the name in the document need not match the
        // C++ member.
        ar & nvp("mScale", &scale) & nvp("mValues", &lines);
    }
    ~Curve() { clear(); }
    void clear()
    {
        // Items are deleted before the vectors are emptied, since clearing a vector of raw
        // pointers frees only the pointers. Emptying it afterwards makes a second call harmless.
        for (auto& line : lines)
            for (Item* item : line)
                delete item;
        lines.clear();
    }
    float scale = 0.0f;
    std::vector<std::vector<Item*>> lines;
};

// Owns `main` and the entries of `items`, while `curve` frees its own items once this destructor's
// body has run. As with `Curve`, a copy would lead to double deletes, so it is passed by reference
// or pointer.
struct Effect
{
    virtual ~Effect()
    {
        delete main;
        for (Item* item : items)
            delete item;
    }
    virtual void serialize(ZK::XmlIArchive& ar) { members(ar); }
    virtual void serialize(ZK::XmlOArchive& ar) { members(ar); }
    template <class A>
    void members(A& ar)
    {
        // `&` groups from the left, so the archive handles the members in this order and `mCount`
        // becomes the first child element. `main` and `items` hold pointers, so their objects are
        // created while reading; `curve` is a plain member that is filled in place.
        ar & nvp("mCount", &count) & nvp("mSpeed", &speed) & nvp("mName", &name) & nvp("mLooped", &looped) &
            nvp("mOrigin", &origin) & nvp("mArea", &area) & nvp("mColor", &color) & nvp("mCurve", &curve) &
            nvp("mMain", &main) & nvp("mItems", &items) & nvp("mNumbers", &numbers);
    }
    int count = 0;
    float speed = 0.0f;
    std::string name;
    // This and the next three defaults differ from what the reader gives for absent data, so a
    // test can see whether a member was assigned or left as constructed.
    bool looped = true;
    ZK::Vector2 origin{-1.0f, -2.0f};
    ZK::Rect area{1.0f, 1.0f, 1.0f, 1.0f};
    ZK::Color color{static_cast<unsigned char>(9)};
    Curve curve;
    // Null until a read creates the object; deleting it while null does nothing.
    Item* main = nullptr;
    std::vector<Item*> items;
    std::vector<int> numbers;
};

class XmlArchiveTest : public testing::Test
{
protected:
    // Runs anew for each test. `Item`, `Effect` and `Curve` are deliberately absent from the list,
    // so they carry no class name in the XML and are read as their declared type.
    void SetUp() override
    {
        mFactory = std::make_unique<ZK::ObjectFactory>();
        mFactory->registerCreator<PointItem>("PointItem");
        mFactory->registerCreator<BoxItem>("BoxItem");
        mFactory->registerCreator<Stranger>("Stranger");
    }

    // Reads an Effect from "root"/"Effect" of the given document text.
    static std::unique_ptr<Effect> read(const std::string& text)
    {
        ZK::XmlIArchive archive(text.data(), text.size(), "test_fx");
        // Loaded means that the text parsed, not that it has a "root": the rootless document in
        // the defaults test passes this check too.
        EXPECT_TRUE(archive.isLoaded());
        // Starts null because the archive allocates the object. Ownership then goes to the
        // `unique_ptr` returned below.
        Effect* effect = nullptr;
        archive & nvp("Effect", &effect);
        // After a read the archive must stand on "root" again, however deep the members went.
        // Without a "root" both sides are null nodes, which compare equal.
        EXPECT_EQ(archive.top(), archive.top().root().child("root"));
        return std::unique_ptr<Effect>(effect);
    }

    static std::string doc(const std::string& body) { return "<root><Effect>" + body + "</Effect></root>"; }

    std::unique_ptr<ZK::ObjectFactory> mFactory;
};

// Builds a graph with each kind of member filled. The raw pointers made here belong to the
// returned `Effect`, which deletes them. The fractions are exact in binary and need at most three
// decimals, so writing six decimals loses nothing and the comparison can use plain equality.
std::unique_ptr<Effect> makeGraph()
{
    auto effect = std::make_unique<Effect>();
    effect->count = -42;
    effect->speed = 0.5f;
    // Holds the characters that XML must escape, and a two-byte UTF-8 letter.
    effect->name = "sparkle <\"&'> \xc3\xa9";
    effect->looped = false;
    effect->origin = ZK::Vector2(12.25f, -3.5f);
    effect->area = ZK::Rect(1.5f, 2.0f, 300.125f, -4.0f);
    effect->color = ZK::Color(255, 128, 0, 200);
    effect->curve.scale = 2.75f;
    auto* a = new PointItem;
    a->id = 1;
    a->position = ZK::Vector2(0.125f, 99.0f);
    auto* b = new BoxItem;
    b->id = 2;
    b->box = ZK::Rect(-1.0f, -2.0f, 3.0f, 4.0f);
    b->tint = ZK::Color(1, 2, 3, 4);
    auto* plain = new Item;
    plain->id = 3;
    // Covers a list of mixed classes, an empty list between two others, and an object of an
    // unregistered class.
    effect->curve.lines = {{a, b}, {}, {plain}};
    auto* main = new BoxItem;
    main->id = 10;
    main->tint = ZK::Color(255, 255, 255, 255);
    effect->main = main;
    auto* c = new PointItem;
    c->id = 4;
    auto* d = new Item;
    d->id = 5;
    effect->items = {c, d};
    // The last number is the largest 32-bit `int`, which must come back without being clamped or
    // wrapped.
    effect->numbers = {3, -1, 2147483647};
    return effect;
}

void expectSameItems(const std::vector<Item*>& left, const std::vector<Item*>& right)
{
    // A failed `ASSERT` returns from this helper only, which is enough to keep the loop from
    // indexing past the shorter list. The caller carries on.
    ASSERT_EQ(left.size(), right.size());
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_TRUE(left[i]->equals(*right[i])) << "item " << i;
}

void expectEqualGraphs(const Effect& a, const Effect& b)
{
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.looped, b.looped);
    EXPECT_EQ(a.origin.x, b.origin.x);
    EXPECT_EQ(a.origin.y, b.origin.y);
    EXPECT_EQ(a.area, b.area);
    EXPECT_EQ(a.color.getValue(), b.color.getValue());
    EXPECT_EQ(a.curve.scale, b.curve.scale);
    ASSERT_EQ(a.curve.lines.size(), b.curve.lines.size());
    for (size_t i = 0; i < a.curve.lines.size(); ++i)
        expectSameItems(a.curve.lines[i], b.curve.lines[i]);
    // Stops before a null `main` is dereferenced. The left graph is the reference and must have a
    // `main`, as the one from `makeGraph()` does.
    ASSERT_NE(b.main, nullptr);
    EXPECT_TRUE(a.main->equals(*b.main));
    expectSameItems(a.items, b.items);
    EXPECT_EQ(a.numbers, b.numbers);
}

std::string write(Effect& effect)
{
    ZK::XmlOArchive out;
    // The archive gets the address of a pointer, mirroring `read()`, which passes an `Effect**`
    // under the same name. The caller keeps ownership of the object.
    Effect* pointer = &effect;
    out & nvp("Effect", &pointer);
    return out.toString();
}

TEST_F(XmlArchiveTest, RoundTripOfAGraphWithPolymorphicMembersAndSequences)
{
    std::unique_ptr<Effect> original = makeGraph();
    // Both helpers use the element "Effect" under "root", so the text can go straight from one to
    // the other.
    std::string text = write(*original);
    std::unique_ptr<Effect> copy = read(text);
    expectEqualGraphs(*original, *copy);
    // Writing the copy gives the same document.
    EXPECT_EQ(write(*copy), text);
}

TEST_F(XmlArchiveTest, WrittenForms)
{
    std::unique_ptr<Effect> effect = makeGraph();
    ZK::XmlOArchive out;
    Effect* pointer = effect.get();
    out & nvp("Effect", &pointer);
    pugi::xml_node e = out.getDocument().child("root").child("Effect");
    // pugixml returns "" for a missing attribute as well, so this holds whether `class_name` is
    // empty or not there.
    EXPECT_STREQ(e.attribute("class_name").value(), "");
    EXPECT_STREQ(e.child("mSpeed").attribute("v").value(), "0.500000");
    EXPECT_STREQ(e.child("mCount").attribute("v").value(), "-42");
    EXPECT_STREQ(e.child("mLooped").attribute("v").value(), "false");
    EXPECT_STREQ(e.child("mOrigin").attribute("x").value(), "12.250000");
    EXPECT_STREQ(e.child("mArea").attribute("right").value(), "300.125000");
    pugi::xml_node color = e.child("mColor");
    EXPECT_STREQ(color.attribute("r").value(), "255");
    EXPECT_STREQ(color.attribute("g").value(), "128");
    EXPECT_STREQ(color.attribute("b").value(), "0");
    EXPECT_STREQ(color.attribute("a").value(), "200");
    EXPECT_STREQ(color.first_attribute().name(), "r");
    pugi::xml_node items = e.child("mItems");
    EXPECT_STREQ(items.attribute("sz").value(), "2");
    EXPECT_STREQ(items.child("e0").attribute("class_name").value(), "PointItem");
    // The second item is a plain `Item`, which is not registered.
    EXPECT_STREQ(items.child("e1").attribute("class_name").value(), "");
    EXPECT_STREQ(e.child("mCurve").attribute("class_name").value(), "");
    EXPECT_STREQ(e.child("mCurve").child("mValues").child("e0").attribute("sz").value(), "2");
    // Member order is element order; a subclass writes its own members first.
    EXPECT_STREQ(e.first_child().name(), "mCount");
    // `BoxItem` writes `mBox`, `mTint` and then the inherited `mId`, so the second child is
    // `mTint`.
    EXPECT_STREQ(e.child("mMain").first_child().next_sibling().name(), "mTint");
}

// Numbers are read as far as they make sense: "12.7" gives 12, "0x10" stops at the x and gives 0,
// and 99999999999 is clamped to the `int` maximum. The texts read as true begin with 1, t, T, y or
// Y, so "on" is false.
TEST_F(XmlArchiveTest, ScalarDecoding)
{
    struct Case
    {
        const char* element;
        const char* attributes;
        // Colours are printed as eight hex digits in the order alpha, red, green, blue. Each
        // channel keeps its low byte: 300 is 256 + 44, giving 2c, and 256 gives 00. 4294967296
        // gives ff rather than 00, as clamping to 2147483647 (0x7fffffff) before taking the byte
        // would.
        const char* expected;
    };
    // The expected value as the reader's result printed back.
    const Case cases[] = {
        {"mCount", "v=\"12.7\"", "12"},        {"mCount", "v=\" 7\"", "7"},
        {"mCount", "v=\"-3\"", "-3"},          {"mCount", "v=\"0x10\"", "0"},
        {"mCount", "v=\"abc\"", "0"},          {"mCount", "", "0"},
        {"mCount", "v=\"99999999999\"", "2147483647"},
        {"mSpeed", "v=\"1e-3\"", "0.001000"},  {"mSpeed", "v=\"1,5\"", "1.000000"},
        {"mSpeed", "v=\"\"", "0.000000"},      {"mSpeed", "v=\"-0.25xyz\"", "-0.250000"},
        {"mLooped", "v=\"1\"", "1"},           {"mLooped", "v=\"true\"", "1"},
        {"mLooped", "v=\"True\"", "1"},        {"mLooped", "v=\"yes\"", "1"},
        {"mLooped", "v=\"Y\"", "1"},           {"mLooped", "v=\"0\"", "0"},
        {"mLooped", "v=\"false\"", "0"},       {"mLooped", "v=\"on\"", "0"},
        {"mLooped", "v=\"\"", "0"},            {"mLooped", "", "0"},
        {"mColor", "a=\"255\"", "ff000000"},   {"mColor", "r=\"300\"", "002c0000"},
        {"mColor", "r=\"256\" g=\"1\"", "00000100"},
        {"mColor", "r=\"-1\" b=\"4294967296\"", "00ff00ff"},
        {"mName", "v=\"caf\xc3\xa9\"", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        std::string text = doc(std::string("<") + c.element + " " + c.attributes + "/>");
        std::unique_ptr<Effect> effect = read(text);
        char buffer[64];
        std::string element = c.element;
        // The element name picks both the member and its print format, so a new element in the
        // table needs its own branch here; otherwise it would be compared with `name`.
        if (element == "mCount")
            std::snprintf(buffer, sizeof(buffer), "%i", effect->count);
        else if (element == "mSpeed")
            std::snprintf(buffer, sizeof(buffer), "%f", effect->speed);
        else if (element == "mLooped")
            std::snprintf(buffer, sizeof(buffer), "%i", effect->looped ? 1 : 0);
        else if (element == "mColor")
            std::snprintf(buffer, sizeof(buffer), "%08x", effect->color.getValue());
        else
            std::snprintf(buffer, sizeof(buffer), "%s", effect->name.c_str());
        EXPECT_EQ(std::string(buffer), c.expected) << text;
    }
}

TEST_F(XmlArchiveTest, MissingValuesTakeTheirDefaults)
{
    std::unique_ptr<Effect> effect = read(doc("<mOrigin x=\"5\"/>"));
    // Every kind but Vector2 is assigned even when absent.
    EXPECT_EQ(effect->count, 0);
    // The constructor set `looped` to true, so false proves that the reader wrote it. The same
    // goes for `area` and `color` below.
    EXPECT_FALSE(effect->looped);
    EXPECT_EQ(effect->area, ZK::Rect());
    EXPECT_EQ(effect->color.getValue(), 0u);
    // A Vector2 whose element exists reads a missing "y" as 0.
    EXPECT_EQ(effect->origin.x, 5.0f);
    EXPECT_EQ(effect->origin.y, 0.0f);
    // A pointer whose element is absent still gets an object of its declared class.
    ASSERT_NE(effect->main, nullptr);
    EXPECT_EQ(typeid(*effect->main), typeid(Item));
    EXPECT_TRUE(effect->items.empty());

    // With no `mOrigin` element at all the vector keeps its constructor values, unlike the case
    // above, where the element exists but lacks "y".
    std::unique_ptr<Effect> untouched = read(doc(""));
    EXPECT_EQ(untouched->origin.x, -1.0f);
    EXPECT_EQ(untouched->origin.y, -2.0f);

    // No "root": every read finds nothing.
    std::unique_ptr<Effect> rootless = read("<other><Effect><mCount v=\"3\"/></Effect></other>");
    // The rule for absent pointers holds for `Effect` itself: `read()` still returns an object,
    // otherwise this would dereference null.
    EXPECT_EQ(rootless->count, 0);
}

// The `sz` attribute sets the length, not the number of children: extra children are ignored, and
// a missing or negative `sz` gives an empty list.
TEST_F(XmlArchiveTest, ListSizesFollowSz)
{
    struct Case
    {
        const char* list;
        size_t size;
    };
    const Case cases[] = {
        {"<mItems sz=\"3\"><e0 class_name=\"PointItem\"><mId v=\"1\"/></e0><e2><mId v=\"3\"/></e2></mItems>", 3},
        {"<mItems sz=\"1\"><e0/><e1/></mItems>", 1},
        {"<mItems><e0/></mItems>", 0},
        {"<mItems sz=\"0\"><e0/></mItems>", 0},
        {"<mItems sz=\"-2\"/>", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Effect> effect = read(doc(c.list));
        EXPECT_EQ(effect->items.size(), c.size) << c.list;
    }
    // Entries are found by their name, e0, e1 and so on, not by position. The first case has no
    // e1, so index 1 is a default `Item`, and e2 still lands at index 2.
    std::unique_ptr<Effect> gap = read(doc(cases[0].list));
    EXPECT_EQ(typeid(*gap->items[0]), typeid(PointItem));
    EXPECT_EQ(typeid(*gap->items[1]), typeid(Item));
    EXPECT_EQ(gap->items[1]->id, 0);
    EXPECT_EQ(gap->items[2]->id, 3);
}

TEST_F(XmlArchiveTest, FirstOfDuplicateElementsIsReadAndOrderDoesNotMatter)
{
    // Members are looked up by name, so the later 5 is never seen, and the swapped elements in `b`
    // read the same.
    std::unique_ptr<Effect> a = read(doc("<mCount v=\"1\"/><mSpeed v=\"2\"/><mCount v=\"5\"/>"));
    std::unique_ptr<Effect> b = read(doc("<mSpeed v=\"2\"/><mCount v=\"1\"/>"));
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(a->speed, b->speed);
}

TEST_F(XmlArchiveTest, UnregisteredTypesWriteAnEmptyClassName)
{
    Item item;
    item.id = 6;
    ZK::XmlOArchive out;
    // `&item` points to the object itself, not to a pointer, so it is written as a value, the way
    // `Effect` writes `mCurve`.
    out & nvp("mThing", &item);
    EXPECT_STREQ(out.getDocument().child("root").child("mThing").attribute("class_name").value(), "");
    EXPECT_STREQ(out.getDocument().child("root").child("mThing").child("mId").attribute("v").value(), "6");
}

// Numbers must not follow the process's numeric locale: under a locale with a
// decimal comma, "0.5" still reads 0.5 and 0.5 still writes "0.500000".
TEST_F(XmlArchiveTest, NumbersIgnoreADecimalCommaLocale)
{
    // Declared first so that both the read and the write below happen while it is in place.
    ZKTest::DecimalCommaLocale german;
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (tools/install-deps.sh generates it)";

    std::unique_ptr<Effect> effect = read(doc("<mSpeed v=\"0.5\"/><mArea left=\"1.25\"/>"));
    EXPECT_EQ(effect->speed, 0.5f);
    EXPECT_EQ(effect->area.left, 1.25f);
    // `main` is null here, so this also writes a graph with a null pointer.
    Effect written;
    written.speed = 0.5f;
    std::string text = write(written);
    // `speed` is the only member of this graph equal to 0.5, so the match can only come from
    // `mSpeed`.
    EXPECT_NE(text.find("v=\"0.500000\""), std::string::npos);
}

// Archives opened by resource id read through the file system.
class XmlArchiveFileTest : public XmlArchiveTest
{
protected:
    void SetUp() override
    {
        XmlArchiveTest::SetUp();
        mFileSystem = std::make_unique<ZK::FileSystem>();
        mRoot.write("fx/spark.xml", doc("<mCount v=\"7\"/>"));
        mFileSystem->setFileLocation("spark_fx", "/fx/spark.xml", "default");
        // Listed in the file system, but no such file is written, unlike "never_listed_fx" below,
        // which has no entry at all.
        mFileSystem->setFileLocation("lost_fx", "/fx/lost.xml", "default");
    }
    // Declared before `mFileSystem`, so it is destroyed after it.
    ZKTest::TempMediaRoot mRoot;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
};

TEST_F(XmlArchiveFileTest, ReadsAResourceAndReportsAMissingOne)
{
    // The last argument decides what a missing file does: true makes it fatal, false leaves an
    // archive that is not loaded and has an empty top node.
    ZK::XmlIArchive archive("spark_fx", "default", true);
    ASSERT_TRUE(archive.isLoaded());
    Effect* effect = nullptr;
    archive & nvp("Effect", &effect);
    EXPECT_EQ(effect->count, 7);
    // The archive created the object and handed it over, so the test must delete it.
    delete effect;

    for (const char* id : {"lost_fx", "never_listed_fx"}) {
        ZK::XmlIArchive missing(id, "default", false);
        EXPECT_FALSE(missing.isLoaded()) << id;
        EXPECT_FALSE(missing.top()) << id;
    }
}

using XmlArchiveFileDeathTest = XmlArchiveFileTest;

TEST_F(XmlArchiveFileDeathTest, MissingResourceIsFatalWhenAskedFor)
{
    // The statement runs in a child process, so the changed answer to fatal errors does not reach
    // the other tests. The child must exit with 255 and print the text to stderr.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZK::XmlIArchive archive("lost_fx", "default", true);
        },
        testing::ExitedWithCode(255), "Failed to open file to load xml_iarchive: lost_fx");
}

using XmlArchiveDeathTest = XmlArchiveTest;

TEST_F(XmlArchiveDeathTest, BadArchivesAreFatalWithAClearText)
{
    struct Case
    {
        std::string text;
        // Used as a regular expression searched for in the child's stderr, so a part of the
        // message is enough.
        const char* message;
    };
    // The two list cases claim far more entries than they hold. Two billion pointers of 8 bytes
    // would take 16 GB, so such a claim has to be refused before the list is sized. The last case
    // shows that the check also covers inner lists.
    const Case cases[] = {
        {"<root><Effect><mItems", "Failed to parse xml"},
        {doc("<mMain class_name=\"Teapot\"/>"), "class_name \"Teapot\" of element \"mMain\" is not a registered class"},
        {doc("<mItems sz=\"1\"><e0 class_name=\"Stranger\"/></mItems>"),
         "class_name \"Stranger\" of element \"e0\" is a class of another kind"},
        {doc("<mItems sz=\"2000000000\"><e0/></mItems>"), "list \"mItems\" claims 2000000000 items but holds 1"},
        {doc("<mCurve><mValues sz=\"1\"><e0 sz=\"100000\"/></mValues></mCurve>"), "list \"e0\" claims 100000"},
    };
    // The result of `read` is dropped because it should never return; if it did, the child would
    // not exit with 255 and the case would fail.
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                read(c.text);
            },
            testing::ExitedWithCode(255), c.message)
            << c.text;
    }
}

} // namespace
