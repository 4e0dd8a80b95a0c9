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

// The close button's look, its place following the panel: the place's key
// frames are the panel's poses moved to the panel's top-right corner.
SceneObject closeButtonPlace()
{
    SceneObject look = toggled(tableSpriteObject("btnClose", "tutorial", "s_tutorial_close", {}), 0, 0, true);
    const float x = kPanelW - 46, y = 6;
    SceneObject place = nodeObject(dialogPlaceName("btnClose"), placedAt(-kPanelW / 2 + x, -kPanelH / 2 + y, 2), {look});
    place.frames = {{0, place.parameters}};
    for (const Direction& d : directions())
        place.frames.push_back({static_cast<int>(place.frames.size()), placedAt(d.panelX + x, d.panelY + y, 2)});
    return place;
}

// The scene's tracks that put the panel and the button's place in pose `frame`.
std::vector<MarkerPlay> panelPose(int frame)
{
    return {{"#panel", frame, frame}, {dialogPlaceName("btnClose"), frame, frame}};
}

const DialogScene& buttons()
{
    static const DialogScene scene = [] {
        DialogScene s;
        s.buttons = {{closeButtonPlace().children[0], "", ""}};
        return s;
    }();
    return scene;
}

} // namespace

std::string tutorialWindowScene()
{
    const XmlAttributes opaque = placedAt(0, 0);
    const XmlAttributes clear = withAttribute(opaque, "A", "0");

    // The ring round the target has no key of its own: the window moves it
    // onto the target when the arrow's tip stands off it, and a key would
    // put it back under the tip at every frame.
    SceneObject aura = tableSpriteObject("#aura", "tutorial", "s_tutorial_aura", placedAt(-48, -48));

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
    SceneObject panel = nodeObject("#panel", placedAt(-kPanelW / 2, -kPanelH / 2), {backingOf(look), look, text});
    panel.frames = {{0, panel.parameters}};
    for (const Direction& d : directions())
        panel.frames.push_back({static_cast<int>(panel.frames.size()), placedAt(d.panelX, d.panelY)});

    SceneObject window = nodeObject(kDialogGroup, clear, {aura, arrows, panel, closeButtonPlace()});
    // In: frames 0..kFade, out: kFade + 2..2 * kFade + 2, each marker ending
    // one frame later on a key of its own (only on a key is the group exactly
    // opaque or clear).
    window.frames = {{0, clear},         {kFade, opaque},         {kFade + 1, opaque},
                     {kFade + 2, opaque}, {2 * kFade + 2, clear}, {2 * kFade + 3, clear}};

    std::string markers = markerElement("init", {{kDialogGroup, 0, 0}});
    markers += markerElement("show", {{kDialogGroup, 0, kFade + 1}});
    markers += markerElement("hide", {{kDialogGroup, kFade + 2, 2 * kFade + 3}});
    markers += markerElement("center", panelPose(0));
    markers += markerElement("show_arrow", {{"#arrows", 0, 0}});
    markers += markerElement("hide_arrow", {{"#arrows", 1, 1}});
    markers += markerElement("show_button", {{"btnClose", 0, 0}});
    markers += markerElement("hide_button", {{"btnClose", 1, 1}});
    for (size_t i = 0; i < directions().size(); ++i) {
        std::vector<MarkerPlay> plays = panelPose(static_cast<int>(i + 1));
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
    return dialogLayoutLua("TutorialWindow", kSceneId, buttons());
}

} // namespace ZKScene
