#include "tutorial_window_scene.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <vector>

namespace ZKScene {

namespace {

constexpr const char* kSceneId = "tutorial_window_scene_xml";
// The panel's size, the arrow's length and the frames of the fade.
constexpr float kPanelW = 360.0f;
constexpr float kPanelH = 140.0f;
constexpr float kArrow = 64.0f;
constexpr int kFade = 8;

struct Direction
{
    int degrees;
    // The arrow picture's top-left corner (its tip at the origin) and the
    // panel's, behind the arrow.
    float arrowX, arrowY;
    float panelX, panelY;
};

// Frame 0 of "#panel" is the centred pose; frame i + 1 the pose of direction i.
const std::vector<Direction>& directions()
{
    static const std::vector<Direction> list = {
        {0, -kArrow, -kArrow / 2, -kArrow - kPanelW, -kPanelH / 2},
        {90, -kArrow / 2, -kArrow, -kPanelW / 2, -kArrow - kPanelH},
        {180, 0.0f, -kArrow / 2, kArrow, -kPanelH / 2},
        {270, -kArrow / 2, 0.0f, -kPanelW / 2, kArrow},
    };
    return list;
}

XmlAttributes faded(float x, float y, float alpha)
{
    return withAttribute(placedAt(x, y), "A", sceneNumber(alpha));
}

// A node shown at frame 1 and clear at frame 0, or the other way round.
SceneObject toggled(SceneObject o, float x, float y, bool shownFirst)
{
    o.parameters = faded(x, y, shownFirst ? 1.0f : 0.0f);
    o.frames = {{0, o.parameters}, {1, faded(x, y, shownFirst ? 0.0f : 1.0f)}};
    return o;
}

} // namespace

std::string tutorialWindowScene()
{
    const XmlAttributes opaque = placedAt(0, 0);
    const XmlAttributes clear = withAttribute(opaque, "A", "0");

    SceneObject aura = tableSpriteObject("#aura", "tutorial", "s_tutorial_aura", placedAt(-48, -48));
    aura.frames = {{0, aura.parameters}};

    // Each arrow is clear at frame 0 and shown at frame 1; an arrow marker
    // rests the others at 0.
    SceneObject arrows = toggled(nodeObject("#arrows", opaque), 0, 0, true);
    for (const Direction& d : directions()) {
        const std::string n = std::to_string(d.degrees);
        arrows.children.push_back(toggled(
            tableSpriteObject("#arrow_" + n, "tutorial", "s_tutorial_arrow_" + n, {}), d.arrowX, d.arrowY, false));
    }

    SceneObject look = tableSpriteObject("#panel_look", "tutorial", "s_tutorial_panel", placedAt(0, 0));
    look.frames = {{0, look.parameters}};
    SceneObject text = boxedTextObject("#text", "font2_fnt", "", 24, 20, kPanelW - 72, kPanelH - 40, false, true);
    text.frames = {{0, text.parameters}};
    SceneObject button = toggled(tableSpriteObject("#button", "tutorial", "s_tutorial_close", {}), kPanelW - 46, 6,
                                 true);
    button.parameters = withAttribute(button.parameters, "Z", "2");
    for (auto& frame : button.frames)
        frame.attributes = withAttribute(frame.attributes, "Z", "2");
    SceneObject panel = nodeObject("#panel", placedAt(-kPanelW / 2, -kPanelH / 2), {look, text, button});
    panel.frames = {{0, panel.parameters}};
    for (const Direction& d : directions())
        panel.frames.push_back({static_cast<int>(panel.frames.size()), placedAt(d.panelX, d.panelY)});

    SceneObject window = nodeObject("#window", clear, {aura, arrows, panel});
    // In: frames 0..kFade, out: kFade + 2..2 * kFade + 2, each marker ending
    // one frame later on a key of its own (only on a key is the group exactly
    // opaque or clear).
    window.frames = {{0, clear},         {kFade, opaque},         {kFade + 1, opaque},
                     {kFade + 2, opaque}, {2 * kFade + 2, clear}, {2 * kFade + 3, clear}};

    std::string markers = markerElement("init", {{"#window", 0, 0}});
    markers += markerElement("show", {{"#window", 0, kFade + 1}});
    markers += markerElement("hide", {{"#window", kFade + 2, 2 * kFade + 3}});
    markers += markerElement("center", {{"#panel", 0, 0}});
    markers += markerElement("show_arrow", {{"#arrows", 0, 0}});
    markers += markerElement("hide_arrow", {{"#arrows", 1, 1}});
    markers += markerElement("show_button", {{"#button", 0, 0}});
    markers += markerElement("hide_button", {{"#button", 1, 1}});
    for (size_t i = 0; i < directions().size(); ++i) {
        std::vector<MarkerPlay> plays = {{"#panel", static_cast<int>(i + 1), static_cast<int>(i + 1)}};
        for (const Direction& d : directions()) {
            const int shown = d.degrees == directions()[i].degrees ? 1 : 0;
            plays.push_back({"#arrow_" + std::to_string(d.degrees), shown, shown});
        }
        markers += markerElement(std::to_string(directions()[i].degrees), plays);
    }
    return commentedScene("The tutorial window: its panel, text, arrows, aura and close button",
                          writeScene({window}, markers));
}

std::string tutorialWindowLayout()
{
    std::string out = "-- The tutorial window: the scene \"" + std::string(kSceneId) + "\" and its close button\n";
    out += "-- (made by tools/scene_maker).\n";
    out += "TutorialWindow = {\n";
    out += "  id = \"TutorialWindow\",\n";
    out += "  class = \"UIWidget\",\n";
    out += layoutIdleState("TutorialWindow", "  ");
    out += "  childs = {\n";
    out += "    { id = \"gui\", class = \"UISceneNode\", scene = \"" + std::string(kSceneId) + "\",\n";
    out += layoutIdleState("gui", "      ");
    out += "      childs = {\n";
    out += "        { id = \"btnClose\", class = \"UIButton\", childs = {\n";
    out += "          { id = \"btnCloseLook\", class = \"UISceneNode\", scene = \"@parent" + std::string(kSceneId) +
           "/#window/#panel/#button\",\n";
    out += layoutIdleState("btnCloseLook", "            ");
    out += "          },\n";
    out += "        } },\n";
    out += "      } },\n";
    out += "  },\n";
    out += "}\n";
    return out;
}

} // namespace ZKScene
