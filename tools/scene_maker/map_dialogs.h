#pragma once
// The episode map's small dialogs, written from code: the daily reward
// calendar, the holiday offer, the purchase of a life and the message of a
// closed part of the map. Each scene is the dialog writer's (a 440 x 340
// panel in the middle of the screen, fading in and out); each layout has the
// scene widget "gui" and the dialog's buttons.
#include <string>

namespace ZKScene {

// "everyday_bonus_window_scene_xml" and "everyday_bonus_window_ui" (table
// "EverydayBonusWindow"): five day panels "#day_1".."#day_5" with
// "#amount_s", "#amount_g", "#silver", "#check", "#sub_next" and
// "#sub_current"; today's reward "#award" with "#today_panel_1"
// ("#today_1") and "#today_panel_2" ("#today_2:silver", "#today_2:gold");
// "btnOk".
std::string everydayBonusWindowScene();
std::string everydayBonusWindowLayout();
// "holiday_purchase_window_scene_xml" and "holiday_purchase_window_ui"
// (table "HolidayPurchaseWindow"): "#image", the goods "#item0".."#item2"
// (each "#icon" and "#amount"), "#price", "#price_valuta", "btnBuy" and
// "btnClose".
std::string holidayPurchaseWindowScene();
std::string holidayPurchaseWindowLayout();
// "buy_heart_window_scene_xml" and "buy_heart_window_ui" (table
// "BuyHeartWindow"): "#timeTextTitle", "#timeText", the group "buy_panel"
// with "btnBuy" and "#heart_price" (in the layout the button's parent, a
// scene widget over that group), "btnAskFriends" and "btnClose".
std::string buyHeartWindowScene();
std::string buyHeartWindowLayout();
// "blocker_message_window_scene_xml" and "blocker_message_window_ui" (table
// "BlockerMessageWindow"): title, text, a star, "btnBuyStars" and
// "btnClose".
std::string blockerMessageWindowScene();
std::string blockerMessageWindowLayout();

} // namespace ZKScene
