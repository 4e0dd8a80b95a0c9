/*
 * Fills a shared purchase layout with one of two offers, moves or time, and lets the base class
 * check and take the gold. Opening sets the price, then the texts and the layout, and shows the
 * window last. The result tells the owner how it ended, so it is cleared on opening and again
 * before each purchase attempt.
 */
#include "dialogs/buy_moves_time_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_nodes.h"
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

// The same currency code that payPrice takes as gold.
constexpr int kGold = 2;

} // namespace

void BuyMovesTimeWindow::open(int limitType)
{
    // 1.
    mPrice = {Store::getInstance()->getLimitExtensionPrice(limitType), kGold};
    // 2. Any type but moves is time.
    const LimitOffer& offer = kOffers[limitType == 0 ? 0 : 1];
    showTableSprite(mIcon, "ui_sprites", offer.icon);
    setKey(mTitle, offer.title);
    setKey(mDesc, offer.desc);
    showPrice();
    // 3.
    updateLayout();
    show(true);
    // Clears the answer of an earlier opening, since the window is reused.
    setResult(0);
}

void BuyMovesTimeWindow::updateLayout()
{
    if (mRoot == nullptr || !GameStateManager::hasInstance())
        return;
    const GameStateManager* states = GameStateManager::getInstance();
    if (mGroup != nullptr) {
        // A design size of 1000 by 600 puts the group at 500, 300.
        mGroup->setPosition(states->getDesignSize() * 0.5f);
        mGroup->update(0.0f);
    }
    mRoot->playMarkerIfExists(states->getOrientation() == 1 ? "center_v" : "center_h", true);
}

void BuyMovesTimeWindow::onBuy()
{
    // 1.
    if (getState() != kShown)
        return;
    // Cleared before the check, so an attempt that fails on price leaves 0.
    setResult(0);
    // 2. and 3.
    if (!canAffordPrice())
        return;
    // 4. and 5.
    completePurchase();
}

void BuyMovesTimeWindow::onClose()
{
    closeOffer();
}
