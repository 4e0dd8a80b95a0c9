/*
 * Offers more moves or time for silver when a level's limit runs out, and shows how far the goals
 * have come. setGoals() assigns goals to panels and keeps their amounts; setGoalProgress() reads
 * that assignment to write the counters and then opens the dialog, so the goals must be set first.
 * setLimitType() keeps the kind of limit, which the continue handler uses for the price and the
 * extension. Either button sets the result before hide(), and continuing also leaves the extension
 * bought in mExtension. While the dialog is updated, the purse texts follow the profile.
 */
#include "dialogs/nomoves_level_window.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_format.h"
#include "dialogs/dialog_nodes.h"
#include "function.h"
#include "game_application.h"
#include "game_properties.h"
#include "memory_manager.h"
#include "store/store.h"

#include <algorithm>
#include <string>

namespace {

// The types getType() must report before a node is cast to the matching class.
constexpr int kSpriteNodeType = 1;
constexpr int kTextNodeType = 4;

AE::TextSceneNode* findText(AE::ISceneNode* root, const char* name)
{
    AE::ISceneNode* node = root != nullptr ? root->findChild(name) : nullptr;
    return node != nullptr && node->getType() == kTextNodeType ? static_cast<AE::TextSceneNode*>(node) : nullptr;
}

void setVisible(AE::ISceneNode* parent, const char* name, bool visible)
{
    if (AE::ISceneNode* node = parent != nullptr ? parent->findChild(name) : nullptr)
        node->setVisible(visible);
}

Profile* profile()
{
    // Null without a GameProperties instance, so callers test it before use.
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
}

} // namespace

NomovesLevelWindow::NomovesLevelWindow() : DialogWindow("nomoves_level_window_ui", "NomovesLevelWindow", "gui")
{
    AE::ISceneNode* root = getRoot();
    mTargetNodes[0] = root->findChild("target1");
    mTargetNodes[1] = root->findChild("target2");
    mScoreTargetText = findText(root, "#score_target_text");
    mGoldText = findText(root, "#gold");
    mSilverText = findText(root, "#silver");
    bindButton("btnContinue", this, &NomovesLevelWindow::onContinueClicked);
    bindButton("btnEndLevel", this, &NomovesLevelWindow::onEndLevel);
}

void NomovesLevelWindow::setGoals(int type1, int amount1, int type2, int amount2, int scoreTarget)
{
    mGoalCount = 0;
    mRequired[0] = amount1;
    mRequired[1] = amount2;
    // Amounts are kept by goal, but panels are filled in order: with types 0 and 5 and amounts 0
    // and 12, goal 1 goes to panel 0, so mPanelGoal[0] is 1 and mRequired[1] is 12.
    const int types[2] = {type1, type2};
    for (int goal = 0; goal < 2; ++goal) {
        const int type = types[goal];
        if (type == 0)
            continue;
        // A second goal without a first takes the first panel and still
        // shows its own progress and amount there.
        mPanelGoal[mGoalCount] = goal;
        AE::ISceneNode* panel = mTargetNodes[mGoalCount];
        if (panel != nullptr) {
            placeIcon(panel, type);
            panel->setVisible(true);
        }
        ++mGoalCount;
    }
    AE::ISceneNode* root = getRoot();
    if (mGoalCount == 2)
        root->playMarkerIfExists("goals2", true);
    else if (mGoalCount == 1)
        root->playMarkerIfExists("goals1", true);
    // The score target stands in for the panels, so it shows only on a level with neither goal.
    if (mScoreTargetText != nullptr) {
        mScoreTargetText->setVisible(mGoalCount == 0);
        if (mGoalCount == 0)
            mScoreTargetText->setWideText(formatLocalizedText("SCORE_TARGET", {scoreTarget}));
    }
    // Hides panels an earlier call may have shown: with one goal the second, with none both.
    for (int i = mGoalCount; i < 2; ++i)
        if (mTargetNodes[i] != nullptr)
            mTargetNodes[i]->setVisible(false);
}

