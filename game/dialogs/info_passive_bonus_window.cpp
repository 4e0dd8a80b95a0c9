/*
 * Describes one passive bonus and sells it for the currency the store names. open() fills the
 * scene and remembers the bonus in mBonus, which the buy handler later uses for the price and the
 * profile flag. The timed flag affects the text only inside open(), so it must be set before that
 * call. Both button handlers set the result before hide(), so that it is in place by the time the
 * owner hears of the closing.
 */
#include "dialogs/info_passive_bonus_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_nodes.h"
#include "game_properties.h"
#include "profile.h"
#include "sprite_manager.h"
#include "store/store.h"

namespace {

// The icon is a sprite of "ui_sprites"; title and desc are text keys.
struct Description
{
    const char* icon;
    const char* title;
    const char* desc;
};

// Bonus 0, 1 on a level with moves, 1 on a timed level, 2.
constexpr Description kDescriptions[] = {
    {"s_bonus_minus_tsvet_pass_window_bonus_aktiv_psd", "PASSIVE_BONUS_COLOR_TITLE", "PASSIVE_BONUS_COLOR_DESC"},
    {"s_bonus_plus_step_pass_window_bonus_aktiv_psd", "PASSIVE_BONUS_MOVES_TITLE", "PASSIVE_BONUS_MOVES_DESC"},
    {"s_bonus_plus_time_pass_window_bonus_aktiv_psd", "PASSIVE_BONUS_TIME_TITLE", "PASSIVE_BONUS_TIME_DESC"},
    {"s_bonus_plus_bonus_pass_window_bonus_aktiv_psd", "BOOM_BONUS_TITLE", "BOOM_BONUS_DESC"},
};

// A null node, a node of another type or a null sprite name leaves the picture as it is.
void setSpriteOf(AE::ISceneNode* node, const char* sprite)
{
    auto* spriteNode = dynamic_cast<AE::SpriteSceneNode*>(node);
    if (spriteNode != nullptr && sprite != nullptr)
        spriteNode->setSprite(ZK::SpriteManagerS::getInstance()->create("ui_sprites", sprite, "default"));
}

} // namespace

InfoPassiveBonusWindow::InfoPassiveBonusWindow()
    : DialogWindow("info_passive_bonus_window_ui", "InfoPassiveBonusWindow", "gui")
{
    bindButton("btnClose", this, &InfoPassiveBonusWindow::onCloseClicked);
    bindButton("btnBuy", this, &InfoPassiveBonusWindow::onBuyClicked);
    if (mRoot != nullptr) {
        mRootGroup = mRoot->findChild("root_group");
        // The cast gives null both for a missing node and for one of another type.
        mIcon = dynamic_cast<AE::SpriteSceneNode*>(mRoot->findChild("#icon"));
        mTitle = dynamic_cast<AE::TextSceneNode*>(mRoot->findChild("#title"));
        mDesc = dynamic_cast<AE::TextSceneNode*>(mRoot->findChild("#desc"));
    }
}

void InfoPassiveBonusWindow::open(int bonus, const std::string& marker)
{
    show(false);
    // Only the three passive bonuses have a description; another id opens
    // the dialog as it was.
    if (bonus >= 0 && bonus <= 2) {
        // Bonus 1 has two rows, so the table index is not the id: bonus 1 gives row 1, or row 2
        // when timed, and bonus 2 moves on to row 3.
        const Description& d = kDescriptions[bonus == 2 ? 3 : (bonus == 1 && mTimed ? 2 : bonus)];
        setSpriteOf(mIcon, d.icon);
        setKey(mTitle, d.title);
        setKey(mDesc, d.desc);
    }
    const CurrencyAmount price = Store::getInstance()->getPassiveBonusPrice(bonus);
    if (mRoot != nullptr) {
        setSpriteOf(mRoot->findChild("#priceIcon"), currencyIconSprite(price.currency));
        setWordedNumber(findNode<AE::TextSceneNode>(mRoot, "#price"), kPriceWords, price.amount);
    }
    mBonus = bonus;
    if (mRoot != nullptr)
        mRoot->playMarkerIfExists(marker, true);
}

void InfoPassiveBonusWindow::moveTo(const ZK::Vector2& point)
{
    if (mRootGroup != nullptr) {
        mRootGroup->setPosition(point);
        mRootGroup->update(0.0f);
    }
    DialogWindow::updateLayout();
}

void InfoPassiveBonusWindow::onCloseClicked()
{
    if (mState != kShown)
        return;
    setResult(0);
    hide();
}

void InfoPassiveBonusWindow::onBuyClicked()
{
    // Only the three passive bonuses exist: any other id would switch on a
    // flag outside the profile's.
    if (mState != kShown || mBonus < 0 || mBonus >= Profile::kPassiveBonusCount)
        return;
    const CurrencyAmount price = Store::getInstance()->getPassiveBonusPrice(mBonus);
    // A balance equal to the price is enough: with 50 owned, a price of 50 goes through and 51
    // does not.
    if (purchaseBalance(price.currency) < price.amount) {
        tellShortOfMoney(price);
        return;
    }
    GameProperties::getInstance()->getProfile()->setPassiveBonusActive(mBonus, true, false);
    payPrice(price);
    setResult(1);
    hide();
}
