#include "bonus_panel_scenes.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <locale>
#include <sstream>
#include <vector>

namespace ZKScene {

namespace {

// The distance between two slots' centres.
constexpr int kSlotStep = 80;
constexpr int kSlots = 5;

std::string number(float v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

XmlAttributes at(float x, float y, float z = 0.0f)
{
    return withAttribute(visibleParameters(x, y), "Z", number(z));
}

XmlAttributes faded(XmlAttributes base, float alpha)
{
    return withAttribute(base, "A", number(alpha));
}

XmlAttributes scaled(XmlAttributes base, float scale)
{
    return withAttribute(withAttribute(base, "scaleX", number(scale)), "scaleY", number(scale));
}

// Turned and scaled round the point (px, py) of the node.
XmlAttributes pivot(XmlAttributes base, float px, float py)
{
    return withAttribute(withAttribute(base, "PivotPointX", number(px)), "PivotPointY", number(py));
}

XmlAttributes tinted(XmlAttributes base, float r, float g, float b)
{
    return withAttribute(withAttribute(withAttribute(base, "R", number(r)), "G", number(g)), "B", number(b));
}

SceneObject node(const std::string& name, XmlAttributes parameters)
{
    SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = std::move(parameters);
    return o;
}

SceneObject sprite(const std::string& name, const std::string& table, const std::string& sprite,
                   XmlAttributes parameters)
{
    SceneObject o;
    o.type = "Sprite";
    o.name = name;
    o.filename = table + "_sprites";
    o.tablename = sprite;
    o.parameters = std::move(parameters);
    return o;
}

// A number of "font2_fnt" centred in a box of w x h whose top-left corner is
// at (x, y).
SceneObject count(const std::string& name, float x, float y, float w, float h, float z)
{
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = "font2_fnt";
    XmlAttributes p = at(x, y, z);
    for (const auto& [key, value] : XmlAttributes{{"Text", "0"},
                                                  {"WordWrap", "0"},
                                                  {"Clipping", "0"},
                                                  {"LocaleEnable", "0"},
                                                  {"PixelPrec", "1"},
                                                  {"XCoeff", "0"},
                                                  {"YCoeff", "0"},
                                                  {"HAlign", "1"},
                                                  {"VAlign", "1"},
                                                  {"TextAreaX", number(w)},
                                                  {"TextAreaY", number(h)}})
        p = withAttribute(p, key, value);
    o.parameters = std::move(p);
    return o;
}

// A document with a comment saying what the scene is.
std::string document(const std::string& comment, const std::vector<SceneObject>& objects,
                     const std::string& sceneMarkers)
{
    std::string xml = writeScene(objects, sceneMarkers);
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    return declaration + "<!-- " + comment + " (made by tools/scene_maker) -->\n" + xml.substr(declaration.size());
}

// The frames (24 a second) of the button's picture: each state's pose is a
// stretch of its own, so that every marker ends on a key of its own.
struct FacePose
{
    int frame;
    float scale;
};
constexpr FacePose kFace[] = {
    {0, 1.0f},   {1, 1.0f},                // regular
    {2, 1.0f},   {6, 1.1f},                // regular>select
    {8, 1.1f},   {12, 0.92f},              // select>pressed
    {14, 0.92f}, {18, 1.0f},               // pressed>regular
    {20, 1.1f},  {24, 1.0f},               // select>regular
    {30, 1.0f},  {34, 1.3f}, {40, 1.0f},   // buy
};

std::string bonusButton(const std::string& comment, const std::string& picture)
{
    const XmlAttributes faceRest = pivot(at(-32, -32, 1), 32, 32);
    SceneObject face = sprite("#face", "ui", picture, faceRest);
    for (const FacePose& pose : kFace)
        face.frames.push_back({pose.frame, scaled(faceRest, pose.scale)});

    // The shade of a button that cannot be used: "disable" fades it in,
    // "enable" takes it away at once.
    const XmlAttributes shadeRest = at(-32, -32, 2);
    SceneObject shade = sprite("#shade", "bonus_panel", "s_bonus_shade", faded(shadeRest, 0.0f));
    shade.frames = {{0, faded(shadeRest, 0.0f)},
                    {4, shadeRest},
                    {10, faded(shadeRest, 0.0f)},
                    {11, faded(shadeRest, 0.0f)}};

    // The hotspot's glow pulses three times.
    const XmlAttributes glowRest = at(-40, -40, 0);
    SceneObject glow = sprite("#glow", "bonus_panel", "s_bonus_glow", faded(glowRest, 0.0f));
    const float pulses[] = {0.0f, 1.0f, 0.3f, 1.0f, 0.3f, 1.0f, 0.0f};
    for (int i = 0; i < 7; ++i)
        glow.frames.push_back({i * 6, faded(glowRest, pulses[i])});

    const std::vector<SceneObject> objects = {
        glow,
        face,
        shade,
        node("#center", at(0, 0)),
        sprite("#plus", "bonus_panel", "s_bonus_plus", at(8, 8, 3)),
        sprite("#buy", "bonus_panel", "s_bonus_buy", at(-22, 22, 3)),
        sprite("#active", "bonus_panel", "s_bonus_count", at(8, -36, 3)),
        count("#count", 8, -36, 28, 28, 4),
    };
    const std::string markers =
        markerElement("regular", {{"#face", 0, 1}}) + markerElement("regular>select", {{"#face", 2, 6}}) +
        markerElement("select>pressed", {{"#face", 8, 12}}) + markerElement("pressed>regular", {{"#face", 14, 18}}) +
        markerElement("select>regular", {{"#face", 20, 24}}) + markerElement("enable", {{"#shade", 10, 11}}) +
        markerElement("disable", {{"#shade", 0, 4}}) + markerElement("hotspot", {{"#glow", 0, 36}}) +
        markerElement("buy", {{"#face", 30, 40}});
    return document(comment, objects, markers);
}

} // namespace

std::string bustersPanelScene()
{
    // The tray: a bar under the row of slots, lit up by the hotspot.
    const float left = -44.0f;
    const XmlAttributes backRest = at(left, -44, 0);
    SceneObject back = sprite("#back", "bonus_panel", "s_bonus_panel_back", backRest);
    back.frames = {{0, backRest},
                   {1, backRest},
                   {2, backRest},
                   {3, backRest},
                   {10, backRest},
                   {16, tinted(backRest, 1.6f, 1.4f, 0.8f)},
                   {22, backRest},
                   {28, tinted(backRest, 1.6f, 1.4f, 0.8f)},
                   {34, backRest}};

    std::vector<SceneObject> objects = {back};
    for (int i = 0; i < kSlots; ++i) {
        SceneObject slot = node("#bonus:" + std::to_string(i), at(static_cast<float>(i * kSlotStep), 0, 1));
        slot.children = {sprite("socket", "bonus_panel", "s_bonus_slot", at(-36, -36, -1)),
                         sprite("#lock_icon", "bonus_panel", "s_bonus_lock", at(-20, -20, 1))};
        objects.push_back(slot);
    }
    // Both orientations show the same row: the level's anchor turns it.
    const std::string markers = markerElement("ver", {{"#back", 0, 1}}) + markerElement("hor", {{"#back", 2, 3}}) +
                                markerElement("hotspot", {{"#back", 10, 34}});
    return document("The boosters panel: five slots for the boosters' buttons", objects, markers);
}

std::string gefestBonusButton()
{
    return bonusButton("The comet booster's button", "s_buster_gefest_busters_psd");
}

std::string afroditaBonusButton()
{
    return bonusButton("The group booster's button", "s_buster_afrod_busters_psd");
}

std::string zeusBonusButton()
{
    return bonusButton("The lightning booster's button", "s_buster_zeus_busters_psd");
}

std::string artemidaBonusButton()
{
    return bonusButton("The arrows booster's button", "s_buster_artem_busters_psd");
}

std::string aresBonusButton()
{
    return bonusButton("The detonating booster's button", "s_buster_ares_busters_psd");
}

} // namespace ZKScene
