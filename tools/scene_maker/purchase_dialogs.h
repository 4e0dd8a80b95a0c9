#pragma once
// The purchase dialogs, written from code: the currency store with its row,
// and the buy-bonus window, whose layout the buy moves or time window
// shares.
#include <string>

namespace ZKScene {

// "buy_valuta_window_scene_xml" and the layout "buy_valuta_window_ui"
// (table "BuyValutaWindow"): the title, the list "list" of rows, the sale
// strip with its countdown and "btnClose".
std::string buyValutaWindowScene();
std::string buyValutaWindowLayout();
// "valuta_purchase_item_xml": one row of the store (380 x 56): the goods'
// picture, the amounts, the best offer's badge ("profit", "default") and
// the button "#btn:purchaseItem" with the price and its currency's mark.
std::string valutaPurchaseItemScene();
// "buy_bonus_window_scene_xml" and "buy_bonus_window_ui" (table
// "BuyBonusWindow"): "root_group" is moved to the bonus button (or the
// screen's middle) and the markers "bonus0h" to "bonus4v", "center_h" and
// "center_v" turn the panel to it.
std::string buyBonusWindowScene();
std::string buyBonusWindowLayout();

} // namespace ZKScene
