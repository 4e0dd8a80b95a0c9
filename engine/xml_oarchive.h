#pragma once
#include "nvp.h"
#include "object_factory.h"
#include "string_utils.h"

#include <pugixml.hpp>

#include <deque>
#include <string>
#include <typeinfo>
#include <vector>

namespace ZK {

class Vector2;
struct Rect;
class Color;

// Writes an object tree as the XML that XmlIArchive reads: a document with the
// element "root", every member a child element of its owner named after it.
class XmlOArchive
{
public:
    XmlOArchive();
    virtual ~XmlOArchive();

    XmlOArchive(const XmlOArchive&) = delete;
    XmlOArchive& operator=(const XmlOArchive&) = delete;

    bool isSaving() const { return true; }

    XmlOArchive& operator&(const nvp<int>& value);
    XmlOArchive& operator&(const nvp<float>& value);
    XmlOArchive& operator&(const nvp<std::string>& value);
    XmlOArchive& operator&(const nvp<bool>& value);
    XmlOArchive& operator&(const nvp<Vector2>& value);
    XmlOArchive& operator&(const nvp<Rect>& value);
    XmlOArchive& operator&(const nvp<Color>& value);

    // An object member: "class_name" of its run-time class, then its members.
    template <class T>
    XmlOArchive& operator&(const nvp<T>& value)
    {
        T& object = *value.value();
        push(append(value.name()));
        top().append_attribute("class_name") = className(typeid(object)).c_str();
        object.serialize(*this);
        pop();
        return *this;
    }

    // A pointer member is written as the object it points to. A null pointer
    // is written as an empty element, which reads back as a new default object.
    template <class T>
    XmlOArchive& operator&(const nvp<T*>& value)
    {
        T* object = *value.value();
        if (object == nullptr) {
            append(value.name()).append_attribute("class_name") = "";
            return *this;
        }
        return *this & nvp<T>(value.name(), object);
    }

    // A sequence: "sz" and one element per item, "e0", "e1", ...
    template <class X, class A>
    XmlOArchive& operator&(const nvp<std::vector<X, A>>& value)
    {
        std::vector<X, A>& items = *value.value();
        push(append(value.name()));
        top().append_attribute("sz") = formatCount(items.size()).c_str();
        for (size_t i = 0; i < items.size(); ++i)
            *this & nvp<X>(formatString("e%i", static_cast<int>(i)), &items[i]);
        pop();
        return *this;
    }

    const pugi::xml_document& getDocument() const { return mDocument; }
    // The document as text.
    std::string toString() const;

private:
    pugi::xml_node top() const { return mStack.back(); }
    pugi::xml_node append(const std::string& name) { return top().append_child(name.c_str()); }
    void push(pugi::xml_node node) { mStack.push_back(node); }
    void pop();
    static std::string className(const std::type_info& type);
    static std::string formatCount(size_t count);

    pugi::xml_document mDocument;
    std::deque<pugi::xml_node> mStack;
};

} // namespace ZK
