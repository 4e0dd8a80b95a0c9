/*
 * Shows five days of daily rewards and what the current day brings. The constructor writes each
 * day's amounts once; refresh() then reads the day from the profile, marks the panels, picks the
 * award or no-award part and opens the dialog. A plain show() would leave those marks as they
 * were.
 */
#include "dialogs/everyday_bonus_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_nodes.h"
#include "game_properties.h"
#include "profile.h"
#include "store/store.h"

#include <string>
#include <vector>

namespace {

constexpr int kDays = 5;

AE::ISceneNode* dayPanel(AE::ISceneNode* root, int day)
{
    // The temporary string lives until findChild returns, so its c_str() stays valid for the call.
    return root != nullptr ? root->findChild(("#day_" + std::to_string(day)).c_str()) : nullptr;
}

} // namespace

EverydayBonusWindow::EverydayBonusWindow()
    : DialogWindow("everyday_bonus_window_ui", "EverydayBonusWindow", "gui")
{
    bindButton("btnOk", this, &EverydayBonusWindow::onOkClicked);
    for (int day = 1; day <= kDays; ++day) {
        AE::ISceneNode* panel = dayPanel(mRoot, day);
        bool gold = false;
        for (const CurrencyAmount& reward : Store::getInstance()->getDailyReward(day)) {
            if (reward.currency == kCurrencySilver) {
                setNumber(findNode<AE::TextSceneNode>(panel, "#amount_s"), reward.amount);
            } else if (reward.currency == kCurrencyGold) {
                setNumber(findNode<AE::TextSceneNode>(panel, "#amount_g"), reward.amount);
                gold = true;
            }
        }
        // The gold coin goes with a day's gold amount only.
        setNodeVisible(panel, "#gold", gold);
    }
}

void EverydayBonusWindow::refresh()
{
    const int today = GameProperties::getInstance()->getProfile()->getEverydayBonusDay();
    const std::vector<CurrencyAmount> rewards = Store::getInstance()->getDailyReward(today);
    for (int day = 1; day <= kDays; ++day) {
        AE::ISceneNode* panel = dayPanel(mRoot, day);
        // With today at 3, panels 1 to 3 show the check and 4 and 5 still show silver; at 0 none
        // is taken.
        const bool taken = day <= today;
        setNodeVisible(panel, "#silver", !taken);
        setNodeVisible(panel, "#check", taken);
        setNodeVisible(panel, "#sub_next", !taken);
        setNodeVisible(panel, "#sub_current", taken);
    }
    setNodeVisible(mRoot, "#award", !rewards.empty());
    // With nothing due the lower half says so, and the button only closes.
    setNodeVisible(mRoot, "#no_award", rewards.empty());
    setKey(findNode<AE::TextSceneNode>(mRoot, "btnOkCaption"), rewards.empty() ? "EVERYDAY_CLOSE" : "EVERYDAY_OK");
    setNodeVisible(mRoot, "#today_panel_1", rewards.size() == 1);
    setNodeVisible(mRoot, "#today_panel_2", rewards.size() == 2);
    if (rewards.size() == 1) {
        setNumber(findNode<AE::TextSceneNode>(mRoot, "#today_1"), rewards[0].amount);
    } else if (rewards.size() == 2) {
        // The pair may come in either order: for gold 2 then silver 100, silverFirst is false, so
        // index 1 fills silver and index 0 gold.
        const bool silverFirst = rewards[0].currency == kCurrencySilver;
        setNumber(findNode<AE::TextSceneNode>(mRoot, "#today_2:silver"), rewards[silverFirst ? 0 : 1].amount);
        setNumber(findNode<AE::TextSceneNode>(mRoot, "#today_2:gold"), rewards[silverFirst ? 1 : 0].amount);
    }
    // Comes last, so the dialog opens with its texts and marks set; if it is already up, the base
    // show() returns early and only the content changes.
    show(false);
}

void EverydayBonusWindow::onOkClicked()
{
    hide();
}
