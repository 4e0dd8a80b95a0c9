/*
 * Loads an XML document into a block from the engine's buddy allocator, parses it in place and
 * hands out typed values relative to a current-element cursor. load and loadText differ in how
 * they fill the block; both end in parseBuffer, which puts the cursor on "root". openNode,
 * closeNode and Iterator move that cursor, and the getters look up a child of it by name through
 * readValue. Document, cursor and block belong together, so a node taken from the reader must not
 * be used after the next load.
 */
#include "xml_data_reader.h"

#include "buddy_allocator.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "log_system.h"
#include "color.h"
#include "number_text.h"
#include "rect.h"
#include "vector2.h"
#include "report_assert.h"
#include "string_utils.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace ZK {

namespace {

BuddyAllocator* buddy()
{
    return EngineAllocators::getInstance()->getBuddyAllocator();
}

// pugixml answers a missing attribute with empty text, not null, so the parsers can take the
// result unchecked.
const char* valueOf(pugi::xml_node node, const char* attribute)
{
    return node.attribute(attribute).value();
}

} // namespace

XmlDataReader::XmlDataReader() = default;

XmlDataReader::~XmlDataReader()
{
    reset();
}

void XmlDataReader::reset()
{
    // The document goes before the block: it was parsed in place, so its names and values point
    // into mBuffer.
    mDocument.reset();
    mCurrent = pugi::xml_node();
    if (mBuffer != nullptr) {
        // The allocator is told the size again, so mBufferSize must stay the size that was
        // allocated, even after a short read.
        buddy()->dealloc(mBuffer, static_cast<unsigned>(mBufferSize));
        mBuffer = nullptr;
        mBufferSize = 0;
    }
}

