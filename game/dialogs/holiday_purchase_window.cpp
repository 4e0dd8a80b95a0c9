/*
 * Shows the store's active discount and passes the player's purchase on to the store. The button
 * handlers are bound once at construction, while show() refills the scene from the discount each
 * time before the base class opens the dialog. No discount is kept between calls: show() and the
 * buy handler each ask the store for the active one, so the two may get different answers.
 */
#include "dialogs/holiday_purchase_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_nodes.h"
#include "sprite_manager.h"
#include "store/store.h"

#include <string>

namespace {

// The item nodes are numbered from 0, so the last is "#item2"; goods past the third are not
// displayed.
constexpr int kItemNodes = 3;

// The picture of a kind of goods ("targets_sprites"): 1 silver, 2 gold,
// 3 stars; none for another kind.
const char* goodsIcon(int kind)
{
    switch (kind) {
    case kCurrencySilver:
        return "s_Layer_4_panel_valuta_psd";
    case kCurrencyGold:
        return "s_Layer_3_panel_valuta_psd";
    case kCurrencyStars:
        return "s_Layer_5_panel_valuta_psd";
    default:
        return nullptr;
    }
}

void setPlainText(AE::TextSceneNode* node, const std::string& text)
{
    if (node == nullptr)
        return;
    node->setLocaleEnabled(false);
    node->setText(text);
}

} // namespace

HolidayPurchaseWindow::HolidayPurchaseWindow()
    : DialogWindow("holiday_purchase_window_ui", "HolidayPurchaseWindow", "gui")
{
    bindButton("btnBuy", this, &HolidayPurchaseWindow::onBuyClicked);
    bindButton("btnClose", this, &HolidayPurchaseWindow::onCloseClicked);
}

void HolidayPurchaseWindow::show(bool exclusive)
{
    const Discount* discount = Store::getInstance()->getActiveDiscount();
    if (discount == nullptr)
        return;
    const auto& items = discount->goods.items;
    for (int i = 0; i < kItemNodes; ++i) {
        AE::ISceneNode* item = mRoot != nullptr ? mRoot->findChild(("#item" + std::to_string(i)).c_str()) : nullptr;
        if (item == nullptr)
            continue;
        // With two goods, i = 2 is not below the size and "#item2" is hidden; a node hidden for an
        // earlier discount is made visible again when needed.
        const bool used = i < static_cast<int>(items.size());
        item->setVisible(used);
        if (!used)
            continue;
        if (const char* icon = goodsIcon(items[i].first))
            showTableSprite(findNode<AE::SpriteSceneNode>(item, "#icon"), "targets_sprites", icon);
        setNumber(findNode<AE::TextSceneNode>(item, "#amount"), items[i].second);
    }
    setPlainText(findNode<AE::TextSceneNode>(mRoot, "#price"), discount->goods.priceText);
    setPlainText(findNode<AE::TextSceneNode>(mRoot, "#price_valuta"), discount->goods.currencyText);
    if (auto* image = findNode<AE::SpriteSceneNode>(mRoot, "#image"))
        image->setSprite(ZK::SpriteManagerS::getInstance()->clone(discount->picture));
    DialogWindow::show(exclusive);
}

void HolidayPurchaseWindow::onBuyClicked()
{
    if (mState != kShown)
        return;
    Store* store = Store::getInstance();
    // Looked up again, as the discount may have ended while the dialog was open; then nothing is
    // bought and the dialog just closes.
    if (Discount* discount = store->getActiveDiscount())
        store->buyDiscount(discount);
    hide();
}

void HolidayPurchaseWindow::onCloseClicked()
{
    hide();
}
