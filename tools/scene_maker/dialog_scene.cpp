#include "dialog_scene.h"

#include <algorithm>

namespace ZKScene {

namespace {

// A part on the dialog at depth z: a node without keys, placed by the
// anchors, holding the part's look. The look keeps its keys (at least one,
// its own parameters), the pose a stopped scene takes.
SceneObject placed(const DialogPart& part, int z)
{
    SceneObject look = part.look;
    if (look.frames.empty())
        look.frames = {{0, look.parameters}};
    SceneObject place;
    place.type = "Node";
    place.name = dialogPlaceName(look.name);
    place.parameters = withAttribute(visibleParameters(0.0f, 0.0f), "Z", std::to_string(z));
    if (!part.landscape.empty())
        place.markers += markerElement("#hor:" + part.landscape);
    if (!part.portrait.empty())
        place.markers += markerElement("#ver:" + part.portrait);
    place.children = {look};
    return place;
}

} // namespace

std::string dialogPlaceName(const std::string& part)
{
    return part + "_place";
}

std::string markerElement(const std::string& name, const std::vector<MarkerPlay>& tracks)
{
    std::string out = "<m name=\"" + name + "\">";
    for (const MarkerPlay& t : tracks) {
        out += "<playList name=\"" + t.node + "\" from=\"" + std::to_string(t.from) + "\" to=\"" +
               std::to_string(t.to) + "\"";
        if (t.recursive)
            out += " recursive=\"1\"";
        out += "/>";
    }
    return out + "</m>";
}

std::string dialogSceneXml(const DialogScene& scene, const std::string& comment)
{
    const int fade = std::max(1, scene.fadeFrames);
    const XmlAttributes opaque = visibleParameters(0.0f, 0.0f);
    const XmlAttributes clear = withAttribute(opaque, "A", "0");

    SceneObject group;
    group.type = "Node";
    group.name = kDialogGroup;
    group.parameters = clear;
    // In: frames 0..fade; out: fade + 1..2 * fade + 1.
    group.frames = {{0, clear}, {fade, opaque}, {fade + 1, opaque}, {2 * fade + 1, clear}};
    group.children.push_back(placed(scene.panel, 0));
    for (const DialogPart& text : scene.texts)
        group.children.push_back(placed(text, 1));
    for (const DialogPart& button : scene.buttons)
        group.children.push_back(placed(button, 2));

    std::string markers;
    if (scene.withInit)
        markers += markerElement("init", {{kDialogGroup, 0, 0}});
    markers += markerElement("show", {{kDialogGroup, 0, fade}});
    markers += markerElement("hide", {{kDialogGroup, fade + 1, 2 * fade + 1}});

    std::string xml = writeScene({group}, markers);
    if (comment.empty())
        return xml;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    return declaration + "<!-- " + comment + " (made by tools/scene_maker) -->\n" + xml.substr(declaration.size());
}

namespace {

// The "onIdle" state of a widget: opaque at once. The layout loader gives
// every widget an "onHide" that clears it; without this it would stay clear
// once shown again, and a scene widget draws its scene as clear as itself.
std::string idleState(const std::string& target, const std::string& indent)
{
    return indent + "states = { { id = \"onIdle\", propertyChanges = {\n" + indent + "  { target = \"" + target +
           "\", property = \"transparency\", duration = 0, value = 1 } } } },\n";
}

} // namespace

std::string dialogLayoutLua(const std::string& table, const std::string& sceneId, const DialogScene& scene)
{
    std::string out = "-- The dialog \"" + table + "\": the scene \"" + sceneId + "\" and its buttons\n";
    out += "-- (made by tools/scene_maker).\n";
    out += table + " = {\n";
    out += "  id = \"" + table + "\",\n";
    out += "  class = \"UIWidget\",\n";
    out += idleState(table, "  ");
    out += "  childs = {\n";
    out += "    { id = \"gui\", class = \"UISceneNode\", scene = \"" + sceneId + "\",\n";
    out += idleState("gui", "      ");
    out += "      childs = {\n";
    // Each button is hit on its place node (whose scale the scene widget
    // sets), which holds the button's look.
    for (const DialogPart& button : scene.buttons) {
        const std::string& name = button.look.name;
        out += "        { id = \"" + name + "\", class = \"UIButton\", childs = {\n";
        out += "          { id = \"" + name + "Look\", class = \"UISceneNode\", scene = \"@parent" + sceneId + "/" +
               kDialogGroup + "/" + dialogPlaceName(name) + "\",\n";
        out += idleState(name + "Look", "            ");
        out += "          },\n";
        out += "        } },\n";
    }
    out += "      } },\n";
    out += "  },\n";
    out += "}\n";
    return out;
}

} // namespace ZKScene
