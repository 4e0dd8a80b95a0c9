#pragma once
#include <pugixml.hpp>

#include <cstddef>
#include <string>

namespace ZK {

class Vector2;
struct Rect;
class Color;

// Reads XML content written as nested elements with one value per element:
// under the top element "root", a value is an element whose attribute "v"
// holds it ("v0", "v1" for a pair, "v0" to "v3" for a rectangle, "r", "g",
// "b", "a" for a colour), and a list is a run of children "v0", "v1", ...
// The reader walks the document with a current-element cursor.
class XmlDataReader
{
public:
    // Walks the numbered children "v0", "v1", ... of the element that is
    // current when the iteration begins, making each one current in turn.
    // The run ends at the first missing number. Leaving a loop early puts the
    // element that was current before back.
    class Iterator
    {
    public:
        Iterator(XmlDataReader* reader, int index);
        ~Iterator();
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;

        Iterator& operator++();
        bool operator==(const Iterator& other) const { return mIndex == other.mIndex; }
        bool operator!=(const Iterator& other) const { return mIndex != other.mIndex; }
        int getIndex() const { return mIndex; }

    private:
        XmlDataReader* mReader;
        int mIndex;
        pugi::xml_node mStart;
    };

    XmlDataReader();
    ~XmlDataReader();
    XmlDataReader(const XmlDataReader&) = delete;
    XmlDataReader& operator=(const XmlDataReader&) = delete;

    // Reads and parses the resource; false when it does not exist or has no
    // "root". A malformed document is fatal, and so is a file too large for
    // the engine's buddy allocator.
    bool load(const std::string& resourceId, const std::string& package);
    // The same for a document held in memory (name is used in messages).
    bool loadText(const char* text, size_t size, const std::string& name);

    void openRoot();
    bool openNode(const char* name);
    void closeNode();

    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, -1); }

    bool getString(const char* name, std::string* result) const;
    bool getBool(const char* name, bool* result) const;
    bool getFloat(const char* name, float* result) const;
    bool getInt(const char* name, int* result) const;
    bool getUInt(const char* name, unsigned* result) const;
    bool getVector2(const char* name, Vector2* result) const;
    // "v0" to "v3" are top, left, bottom, right.
    bool getRect(const char* name, Rect* result) const;
    // A missing element gives opaque white; a missing channel reads 0.
    bool getColor(const char* name, Color* result) const;

    pugi::xml_node getCurrentNode() const { return mCurrent; }

private:
    void reset();
    bool parseBuffer(size_t size, const std::string& name);

    pugi::xml_document mDocument;
    pugi::xml_node mCurrent;
    char* mBuffer = nullptr;
    size_t mBufferSize = 0;
};

} // namespace ZK
