/*
 * Runs the row of booster buttons: it fills the slots of a panel scene with the profile's unlocked
 * bonuses, shows how many of each are owned and keeps the buttons in step with the field. A press
 * comes in through onButtonClicked(), which activates the bonus if one is owned and otherwise
 * opens the buy window; the closing window comes back through onHidden(). The constructor only
 * finds the slots, so the panel has no bonuses until reset() or addBonus() fills them. Slots fill
 * from index 0 without gaps, and mBonuses, mButtons and mSlots share that index, which need not
 * equal the bonus id.
 */
#include "game_helpers/bonuses/bonus_gold_helper.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_bonus_window.h"
#include "dialogs/dialog_window_manager.h"
#include "game_field.h"
#include "game_helpers/bonuses/arrow_bonus.h"
#include "game_helpers/bonuses/bonus_button.h"
#include "game_helpers/bonuses/comet_bonus.h"
#include "game_helpers/bonuses/detonate_bonus.h"
#include "game_helpers/bonuses/group_bonus.h"
#include "game_helpers/bonuses/light_bonus.h"
#include "game_helpers/goals_helper.h"
#include "game_helpers/limit_helper.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "modes/game_event.h"
#include "modes/mode.h"
#include "profile.h"
#include "report_assert.h"
#include "string_utils.h"
#include "tutorial/tutorial_manager.h"
#include "ui/ui_manager.h"

#include <memory>
#include <string>

namespace {

const char* const kPanelScene = "busters_panel_scene_xml";
const char* const kBonusRoot = "#bonus_root";

// The button scenes of the five bonuses, by id.
const char* const kButtonScenes[BonusGoldHelper::kSlotCount] = {
    "gefest_bonus_button_xml", "afrodita_bonus_button_xml", "zeus_bonus_button_xml",
    "artemida_bonus_button_xml", "ares_bonus_button_xml",
};

Profile* profile()
{
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
}

int ownedCount(int id)
{
    // Without a profile every bonus counts as not owned, so a press then leads to the buy window.
    Profile* p = profile();
    return p != nullptr ? p->getBonusCount(id) : 0;
}

void setShown(AE::ISceneNode* slot, const char* name, bool visible)
{
    // A null slot or a missing child is passed over, so a button scene may leave out some of the
    // named nodes.
    if (AE::ISceneNode* node = slot != nullptr ? slot->findChild(name) : nullptr)
        node->setVisible(visible);
}

void tellTutorial(int id, int action)
{
    TutorialManager::getInstance()->onGameEvent(std::make_unique<BonusEvent>(id, action));
}

int currentOrientation()
{
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getOrientation() : 0;
}

} // namespace

BonusGoldHelper::BonusGoldHelper(GoalsHelper* goals) : mGoals(goals), mScene(AE::ISceneNode::loadScene(kPanelScene))
{
    // The panel has nowhere to put its buttons without its scene and slots.
    if (mScene == nullptr)
        ZK_FATAL(std::string("Boosters panel scene ") + kPanelScene + " not found");
    // The scene has to hold the nodes "#bonus:0" to "#bonus:4"; later code uses the stored
    // pointers without checking them again.
    for (int i = 0; i < kSlotCount; ++i) {
        const std::string name = ZK::formatString("#bonus:%d", i);
        mSlots[i] = mScene->findChild(name.c_str());
        if (mSlots[i] == nullptr) {
            // A constructor left by an exception never gets its destructor run, so the scene is
            // freed here, before the error is raised.
            delete mScene;
            mScene = nullptr;
            ZK_FATAL(std::string("Boosters panel scene ") + kPanelScene + " has no node " + name);
        }
    }
    // Made on the level's loading job too: the window's tree enters the UI
    // under the UI manager's lock, which the frame's UI update holds while
    // it runs the trees. The panel's scene is no UI tree and loads without it.
    {
        ZK::ScopedLock holdInterface(ZK::UIManager::getLockIfAny());
        mBuyWindow = new BuyBonusWindow();
    }
    mBuyWindow->addListener(this);
}

BonusGoldHelper::~BonusGoldHelper()
{
    // The buttons were built on nodes of the panel scene, so they are deleted while those nodes
    // still exist. Empty slots hold null, which delete accepts.
    for (int i = 0; i < kSlotCount; ++i) {
        delete mBonuses[i];
        delete mButtons[i];
    }
    delete mScene;
    // Released, not deleted: the window may be on screen or waiting to be, and
    // the dialog manager still lists it; it frees it at its next update.
    mBuyWindow->removeListener(this);
    // The listener came off first, so a window that outlives this helper cannot call onHidden() on
    // a deleted object.
    mBuyWindow->release();
}

