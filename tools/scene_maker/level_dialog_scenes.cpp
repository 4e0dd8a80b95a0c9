#include "level_dialog_scenes.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <cstdlib>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

namespace ZKScene {

namespace {

// The two large dialogs' panel (440 x 340) in the middle of the design
// area (1024 x 768); every part is placed by its panel position.
constexpr int kPanelWidth = 440;
constexpr int kPanelHeight = 340;
// Frames (24 a second) of the fade in and out.
constexpr int kFade = 8;

// The layout letters of a point of the panel, from the screen's middle.
std::string onPanel(int x, int y)
{
    return "ch" + layoutDash(x - kPanelWidth / 2) + "cv" + layoutDash(y - kPanelHeight / 2);
}

XmlAttributes faded(XmlAttributes base, float alpha)
{
    return withAttribute(base, "A", sceneNumber(alpha));
}

// A part of the large dialogs at panel position (x, y) in both orientations.
DialogPart part(SceneObject look, int x, int y)
{
    return {std::move(look), onPanel(x, y), onPanel(x, y)};
}

// A text part: the box's top-left corner at (x, y) of the panel.
DialogPart textPart(const std::string& name, const std::string& content, int x, int y, int w, int h,
                    bool localised)
{
    const SceneObject look =
        boxedTextObject(name, "font2_fnt", content, 0, 0, static_cast<float>(w), static_cast<float>(h), localised);
    return part(look, x, y);
}

// A wide button (140 x 44) with a localised caption.
SceneObject button(const std::string& name, const std::string& caption)
{
    SceneObject look = tableSpriteObject(name, "ui", "s_level_dialog_button", placedAt(0, 0));
    look.children = {boxedTextObject(name + "Caption", "font2_fnt", caption, 0, 0, 140, 44, true)};
    return look;
}

SceneObject closeButton(const std::string& name)
{
    return tableSpriteObject(name, "ui", "s_level_dialog_close", placedAt(0, 0));
}

// Three stars in a row; the markers "stars0" to "stars3" fade in as many
// and rest the others unseen.
DialogPart starsPart(int x, int y, std::string& markers)
{
    SceneObject row = nodeObject("stars", placedAt(0, 0));
    for (int i = 0; i < 3; ++i) {
        const std::string name = "star" + std::to_string(i + 1);
        SceneObject star = tableSpriteObject(name, "level", "s_score_star",
                                             scaledBy(placedAt(60.0f * i, 0.0f, 1.0f), 1.5f, 1.5f));
        star.frames = {{0, faded(star.parameters, 0.0f)}, {9, star.parameters}};
        row.children.push_back(star);
    }
    for (int reached = 0; reached <= 3; ++reached) {
        std::vector<MarkerPlay> tracks;
        for (int i = 0; i < 3; ++i)
            tracks.push_back({"star" + std::to_string(i + 1), 0, i < reached ? 9 : 0});
        markers += markerElement("stars" + std::to_string(reached), tracks);
    }
    return part(row, x, y);
}

// The friends' panels beside or below the dialog, and the social buttons on
// the panel's bottom.
void addFriendsParts(DialogScene& scene, std::string& markers)
{
    for (DialogPart& panel : friendsPanels(kPanelWidth, kPanelHeight))
        scene.texts.push_back(std::move(panel));
    scene.buttons.push_back(part(button("facebook_btn_left", "SOCIAL_CONNECT"), 40, 238));
    scene.buttons.push_back(part(button("facebook_btn_bottom", "SOCIAL_CONNECT"), 260, 238));
    markers += markerElement("leftPanel") + markerElement("bottomPanel");
}

// The dialog writer's scene with more markers of the scene after its own.
std::string dialogDocument(const DialogScene& scene, const std::string& markers, const std::string& comment)
{
    std::string xml = dialogSceneXml(scene);
    const std::string end = "</markers>";
    const size_t at = xml.rfind(end);
    if (at != std::string::npos)
        xml.insert(at, markers);
    return commentedScene(comment, xml);
}

// The dialog writer's layout with the friends' lists added under "gui".
std::string withLists(std::string lua, const std::string& sceneId)
{
    return withGuiWidgets(std::move(lua), friendsListWidgets(sceneId));
}

// ---------------------------------------------------------------------------
// The win dialog.
DialogScene winScene(std::string& markers)
{
    DialogScene scene;
    scene.panel = part(tableSpriteObject("panel", "ui", "s_level_dialog_panel", placedAt(0, 0)), 0, 0);
    scene.fadeFrames = kFade;
    scene.texts.push_back(textPart("#title", "WIN_TITLE", 0, 14, kPanelWidth, 32, true));
    scene.texts.push_back(textPart("#levelNum", "", 0, 48, kPanelWidth, 24, false));
    scene.texts.push_back(starsPart(124, 80, markers));
    scene.texts.push_back(textPart("#score_label", "WIN_SCORE", 40, 140, 170, 28, true));
    scene.texts.push_back(textPart("#score", "0", 220, 140, 170, 28, false));
    scene.texts.push_back(
        part(tableSpriteObject("silver_icon", "ui", "s_bonus_valuta_silver_ui_p_psd", placedAt(0, 0)), 170, 186));
    scene.texts.push_back(textPart("#money", "0", 210, 184, 120, 32, false));
    // Coins that rise from the silver icon, one per step of the reward.
    const int effects = 3;
    for (int i = 0; i < effects; ++i) {
        const std::string name = "silverEffect" + std::to_string(i);
        SceneObject coin = tableSpriteObject(name, "ui", "s_bonus_valuta_silver_ui_p_psd",
                                             faded(placedAt(0, 0, 2.0f), 0.0f));
        coin.frames = {{0, faded(placedAt(0, 0, 2.0f), 0.0f)},
                       {3, placedAt(static_cast<float>(6 * i - 6), -10.0f, 2.0f)},
                       {12, faded(placedAt(static_cast<float>(12 * i - 12), -44.0f, 2.0f), 0.0f)}};
        scene.texts.push_back(part(coin, 170, 186));
        markers += markerElement("silverEffect[" + std::to_string(i) + "]", {{name, 0, 12}});
    }
    markers += markerElement("#effectCount:" + std::to_string(effects));
    addFriendsParts(scene, markers);
    scene.buttons.push_back(part(button("btnNext", "WIN_NEXT"), 150, 286));
    scene.buttons.push_back(part(closeButton("btnClose"), 396, 8));
    return scene;
}

// ---------------------------------------------------------------------------
// The start dialog.

// A goal panel: the goal's picture (48 x 48) and, right of it, its text in
// a box of its own, wrapped onto a second line when it is long, so that it
// never reaches over the picture or the next panel.
// Keys 0 to 6 fade it in where it stands, keys 7 to 13 moved by `alone`
// (where a single goal stands in the middle).
DialogPart goalPart(const std::string& name, int x, int y, float alone = 0.0f)
{
    SceneObject goal = nodeObject(name, placedAt(0, 0));
    goal.frames = {{0, faded(placedAt(0, 0), 0.0f)},
                   {6, placedAt(0, 0)},
                   {7, faded(placedAt(alone, 0), 0.0f)},
                   {13, placedAt(alone, 0)}};
    goal.children = {tableSpriteObject("#icon", "targets", "s_walls_ui_p_psd", placedAt(0, 0, 1.0f)),
                     boxedTextObject("#text", "font2_fnt", "0", 52, 0, 136, 48, false, true)};
    return part(goal, x, y);
}

// The distance between two passive-bonus slots.
constexpr int kSlotStep = 110;

// Slot `index`: a button (its hit area) holding the slot node "#bonus<i>"
// with the bonus picture "regular" and the bought mark, which "buy" fades
// in and "sell" out.
DialogPart slotPart(int index, int x, int y)
{
    const std::string i = std::to_string(index);
    SceneObject mark = tableSpriteObject("bought" + i, "ui", "s_bonus_bought_mark",
                                         faded(placedAt(44, 44, 2.0f), 0.0f));
    mark.frames = {{0, faded(placedAt(44, 44, 2.0f), 0.0f)},
                   {6, placedAt(44, 44, 2.0f)},
                   {12, faded(placedAt(44, 44, 2.0f), 0.0f)}};
    SceneObject slot = nodeObject("#bonus" + i, placedAt(0, 0));
    slot.children = {tableSpriteObject("regular", "ui", "s_bonus_plus_bonus_ui_p_psd", placedAt(0, 0, 1.0f)), mark};
    slot.markers = markerElement("buy", {{"bought" + i, 0, 6}}) + markerElement("sell", {{"bought" + i, 6, 12}});
    // Keys 0, 1 and 2 shift the slot by half a slot's step each: "bonuses1"
    // and "bonuses2" centre the slots shown.
    SceneObject hit = nodeObject("btnBonusBuy" + std::to_string(index + 1), placedAt(0, 0));
    hit.frames = {{0, placedAt(0, 0)}, {1, placedAt(kSlotStep / 2.0f, 0)}, {2, placedAt(kSlotStep, 0)}};
    hit.children = {slot};
    return part(hit, x, y);
}

DialogScene playScene(std::string& markers)
{
    DialogScene scene;
    scene.panel = part(tableSpriteObject("panel", "ui", "s_level_dialog_panel", placedAt(0, 0)), 0, 0);
    scene.fadeFrames = kFade;
    scene.texts.push_back(textPart("#levelNum", "", 0, 14, kPanelWidth, 32, false));
    // Left of the close button.
    scene.texts.push_back(
        part(tableSpriteObject("#time_limit_icon", "ui", "s_time_limit_icon", placedAt(0, 0)), 352, 14));
    scene.texts.push_back(starsPart(124, 50, markers));
    // A goal panel is 188 wide: the first stands at 40, or alone in the middle.
    scene.texts.push_back(goalPart("#target1", 40, 96, (kPanelWidth - 188) / 2.0f - 40.0f));
    scene.texts.push_back(goalPart("#target2", 230, 96));
    scene.texts.push_back(textPart("#score_target_text", "", 20, 104, 400, 32, false));
    markers += markerElement("goals1", {{"#target1", 7, 13}});
    markers += markerElement("goals2", {{"#target1", 0, 6}, {"#target2", 0, 6}});
    // The slots' title: key 0 shown, key 1 unseen; "bonuses0" (no passive
    // bonus unlocked) rests it unseen over the empty band.
    SceneObject bonusesTitle = boxedTextObject("#bonuses_title", "font2_fnt", "PASSIVE_BONUSES_TITLE", 0, 0,
                                               kPanelWidth, 24, true);
    bonusesTitle.frames = {{0, bonusesTitle.parameters}, {1, faded(bonusesTitle.parameters, 0.0f)}};
    scene.texts.push_back(part(bonusesTitle, 0, 146));
    for (int k = 0; k <= 3; ++k) {
        // Slot i of the k shown moves by (3 - k) half steps: the row stays centred.
        std::vector<MarkerPlay> tracks = {{"#bonuses_title", k == 0 ? 1 : 0, k == 0 ? 1 : 0}};
        for (int i = 0; i < 3; ++i)
            tracks.push_back({"btnBonusBuy" + std::to_string(i + 1), k == 0 ? 0 : 3 - k, k == 0 ? 0 : 3 - k});
        markers += markerElement("bonuses" + std::to_string(k), tracks);
    }
    // The player's silver at the panel's bottom left, left of "Play", faded
    // in and out: said in words ("You have 190") so that it is not taken for
    // a bonus's price, on two lines when one does not hold them (the title's
    // row has no room for them beside a long level name).
    SceneObject valuta = nodeObject("valuta_panel", faded(placedAt(0, 0), 0.0f));
    valuta.frames = {{0, faded(placedAt(0, 0), 0.0f)}, {6, placedAt(0, 0)}, {12, faded(placedAt(0, 0), 0.0f)}};
    valuta.children = {tableSpriteObject("valuta_icon", "ui", "s_bonus_valuta_silver_ui_p_psd", placedAt(0, 6, 1.0f)),
                       leftAligned(boxedTextObject("#silver", "font2_fnt", "0", 36, 0, 94, 44, false, true))};
    scene.texts.push_back(part(valuta, 16, 286));
    markers += markerElement("show_valuta_panel", {{"valuta_panel", 0, 6}});
    markers += markerElement("hide_valuta_panel", {{"valuta_panel", 6, 12}});
    addFriendsParts(scene, markers);
    for (int i = 0; i < 3; ++i)
        scene.buttons.push_back(slotPart(i, 88 + kSlotStep * i, 172));
    scene.buttons.push_back(part(button("btnPlay", "PLAY_BUTTON"), 150, 286));
    scene.buttons.push_back(part(closeButton("btnClose"), 396, 8));
    return scene;
}

// ---------------------------------------------------------------------------
// The passive bonus's description: "root_group" is moved to the right edge
// of the clicked slot; "info_body" turns to the slot's side by the markers
// "left", "center" and "right" (frames 0, 1 and 2 of its keys).
const char* const kInfoScene = "info_passive_bonus_window_scene_xml";
const char* const kInfoButtons[] = {"btnBuy", "btnClose"};

} // namespace

std::string winLevelWindowScene()
{
    std::string markers;
    const DialogScene scene = winScene(markers);
    return dialogDocument(scene, markers,
                          "The win dialog: stars, the score and the silver counted up, the silver effects, the "
                          "friends' lists and the buttons");
}

std::string winLevelWindowLayout()
{
    std::string markers;
    return withLists(dialogLayoutLua("WinLevelWindow", "win_level_window_scene_xml", winScene(markers)),
                     "win_level_window_scene_xml");
}

std::string playLevelWindowScene()
{
    std::string markers;
    const DialogScene scene = playScene(markers);
    return dialogDocument(scene, markers,
                          "The level start dialog: title, stars, goals or score target, passive-bonus slots, the "
                          "player's silver, the friends' lists and the buttons");
}

std::string playLevelWindowLayout()
{
    std::string markers;
    return withLists(dialogLayoutLua("PlayLevelWindow", "play_level_window_scene_xml", playScene(markers)),
                     "play_level_window_scene_xml");
}

std::string infoPassiveBonusWindowScene()
{
    const XmlAttributes opaque = visibleParameters(0.0f, 0.0f);
    const XmlAttributes clear = faded(opaque, 0.0f);
    SceneObject group = nodeObject(kDialogGroup, clear);
    group.frames = {{0, clear}, {kFade, opaque}, {kFade + 1, opaque}, {2 * kFade + 1, clear}};

    SceneObject body = nodeObject("info_body", placedAt(0, 0));
    body.frames = {{0, placedAt(16, -100)}, {1, placedAt(-120, 44)}, {2, placedAt(-272, -100)}};
    // The price in words beside its coin ("Price 90"), between the coin and
    // the buy button: the start dialog under it shows the player's silver.
    SceneObject price = tableSpriteObject("#priceIcon", "ui", "s_bonus_valuta_silver_ui_p_psd",
                                          placedAt(14, 150, 1.0f));
    SceneObject buy = tableSpriteObject("btnBuy", "ui", "s_level_dialog_button",
                                        scaledBy(placedAt(136, 146, 1.0f), 0.7f, 0.7f));
    buy.children = {boxedTextObject("btnBuyCaption", "font2_fnt", "INFO_BUY", 0, 0, 140, 44, true)};
    buy.frames = {{0, buy.parameters}};
    SceneObject close = tableSpriteObject("btnClose", "ui", "s_level_dialog_close", placedAt(200, 4, 1.0f));
    close.frames = {{0, close.parameters}};
    SceneObject panel = tableSpriteObject("info_panel", "ui", "s_level_dialog_small_panel", placedAt(0, 0));
    body.children = {backingOf(panel), panel,
                     tableSpriteObject("#icon", "ui", "s_bonus_plus_bonus_pass_window_bonus_aktiv_psd",
                                       scaledBy(placedAt(14, 14, 1.0f), 0.75f, 0.75f)),
                     // Left of the close button.
                     boxedTextObject("#title", "font2_fnt", "", 92, 20, 104, 56, true, true),
                     boxedTextObject("#desc", "font2_fnt", "", 14, 92, 212, 50, true, true),
                     price,
                     leftAligned(boxedTextObject("#price", "font2_fnt", "0", 48, 150, 86, 28, false)),
                     buy,
                     close};
    SceneObject rootGroup = nodeObject("root_group", placedAt(0, 0));
    rootGroup.children = {body};
    group.children = {rootGroup};

    std::string markers = markerElement("init", {{kDialogGroup, 0, 0}}) +
                          markerElement("show", {{kDialogGroup, 0, kFade}}) +
                          markerElement("hide", {{kDialogGroup, kFade + 1, 2 * kFade + 1}}) +
                          markerElement("left", {{"info_body", 0, 0}}) +
                          markerElement("center", {{"info_body", 1, 1}}) +
                          markerElement("right", {{"info_body", 2, 2}});
    return commentedScene("The passive bonus's description beside its slot", writeScene({group}, markers));
}

std::string infoPassiveBonusWindowLayout()
{
    auto idle = [](const std::string& target, const std::string& indent) {
        return indent + "states = { { id = \"onIdle\", propertyChanges = {\n" + indent + "  { target = \"" + target +
               "\", property = \"transparency\", duration = 0, value = 1 } } } },\n";
    };
    std::string out = "-- The dialog \"InfoPassiveBonusWindow\": the scene \"" + std::string(kInfoScene) +
                      "\" and its buttons,\n-- which move with \"root_group\" (made by tools/scene_maker).\n";
    out += "InfoPassiveBonusWindow = {\n  id = \"InfoPassiveBonusWindow\",\n  class = \"UIWidget\",\n";
    out += idle("InfoPassiveBonusWindow", "  ");
    out += "  childs = {\n    { id = \"gui\", class = \"UISceneNode\", scene = \"" + std::string(kInfoScene) + "\",\n";
    out += idle("gui", "      ");
    out += "      childs = {\n";
    for (const char* name : kInfoButtons) {
        const std::string n = name;
        out += "        { id = \"" + n + "\", class = \"UIButton\", childs = {\n";
        out += "          { id = \"" + n + "Look\", class = \"UISceneNode\", scene = \"@parent" + kInfoScene + "/" +
               kDialogGroup + "/root_group/info_body/" + n + "\",\n";
        out += idle(n + "Look", "            ");
        out += "          },\n        } },\n";
    }
    out += "      } },\n  },\n}\n";
    return out;
}

} // namespace ZKScene
