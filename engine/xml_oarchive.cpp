/*
 * Builds an XML document in memory from named members and returns it as text. The constructor
 * makes "root" the bottom of a stack of open elements; each operator here appends an element for
 * its member and stores the value in attributes. The element and attribute names are the ones
 * XmlIArchive looks up, so a change to either side must be made on both.
 */
#include "xml_oarchive.h"

#include "color.h"
#include "number_text.h"
#include "rect.h"
#include "vector2.h"

#include <sstream>

namespace ZK {

XmlOArchive::XmlOArchive()
{
    mStack.push_back(mDocument.append_child("root"));
}

XmlOArchive::~XmlOArchive() = default;

void XmlOArchive::pop()
{
    // "root" stays on the stack.
    if (mStack.size() > 1)
        mStack.pop_back();
}

// The text of type.name() depends on the compiler, so the ObjectFactory is asked for the class
// name it holds under that key.
std::string XmlOArchive::className(const std::type_info& type)
{
    return ObjectFactory::getInstance()->getClassName(type.name());
}

std::string XmlOArchive::formatCount(size_t count)
{
    return formatInt(static_cast<long long>(count));
}

// Saves the whole document, whatever the stack's depth, with pugixml's default indentation and XML
// declaration. The archive is not changed, so more members may follow.
std::string XmlOArchive::toString() const
{
    std::ostringstream out;
    mDocument.save(out);
    return out.str();
}

XmlOArchive& XmlOArchive::operator&(const nvp<int>& value)
{
    // The formatted string is a temporary; pugixml copies the characters before it is destroyed at
    // the end of the statement.
    append(value.name()).append_attribute("v") = formatInt(*value.value()).c_str();
    return *this;
}

XmlOArchive& XmlOArchive::operator&(const nvp<float>& value)
{
    append(value.name()).append_attribute("v") = formatFloat(*value.value()).c_str();
    return *this;
}

XmlOArchive& XmlOArchive::operator&(const nvp<std::string>& value)
{
    // The text is taken up to its first null character, and pugixml escapes markup characters such
    // as "<" when saving.
    append(value.name()).append_attribute("v") = value.value()->c_str();
    return *this;
}

XmlOArchive& XmlOArchive::operator&(const nvp<bool>& value)
{
    append(value.name()).append_attribute("v") = *value.value() ? "true" : "false";
    return *this;
}

XmlOArchive& XmlOArchive::operator&(const nvp<Vector2>& value)
{
    pugi::xml_node element = append(value.name());
    element.append_attribute("x") = formatFloat(value.value()->x).c_str();
    element.append_attribute("y") = formatFloat(value.value()->y).c_str();
    return *this;
}

XmlOArchive& XmlOArchive::operator&(const nvp<Rect>& value)
{
    pugi::xml_node element = append(value.name());
    const Rect& rect = *value.value();
    // Sides are stored by name, so their order does not matter to XmlIArchive, unlike the numbered
    // "v0" to "v3" of XmlDataReader.
    element.append_attribute("left") = formatFloat(rect.left).c_str();
    element.append_attribute("top") = formatFloat(rect.top).c_str();
    element.append_attribute("right") = formatFloat(rect.right).c_str();
    element.append_attribute("bottom") = formatFloat(rect.bottom).c_str();
    return *this;
}

XmlOArchive& XmlOArchive::operator&(const nvp<Color>& value)
{
    pugi::xml_node element = append(value.name());
    const Color& color = *value.value();
    element.append_attribute("r") = formatInt(color.getRed()).c_str();
    element.append_attribute("g") = formatInt(color.getGreen()).c_str();
    element.append_attribute("b") = formatInt(color.getBlue()).c_str();
    // Alpha is taken in its byte form because the reader parses it as an integer, like the other
    // channels.
    element.append_attribute("a") = formatInt(color.getAlphaByte()).c_str();
    return *this;
}

} // namespace ZK
