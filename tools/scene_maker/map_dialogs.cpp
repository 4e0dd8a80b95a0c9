#include "map_dialogs.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <string>
#include <vector>

namespace ZKScene {

namespace {

// Frames (24 a second) of the fade in and out.
constexpr int kFade = 8;
// The panel (440 x 340) lies in the middle of the screen; parts are placed
// by their top-left corner's offset from the middle.
constexpr int kPanelLeft = -220;
constexpr int kPanelTop = -170;

DialogPart fromMiddle(SceneObject look, int dx, int dy)
{
    const std::string anchor = "ch" + layoutDash(dx) + "cv" + layoutDash(dy);
    return {std::move(look), anchor, anchor};
}

SceneObject text(const std::string& name, const std::string& content, float x, float y, float w, float h,
                 bool localised, bool wrap = false)
{
    return boxedTextObject(name, "font2_fnt", content, x, y, w, h, localised, wrap);
}

// A wide button (140 x 44) with a localised caption, at (x, y) of its parent.
SceneObject wideButton(const std::string& name, const std::string& caption, float x = 0.0f, float y = 0.0f)
{
    return tableSpriteObject(name, "ui", "s_level_dialog_button", placedAt(x, y, 1.0f),
                             {text(name + "Caption", caption, 0, 0, 140, 44, true)});
}

// The panel, the title across its top and the close button at its top
// right corner (none without a name).
DialogScene panelScene(const std::string& titleKey, const std::string& closeButton)
{
    DialogScene scene;
    scene.fadeFrames = kFade;
    scene.panel = fromMiddle(tableSpriteObject("panel", "ui", "s_level_dialog_panel", placedAt(0, 0)), kPanelLeft,
                             kPanelTop);
    scene.texts.push_back(fromMiddle(text("title", titleKey, 0, 0, 400, 36, true), -200, -162));
    if (!closeButton.empty())
        scene.buttons.push_back(
            fromMiddle(tableSpriteObject(closeButton, "ui", "s_level_dialog_close", placedAt(0, 0)), 180, -166));
    return scene;
}

// ---------------------------------------------------------------------------
// The calendar: five cards of 80 x 130 in a row, today's reward below them.

constexpr int kDays = 5;
constexpr int kCardStep = 84;

SceneObject dayCard(int day)
{
    return nodeObject(
        "#day_" + std::to_string(day), placedAt(0, 0),
        {tableSpriteObject("card", "ui", "s_level_dialog_small_panel", scaledBy(placedAt(0, 0), 80.0f / 240.0f,
                                                                                130.0f / 200.0f)),
         text("#sub_next", "EVERYDAY_DAY_" + std::to_string(day), 0, 4, 80, 22, true),
         text("#sub_current", "EVERYDAY_TAKEN", 0, 4, 80, 22, true),
         tableSpriteObject("#silver", "ui", "s_silver_coin_ui", placedAt(24, 34, 1.0f)),
         tableSpriteObject("#check", "ui", "s_goal_check_ui", placedAt(24, 34, 2.0f)),
         text("#amount_s", "", 0, 72, 80, 24, false),
         // A day's gold, when it has some, beside its coin.
         tableSpriteObject("#gold", "ui", "s_gold_coin_ui", scaledBy(placedAt(12, 100, 1.0f), 0.625f, 0.625f)),
         text("#amount_g", "", 34, 98, 40, 24, false)});
}

DialogScene everydayScene()
{
    DialogScene scene = panelScene("EVERYDAY_BONUS_TITLE", "");
    for (int day = 1; day <= kDays; ++day)
        scene.texts.push_back(fromMiddle(dayCard(day), -210 + kCardStep * (day - 1), -120));
    SceneObject one = nodeObject("#today_panel_1", placedAt(140, 34),
                                 {tableSpriteObject("silver_1", "ui", "s_silver_coin_ui", placedAt(0, 0, 1.0f)),
                                  text("#today_1", "", 40, 2, 80, 28, false)});
    SceneObject two = nodeObject("#today_panel_2", placedAt(90, 34),
                                 {tableSpriteObject("silver_2", "ui", "s_silver_coin_ui", placedAt(0, 0, 1.0f)),
                                  text("#today_2:silver", "", 40, 2, 80, 28, false),
                                  tableSpriteObject("gold_2", "ui", "s_gold_coin_ui", placedAt(130, 0, 1.0f)),
                                  text("#today_2:gold", "", 170, 2, 60, 28, false)});
    scene.texts.push_back(fromMiddle(
        nodeObject("#award", placedAt(0, 0), {text("award_title", "EVERYDAY_TODAY", 0, 0, 400, 28, true), one, two}),
        -200, 24));
    // In the award's place while no reward is due.
    scene.texts.push_back(fromMiddle(text("#no_award", "EVERYDAY_NONE_DUE", 0, 0, 400, 60, true, true), -200, 30));
    scene.buttons.push_back(fromMiddle(wideButton("btnOk", "EVERYDAY_OK"), -70, 112));
    return scene;
}

// ---------------------------------------------------------------------------
// The holiday offer: the offer's picture at the left, up to three goods in
// a column beside it, the price below.

DialogScene holidayScene()
{
    DialogScene scene = panelScene("HOLIDAY_TITLE", "btnClose");
    scene.texts.push_back(fromMiddle(
        tableSpriteObject("#image", "map", "s_map_star_icon", scaledBy(placedAt(0, 0, 1.0f), 3.0f, 3.0f)), -190,
        -110));
    for (int i = 0; i < 3; ++i)
        scene.texts.push_back(fromMiddle(
            nodeObject("#item" + std::to_string(i), placedAt(0, 0),
                       {tableSpriteObject("#icon", "targets", "s_Layer_4_panel_valuta_psd", placedAt(0, 0, 1.0f)),
                        text("#amount", "", 36, 0, 120, 28, false)}),
            -40, -110 + 44 * i));
    scene.texts.push_back(fromMiddle(text("price_title", "HOLIDAY_PRICE", 0, 0, 120, 32, true), -200, 50));
    scene.texts.push_back(fromMiddle(text("#price", "", 0, 0, 100, 32, false), -70, 50));
    scene.texts.push_back(fromMiddle(text("#price_valuta", "", 0, 0, 140, 32, false), 40, 50));
    scene.buttons.push_back(fromMiddle(wideButton("btnBuy", "INFO_BUY"), -70, 112));
    return scene;
}

// ---------------------------------------------------------------------------
// The purchase of a life: a heart, the time until the next life, the buy
// button with its price in a group of its own (hidden while a life is
// left), and the friends' help.

const char* const kHeartScene = "buy_heart_window_scene_xml";

DialogScene heartScene()
{
    DialogScene scene = panelScene("BUY_HEART_TITLE", "btnClose");
    scene.texts.push_back(fromMiddle(
        tableSpriteObject("heart", "map", "s_map_heart", scaledBy(placedAt(0, 0, 1.0f), 2.5f, 2.5f)), -40, -124));
    scene.texts.push_back(fromMiddle(text("#timeTextTitle", "BUY_HEART_TIME_TITLE", 0, 0, 400, 28, true), -200, -36));
    scene.texts.push_back(fromMiddle(text("#timeText", "00:00", 0, 0, 400, 32, false), -200, -6));
    scene.texts.push_back(fromMiddle(
        nodeObject("buy_panel", placedAt(0, 0),
                   {wideButton("btnBuy", "BUY_HEART_BUY"),
                    tableSpriteObject("price_icon", "ui", "s_gold_coin_ui", placedAt(156, 6, 1.0f)),
                    text("#heart_price", "-11", 192, 8, 60, 28, false)}),
        -130, 44));
    scene.buttons.push_back(fromMiddle(wideButton("btnAskFriends", "BUY_HEART_ASK_FRIENDS"), -70, 112));
    return scene;
}

// ---------------------------------------------------------------------------
// The closed part's message: its text, a star and the star store's button.

DialogScene blockerScene()
{
    DialogScene scene = panelScene("BLOCKER_TITLE", "btnClose");
    scene.texts.push_back(fromMiddle(text("text", "BLOCKER_TEXT", 0, 0, 380, 90, true, true), -190, -116));
    scene.texts.push_back(fromMiddle(
        tableSpriteObject("star", "map", "s_map_star_icon", scaledBy(placedAt(0, 0, 1.0f), 2.0f, 2.0f)), -32, -10));
    scene.buttons.push_back(fromMiddle(wideButton("btnBuyStars", "BLOCKER_BUY_STARS"), -70, 100));
    return scene;
}

} // namespace

std::string everydayBonusWindowScene()
{
    return dialogSceneXml(everydayScene(), "The daily reward calendar: five days, today's reward and the button");
}

std::string everydayBonusWindowLayout()
{
    return dialogLayoutLua("EverydayBonusWindow", "everyday_bonus_window_scene_xml", everydayScene());
}

std::string holidayPurchaseWindowScene()
{
    return dialogSceneXml(holidayScene(), "The holiday offer: its picture, its goods, its price and the buttons");
}

std::string holidayPurchaseWindowLayout()
{
    return dialogLayoutLua("HolidayPurchaseWindow", "holiday_purchase_window_scene_xml", holidayScene());
}

std::string buyHeartWindowScene()
{
    return dialogSceneXml(heartScene(), "The purchase of a life: the time until the next one, the buy button with "
                                        "its price, the friends' help and the close button");
}

std::string buyHeartWindowLayout()
{
    // "btnBuy" lies in a scene widget over "buy_panel": hiding that parent
    // hides the button with its price.
    return withGuiWidgets(dialogLayoutLua("BuyHeartWindow", kHeartScene, heartScene()),
                          placedPartButton(kHeartScene, "buy_panel", "buy_panel", "btnBuy"));
}

std::string blockerMessageWindowScene()
{
    return dialogSceneXml(blockerScene(), "The message of a closed part of the map: more stars open it, the star "
                                          "store's button and the close button");
}

std::string blockerMessageWindowLayout()
{
    return dialogLayoutLua("BlockerMessageWindow", "blocker_message_window_scene_xml", blockerScene());
}

} // namespace ZKScene
