#include "bonus_panel_scenes.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <vector>

namespace ZKScene {

namespace {

// The distance between two slots' centres.
constexpr int kSlotStep = 80;
constexpr int kSlots = 5;

XmlAttributes faded(XmlAttributes base, float alpha)
{
    return withAttribute(base, "A", sceneNumber(alpha));
}

// Turned and scaled round the point (px, py) of the node.
XmlAttributes pivot(XmlAttributes base, float px, float py)
{
    return withAttribute(withAttribute(base, "PivotPointX", sceneNumber(px)), "PivotPointY", sceneNumber(py));
}

XmlAttributes tinted(XmlAttributes base, float r, float g, float b)
{
    return withAttribute(withAttribute(withAttribute(base, "R", sceneNumber(r)), "G", sceneNumber(g)), "B", sceneNumber(b));
}

// A number of "font2_fnt" centred in a box of w x h whose top-left corner is
// at (x, y).
SceneObject count(const std::string& name, float x, float y, float w, float h, float z)
{
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = "font2_fnt";
    XmlAttributes p = placedAt(x, y, z);
    for (const auto& [key, value] : XmlAttributes{{"Text", "0"},
                                                  {"WordWrap", "0"},
                                                  {"Clipping", "0"},
                                                  {"LocaleEnable", "0"},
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
    const XmlAttributes faceRest = pivot(placedAt(-32, -32, 1), 32, 32);
    SceneObject face = tableSpriteObject("#face", "ui", picture, faceRest);
    for (const FacePose& pose : kFace)
        face.frames.push_back({pose.frame, scaledBy(faceRest, pose.scale, pose.scale)});

    // The shade of a button that cannot be used: "disable" fades it in,
    // "enable" takes it away at once.
    const XmlAttributes shadeRest = placedAt(-32, -32, 2);
    SceneObject shade = tableSpriteObject("#shade", "bonus_panel", "s_bonus_shade", faded(shadeRest, 0.0f));
    shade.frames = {{0, faded(shadeRest, 0.0f)},
                    {4, shadeRest},
                    {10, faded(shadeRest, 0.0f)},
                    {11, faded(shadeRest, 0.0f)}};

    // The hotspot's glow pulses three times.
    const XmlAttributes glowRest = placedAt(-40, -40, 0);
    SceneObject glow = tableSpriteObject("#glow", "bonus_panel", "s_bonus_glow", faded(glowRest, 0.0f));
    const float pulses[] = {0.0f, 1.0f, 0.3f, 1.0f, 0.3f, 1.0f, 0.0f};
    for (int i = 0; i < 7; ++i)
        glow.frames.push_back({i * 6, faded(glowRest, pulses[i])});

    const std::vector<SceneObject> objects = {
        glow,
        face,
        shade,
        nodeObject("#center", placedAt(0, 0)),
        tableSpriteObject("#plus", "bonus_panel", "s_bonus_plus", placedAt(8, 8, 3)),
        tableSpriteObject("#buy", "bonus_panel", "s_bonus_buy", placedAt(-22, 22, 3)),
        tableSpriteObject("#active", "bonus_panel", "s_bonus_count", placedAt(8, -36, 3)),
        count("#count", 8, -36, 28, 28, 4),
    };
    const std::string markers =
        markerElement("regular", {{"#face", 0, 1}}) + markerElement("regular>select", {{"#face", 2, 6}}) +
        markerElement("select>pressed", {{"#face", 8, 12}}) + markerElement("pressed>regular", {{"#face", 14, 18}}) +
        markerElement("select>regular", {{"#face", 20, 24}}) + markerElement("enable", {{"#shade", 10, 11}}) +
        markerElement("disable", {{"#shade", 0, 4}}) + markerElement("hotspot", {{"#glow", 0, 36}}) +
        markerElement("buy", {{"#face", 30, 40}});
    return commentedScene(comment, writeScene(objects, markers));
}

} // namespace

std::string bustersPanelScene()
{
    // The tray: a bar under the row of slots, lit up by the hotspot.
    const float left = -44.0f;
    const XmlAttributes backRest = placedAt(left, -44, 0);
    SceneObject back = tableSpriteObject("#back", "bonus_panel", "s_bonus_panel_back", backRest);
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
        SceneObject slot = nodeObject("#bonus:" + std::to_string(i), placedAt(static_cast<float>(i * kSlotStep), 0, 1));
        slot.children = {tableSpriteObject("socket", "bonus_panel", "s_bonus_slot", placedAt(-36, -36, -1)),
                         tableSpriteObject("#lock_icon", "bonus_panel", "s_bonus_lock", placedAt(-20, -20, 1))};
        objects.push_back(slot);
    }
    // Both orientations show the same row: the level's anchor turns it.
    const std::string markers = markerElement("ver", {{"#back", 0, 1}}) + markerElement("hor", {{"#back", 2, 3}}) +
                                markerElement("hotspot", {{"#back", 10, 34}});
    return commentedScene("The boosters panel: five slots for the boosters' buttons", writeScene(objects, markers));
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
