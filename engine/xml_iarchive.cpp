/*
 * Reads members from an XML document by looking up a child element named after each one. A stack
 * holds the elements being read: loading pushes "root", and the object and list operators push a
 * child, read its members through the operators here and pop it. Absent elements are pushed as
 * null nodes too, which keeps pushes and pops paired and lets nested reads fall through to empty
 * text.
 */
#include "xml_iarchive.h"

#include "file_system.h"
#include "log_system.h"
#include "color.h"
#include "number_text.h"
#include "rect.h"
#include "vector2.h"

#include <cstdint>
#include <memory>

namespace ZK {

namespace {

// A list may name items whose elements are absent (they read as missing
// values), but no more than this many beyond the elements it holds: a damaged
// "sz" must not make the reader create billions of objects.
constexpr int kMaxAbsentListItems = 64;

} // namespace

XmlIArchive::XmlIArchive(const std::string& resourceId, const std::string& package, bool fatalIfMissing)
    : mName(resourceId)
{
    std::unique_ptr<File> file(FileSystem::getInstance()->open(resourceId, package));
    // The size is used only when text was read, so the -1 for a missing file never reaches
    // loadText.
    const int size = file ? file->getSize() : -1;
    std::unique_ptr<char[]> text(file ? readWholeFile(file.get()) : nullptr);
    if (!text) {
        std::string message = formatString("Failed to open file to load xml_iarchive: %s", resourceId.c_str());
        logMessage(message, 1);
        if (fatalIfMissing)
            ZK_FATAL(message);
        // The stack stays empty here, so top gives a null node and later reads behave as if their
        // elements were absent.
        return;
    }
    loadText(text.get(), static_cast<size_t>(size));
}

XmlIArchive::XmlIArchive(const char* text, size_t size, const std::string& name)
    : mName(name)
{
    loadText(text, size);
}

XmlIArchive::~XmlIArchive() = default;

void XmlIArchive::loadText(const char* text, size_t size)
{
    mLoaded = true;
    // load_buffer makes its own copy, so the caller may free the text as soon as the constructor
    // returns.
    pugi::xml_parse_result result = mDocument.load_buffer(text, size, pugi::parse_default, pugi::encoding_auto);
    if (!result)
        ZK_FATAL("Failed to parse xml");
    // A document without "root" pushes a null node and still counts as loaded.
    mStack.push_back(mDocument.child("root"));
}

pugi::xml_node XmlIArchive::top() const
{
    return mStack.empty() ? pugi::xml_node() : mStack.back();
}

pugi::xml_node XmlIArchive::child(const std::string& name) const
{
    return top().child(name.c_str());
}

void XmlIArchive::pop()
{
    if (!mStack.empty())
        mStack.pop_back();
}

namespace {

// Counts element children whatever their names, leaving out text and other node types.
int elementCount(pugi::xml_node list)
{
    int present = 0;
    for (pugi::xml_node item = list.first_child(); item; item = item.next_sibling()) {
        if (item.type() == pugi::node_element)
            ++present;
    }
    return present;
}

} // namespace

bool XmlIArchive::claimsTooManyItems(pugi::xml_node list)
{
    int count = parseInt32(list.attribute("sz").value());
    // With 3 elements present, an "sz" of 67 is accepted and 68 is not. The sum is made in 64 bits
    // so that it cannot overflow. Zero and negative counts pass, as they create no items.
    return count > 0 && static_cast<int64_t>(count) > static_cast<int64_t>(elementCount(list)) + kMaxAbsentListItems;
}

// Reads from the top of the stack, so the list's element must be pushed first; name serves the
// message only. The count may be zero or negative, which the caller's loop treats as an empty
// list.
int XmlIArchive::readListSize(const std::string& name) const
{
    pugi::xml_node list = top();
    int count = parseInt32(list.attribute("sz").value());
    if (claimsTooManyItems(list)) {
        ZK_FATAL(formatString("xml_iarchive %s: list \"%s\" claims %i items but holds %i elements",
                              mName.c_str(), name.c_str(), count, elementCount(list)));
    }
    return count;
}

// Must not return: the pointer operator goes on to store the object and read into it without
// another check.
void XmlIArchive::failClass(const std::string& className, const std::string& element, const char* reason) const
{
    ZK_FATAL(formatString("xml_iarchive %s: class_name \"%s\" of element \"%s\" %s", mName.c_str(),
                          className.c_str(), element.c_str(), reason));
}

XmlIArchive& XmlIArchive::operator&(const nvp<int>& value)
{
    *value.value() = parseInt32(child(value.name()).attribute("v").value());
    return *this;
}

XmlIArchive& XmlIArchive::operator&(const nvp<float>& value)
{
    *value.value() = static_cast<float>(parseDouble(child(value.name()).attribute("v").value()));
    return *this;
}

XmlIArchive& XmlIArchive::operator&(const nvp<std::string>& value)
{
    *value.value() = child(value.name()).attribute("v").value();
    return *this;
}

XmlIArchive& XmlIArchive::operator&(const nvp<bool>& value)
{
    *value.value() = parseBoolText(child(value.name()).attribute("v").value());
    return *this;
}

XmlIArchive& XmlIArchive::operator&(const nvp<Vector2>& value)
{
    pugi::xml_node element = child(value.name());
    // An absent element leaves the vector as it was, unlike the other operators here, which
    // overwrite their target. A present element with one attribute missing still sets both
    // coordinates.
    if (element) {
        value.value()->x = static_cast<float>(parseDouble(element.attribute("x").value()));
        value.value()->y = static_cast<float>(parseDouble(element.attribute("y").value()));
    }
    return *this;
}

XmlIArchive& XmlIArchive::operator&(const nvp<Rect>& value)
{
    pugi::xml_node element = child(value.name());
    Rect& rect = *value.value();
    rect.left = static_cast<float>(parseDouble(element.attribute("left").value()));
    rect.top = static_cast<float>(parseDouble(element.attribute("top").value()));
    rect.right = static_cast<float>(parseDouble(element.attribute("right").value()));
    rect.bottom = static_cast<float>(parseDouble(element.attribute("bottom").value()));
    return *this;
}

// Each channel keeps the low eight bits of its number, so 256 reads as 0. An absent element is
// read as four empty channels, not as the opaque white that XmlDataReader::getColor gives.
XmlIArchive& XmlIArchive::operator&(const nvp<Color>& value)
{
    pugi::xml_node element = child(value.name());
    *value.value() = Color(static_cast<uint8_t>(parseUInt32(element.attribute("r").value())),
                           static_cast<uint8_t>(parseUInt32(element.attribute("g").value())),
                           static_cast<uint8_t>(parseUInt32(element.attribute("b").value())),
                           static_cast<uint8_t>(parseUInt32(element.attribute("a").value())));
    return *this;
}

} // namespace ZK
