#include "dialog_scene.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <tuple>

namespace ZKScene {

SceneObject backingOf(const SceneObject& picture)
{
    SceneObject backing = picture;
    backing.name = picture.name + "_backing";
    backing.children.clear();
    return backing;
}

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

// The panel's place: the panel, and under it an identical backing copy
// ("<name>_backing", without the panel's children). The tree's colour
// products leave each layer a little short of opaque, so one layer lets what
// lies under a dialog show through its body; two leave too little to see.
SceneObject placedPanel(const DialogPart& panel)
{
    SceneObject place = placed(panel, 0);
    place.children.insert(place.children.begin(), backingOf(place.children.front()));
    return place;
}

// A localised text of "font2_fnt" centred in a box of w x h at (0, 0).
SceneObject localisedText(const std::string& name, const std::string& key, float w, float h)
{
    return boxedTextObject(name, "font2_fnt", key, 0.0f, 0.0f, w, h, true);
}

SceneObject tableSprite(const std::string& name, const std::string& table, const std::string& sprite, float scale)
{
    return tableSpriteObject(name, table, sprite, scaledBy(visibleParameters(0.0f, 0.0f), scale, scale));
}

} // namespace

DialogPart dialogSprite(const std::string& name, const std::string& table, const std::string& sprite,
                        const std::string& landscape, const std::string& portrait, float scale)
{
    return {tableSprite(name, table, sprite, scale), landscape, portrait};
}

DialogPart dialogText(const std::string& name, const std::string& textKey, float w, float h,
                      const std::string& landscape, const std::string& portrait)
{
    return {localisedText(name, textKey, w, h), landscape, portrait};
}

DialogPart dialogButton(const std::string& name, const std::string& table, const std::string& sprite,
                        const std::string& captionKey, float w, float h, const std::string& landscape,
                        const std::string& portrait)
{
    SceneObject button = tableSprite(name, table, sprite, 1.0f);
    button.children = {localisedText(name + "Caption", captionKey, w, h)};
    return {button, landscape, portrait};
}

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
    // In: frames 0..fade, out: fade + 2..2 * fade + 2. Each marker ends one
    // frame past its fade, on a key of its own: keys are joined by curves,
    // and only on a key is the group exactly opaque or clear.
    group.frames = {{0, clear},
                    {fade, opaque},
                    {fade + 1, opaque},
                    {fade + 2, opaque},
                    {2 * fade + 2, clear},
                    {2 * fade + 3, clear}};
    group.children.push_back(placedPanel(scene.panel));
    for (const DialogPart& text : scene.texts)
        group.children.push_back(placed(text, 1));
    for (const DialogPart& button : scene.buttons)
        group.children.push_back(placed(button, 2));

    std::string markers;
    if (scene.withInit)
        markers += markerElement("init", {{kDialogGroup, 0, 0}});
    markers += markerElement("show", {{kDialogGroup, 0, fade + 1}});
    markers += markerElement("hide", {{kDialogGroup, fade + 2, 2 * fade + 3}});

    std::string xml = writeScene({group}, markers);
    return comment.empty() ? xml : commentedScene(comment, xml);
}

// The "onIdle" state of a widget: opaque at once. The layout loader gives
// every widget an "onHide" that clears it; without this it would stay clear
// once shown again, and a scene widget draws its scene as clear as itself.
std::string layoutIdleState(const std::string& target, const std::string& indent)
{
    return indent + "states = { { id = \"onIdle\", propertyChanges = {\n" + indent + "  { target = \"" + target +
           "\", property = \"transparency\", duration = 0, value = 1 } } } },\n";
}

std::string dialogLayoutLua(const std::string& table, const std::string& sceneId, const DialogScene& scene)
{
    std::string out = "-- The dialog \"" + table + "\": the scene \"" + sceneId + "\" and its buttons\n";
    out += "-- (made by tools/scene_maker).\n";
    out += table + " = {\n";
    out += "  id = \"" + table + "\",\n";
    out += "  class = \"UIWidget\",\n";
    out += layoutIdleState(table, "  ");
    out += "  childs = {\n";
    out += "    { id = \"gui\", class = \"UISceneNode\", scene = \"" + sceneId + "\",\n";
    out += layoutIdleState("gui", "      ");
    out += "      childs = {\n";
    // Each button is hit on its place node (whose scale the scene widget
    // sets), which holds the button's look.
    for (const DialogPart& button : scene.buttons) {
        const std::string& name = button.look.name;
        out += "        { id = \"" + name + "\", class = \"UIButton\", childs = {\n";
        out += "          { id = \"" + name + "Look\", class = \"UISceneNode\", scene = \"@parent" + sceneId + "/" +
               kDialogGroup + "/" + dialogPlaceName(name) + "\",\n";
        out += layoutIdleState(name + "Look", "            ");
        out += "          },\n";
        out += "        } },\n";
    }
    out += "      } },\n";
    out += "  },\n";
    out += "}\n";
    return out;
}

