/*
 * Builds scene trees in memory and turns them into text. The attribute helpers start from a full
 * list of defaults and replace single values by name, the object builders wrap such lists into
 * objects, and writeScene walks the finished tree and writes it as XML. commentedScene works on
 * that text and relies on its exact first line. Separately, a list of sprite tables is written as
 * Lua or as XML. No state is kept between calls: the helpers return new values and leave the
 * caller's own untouched.
 */
#include "scene_document.h"

#include <algorithm>
#include <sstream>

namespace ZKScene {

namespace {

// Goes character by character, so the ampersand of an entity just written is not escaped again:
// "a<b&c" becomes "a&lt;b&amp;c".
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Values are escaped but names are written as they are, so a name must already be a valid XML
// attribute name.
void writeAttributes(std::ostringstream& out, const XmlAttributes& attributes)
{
    for (const auto& [name, value] : attributes)
        out << ' ' << name << "=\"" << escape(value) << '"';
}

// Calls itself for the children, so the nesting of the tree becomes the nesting of the elements.
void writeObject(std::ostringstream& out, const SceneObject& object, int depth)
{
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    out << pad << '<' << object.element << " type=\"" << escape(object.type) << "\" name=\"" << escape(object.name)
        << "\" filename=\"" << escape(object.filename) << "\" tablename=\"" << escape(object.tablename) << "\">\n";
    // The flag decides this, not the list: an empty list still gives a bare element.
    if (object.withParameters) {
        out << pad << "  <Parameters";
        writeAttributes(out, object.parameters);
        out << "/>\n";
    }
    out << pad << "  <frames loop=\"" << (object.loop ? 1 : 0) << "\">\n";
    for (const SceneObject::Frame& frame : object.frames) {
        out << pad << "    <frame StartFrame=\"" << frame.start << "\">\n";
        out << pad << "      <Attributes";
        writeAttributes(out, frame.attributes);
        out << "/>\n" << pad << "    </frame>\n";
    }
    out << pad << "  </frames>\n";
    // Children go two levels deeper because the Childs element takes the level between: an object
    // at depth 1 is indented by 2 spaces, its Childs by 4 and each child by 6.
    if (!object.children.empty()) {
        out << pad << "  <Childs>\n";
        for (const SceneObject& child : object.children)
            writeObject(out, child, depth + 2);
        out << pad << "  </Childs>\n";
    }
    // Markers are XML already, so they go in unescaped; escaping would turn their tags into plain
    // text.
    if (!object.markers.empty())
        out << pad << "  <markers>" << object.markers << "</markers>\n";
    if (!object.activationFrames.empty()) {
        out << pad << "  <Activationframes>\n";
        for (int frame : object.activationFrames)
            out << pad << "    <Attribute startFrame=\"" << frame << "\"/>\n";
        out << pad << "  </Activationframes>\n";
    }
    out << pad << "</" << object.element << ">\n";
}

} // namespace

std::string sceneNumber(float v)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a point and adds no digit grouping, whatever the
    // program's locale is. The stream's default precision gives six significant digits: 400/440
    // becomes "0.909091" and 1.0 becomes "1".
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

std::string layoutDash(int v)
{
    // The first dash is a separator and the second the sign, so zero gives "-0".
    return v < 0 ? "--" + std::to_string(-v) : "-" + std::to_string(v);
}

XmlAttributes placedAt(float x, float y, float z)
{
    // Z is in the default list already, so it is overwritten in its place and the attribute order
    // stays the same.
    return withAttribute(visibleParameters(x, y), "Z", sceneNumber(z));
}

XmlAttributes scaledBy(XmlAttributes base, float sx, float sy)
{
    // The scale is set, not multiplied: a base with scaleX 2 scaled by 0.75 ends at 0.75, not 1.5.
    return withAttribute(withAttribute(std::move(base), "scaleX", sceneNumber(sx)), "scaleY", sceneNumber(sy));
}

XmlAttributes scaledAndFaded(XmlAttributes base, float scale, float alpha)
{
    return withAttribute(scaledBy(std::move(base), scale, scale), "A", sceneNumber(alpha));
}

SceneObject nodeObject(const std::string& name, XmlAttributes parameters, std::vector<SceneObject> children)
{
    SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = std::move(parameters);
    o.children = std::move(children);
    return o;
}

SceneObject tableSpriteObject(const std::string& name, const std::string& table, const std::string& sprite,
                              XmlAttributes parameters, std::vector<SceneObject> children)
{
    SceneObject o;
    o.type = "Sprite";
    o.name = name;
    o.filename = table + "_sprites";
    o.tablename = sprite;
    o.parameters = std::move(parameters);
    o.children = std::move(children);
    return o;
}

SceneObject boxedTextObject(const std::string& name, const std::string& font, const std::string& content, float x,
                            float y, float w, float h, bool localised, bool wrap)
{
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = font;
    XmlAttributes p = placedAt(x, y, 1.0f);
    // Keys the defaults lack are appended in this order. HAlign 1 is the centred setting that
    // leftAligned changes to 0.
    for (const auto& [key, value] : XmlAttributes{{"Text", content},
                                                  {"WordWrap", wrap ? "1" : "0"},
                                                  {"Clipping", "0"},
                                                  {"LocaleEnable", localised ? "1" : "0"},
                                                  {"PixelPrec", "1"},
                                                  {"XCoeff", "0"},
                                                  {"YCoeff", "0"},
                                                  {"HAlign", "1"},
                                                  {"VAlign", "1"},
                                                  {"TextAreaX", sceneNumber(w)},
                                                  {"TextAreaY", sceneNumber(h)}})
        p = withAttribute(p, key, value);
    o.parameters = std::move(p);
    return o;
}

SceneObject leftAligned(SceneObject text)
{
    text.parameters = withAttribute(text.parameters, "HAlign", "0");
    // Each key carries its own attribute list, so changing the parameters alone would leave the
    // keys centred. Keys added after this call are not covered.
    for (SceneObject::Frame& frame : text.frames)
        frame.attributes = withAttribute(frame.attributes, "HAlign", "0");
    return text;
}

std::string commentedScene(const std::string& comment, const std::string& xml)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // The declaration is cut off by its length without a comparison, so it must match the first
    // line of writeScene byte for byte. The comment is not escaped and must not contain "--",
    // which XML forbids inside comments.
    return declaration + "<!-- " + comment + " (made by tools/scene_maker) -->\n" + xml.substr(declaration.size());
}

