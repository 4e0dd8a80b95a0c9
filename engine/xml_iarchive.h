#pragma once
#include "nvp.h"
#include "object_factory.h"
#include "string_utils.h"

#include <pugixml.hpp>

#include <deque>
#include <string>
#include <type_traits>
#include <vector>

namespace ZK {

class Vector2;
struct Rect;
class Color;

// Reads an object tree from an XML document: every member is a child element
// of its owner's element, named after the member. Scalars are attributes
// ("v"; "x"/"y"; "left"/"top"/"right"/"bottom"; "r"/"g"/"b"/"a"), objects
// have child elements per member, pointers carry "class_name" to pick the
// class through the ObjectFactory, sequences carry "sz" and items "e0", "e1", ...
// Missing elements and attributes read as defaults; nothing is reported.
class XmlIArchive
{
public:
    // Opens the resource through the file system. A missing file is fatal when
    // fatalIfMissing is set, otherwise the archive stays not loaded.
    XmlIArchive(const std::string& resourceId, const std::string& package, bool fatalIfMissing);
    // An archive over a document held in memory (name is used in messages).
    XmlIArchive(const char* text, size_t size, const std::string& name);
    virtual ~XmlIArchive();

    XmlIArchive(const XmlIArchive&) = delete;
    XmlIArchive& operator=(const XmlIArchive&) = delete;

    bool isLoaded() const { return mLoaded; }
    // Reading: serialize operations that must start from an empty object ask this.
    bool isSaving() const { return false; }
    const std::string& getName() const { return mName; }

    XmlIArchive& operator&(const nvp<int>& value);
    XmlIArchive& operator&(const nvp<float>& value);
    XmlIArchive& operator&(const nvp<std::string>& value);
    XmlIArchive& operator&(const nvp<bool>& value);
    XmlIArchive& operator&(const nvp<Vector2>& value);
    XmlIArchive& operator&(const nvp<Rect>& value);
    XmlIArchive& operator&(const nvp<Color>& value);

    // An object member: its serialize(XmlIArchive&) reads it from the element.
    template <class T>
    XmlIArchive& operator&(const nvp<T>& value)
    {
        push(child(value.name()));
        value.value()->serialize(*this);
        pop();
        return *this;
    }

    // A pointer member: a new object of the class named by "class_name" (the
    // declared class when empty), then read as an object member.
    template <class T>
    XmlIArchive& operator&(const nvp<T*>& value)
    {
        std::string className = child(value.name()).attribute("class_name").value();
        T* object = nullptr;
        if (className.empty()) {
            if constexpr (std::is_abstract_v<T>)
                failClass(className, value.name(), "names no class for an abstract member");
            else
                object = ZK_NEW T();
        } else {
            ObjectFactory* factory = ObjectFactory::getInstance();
            if (!factory->hasCreator(className))
                failClass(className, value.name(), "is not a registered class");
            object = factory->create<T>(className);
            if (object == nullptr)
                failClass(className, value.name(), "is a class of another kind than this member");
        }
        *value.value() = object;
        return *this & nvp<T>(value.name(), object);
    }

    // A sequence: "sz" items named "e0", "e1", ...; items whose element is
    // missing read as missing values.
    template <class X, class A>
    XmlIArchive& operator&(const nvp<std::vector<X, A>>& value)
    {
        push(child(value.name()));
        std::vector<X, A>& items = *value.value();
        items.clear();
        int count = readListSize(value.name());
        items.reserve(count > 0 ? static_cast<size_t>(count) : 0);
        for (int i = 0; i < count; ++i) {
            X item{};
            *this & nvp<X>(formatString("e%i", i), &item);
            items.push_back(std::move(item));
        }
        pop();
        return *this;
    }

    // The element whose children are being read (null when absent).
    pugi::xml_node top() const;

    // Whether a list element's "sz" names more items than the reader accepts:
    // items whose elements are absent read as missing values, but no more
    // than 64 beyond the elements the list holds (reading it is fatal).
    static bool claimsTooManyItems(pugi::xml_node list);

private:
    void loadText(const char* text, size_t size);
    pugi::xml_node child(const std::string& name) const;
    void push(pugi::xml_node node) { mStack.push_back(node); }
    void pop();
    int readListSize(const std::string& name) const;
    [[noreturn]] void failClass(const std::string& className, const std::string& element, const char* reason) const;

    pugi::xml_document mDocument;
    std::deque<pugi::xml_node> mStack;
    bool mLoaded = false;
    std::string mName;
};

} // namespace ZK