bool XmlDataReader::load(const std::string& resourceId, const std::string& package)
{
    reset();
    std::unique_ptr<File> file(FileSystem::getInstance()->open(resourceId, package));
    if (!file)
        return false;
    int size = file->getSize();
    if (size < 0)
        size = 0;
    mBuffer = static_cast<char*>(buddy()->alloc(static_cast<unsigned>(size)));
    if (mBuffer == nullptr)
        ZK_FATAL("");
    mBufferSize = static_cast<size_t>(size);
    int done = 0;
    // A read may deliver less than asked, so the loop requests the remainder: for 100 bytes, a
    // first read of 60 is followed by a request for 40 at offset 60. Zero or a negative result
    // ends it.
    while (done < size) {
        int got = file->read(mBuffer + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    // A short read leaves the rest of the block zeroed rather than stale.
    if (done < size)
        std::memset(mBuffer + done, 0, static_cast<size_t>(size - done));
    return parseBuffer(mBufferSize, resourceId);
}

bool XmlDataReader::loadText(const char* text, size_t size, const std::string& name)
{
    reset();
    // alloc takes an unsigned size. Without this check a size of 4294967297 would be narrowed to 1
    // and the memcpy would overrun the block.
    if (size > UINT32_MAX)
        ZK_FATAL("");
    mBuffer = static_cast<char*>(buddy()->alloc(static_cast<unsigned>(size)));
    if (mBuffer == nullptr)
        ZK_FATAL("");
    mBufferSize = size;
    // Parsing in place writes into the text, so it works on a copy and the caller's buffer stays
    // unchanged.
    std::memcpy(mBuffer, text, size);
    return parseBuffer(size, name);
}

bool XmlDataReader::parseBuffer(size_t size, const std::string& name)
{
    pugi::xml_parse_result result =
        mDocument.load_buffer_inplace(mBuffer, size, pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        logMessage(formatString("Failed to parse XML file: %s", name.c_str()), 1);
        logMessage(formatString("Error description: %s", result.description()), 1);
        ZK_FATAL("");
    }
    // Without a "root" the cursor is a null node and the load reports false; the getters then find
    // no child and give their defaults.
    mCurrent = mDocument.child("root");
    return static_cast<bool>(mCurrent);
}

void XmlDataReader::openRoot()
{
    mCurrent = mDocument.child("root");
}

bool XmlDataReader::openNode(const char* name)
{
    // On failure the cursor stays where it was, so closeNode belongs only after an openNode that
    // returned true; otherwise it climbs one level too far.
    pugi::xml_node node = mCurrent.child(name);
    if (!node)
        return false;
    mCurrent = node;
    return true;
}

void XmlDataReader::closeNode()
{
    mCurrent = mCurrent.parent();
}

namespace {

// The typed getters' common part: a null result or a missing element gives
// false and the default; otherwise read() fills the result from the element.
template <class T, class Read>
bool readValue(pugi::xml_node current, const char* name, T* result, const T& missing, Read read)
{
    pugi::xml_node node = current.child(name);
    if (result == nullptr || !node) {
        if (result != nullptr)
            *result = missing;
        return false;
    }
    // True means the element exists, not that its attribute does: an element without "v" still
    // gets here and is read from empty text.
    read(node, *result);
    return true;
}

float floatOf(pugi::xml_node node, const char* attribute)
{
    return static_cast<float>(parseDouble(valueOf(node, attribute)));
}

// Keeps the low eight bits of the number, so 300 becomes 44 and -1 becomes 255.
uint8_t byteOf(pugi::xml_node node, const char* attribute)
{
    return static_cast<uint8_t>(parseInt32(valueOf(node, attribute)));
}

} // namespace

bool XmlDataReader::getString(const char* name, std::string* result) const
{
    return readValue(mCurrent, name, result, std::string(),
                     [](pugi::xml_node node, std::string& value) { value = valueOf(node, "v"); });
}

bool XmlDataReader::getBool(const char* name, bool* result) const
{
    return readValue(mCurrent, name, result, false,
                     [](pugi::xml_node node, bool& value) { value = parseBoolText(valueOf(node, "v")); });
}

bool XmlDataReader::getFloat(const char* name, float* result) const
{
    return readValue(mCurrent, name, result, 0.0f,
                     [](pugi::xml_node node, float& value) { value = floatOf(node, "v"); });
}

bool XmlDataReader::getInt(const char* name, int* result) const
{
    return readValue(mCurrent, name, result, 0,
                     [](pugi::xml_node node, int& value) { value = parseInt32(valueOf(node, "v")); });
}

bool XmlDataReader::getUInt(const char* name, unsigned* result) const
{
    // The signed conversion, stored unsigned: text above 2147483647 gives 2147483647.
    return readValue(mCurrent, name, result, 0u, [](pugi::xml_node node, unsigned& value) {
        value = static_cast<unsigned>(parseInt32(valueOf(node, "v")));
    });
}

bool XmlDataReader::getVector2(const char* name, Vector2* result) const
{
    return readValue(mCurrent, name, result, Vector2(0.0f, 0.0f), [](pugi::xml_node node, Vector2& value) {
        value.x = floatOf(node, "v0");
        value.y = floatOf(node, "v1");
    });
}

bool XmlDataReader::getRect(const char* name, Rect* result) const
{
    return readValue(mCurrent, name, result, Rect(), [](pugi::xml_node node, Rect& value) {
        value.top = floatOf(node, "v0");
        value.left = floatOf(node, "v1");
        value.bottom = floatOf(node, "v2");
        value.right = floatOf(node, "v3");
    });
}

bool XmlDataReader::getColor(const char* name, Color* result) const
{
    const Color white(static_cast<uint8_t>(255), static_cast<uint8_t>(255), static_cast<uint8_t>(255),
                      static_cast<uint8_t>(255));
    return readValue(mCurrent, name, result, white, [](pugi::xml_node node, Color& value) {
        value = Color(byteOf(node, "r"), byteOf(node, "g"), byteOf(node, "b"), byteOf(node, "a"));
    });
}

XmlDataReader::Iterator::Iterator(XmlDataReader* reader, int index)
    : mReader(reader)
    , mIndex(index)
    , mStart(reader->mCurrent)
{
    // A negative index is the end marker; it must leave the reader's cursor alone, because end()
    // is built while begin()'s iterator has already moved it.
    if (mIndex < 0)
        return;
    pugi::xml_node item = mStart.child(formatString("v%i", mIndex).c_str());
    if (item)
        mReader->mCurrent = item;
    else
        mIndex = -1;
}

XmlDataReader::Iterator::~Iterator()
{
    // Only an iterator stopped midway has something to restore. One that ran to the end has index
    // -1 and has already put the list element back.
    if (mIndex >= 0)
        mReader->mCurrent = mStart;
}

XmlDataReader::Iterator& XmlDataReader::Iterator::operator++()
{
    if (mIndex < 0)
        return *this;
    ++mIndex;
    // The list is found as the parent of the cursor, so a loop body must close each node it opens
    // before the next step. With children "v0" and "v1", the second step looks for "v2", finds
    // none, returns the cursor to the list and sets the index to -1, which equals end().
    pugi::xml_node parent = mReader->mCurrent.parent();
    pugi::xml_node item = parent.child(formatString("v%i", mIndex).c_str());
    if (item) {
        mReader->mCurrent = item;
    } else {
        mReader->mCurrent = parent;
        mIndex = -1;
    }
    return *this;
}

} // namespace ZK