Bonus* BonusGoldHelper::getBonus(int slot) const
{
    // Null means either an index out of range or a slot that is still empty.
    return slot >= 0 && slot < kSlotCount ? mBonuses[slot] : nullptr;
}

BonusButton* BonusGoldHelper::getButton(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? mButtons[slot] : nullptr;
}

AE::ISceneNode* BonusGoldHelper::getSlot(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? mSlots[slot] : nullptr;
}

Mode* BonusGoldHelper::getMode() const
{
    return getLevel() != nullptr ? getLevel()->getMode() : nullptr;
}

GameField* BonusGoldHelper::getField() const
{
    return getLevel() != nullptr ? getLevel()->getField() : nullptr;
}

// Empties one slot but leaves its node in the panel, so it can be filled again. The button goes
// before the scene root it was built on, and the root is detached before it is deleted so that its
// parent keeps no pointer to it. The comparison with the slot itself keeps the panel's own node
// from being deleted.
void BonusGoldHelper::clearSlot(int slot)
{
    delete mBonuses[slot];
    mBonuses[slot] = nullptr;
    delete mButtons[slot];
    mButtons[slot] = nullptr;
    if (AE::ISceneNode* root = mSlots[slot]->findChild(kBonusRoot)) {
        if (root != mSlots[slot]) {
            root->getParent()->removeChild(root, true);
            delete root;
        }
    }
}

void BonusGoldHelper::reset()
{
    // addBonus() takes this count as the next free slot, so it returns to 0 together with the
    // clearing of the slots.
    mFilledCount = 0;
    mCheckPending = false;
    for (int i = 0; i < kSlotCount; ++i)
        clearSlot(i);
    // The profile's order decides the places: unlocked ids 2 and 0 put bonus 2 in slot 0 and bonus
    // 0 in slot 1.
    if (Profile* p = profile())
        for (int32_t id : p->getUnlockedBonuses())
            addBonus(id);
    mEnabled = true;
    refreshButtons();
    mHotspotShown = false;
}

void BonusGoldHelper::addBonus(int id)
{
    // The id indexes kButtonScenes below, so the range has to be checked first.
    if (id < 0 || id >= kSlotCount)
        return;
    // A damaged profile may list more bonuses than there are slots, or one
    // twice: a sixth would be written past the last slot, and a repeated id
    // would take a second slot for the same count.
    if (mFilledCount >= kSlotCount || findSlotOfBonus(id) >= 0)
        return;
    AE::ISceneNode* root = AE::ISceneNode::loadScene(kButtonScenes[id]);
    if (root == nullptr)
        ZK_FATAL(std::string("Booster button scene ") + kButtonScenes[id] + " not found");
    // The comet and arrow bonuses are built with the kinds of the first two goals; without a goals
    // helper both kinds are 0.
    const int kind0 = mGoals != nullptr ? mGoals->getGoal(0).kind : 0;
    const int kind1 = mGoals != nullptr ? mGoals->getGoal(1).kind : 0;
    Bonus* bonus = nullptr;
    switch (id) {
    case CometBonusId: bonus = new CometBonus(kind0, kind1); break;
    case GroupBonusId: bonus = new GroupBonus(); break;
    case LightBonusId: bonus = new LightBonus(); break;
    case ArrowBonusId: bonus = new ArrowBonus(kind0, kind1); break;
    default: bonus = new DetonateBonus(); break;
    }
    // Each button scene gets the same root name, so clearSlot() and onHidden() can find it without
    // knowing which bonus fills the slot.
    root->setName(kBonusRoot);
    bonus->setPanel(this);
    const int slot = mFilledCount;
    mSlots[slot]->addChild(root, true);
    mButtons[slot] = new BonusButton(root, this);
    mBonuses[slot] = bonus;
    ++mFilledCount;
}

