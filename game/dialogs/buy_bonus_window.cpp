/*
 * Fills, places and runs the offer for one bonus. setBonus stores the id, price and layout name,
 * then shows the window; the buy handler later uses that stored id to credit the profile. The
 * close handler obeys the mandatory flag kept from the same call.
 */
#include "dialogs/buy_bonus_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_nodes.h"
#include "game_application.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "mesh_anim/marketing_tools.h"
#include "profile.h"

#include <iterator>

namespace {

struct BonusTexts
{
    const char* title;
    const char* desc;
};

// Indexed by bonus id, so the order of the entries must follow the ids: id 2 takes the BONUS_ZEUS
// texts.
constexpr BonusTexts kTexts[] = {
    {"BONUS_GEFEST_TITLE", "BONUS_GEFEST_DESC"},     {"BONUS_AFRODITA_TITLE", "BONUS_AFRODITA_DESC"},
    {"BONUS_ZEUS_TITLE", "BONUS_ZEUS_DESC"},         {"BONUS_ARTEMIDA_TITLE", "BONUS_ARTEMIDA_DESC"},
    {"BONUS_ARES_TITLE", "BONUS_ARES_DESC"},
};

// The window opened for a bonus.
constexpr int kOpenedEvent = 15;

} // namespace

void BuyBonusWindow::setBonus(int bonusId, const std::string& layoutName, bool mandatory)
{
    // 1.
    if (mIcon != nullptr && bonusId >= 0)
        if (ZK::Sprite* sprite = createBoosterSprite(static_cast<unsigned>(bonusId)))
            mIcon->setSprite(sprite);
    // 2.
    mPrice = Store::getInstance()->getBonusPrice(bonusId);
    // 3.
    mMandatory = mandatory;
    if (ZK::UIWidget* close = getWidget()->findChild("btnClose"))
        close->setVisible(!mandatory);
    // The button exists both as a widget and as a scene node, so both are switched; a later
    // non-mandatory offer shows them again.
    if (AE::ISceneNode* close = mRoot != nullptr ? mRoot->findChild("btnClose") : nullptr)
        close->setVisible(!mandatory);
    // 4. and 5.
    showPrice();
    if (bonusId >= 0 && bonusId < static_cast<int>(std::size(kTexts))) {
        setKey(mTitle, kTexts[bonusId].title);
        setKey(mDesc, kTexts[bonusId].desc);
    }
    // 6.
    mLayoutName = layoutName;
    mBonusId = bonusId;
    // Needs mLayoutName set just before, as the marker's name is built from it.
    updateLayout();
    // 7.
    show(true);
    setResult(0);
    // 8.
    if (MarketingTools::hasInstance())
        MarketingTools::getInstance()->reportEvent(kOpenedEvent, {});
}

void BuyBonusWindow::moveTo(const ZK::Vector2& position)
{
    if (mGroup != nullptr) {
        mGroup->setPosition(position);
        mGroup->update(0.0f);
    }
    updateLayout();
}

void BuyBonusWindow::updateLayout()
{
    // Before the first setBonus the layout name is empty, so a move or relayout plays no marker.
    if (mRoot == nullptr || mLayoutName.empty())
        return;
    // Orientation 1 is portrait; any other value, or no state manager, selects the landscape
    // marker.
    const bool portrait = GameStateManager::hasInstance() && GameStateManager::getInstance()->getOrientation() == 1;
    mRoot->playMarkerIfExists(mLayoutName + (portrait ? 'v' : 'h'), true);
}

void BuyBonusWindow::onBuy()
{
    // 1.
    if (getState() != kShown)
        return;
    // 2.
    setResult(0);
    // No such bonus to add: its count would be written outside the profile's table.
    if (mBonusId < 0 || mBonusId >= Profile::kBonusCount)
        return;
    // 3. and 4.
    if (!canAffordPrice())
        return;
    // 5. The bonus first, then the payment, whose setter saves both.
    GameProperties::getInstance()->getProfile()->changeBonusCount(mBonusId, true);
    // 6.
    completePurchase();
}

void BuyBonusWindow::onClose()
{
    if (!mMandatory)
        closeOffer();
}