XmlAttributes visibleParameters(float x, float y)
{
    return {{"X", sceneNumber(x)}, {"Y", sceneNumber(y)},  {"Z", "0"},           {"angle", "0"},
            {"scaleX", "1"},      {"scaleY", "1"},         {"A", "1"},           {"R", "1"},
            {"G", "1"},           {"B", "1"},              {"PivotPointX", "0"}, {"PivotPointY", "0"},
            {"Enable", "1"},      {"ParallaxEnabled", "1"}};
}

SceneObject textureSpriteObject(const std::string& name, const std::string& texture, float x, float y)
{
    SceneObject o;
    o.type = "Sprite";
    o.name = name;
    o.filename = texture;
    o.tablename = "default";
    o.parameters = visibleParameters(x, y);
    // The key is a copy: a later change to the parameters does not reach it.
    o.frames = {{0, o.parameters}};
    return o;
}

XmlAttributes withAttribute(XmlAttributes base, const std::string& name, const std::string& value)
{
    // Only the first entry of that name is changed, and it keeps its position.
    for (auto& [key, v] : base)
        if (key == name) {
            v = value;
            return base;
        }
    base.emplace_back(name, value);
    return base;
}

XmlAttributes withoutAttribute(XmlAttributes base, const std::string& name)
{
    // Removes every entry of that name and keeps the others in order; a missing name changes
    // nothing.
    base.erase(std::remove_if(base.begin(), base.end(), [&](const auto& a) { return a.first == name; }),
               base.end());
    return base;
}

std::string writeScene(const std::vector<SceneObject>& objects, const std::string& sceneMarkers)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Scene>\n";
    // Objects start at depth 1, inside Scene, and are written in the order of the list.
    for (const SceneObject& object : objects)
        writeObject(out, object, 1);
    if (!sceneMarkers.empty())
        out << "  <markers>" << sceneMarkers << "</markers>\n";
    out << "</Scene>\n";
    return out.str();
}

std::string spriteDescriptionLua(const std::vector<SpriteTable>& tables)
{
    std::ostringstream out;
    // Rectangles are streamed directly here, not through sceneNumber, so the stream itself needs
    // the classic locale: a decimal comma would split one Lua number into two.
    out.imbue(std::locale::classic());
    for (const SpriteTable& t : tables) {
        // Name and image are written unescaped, so the image must hold no quote or backslash and
        // the name must be a valid Lua identifier.
        out << t.name << " = { Image0 = \"" << t.image << "\", SrcRect0 = {" << t.srcRect[0] << ", " << t.srcRect[1]
            << ", " << t.srcRect[2] << ", " << t.srcRect[3] << "}";
        if (!t.frames.empty()) {
            out << ", Animation = { Frames = {";
            // Each frame needs at least four values, as the indexes are not checked. The comma
            // after the last frame is allowed in a Lua table.
            for (const auto& f : t.frames)
                out << " { duration = 0.1, SrcRect0 = {" << f[0] << ", " << f[1] << ", " << f[2] << ", " << f[3]
                    << "} },";
            out << " } }";
        }
        out << " }\n";
    }
    return out.str();
}

std::string spriteDescriptionXml(const std::vector<SpriteTable>& tables)
{
    // Rectangles are written top, left, bottom, right.
    auto rect = [](const float* r) {
        // The source order is left, top, right, bottom, so {1, 2, 3, 4} gives v0=2, v1=1, v2=4,
        // v3=3.
        return "v0=\"" + sceneNumber(r[1]) + "\" v1=\"" + sceneNumber(r[0]) + "\" v2=\"" + sceneNumber(r[3]) +
               "\" v3=\"" + sceneNumber(r[2]) + "\"";
    };
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    for (const SpriteTable& t : tables) {
        // The table's name becomes an element name here, so it must be valid as one.
        out << "  <" << t.name << "><Image0 v=\"" << escape(t.image) << "\"/><SrcRect0 " << rect(t.srcRect) << "/>";
        if (!t.frames.empty()) {
            out << "<Animation><Frames>";
            // Frames are numbered from zero through their element names: v0, v1 and so on.
            for (size_t i = 0; i < t.frames.size(); ++i)
                out << "<v" << i << "><duration v=\"0.1\"/><SrcRect0 " << rect(t.frames[i].data()) << "/></v" << i
                    << ">";
            out << "</Frames></Animation>";
        }
        out << "</" << t.name << ">\n";
    }
    out << "</root>\n";
    return out.str();
}

} // namespace ZKScene
