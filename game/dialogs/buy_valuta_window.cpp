/*
 * Runs the currency store and the payment helpers that purchase dialogs share. Opening the store
 * asks for the offers of one kind, rebuilds the list with a row object per offer, and sets up the
 * sale strip; update then counts the sale down and closes the store at its end. A clicked row
 * tries the purchase and, when money is short, leads on to a store for the price's currency or to
 * a message. List items call back into the rows, so items must be cleared before rows are deleted.
 * Currency codes are shared throughout: 1 silver, 2 gold.
 */
#include "dialogs/buy_valuta_window.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_format.h"
#include "dialogs/dialog_nodes.h"
#include "dialogs/short_of_money_window.h"
#include "game_properties.h"
#include "mesh_anim/marketing_tools.h"
#include "profile.h"
#include "sprite_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_list.h"

#include <algorithm>

namespace {

// The store opened or closed, with the kind of goods as "mt".
constexpr int kStoreEvent = 0;

// Shows text as it stands, with localisation off. A null node is ignored, so callers can pass a
// lookup's result straight in.
void setPlainText(AE::TextSceneNode* node, const std::string& text)
{
    if (node == nullptr)
        return;
    node->setLocaleEnabled(false);
    node->setText(text);
}

// Opening and closing report the same event with the same parameter. Without the marketing tools
// nothing is reported.
void reportStoreEvent(int kind)
{
    if (!MarketingTools::hasInstance())
        return;
    MarketingTools::Params params;
    params.emplace("mt", DataHolder(kind));
    MarketingTools::getInstance()->reportEvent(kStoreEvent, params);
}

// The picture of a row's goods ("map_sprites"): its number grows with the
// row, up to the sixth.
std::string goodsSprite(int kind, int index)
{
    // A kind outside 1 to 3 gives an empty name, which showTableSprite ignores.
    const char* goods = kind == 1 ? "silver" : kind == 2 ? "gold" : kind == 3 ? "star" : nullptr;
    if (goods == nullptr)
        return {};
    // Row 0 of gold gives "s_gold_valuta_sale_1"; row 7 gives min(8, 6), so
    // "s_gold_valuta_sale_6".
    return formatDialogText("s_%s_valuta_sale_%d", {goods, std::min(index + 1, 6)});
}

// The button's mark of the price's currency ("targets_sprites").
const char* priceSprite(int currency)
{
    switch (currency) {
    case 1: return "s_Layer_4_panel_valuta_psd";
    case 2: return "s_Layer_3_panel_valuta_psd";
    case 3: return "s_Layer_5_panel_valuta_psd";
    default: return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------

BuyValutaWindow::BuyValutaWindow() : DialogWindow("buy_valuta_window_ui", "BuyValutaWindow", "gui")
{
    bindButton("btnClose", this, &BuyValutaWindow::onCloseClicked);
    // The cast gives null when the widget is of another class, and open then does nothing.
    mList = dynamic_cast<ZK::UISceneList*>(getWidget()->findChild("list"));
    mActionTimeText = findNode<AE::TextSceneNode>(getRoot(), "#action_time_text");
    if (mActionTimeText != nullptr)
        mActionTimeText->setVisible(false);
}

BuyValutaWindow::~BuyValutaWindow()
{
    // The list's items report to the rows: they go first while the UI
    // manager still holds the tree (without it the tree is gone already).
    if (mList != nullptr && ZK::UIManager::hasInstance())
        mList->clearItems();
    for (ValutaPurchaseItem* row : mRows)
        delete row;
    mRows.clear();
}

void BuyValutaWindow::open(int kind, bool exclusive)
{
    // 1.
    const std::vector<ValutaOffer> offers = Store::getInstance()->getValutaOffers(kind);
    if (offers.empty() || mList == nullptr)
        return;
    // 2.
    mList->clearItems();
    // The items had to be cleared first, because each row is a listener of its item. Deleting a
    // row also releases the second store it may have made.
    for (ValutaPurchaseItem* row : mRows)
        delete row;
    mRows.clear();
    // 3.
    const int multiplier = Store::getInstance()->getSaleMultiplier();
    // 4. Two rows side by side share a name.
    for (int i = 0; i < static_cast<int>(offers.size()); ++i) {
        // Rows 0 and 1 both become "item:0", rows 2 and 3 "item:1".
        auto* item = ZK_NEW ZK::UISceneListItem("valuta_purchase_item_xml", formatDialogText("item:%d", {i / 2}));
        mList->addItem(item);
        mRows.push_back(ZK_NEW ValutaPurchaseItem(item, offers[i], i, multiplier, this));
    }
    AE::ISceneNode* root = getRoot();
    // 5.
    if (auto* title = findNode<AE::TextSceneNode>(root, "#title")) {
        title->setLocaleEnabled(true);
        title->setText(kind == 3 ? "WINDOW_SHOPPING_STARS_TITLE" : "WINDOW_SHOPPING_CURRENCY_TITLE");
    }
    // 6.
    mSaleShown = multiplier != 1 && kind == 2;
    // The strip needs both gold and a multiplier other than 1. In other cases update returns at
    // once and the store has no time limit.
    setNodeVisible(root, "#action_strip", mSaleShown);
    setNodeVisible(root, "#action_time", mSaleShown);
    // The countdown shows with its strip.
    if (mActionTimeText != nullptr)
        mActionTimeText->setVisible(mSaleShown);
    setPlainText(findNode<AE::TextSceneNode>(root, "#action_title"), formatDialogText("x%d", {multiplier}));
    // Without a sale the old end time stays, but update does not read it then.
    if (mSaleShown)
        mSaleEnd = static_cast<int64_t>(Store::getInstance()->getTimeStamp());
    // 7.
    mKind = kind;
    // The kind is stored just before, so that hide can report the same one when the store closes.
    reportStoreEvent(kind);
    show(exclusive);
}

// Every way of closing in this code (the button, a purchase, the end of the sale) comes through
// here, so the event is reported in one place.
void BuyValutaWindow::hide()
{
    reportStoreEvent(mKind);
    DialogWindow::hide();
}

void BuyValutaWindow::onCloseClicked()
{
    hide();
}

void BuyValutaWindow::update(float dt)
{
    (void)dt;
    if (!mSaleShown)
        return;
    const int64_t now = static_cast<int64_t>(Store::getInstance()->now());
    // Clamped at 0, so the countdown shows no negative time when an update comes after the end.
    const int64_t left = std::max<int64_t>(mSaleEnd - now, 0);
    // Hours, minutes and seconds: 3725 seconds left give 3725 / 3600 = 1, 125 / 60 = 2 and 3725 %
    // 60 = 5. Their order must match the conversions in the localised text.
    if (mActionTimeText != nullptr)
        mActionTimeText->setWideText(formatLocalizedText(
            "ACTION_LEFT_TIME", {static_cast<long long>(left / 3600), static_cast<long long>(left % 3600 / 60),
                                 static_cast<long long>(left % 60)}));
    if (left == 0)
        hide();
}

// ---------------------------------------------------------------------------

ValutaPurchaseItem::ValutaPurchaseItem(ZK::UISceneListItem* item, const ValutaOffer& offer, int index,
                                       int multiplier, BuyValutaWindow* window)
    : mOffer(offer), mWindow(window)
{
    // From here the item holds a pointer to this row, so the row must stay alive until the item is
    // cleared.
    item->addListener(this);
    AE::ISceneNode* node = item->getNode();
    if (node == nullptr)
        return;
    // 1.
    node->setVisible(true);
    // 2.
    showTableSprite(findNode<AE::SpriteSceneNode>(node, "#icon"), "map_sprites", goodsSprite(offer.kind, index));
    if (auto* button = findNode<AE::SpriteSceneNode>(node, "#btnIcon")) {
        // Currency 0 has no mark, so a row priced in money hides the icon.
        const char* sprite = priceSprite(offer.priceCurrency);
        button->setVisible(sprite != nullptr);
        if (sprite != nullptr)
            showTableSprite(button, "targets_sprites", sprite);
    }
    // 3. Currency 0 is a price in money, in the offer's currency.
    auto* price = findNode<AE::TextSceneNode>(node, "#price");
    // A price of 1.99 with the currency text "EUR" shows as "1.99 EUR", while 250 gold shows as
    // "250" without a fraction. Codes from 4 up leave the layout's text alone.
    if (offer.priceCurrency < 4) {
        if (offer.priceCurrency == 0)
            setPlainText(price, formatDialogText("%.2f %s", {offer.price, offer.currencyText}));
        else
            setPlainText(price, formatDialogText("%.0f", {offer.price}));
    }
    // 4.
    node->playMarkerIfExists(offer.bestOffer ? "profit" : "default", true);
    // 5.
    setPlainText(findNode<AE::TextSceneNode>(node, "#amount"), formatDialogText("%d", {offer.amount * multiplier}));
    // An amount of 100 at multiplier 2 shows 200 as the amount and 100 as the old one. Without a
    // sale the old amount is not written.
    if (multiplier > 1)
        setPlainText(findNode<AE::TextSceneNode>(node, "#old_amount"), formatDialogText("%d", {offer.amount}));
}

ValutaPurchaseItem::~ValutaPurchaseItem()
{
    // Dialogs are released, never deleted: the manager frees them.
    if (mSecondWindow != nullptr)
        mSecondWindow->release();
}

void ValutaPurchaseItem::onButtonClicked(ZK::UISceneListItem* item, const std::string& button)
{
    (void)item;
    // 1.
    if (button != mButton)
        return;
    // 2.
    if (mWindow->getState() != DialogWindow::kShown)
        return;
    // Any state but hidden counts as busy, so a click cannot refill the second store while it is
    // still on screen.
    if (mSecondWindow != nullptr && mSecondWindow->getState() != DialogWindow::kHidden)
        return;
    // 3.
    Store* store = Store::getInstance();
    // The result is set before the hide, so that it is already in place for whoever is told of the
    // closing.
    if (store->applyPurchase(mOffer)) {
        mWindow->setResult(0);
        mWindow->hide();
        return;
    }
    // 4. A price the game does not take is refused without a word; only want
    // of money is told.
    if (!store->isShortOfMoney(mOffer))
        return;
    // open would return without showing anything for a currency with no offers, so that case gets
    // the message instead.
    if (store->getValutaOffers(mOffer.priceCurrency).empty()) {
        tellShortOfMoney({store->getPriceAmount(mOffer), mOffer.priceCurrency});
        return;
    }
    // Kept for later clicks on this row and released with it. It opens non-exclusively, over this
    // store.
    if (mSecondWindow == nullptr)
        mSecondWindow = ZK_NEW BuyValutaWindow();
    mSecondWindow->open(mOffer.priceCurrency, false);
}

// ---------------------------------------------------------------------------

BuyValutaWindowSingleton::~BuyValutaWindowSingleton()
{
    // Dialogs are released, never deleted: the manager frees them.
    if (mShortOfMoney != nullptr)
        mShortOfMoney->release();
}

// The singleton keeps ownership and releases the window in its destructor, so callers must not
// release it.
ShortOfMoneyWindow* BuyValutaWindowSingleton::getShortOfMoneyWindow()
{
    if (mShortOfMoney == nullptr)
        mShortOfMoney = ZK_NEW ShortOfMoneyWindow();
    return mShortOfMoney;
}

// ---------------------------------------------------------------------------

int purchaseBalance(int currency)
{
    const Profile* profile = GameProperties::getInstance()->getProfile();
    return currency == 1 ? profile->getSilver() : profile->getGold();
}

// Does not check the balance, so the caller must do that first: a price of 30 with 20 silver would
// pass -10 to setSilver.
void payPrice(const CurrencyAmount& price)
{
    Profile* profile = GameProperties::getInstance()->getProfile();
    if (price.currency == 1)
        profile->setSilver(profile->getSilver() - price.amount);
    else if (price.currency == 2)
        profile->setGold(profile->getGold() - price.amount);
}

// Picks between the shared store and the message. The listener is attached only on the store path;
// when the message opens instead, the caller gets no callback through it.
void tellShortOfMoney(const CurrencyAmount& price, DialogWindowListener* listener, DialogWindow** store)
{
    if (!BuyValutaWindowSingleton::hasInstance())
        return;
    BuyValutaWindowSingleton* shared = BuyValutaWindowSingleton::getInstance();
    if (Store::hasInstance() && !Store::getInstance()->getValutaOffers(price.currency).empty()) {
        // Attached before the store opens, so the listener is in place from the start.
        if (listener != nullptr)
            shared->addListener(listener);
        if (store != nullptr)
            *store = shared;
        shared->open(price.currency, false);
        return;
    }
    // The store opened for goods it does not sell shows nothing: without the
    // message the purchase failed in silence.
    shared->getShortOfMoneyWindow()->open(price, purchaseBalance(price.currency));
}

const char* currencyIconSprite(int currency)
{
    if (currency == 1)
        return "s_bonus_valuta_silver_ui_p_psd";
    if (currency == 2)
        return "s_bonus_valuta_gold_ui_p_psd";
    return nullptr;
}

void showTableSprite(AE::SpriteSceneNode* node, const char* table, const std::string& sprite)
{
    // An empty name keeps the node's present picture.
    if (node == nullptr || sprite.empty())
        return;
    // A picture missing from the art is logged by the loader and left out.
    if (ZK::Sprite* made = ZK::SpriteManagerS::getInstance()->tryCreate(table, sprite, "default"))
        node->setSprite(made);
}
