#include "purchase_dialogs.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <locale>
#include <sstream>
#include <vector>

namespace ZKScene {

namespace {

// Frames (24 a second) of the fade in and out.
constexpr int kFade = 8;

// A dialog's layout: the scene widget "gui" showing `sceneId`, a button per
// name, hit on the scene node at `path` + name, and further widgets.
std::string dialogLayout(const std::string& table, const std::string& sceneId, const std::string& path,
                         const std::vector<std::string>& buttons, const std::string& widgets,
                         const std::string& comment)
{
    std::string out = "-- The dialog \"" + table + "\": " + comment + "\n-- (made by tools/scene_maker).\n";
    out += table + " = {\n  id = \"" + table + "\",\n  class = \"UIWidget\",\n";
    out += layoutIdleState(table, "  ");
    out += "  childs = {\n    { id = \"gui\", class = \"UISceneNode\", scene = \"" + sceneId + "\",\n";
    out += layoutIdleState("gui", "      ");
    out += "      childs = {\n";
    for (const std::string& name : buttons) {
        out += "        { id = \"" + name + "\", class = \"UIButton\", childs = {\n";
        out += "          { id = \"" + name + "Look\", class = \"UISceneNode\", scene = \"@parent" + sceneId + "/" +
               path + name + "\",\n";
        out += layoutIdleState(name + "Look", "            ");
        out += "          },\n        } },\n";
    }
    out += widgets;
    out += "      } },\n  },\n}\n";
    return out;
}

// ---------------------------------------------------------------------------
// The currency store: a 440 x 340 panel in the middle of the screen; parts
// are placed by their top-left corner's offset from the middle.

const char* const kValutaScene = "buy_valuta_window_scene_xml";

// The rows' strip: 400 x 236, four rows of 56 with 4 between them.
constexpr int kListWidth = 400;
constexpr int kListHeight = 236;

DialogPart fromMiddle(SceneObject look, int dx, int dy)
{
    const std::string anchor = "ch" + layoutDash(dx) + "cv" + layoutDash(dy);
    return {std::move(look), anchor, anchor};
}

DialogScene valutaScene()
{
    DialogScene scene;
    scene.fadeFrames = kFade;
    scene.panel = fromMiddle(keyedSprite("panel", "ui", "s_level_dialog_panel", placedAt(0, 0)), -220, -170);
    // "#mask" (an unseen picture) is the window the rows scroll in.
    SceneObject mask = keyedSprite(
        "#mask", "ui", "s_level_dialog_panel",
        withAttribute(scaledBy(placedAt(0, 0), kListWidth / 440.0f, kListHeight / 340.0f), "A", "0"));
    SceneObject rows = keyedNode("#list", placedAt(0, 0));
    rows.markers = markerElement("#indent:4");
    scene.texts = {
        fromMiddle(keyedText("#title", "WINDOW_SHOPPING_STARS_TITLE", 0, 0, 400, 36, true), -200, -162),
        fromMiddle(keyedNode("list", placedAt(0, 0), {mask, rows}), -200, -120),
        fromMiddle(keyedSprite("#action_strip", "ui", "s_action_strip", placedAt(0, 0),
                          {keyedText("#action_title", "x1", 8, 0, 80, 36, false)}),
                   -200, 122),
        fromMiddle(keyedNode("#action_time", placedAt(0, 0), {keyedText("#action_time_text", "", 0, 0, 300, 36, false)}), -100,
                   122),
    };
    scene.buttons = {fromMiddle(keyedSprite("btnClose", "ui", "s_level_dialog_close", placedAt(0, 0)), 180, -166)};
    return scene;
}

// ---------------------------------------------------------------------------
// The buy-bonus window: a 300 x 250 panel in "bonus_body", whose keys place
// it from the point "root_group" is moved to: frames 0 to 4 above the
// buttons of slots 0 to 4 (landscape), 5 to 9 to their left (portrait),
// 10 and 11 centred on it.

const char* const kBonusScene = "buy_bonus_window_scene_xml";
const char* const kBonusPath = "#dialog/root_group/bonus_body/";
constexpr int kBodyWidth = 300;
constexpr int kBodyHeight = 250;

// The icon's place holds a booster (64 x 64) or the picture of more moves or
// time (96 x 96): the title stands right of the larger, the description
// below it. Below that the player's money of the price's currency and the
// price, each beside that currency's coin (the window sets both) and said in
// words ("You have 190", "Price 90"), so that the two numbers cannot be
// taken for each other. The buy button lies at the depth
// of its caption, which then draws over it.
SceneObject bonusBody()
{
    SceneObject buy = keyedSprite("btnBuy", "ui", "s_level_dialog_button", scaledBy(placedAt(150, 200, 1.0f), 0.8f, 0.8f),
                             {keyedText("btnBuyCaption", "INFO_BUY", 0, 0, 140, 44, true)});
    SceneObject panel =
        keyedSprite("bonus_panel", "ui", "s_level_dialog_small_panel", scaledBy(placedAt(0, 0), 1.25f, 1.25f));
    SceneObject body = keyedNode(
        "bonus_body", placedAt(0, 0),
        {backingOf(panel), panel,
         keyedSprite("#icon", "ui", "s_buster_gefest_busters_psd", placedAt(18, 18, 1.0f)),
         keyedText("#title", "", 120, 18, 130, 60, true, true), keyedText("#desc", "", 18, 118, 264, 48, true, true),
         keyedSprite("#purseIcon", "ui", "s_bonus_valuta_silver_ui_p_psd", scaledBy(placedAt(18, 172, 1.0f), 0.75f, 0.75f)),
         leftAligned(keyedText("#purse", "0", 44, 170, 236, 28, false)),
         keyedText("#gold", "", 180, 170, 80, 28, false),
         keyedSprite("#priceIcon", "ui", "s_bonus_valuta_silver_ui_p_psd", placedAt(24, 204, 1.0f)),
         leftAligned(keyedText("#price", "0", 58, 206, 90, 28, false)), buy,
         keyedSprite("btnClose", "ui", "s_level_dialog_close", placedAt(kBodyWidth - 42, 6, 2.0f))});
    body.frames.clear();
    for (int slot = 0; slot < 5; ++slot) {
        const float nudge = static_cast<float>(2 - slot) * 60.0f;
        body.frames.push_back({slot, placedAt(-kBodyWidth / 2.0f + nudge, -kBodyHeight - 50.0f)});
    }
    for (int slot = 0; slot < 5; ++slot) {
        const float nudge = static_cast<float>(2 - slot) * 40.0f;
        body.frames.push_back({5 + slot, placedAt(-kBodyWidth - 50.0f, -kBodyHeight / 2.0f + nudge)});
    }
    body.frames.push_back({10, placedAt(-kBodyWidth / 2.0f, -kBodyHeight / 2.0f)});
    body.frames.push_back({11, placedAt(-kBodyWidth / 2.0f, -kBodyHeight / 2.0f)});
    body.parameters = body.frames.front().attributes;
    return body;
}

} // namespace

std::string buyValutaWindowScene()
{
    return dialogSceneXml(valutaScene(), "The currency store: its title, the list of offers, the sale strip and "
                                         "the close button");
}

std::string buyValutaWindowLayout()
{
    // The list draws its rows and takes clicks only while opaque.
    const std::string list = "        { id = \"list\", class = \"UISceneList\", scene = \"@parent" +
                             std::string(kValutaScene) + "/" + kDialogGroup + "/" + dialogPlaceName("list") +
                             "/list\", type = \"strip\", orient = \"ver\",\n" + layoutIdleState("list", "          ") +
                             "        },\n";
    return dialogLayout("BuyValutaWindow", kValutaScene, std::string(kDialogGroup) + "/btnClose_place/", {"btnClose"},
                        list, "the scene \"" + std::string(kValutaScene) + "\", its list and its button");
}

std::string valutaPurchaseItemScene()
{
    SceneObject button = keyedSprite("#btn:purchaseItem", "ui", "s_valuta_buy_button", placedAt(250, 6, 1.0f),
                                {keyedSprite("#btnIcon", "targets", "s_Layer_4_panel_valuta_psd", placedAt(8, 8, 1.0f)),
                                 keyedText("#price", "0", 38, 0, 78, 44, false)});
    // The button's states: nothing moves, but the row takes clicks only on
    // an element with them.
    for (const char* state : {"regular", "regular>select", "select>regular", "select>pressed", "pressed>select",
                              "pressed>regular"})
        button.markers += markerElement(state);
    SceneObject badge = keyedSprite("profit_mark", "ui", "s_profit_mark", placedAt(180, 8, 1.0f));
    badge.frames = {{0, withAttribute(badge.parameters, "A", "0")}, {1, badge.parameters}};
    badge.parameters = badge.frames.front().attributes;
    const std::vector<SceneObject> objects = {keyedSprite("row_back", "ui", "s_valuta_row", placedAt(0, 0)),
                                              keyedSprite("#icon", "map", "s_star_valuta_sale_1", placedAt(8, 0, 1.0f)),
                                              keyedText("#amount", "0", 70, 4, 100, 28, false),
                                              keyedText("#old_amount", "", 70, 30, 100, 22, false),
                                              badge,
                                              button};
    const std::string markers = markerElement("#size:380/56") + markerElement("default", {{"profit_mark", 0, 0}}) +
                                markerElement("profit", {{"profit_mark", 1, 1}});
    return commentedScene("One row of the currency store", writeScene(objects, markers));
}

std::string buyBonusWindowScene()
{
    const XmlAttributes opaque = visibleParameters(0.0f, 0.0f);
    const XmlAttributes clear = withAttribute(opaque, "A", "0");
    // "root_group" has no keys: a key would put it back at every update,
    // and the window moves it.
    SceneObject rootGroup = keyedNode("root_group", placedAt(0, 0), {bonusBody()});
    rootGroup.frames.clear();
    SceneObject group = keyedNode(kDialogGroup, clear, {rootGroup});
    group.frames = {{0, clear}, {kFade, opaque}, {kFade + 1, opaque}, {kFade + 2, opaque},
                    {2 * kFade + 2, clear}, {2 * kFade + 3, clear}};
    std::string markers = markerElement("init", {{kDialogGroup, 0, 0}}) +
                          markerElement("show", {{kDialogGroup, 0, kFade + 1}}) +
                          markerElement("hide", {{kDialogGroup, kFade + 2, 2 * kFade + 3}});
    // Landscape levels stand the boosters panel upright at the right edge,
    // so the window opens to the left of its slot; portrait levels lay it
    // along the bottom, so the window opens above.
    for (int slot = 0; slot < 5; ++slot) {
        markers += markerElement("bonus" + std::to_string(slot) + "h", {{"bonus_body", 5 + slot, 5 + slot}});
        markers += markerElement("bonus" + std::to_string(slot) + "v", {{"bonus_body", slot, slot}});
    }
    markers += markerElement("center_h", {{"bonus_body", 10, 10}});
    markers += markerElement("center_v", {{"bonus_body", 11, 11}});
    return commentedScene("The purchase of a bonus, or of more moves or time, beside its button or in the middle",
                          writeScene({group}, markers));
}

std::string buyBonusWindowLayout()
{
    return dialogLayout("BuyBonusWindow", kBonusScene, kBonusPath, {"btnBuy", "btnClose"}, "",
                        "the scene \"" + std::string(kBonusScene) + "\" and its buttons, which move with "
                        "\"root_group\"");
}

} // namespace ZKScene