namespace {

// A friends' panel: its picture (the small panel stretched to w x h) below
// the title, and the list of rows of `size` ("#mask" the unseen area they
// scroll in, "#list" their strip).
SceneObject friendsPanel(const std::string& name, const std::string& titleName, const std::string& listName, float w,
                         float h, float listW, float listH)
{
    constexpr float kSmallPanelW = 240.0f;
    constexpr float kSmallPanelH = 200.0f;
    constexpr float kTitleTop = 8.0f;
    SceneObject picture = tableSpriteObject(name + "_panel", "ui", "s_level_dialog_small_panel",
                                            scaledBy(placedAt(0, -kTitleTop, -1.0f), w / kSmallPanelW, h / kSmallPanelH));
    SceneObject title = boxedTextObject(titleName, "font2_fnt", "FRIENDS_RESULTS", 0, kTitleTop, w, 24, true);
    // The panel's body is as opaque as a dialog's: a backing copy under it.
    title.children = {backingOf(picture), picture};
    XmlAttributes mask = withAttribute(
        scaledBy(placedAt(0, 0), listW / kSmallPanelW, listH / kSmallPanelH), "A", "0");
    SceneObject rows = nodeObject("#list", placedAt(0, 0));
    rows.markers = markerElement("#indent:4");
    SceneObject list = nodeObject(listName, placedAt(12, 40),
                                  {tableSpriteObject("#mask", "ui", "s_level_dialog_small_panel", mask), rows});
    return nodeObject(name, placedAt(0, 0), {title, list});
}

constexpr int kRowWidth = 176;
constexpr int kRowHeight = 56;
constexpr int kRowGap = 4;
// Rows a panel has room for: the player and five friends beside a level
// dialog, four below it.
constexpr int kColumnRows = 6;
constexpr int kStripRows = 4;

} // namespace

std::vector<DialogPart> friendsPanels(int w, int h)
{
    const float columnW = kRowWidth + 24.0f;
    const float columnH = 48.0f + kColumnRows * (kRowHeight + kRowGap);
    const float stripW = 24.0f + kStripRows * (kRowWidth + kRowGap);
    const float stripH = 48.0f + kRowHeight;
    const std::string column = "ch" + layoutDash(-(w / 2 + 8 + static_cast<int>(columnW))) + "cv" +
                               layoutDash(-static_cast<int>(columnH) / 2);
    const std::string strip = "ch" + layoutDash(-static_cast<int>(stripW) / 2) + "cv" + layoutDash(h / 2 + 8);
    const std::string shown = "sh-1sv-1";
    const std::string unseen = "sh-0sv-0";
    return {{friendsPanel("leftFriends", "#left_list_title", "leftList", columnW, columnH, kRowWidth,
                          columnH - 48.0f),
             column + shown, column + unseen},
            {friendsPanel("bottomFriends", "#bottom_list_title", "bottomList", stripW, stripH, stripW - 24.0f,
                          kRowHeight),
             strip + unseen, strip + shown}};
}

std::string friendsListWidgets(const std::string& sceneId)
{
    std::string out;
    // A list draws its rows and takes clicks only while opaque.
    for (const auto& [list, panel, orient] : {std::tuple{"leftList", "leftFriends", "ver"},
                                               std::tuple{"bottomList", "bottomFriends", "hor"}}) {
        const std::string id = std::string(list) + "Friends";
        out += "        { id = \"" + id + "\", class = \"UISceneList\", scene = \"@parent" + sceneId + "/" +
               kDialogGroup + "/" + dialogPlaceName(panel) + "/" + panel + "/" + list +
               "\", type = \"strip\", orient = \"" + orient + "\",\n" + layoutIdleState(id, "          ") +
               "        },\n";
    }
    return out;
}

std::string layoutMarkers(const std::string& landscape, const std::string& portrait)
{
    return markerElement("#hor:" + landscape) + markerElement("#ver:" + portrait);
}

SceneObject placedGroup(const std::string& name, int z, const std::string& landscape, const std::string& portrait,
                        std::vector<SceneObject> children)
{
    SceneObject node = nodeObject(name, placedAt(0, 0, static_cast<float>(z)), std::move(children));
    node.markers = layoutMarkers(landscape, portrait);
    return node;
}

SceneObject keyed(SceneObject o)
{
    if (o.frames.empty())
        o.frames = {{0, o.parameters}};
    return o;
}

SceneObject keyedNode(const std::string& name, XmlAttributes parameters, std::vector<SceneObject> children)
{
    return keyed(nodeObject(name, std::move(parameters), std::move(children)));
}

SceneObject keyedSprite(const std::string& name, const std::string& table, const std::string& sprite,
                        XmlAttributes parameters, std::vector<SceneObject> children)
{
    return keyed(tableSpriteObject(name, table, sprite, std::move(parameters), std::move(children)));
}

SceneObject keyedText(const std::string& name, const std::string& content, float x, float y, float w, float h,
                      bool localised, bool wrap)
{
    return keyed(boxedTextObject(name, "font2_fnt", content, x, y, w, h, localised, wrap));
}

std::string withGuiWidgets(std::string lua, const std::string& widgets)
{
    const std::string end = "      } },\n  },\n}\n";
    const size_t at = lua.rfind(end);
    if (at != std::string::npos)
        lua.insert(at, widgets);
    return lua;
}

std::string placedPartButton(const std::string& sceneId, const std::string& part, const std::string& widgetId,
                             const std::string& button)
{
    const std::string group =
        std::string("@parent") + sceneId + "/" + kDialogGroup + "/" + dialogPlaceName(part) + "/" + part;
    return "        { id = \"" + widgetId + "\", class = \"UISceneNode\", scene = \"" + group + "\",\n" +
           layoutIdleState(widgetId, "          ") + "          childs = {\n" + "            { id = \"" + button +
           "\", class = \"UIButton\", childs = {\n" + "              { id = \"" + button +
           "Look\", class = \"UISceneNode\", scene = \"" + group + "/" + button + "\",\n" +
           layoutIdleState(button + "Look", "                ") + "              },\n            } },\n          } },\n";
}

} // namespace ZKScene