void BonusGoldHelper::refreshButtons()
{
    for (int i = 0; i < kSlotCount; ++i) {
        AE::ISceneNode* slot = mSlots[i];
        setShown(slot, "#lock_icon", mBonuses[i] == nullptr);
        // Slots fill without gaps, so the first empty one ends the loop. With two bonuses, slots 0
        // and 1 hide the lock, slot 2 shows it, and slots 3 and 4 are left as the scene has them.
        if (mBonuses[i] == nullptr)
            break;
        const int n = ownedCount(mBonuses[i]->getId());
        setShown(slot, "#plus", n <= 0);
        setShown(slot, "#buy", n <= 0);
        setShown(slot, "#count", n > 0);
        setShown(slot, "#active", n > 0);
        if (n > 0)
            if (auto* count = dynamic_cast<AE::TextSceneNode*>(slot->findChild("#count")))
                count->setText(ZK::formatString("%d", n));
        if (mButtons[i]->isEnabled() != (n <= 0))
            mCheckPending = true;
    }
}

void BonusGoldHelper::setEnabled(bool enabled)
{
    mEnabled = enabled;
    if (enabled)
        return;
    // update() stops calling the buttons while the panel is disabled, so they are reset now;
    // enabling only sets the flag and the next update picks them up.
    for (BonusButton* button : mButtons)
        if (button != nullptr)
            button->reset();
}

void BonusGoldHelper::setPanelPlacement(const ZK::Vector2& position, float rotation)
{
    mPosition = position;
    mRotation = rotation;
    layout();
}

void BonusGoldHelper::layout()
{
    // Orientation 1 plays "ver"; any other value, including the 0 used when there is no state
    // manager, plays "hor".
    mScene->playMarkerIfExists(currentOrientation() == 1 ? "ver" : "hor", true);
    mScene->setPosition(mPosition);
    mScene->setRotation(mRotation);
    // The row turns with the anchor; the buttons stay upright.
    for (AE::ISceneNode* slot : mSlots)
        slot->setRotation(mRotation > 0.0f ? -mRotation : 0.0f);
    // Only the scene, for the new world places: the mode lays the level out
    // on its loading job too, where the mouse and the field are not to be
    // read; the buttons follow the mouse in the next frame's update.
    mScene->update(0.0f);
    // An open buy window follows its button. This comes after the scene update because
    // slotCenter() reads world positions.
    if (mBuyWindow->getState() != DialogWindow::kHidden) {
        const int slot = findSlotOfBonus(mBuyWindow->getBonusId());
        if (slot >= 0)
            mBuyWindow->moveTo(slotCenter(slot));
    }
}

int BonusGoldHelper::findSlot(const BonusButton* button) const
{
    // The null test matters: an empty slot also holds a null button and would otherwise match.
    for (int i = 0; i < kSlotCount; ++i)
        if (button != nullptr && mButtons[i] == button)
            return i;
    return -1;
}

int BonusGoldHelper::findSlotOfBonus(int id) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (mBonuses[i] != nullptr && mBonuses[i]->getId() == id)
            return i;
    return -1;
}

ZK::Vector2 BonusGoldHelper::slotCenter(int slot) const
{
    // The slot is not range checked, so callers pass one they have already found. A slot without a
    // "#center" node gives a default vector.
    AE::ISceneNode* center = mSlots[slot]->findChild("#center");
    return center != nullptr ? center->getWorldPosition() : ZK::Vector2();
}

ZK::Vector2 BonusGoldHelper::getBonusButtonCenter(int id)
{
    const int slot = findSlotOfBonus(id);
    return slot >= 0 ? slotCenter(slot) : ZK::Vector2();
}

void BonusGoldHelper::showBuyWindow(int id)
{
    const int slot = findSlotOfBonus(id);
    if (slot < 0)
        return;
    // The window's place and the "bonus%d" name come from the slot, not the id: bonus 3 in slot 1
    // gives "bonus1". The level lock taken below is given back in onHidden().
    mBuyWindow->moveTo(slotCenter(slot));
    mBuyWindow->setBonus(id, ZK::formatString("bonus%d", slot), true);
    if (GameLevel* level = getLevel())
        level->lock();
}

void BonusGoldHelper::fire(int slot)
{
    // A bonus that could not start leaves the clock alone.
    if (!mBonuses[slot]->activate())
        return;
    Mode* mode = getMode();
    // dynamic_cast passes null through, so no mode, no helper 2 and a helper of another type all
    // end here without starting a clock.
    if (auto* timer = dynamic_cast<TimerHelper*>(mode != nullptr ? mode->getHelper(2) : nullptr))
        timer->start();
}

void BonusGoldHelper::activateBonus(int id)
{
    // Goes straight to fire(): the owned count, the level lock and the tutorial's blocking are
    // tested only for button presses. An id without a slot is ignored.
    const int slot = findSlotOfBonus(id);
    if (slot >= 0)
        fire(slot);
}