// The new sprite is named "icon" so that the next call finds and replaces it in turn; from an old
// icon it also takes position, depth and scale.
void NomovesLevelWindow::placeIcon(AE::ISceneNode* panel, int type)
{
    AE::ISceneNode* old = panel->findChild("icon");
    auto* icon = ZK_NEW AE::SpriteSceneNode(nullptr);
    icon->loadSprite("targets_sprites", getTargetSpriteName(static_cast<unsigned>(type)));
    icon->setName("icon");
    if (old != nullptr && old->getParent() != nullptr) {
        icon->setPosition(old->getPosition());
        icon->setPosZ(old->getPosZ());
        icon->setScaleX(old->getScaleX());
        icon->setScaleY(old->getScaleY());
        AE::ISceneNode* parent = old->getParent();
        // A marker of the scene playing the old icon would keep a pointer to
        // a deleted node.
        AE::ISceneNode* root = getRoot();
        for (int i = 0; i < root->getMarkersCount(); ++i)
            root->getMarkerAt(i)->removeNode(old);
        // Detached before the delete, so that the parent is not left holding a deleted child.
        parent->removeChild(old, true);
        delete old;
        parent->addChild(icon, true);
        return;
    }
    // With no old icon to copy from, the new one keeps its default position in the panel.
    panel->addChild(icon, true);
}

void NomovesLevelWindow::setLevelTitle(const std::string& title, bool isKey)
{
    if (AE::TextSceneNode* text = findText(getRoot(), "#levelNum")) {
        text->setLocaleEnabled(isKey);
        text->setText(title);
    }
}

// Type 0 is a limit of moves, any other type one of time.
void NomovesLevelWindow::setLimitType(int type)
{
    mLimitType = type;
    AE::ISceneNode* root = getRoot();
    AE::TextSceneNode* price = findText(root, "#price");
    AE::TextSceneNode* title = findText(root, "#title");
    AE::ISceneNode* icon = root->findChild("#limit_icon");
    if (title != nullptr) {
        title->setLocaleEnabled(true);
        title->setText(type != 0 ? "NOTIME_TITLE" : "NOMOVES_TITLE");
    }
    if (icon != nullptr && icon->getType() == kSpriteNodeType)
        static_cast<AE::SpriteSceneNode*>(icon)->loadSprite(
            "ui_sprites", type != 0 ? "s_plus_5_time_icon_ui_p_psd" : "s_plus_5_icon_ui_p_psd");
    setWordedNumber(price, kPriceWords, Store::getInstance()->getLimitExtensionPrice(type));
    // What the price buys, beside its picture.
    if (AE::TextSceneNode* offer = findText(root, "#offer")) {
        offer->setLocaleEnabled(false);
        offer->setWideText(formatLocalizedText(type != 0 ? "NOMOVES_OFFER_TIME" : "NOMOVES_OFFER_MOVES",
                                               {Store::getInstance()->getLimitExtension(type)}));
    }
}

void NomovesLevelWindow::showProgress(AE::ISceneNode* panel, int progress, int required)
{
    if (panel == nullptr)
        return;
    // A goal counted past its amount is met as much as one counted to it,
    // and its counter never reads more than the amount asked for.
    const bool met = progress >= required;
    setVisible(panel, "check", met);
    setVisible(panel, "uncheck", !met);
    if (AE::TextSceneNode* text = findText(panel, "text")) {
        text->setLocaleEnabled(false);
        // With 12 required, a progress of 14 reads "12/12" and one of 5 reads "5/12".
        text->setText(std::to_string(std::min(progress, required)) + "/" + std::to_string(required));
    }
}

void NomovesLevelWindow::setGoalProgress(int progress1, int progress2)
{
    const int progress[2] = {progress1, progress2};
    // The arguments come by goal, the panels in the order they were filled; mPanelGoal translates,
    // so a lone second goal shows progress2 rather than progress1.
    for (int i = 0; i < mGoalCount; ++i)
        showProgress(mTargetNodes[i], progress[mPanelGoal[i]], mRequired[mPanelGoal[i]]);
    show(true);
}

void NomovesLevelWindow::onContinueClicked()
{
    Profile* p = profile();
    if (getState() != kShown || p == nullptr)
        return;
    const int price = Store::getInstance()->getLimitExtensionPrice(mLimitType);
    // A balance equal to the price is enough and leaves 0 silver. Short of it, the handler returns
    // without closing, so the player can still end the level or try again.
    if (p->getSilver() < price) {
        tellShortOfMoney({price, kCurrencySilver});
        return;
    }
    p->setSilver(p->getSilver() - price);
    mExtension = Store::getInstance()->getLimitExtension(mLimitType);
    setResult(kContinue);
    hide();
}

void NomovesLevelWindow::onEndLevel()
{
    if (getState() != kShown)
        return;
    setResult(kEndLevel);
    hide();
}

void NomovesLevelWindow::update(float dt)
{
    DialogWindow::update(dt);
    Profile* p = profile();
    if (p == nullptr)
        return;
    // Written on each update, so that gold or silver gained while the dialog is open shows without
    // reopening it.
    setWordedNumber(mGoldText, kGoldPurseWords, p->getGold());
    setWordedNumber(mSilverText, kSilverPurseWords, p->getSilver());
}
