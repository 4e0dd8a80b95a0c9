#include "dialogs/buy_moves_time_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_valuta_window.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "profile.h"

namespace {

struct LimitOffer
{
    const char* icon;
    const char* title;
    const char* desc;
};

// Type 0 moves, 1 time.
constexpr LimitOffer kOffers[] = {
    {"s_bonus_plus_step_pass_window_bonus_aktiv_psd", "BUY_MOVES_TITLE", "BUY_MOVES_DESC"},
    {"s_plus_15_time_icon_select_ui_p_psd", "BUY_TIME_TITLE", "BUY_TIME_DESC"},
};

constexpr int kGold = 2;

template <class Node>
Node* findNode(AE::ISceneNode* root, const char* name)
{
    return root != nullptr ? dynamic_cast<Node*>(root->findChild(name)) : nullptr;
}

void setKey(AE::TextSceneNode* node, const char* key)
{
    if (node == nullptr)
        return;
    node->setLocaleEnabled(true);
    node->setText(key);
}

void setNumber(AE::TextSceneNode* node, int value)
{
    if (node == nullptr)
        return;
    node->setLocaleEnabled(false);
    node->setText(std::to_string(value));
}

} // namespace

BuyMovesTimeWindow::BuyMovesTimeWindow() : DialogWindow("buy_bonus_window_ui", "BuyBonusWindow", "gui")
{
    bindButton("btnBuy", this, &BuyMovesTimeWindow::onBuy);
    bindButton("btnClose", this, &BuyMovesTimeWindow::onClose);
    AE::ISceneNode* root = getRoot();
    mGroup = root != nullptr ? root->findChild("root_group") : nullptr;
    mIcon = findNode<AE::SpriteSceneNode>(root, "#icon");
    mTitle = findNode<AE::TextSceneNode>(root, "#title");
    mDesc = findNode<AE::TextSceneNode>(root, "#desc");
    mPriceIcon = findNode<AE::SpriteSceneNode>(root, "#priceIcon");
    mPriceText = findNode<AE::TextSceneNode>(root, "#price");
    mGold = findNode<AE::TextSceneNode>(root, "#gold");
    mSilver = findNode<AE::TextSceneNode>(root, "#silver");
}

BuyMovesTimeWindow::~BuyMovesTimeWindow()
{
    // The shared store outlives this window: it must not report to it.
    if (mStore != nullptr && BuyValutaWindowSingleton::hasInstance())
        mStore->removeListener(this);
}

void BuyMovesTimeWindow::open(int limitType)
{
    // 1.
    mPrice = {Store::getInstance()->getLimitExtensionPrice(limitType), kGold};
    // 2. Any type but moves is time.
    const LimitOffer& offer = kOffers[limitType == 0 ? 0 : 1];
    showTableSprite(mIcon, "ui_sprites", offer.icon);
    setKey(mTitle, offer.title);
    setKey(mDesc, offer.desc);
    showTableSprite(mPriceIcon, "ui_sprites", currencyIconSprite(kGold));
    setNumber(mPriceText, mPrice.amount);
    // 3.
    updateLayout();
    show(true);
    setResult(0);
}

void BuyMovesTimeWindow::updateLayout()
{
    if (mRoot == nullptr || !GameStateManager::hasInstance())
        return;
    const GameStateManager* states = GameStateManager::getInstance();
    if (mGroup != nullptr) {
        mGroup->setPosition(states->getDesignSize() * 0.5f);
        mGroup->update(0.0f);
    }
    mRoot->playMarkerIfExists(states->getOrientation() == 1 ? "center_v" : "center_h", true);
}

void BuyMovesTimeWindow::update(float dt)
{
    (void)dt;
    showSilver();
}

void BuyMovesTimeWindow::showSilver()
{
    if (GameProperties::hasInstance())
        setNumber(mSilver, GameProperties::getInstance()->getProfile()->getSilver());
}

void BuyMovesTimeWindow::onHidden(DialogWindow* dialog)
{
    if (dialog != mStore)
        return;
    mStore->removeListener(this);
    mStore = nullptr;
    showSilver();
}

void BuyMovesTimeWindow::onBuy()
{
    // 1.
    if (getState() != kShown)
        return;
    setResult(0);
    // 2. and 3.
    if (purchaseBalance(mPrice.currency) < mPrice.amount) {
        openCurrencyStore(mPrice.currency, this, &mStore);
        return;
    }
    // 4.
    payPrice(mPrice);
    // 5.
    setResult(kBought);
    showSilver();
    hide();
}

void BuyMovesTimeWindow::onClose()
{
    if (getState() != kShown)
        return;
    setResult(kClosed);
    hide();
}