void BonusGoldHelper::onButtonClicked(BonusButton* button)
{
    const int slot = findSlot(button);
    if (slot < 0 || mBonuses[slot] == nullptr)
        return;
    const int id = mBonuses[slot]->getId();
    const int n = ownedCount(id);
    // The tutorial hears of the press before the lock and blocking tests, so it also learns of
    // presses that are then dropped.
    tellTutorial(id, n > 0 ? BonusEvent::PressedWithBonus : BonusEvent::PressedWithoutBonus);
    GameLevel* level = getLevel();
    if ((level != nullptr && level->isLocked()) || TutorialManager::getInstance()->isBlocking())
        return;
    if (n > 0) {
        fire(slot);
        return;
    }
    mBuyWindow->moveTo(slotCenter(slot));
    mBuyWindow->setBonus(id, ZK::formatString("bonus%d", slot), false);
    if (level != nullptr)
        level->lock();
}

void BonusGoldHelper::onHidden(DialogWindow* dialog)
{
    if (dialog != mBuyWindow)
        return;
    // Pairs with the lock taken when the window was opened, whether by a press or by
    // showBuyWindow(), and happens whatever the window's result.
    if (GameLevel* level = getLevel())
        level->unlock();
    const int id = mBuyWindow->getBonusId();
    const int slot = findSlotOfBonus(id);
    if (slot >= 0)
        mButtons[slot]->reset();
    if (mBuyWindow->getResult() == 1) {
        tellTutorial(id, BonusEvent::Bought);
        if (slot >= 0)
            if (AE::ISceneNode* root = mSlots[slot]->findChild(kBonusRoot))
                root->playMarkerIfExists("buy", true);
    }
    // The count may have changed with a purchase, so the slots are redrawn.
    refreshButtons();
}

// The scene keeps animating while the panel is disabled or a dialog is shown; the steps after it
// wait, and a pending availability check stays pending.
void BonusGoldHelper::update(float dt)
{
    // 1.
    mScene->update(dt);
    // 2.
    if (!mEnabled || (DialogWindowManager::hasInstance() && DialogWindowManager::getInstance()->hasShownWindows()))
        return;
    // 3.
    for (BonusButton* button : mButtons)
        if (button != nullptr)
            button->update();
    // 4.
    Mode* mode = getMode();
    // The hint needs at least one bonus and plays once per reset(); without the flag the marker
    // would restart on each frame while the limit stays low.
    if (!mHotspotShown && mBonuses[0] != nullptr && mode != nullptr) {
        GameHelper* helper = mode->getHelper(1);
        // Helper 2 is tried only when helper 1 is absent; a helper 1 that is no LimitHelper gives
        // no hint.
        if (helper == nullptr)
            helper = mode->getHelper(2);
        auto* limit = dynamic_cast<LimitHelper*>(helper);
        if (limit != nullptr && limit->isRunningLow()) {
            for (BonusButton* button : mButtons)
                if (button != nullptr)
                    button->getRoot()->playMarkerIfExists("hotspot", true);
            mScene->playMarkerIfExists("hotspot", true);
            mHotspotShown = true;
        }
    }
    // 5.
    if (mode == nullptr || !mode->isLevelStarted())
        return;
    updateAvailability();
}

// Checks availability once after the field settles instead of on every frame. A busy frame sets
// the flag, further busy frames return, and the first quiet frame runs the loop and clears the
// flag, so later quiet frames return early. No field counts as quiet.
void BonusGoldHelper::updateAvailability()
{
    GameField* field = getField();
    const bool busy = field != nullptr && (field->hasEmptyOrFallingCells() || field->isFalling());
    // 6.
    if (!mCheckPending) {
        mCheckPending = busy;
        return;
    }
    // 7.
    if (busy)
        return;
    // 8.
    for (int i = 0; i < kSlotCount; ++i) {
        // Bonuses that are not owned keep their button state, since their press leads to the buy
        // window rather than to activation.
        if (mBonuses[i] == nullptr || ownedCount(mBonuses[i]->getId()) <= 0)
            continue;
        const bool available = mBonuses[i]->isAvailable();
        if (available != mButtons[i]->isEnabled())
            mButtons[i]->setEnabled(available);
    }
    // 9.
    mCheckPending = false;
}

void BonusGoldHelper::drawOverField()
{
    mScene->renderTree();
}
