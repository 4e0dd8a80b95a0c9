/*
 * Prepares and runs the dialog shown before a level starts. setLevel does the main work: it reads
 * the level's Lua file, counts what each goal asks for, fills the goal panels, bonus slots and
 * friends, and only then shows the dialog. A slot click either refunds an active bonus or opens
 * the description window, whose closing comes back through onHidden. The stars take two steps:
 * setLevel keeps their number, and onMarkerFinished plays them after the opening. The result is 0
 * from setLevel on, and only the play button makes it 1.
 */
#include "dialogs/play_level_window.h"

#include "alloc_operators.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_format.h"
#include "dialogs/dialog_nodes.h"
#include "dialogs/info_passive_bonus_window.h"
#include "facebook/ui/facebook_message_wnd.h"
#include "chip_manager.h"
#include "facebook/ui/friend_rows.h"
#include "game_application.h"
#include "game_helpers/goals_helper.h"
#include "game_properties.h"
#include "lua_script.h"
#include "lua_script_2.h"
#include "modes/game_event.h"
#include "modes/main_mode.h"
#include "profile.h"
#include "report_assert.h"
#include "sprite_manager.h"
#include "store/store.h"
#include "string_utils.h"
#include "tutorial/tutorial_manager.h"
#include "ui/ui_widget.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

extern "C" {
#include <lua.h>
}

namespace {

// Indexed by slot, so the description opens with the marker that suits the slot's place in the
// row.
constexpr const char* kInfoMarkers[3] = {"left", "center", "right"};

// The slot picture of passive bonus `id` (0..2).
const char* slotSprite(int id, bool timed)
{
    // Only id 1 has two pictures, time for a timed level and steps for one limited by moves. Any
    // id besides 0 and 1 gets the last picture, so callers check the id with isPassiveBonus first.
    switch (id) {
    case 0:
        return "s_bonus_minus_tsvet_ui_p_psd";
    case 1:
        return timed ? "s_bonus_plus_time_ui_p_psd" : "s_bonus_plus_step_ui_p_psd";
    default:
        return "s_bonus_plus_bonus_ui_p_psd";
    }
}

// Also false for -1, the mark of an empty slot, so one test covers empty slots and ids out of
// range.
bool isPassiveBonus(int id)
{
    return id >= 0 && id < Profile::kPassiveBonusCount;
}

// A null node or one that is not a sprite is passed over, as dynamic_cast gives null for both.
void setSpriteOf(AE::ISceneNode* node, const char* table, const char* sprite)
{
    if (auto* spriteNode = dynamic_cast<AE::SpriteSceneNode*>(node))
        spriteNode->setSprite(ZK::SpriteManagerS::getInstance()->create(table, sprite, "default"));
}

// The goal picture takes the place of the panel's "#icon" node: a new sprite
// node at its position, depth and scale under the same name. A sprite set
// into the old node would keep that node's own frame rectangles.
void replaceIcon(AE::ISceneNode* root, AE::ISceneNode* panel, const char* sprite)
{
    // The new node takes over the name "#icon", so this search also finds the picture placed for
    // an earlier level. Without such a node the panel stays as it is.
    AE::ISceneNode* old = panel->findChild("#icon");
    if (old == nullptr || old->getParent() == nullptr)
        return;
    auto* icon = ZK_NEW AE::SpriteSceneNode(nullptr);
    icon->loadSprite("targets_sprites", sprite);
    icon->setPosition(old->getPosition());
    icon->setName(old->getName());
    icon->setPosZ(old->getPosZ());
    icon->setScaleX(old->getScaleX());
    icon->setScaleY(old->getScaleY());
    // Read while the old node is still attached, because the new one has to go under the same
    // parent after the old one is deleted.
    AE::ISceneNode* parent = old->getParent();
    // A marker playing the old node would keep a pointer to a deleted node.
    for (AE::ISceneNode* holder : {root, panel})
        for (int i = 0; holder != nullptr && i < holder->getMarkersCount(); ++i)
            holder->getMarkerAt(i)->removeNode(old);
    parent->removeChild(old, true);
    delete old;
    parent->addChild(icon, true);
}

// The text is already localised and has its numbers filled in, so the node's own lookup by key is
// switched off before the text is set.
void setShownText(AE::TextSceneNode* node, const std::u16string& text)
{
    if (node == nullptr)
        return;
    node->setLocaleEnabled(false);
    node->setWideText(text);
}

// Unlike a lookup that tests hasInstance, this one needs GameProperties to exist whenever the
// dialog is used.
Profile* profile()
{
    return GameProperties::getInstance()->getProfile();
}

} // namespace

// Looks up the nodes, markers and lists once and keeps the pointers. Those a layout lacks stay
// null, which is why later code tests them before use. The description and message windows are
// created here and released in the destructor.
PlayLevelWindow::PlayLevelWindow() : DialogWindow("play_level_window_ui", "PlayLevelWindow", "gui")
{
    if (mRoot != nullptr) {
        mTargetNodes[0] = mRoot->findChild("#target1");
        mTargetNodes[1] = mRoot->findChild("#target2");
        mLeftPanelMarker = mRoot->getMarker("leftPanel");
        if (mLeftPanelMarker != nullptr)
            mLeftPanelMarker->addListener(this);
        mBottomPanelMarker = mRoot->getMarker("bottomPanel");
        if (mBottomPanelMarker != nullptr)
            mBottomPanelMarker->addListener(this);
        mScoreTargetText = dynamic_cast<AE::TextSceneNode*>(mRoot->findChild("#score_target_text"));
        for (int i = 0; i < 3; ++i)
            mSlotNodes[i] = mRoot->findChild(("#bonus" + std::to_string(i)).c_str());
        mSilverText = dynamic_cast<AE::TextSceneNode*>(mRoot->findChild("#silver"));
    }
    mInfoWindow = new InfoPassiveBonusWindow();
    mInfoWindow->addListener(this);
    if (mWidget != nullptr) {
        mLeftList = mWidget->findChild("leftListFriends");
        mBottomList = mWidget->findChild("bottomListFriends");
    }
    // Built after the two lists have been looked up, since it receives them here, and before the
    // session handler is set on it.
    mFriendRows = std::make_unique<FriendRows>(mLeftList, mBottomList);
    // Connected or logged out while open (the connection message's "Log
    // out" lies over it), the dialog shows the session as it is now.
    mFriendRows->setSessionHandler([this](bool loggedIn) {
        showSocialPanels(mWidget, mRoot, loggedIn);
        if (loggedIn)
            fillFriends();
    });
    mMessageWnd = new FacebookMessageWnd();
    bindButton("btnPlay", this, &PlayLevelWindow::onPlayClicked);
    bindButton("btnClose", this, &PlayLevelWindow::onCloseClicked);
    bindButton("btnBonusBuy1", this, &PlayLevelWindow::onBonus1Clicked);
    bindButton("btnBonusBuy2", this, &PlayLevelWindow::onBonus2Clicked);
    bindButton("btnBonusBuy3", this, &PlayLevelWindow::onBonus3Clicked);
    bindButton("facebook_btn_left", this, &PlayLevelWindow::onConnectClicked);
    bindButton("facebook_btn_bottom", this, &PlayLevelWindow::onConnectClicked);
}

PlayLevelWindow::~PlayLevelWindow()
{
    // The scene outlives the dialog until the UI manager's next update; its
    // markers must not report to a deleted dialog.
    if (mLeftPanelMarker != nullptr)
        mLeftPanelMarker->removeListener(this);
    if (mBottomPanelMarker != nullptr)
        mBottomPanelMarker->removeListener(this);
    mInfoWindow->removeListener(this);
    mInfoWindow->release();
    // The rows carry a handler that captures this dialog, so they are destroyed here while the
    // dialog's other members still exist.
    mFriendRows.reset();
    mMessageWnd->release();
}

void PlayLevelWindow::setLevel(LevelInfo* level, bool showCurrencyPanel)
{
    if (level == nullptr)
        return;
    // Set before the file is read, so the dialog already refers to the new level even when the
    // return for a missing "GameField" is taken.
    mLevel = level;
    // Clears a 1 left by an earlier visit; closing with the close button sets no result and relies
    // on this.
    setResult(0);

    const std::string id = level->getResourceId();
    ZK::LuaScript script;
    if (!script.load(id, "default"))
        ZK_FATAL(ZK::formatString("Not found %s level file!", id.c_str()));

    // The amount of each goal kind (1 walls, 2 tiles, 3 falling targets,
    // 5 strong walls, 6 rising chips) the level holds.
    int64_t counts[7] = {};
    // Leaves "GameField" open, so the reads that follow are made inside it, until the closeTable
    // after the grid.
    if (!script.openTable("GameField"))
        return;
    int targetChips = 0;
    script.getInt("TargetChips", &targetChips);
    // The starting value for falling targets; placed chips are added to it. With "TargetChips" 2
    // and three placed chips of that kind, the panel asks for 5.
    counts[3] = targetChips;
    int limitType = 0;
    script.getInt("LevelLimitType", &limitType);
    // Limit type 0 means moves and any other value time. The flag picks the time icon, the
    // description's wording and the picture of bonus 1.
    const bool timed = limitType != 0;
    setNodeVisible(mRoot, "#time_limit_icon", timed);
    mInfoWindow->setTimed(timed);

    // -1 marks a free place and ends the list for setBonusSlots. Unlocked bonuses 2 and 0 give {2,
    // 0, -1}; entries past the third are ignored.
    int ids[3] = {-1, -1, -1};
    const std::vector<int32_t>& unlocked = profile()->getPassiveBonuses();
    for (size_t i = 0; i < unlocked.size() && i < 3; ++i)
        ids[i] = unlocked[i];
    setBonusSlots(ids, timed);

    // The goals in the order the level's goals panel shows them.
    lua_State* L = script.getState();
    // The goals are read from the table on top of the Lua stack, which is "GameField" at this
    // point. Opening "Chips" or "Grid" first would put another table there.
    const std::array<int, 2> goals = readLevelGoals(ZK::LuaValue(L, lua_gettop(L)));
    std::copy(goals.begin(), goals.end(), mGoals);
    if (script.openTable("Chips")) {
        for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            // An entry that is not a table was never opened, so it is skipped without a
            // closeTable; closing here would close "Chips" itself.
            if (!script.openIteratedTable())
                continue;
            std::string type;
            script.getString("Type", &type);
            // Counted as the goals panel counts the placed chip, by its
            // kind's behaviours, whatever the kind is called.
            const ChipPrototype* prototype =
                ChipManager::hasInstance() ? ChipManager::getInstance()->findPrototype(type) : nullptr;
            // A known prototype decides alone, even when it serves no goal. The tests on the
            // type's name are only for types without a prototype, or for when there is no chip
            // manager.
            if (prototype != nullptr) {
                const int kind = chipGoalKind(prototype->mBehaviors);
                if (kind != kGoalNone)
                    ++counts[kind];
            } else if (type.find("StrongWall") != std::string::npos) {
                // Tested before "Wall", because a name with "StrongWall" also contains "Wall" and
                // would be counted as kind 1.
                ++counts[5];
            } else if (type.find("Wall") != std::string::npos) {
                ++counts[1];
            } else if (type.find("Falling") != std::string::npos) {
                ++counts[3];
            } else if (type == "ChipUp") {
                ++counts[6];
            }
            script.closeTable();
        }
        script.closeTable();
    }
    if (script.openTable("Grid")) {
        if (script.openTable("Cells")) {
            for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
                if (!script.openIteratedTable())
                    continue;
                int solidity = 0;
                // Each such cell counts once, however solid it is: solidities 1, 2 and 3 add 0, 1
                // and 1 to the tiles.
                if (script.getInt("Solidity", &solidity) && solidity >= 2)
                    ++counts[2];
                script.closeTable();
            }
            script.closeTable();
        }
        script.closeTable();
    }
    script.closeTable();

    int panels = 0;
    // Stops at the first empty goal, so panels ends as the number of goals: {2, 0} gives 1 and {0,
    // 0} gives 0. A panel missing from the layout is skipped but its goal still counts, which
    // keeps the "goals" marker right.
    for (; panels < 2 && mGoals[panels] != kGoalNone; ++panels) {
        const int type = mGoals[panels];
        AE::ISceneNode* panel = mTargetNodes[panels];
        if (panel == nullptr)
            continue;
        replaceIcon(mRoot, panel, getTargetSpriteName(static_cast<unsigned>(type)));
        // The goal kind serves as the index into counts. For kind 1 with 12 walls counted, the
        // text for walls is filled in with 12.
        setShownText(dynamic_cast<AE::TextSceneNode*>(panel->findChild("#text")),
                     formatLocalizedText(getTargetTextKey(static_cast<unsigned>(type)),
                                         {static_cast<long long>(counts[type])}));
        panel->setVisible(true);
    }
    if (mScoreTargetText != nullptr) {
        // The score is the target only when the level has no chip goals; otherwise its text is
        // hidden, as it may still be showing from an earlier level.
        mScoreTargetText->setVisible(panels == 0);
        if (panels == 0)
            setShownText(mScoreTargetText, formatLocalizedText("SCORE_TARGET", {level->getStarScore(0)}));
    }
    if (mRoot != nullptr && panels > 0)
        mRoot->playMarkerIfExists("goals" + std::to_string(panels), true);
    // Hides the panels past the last goal, which a level with more goals may have left visible.
    for (int i = panels; i < 2; ++i)
        if (mTargetNodes[i] != nullptr)
            mTargetNodes[i]->setVisible(false);

    mStars = level->getStars(-1);
    if (mRoot != nullptr) {
        // The row starts empty; the earned stars are played by onMarkerFinished once the opening
        // has ended.
        mRoot->playMarker("stars0", true);
        if (auto* title = dynamic_cast<AE::TextSceneNode*>(mRoot->findChild("#levelNum"))) {
            // A title that is a text key shows its text, as on the map.
            title->setLocaleEnabled(level->isTitleKey());
            title->setText(level->getTitle());
        }
    }
    for (AE::Marker* panel : {mLeftPanelMarker, mBottomPanelMarker}) {
        if (panel == nullptr)
            continue;
        panel->setReversed(false);
        panel->play(true);
        panel->stop(true);
    }
    showSocialPanels(mWidget, mRoot, isLoggedIn());

    mShowCurrencyPanel = showCurrencyPanel;
    if (mShowCurrencyPanel && mRoot != nullptr)
        mRoot->playMarkerIfExists("show_valuta_panel", true);
    // Needs mLevel, set at the top, since the rows are filled for that level. The show comes last,
    // when the content is complete.
    fillFriends();
    show(true);
}

void PlayLevelWindow::onConnectClicked()
{
    // The state is tested first, so a click while the dialog is opening or closing does not start
    // a connection.
    if (getState() != kShown || !connectSocialSession())
        return;
    showSocialPanels(mWidget, mRoot, isLoggedIn());
    fillFriends();
}

void PlayLevelWindow::setBonusSlots(const int ids[3], bool timed)
{
    // Counts the ids before the first -1: {1, -1, 2} gives 1, and the 2 behind the gap is ignored.
    int leading = 0;
    while (leading < 3 && ids[leading] != -1)
        ++leading;
    if (mRoot != nullptr)
        mRoot->playMarkerIfExists("bonuses" + std::to_string(leading), true);

    // Silver-priced bonuses first, then gold-priced ones. An id the profile
    // should not hold takes no slot: it would index past the bought flags.
    int filled = 0;
    // Two passes over the same ids, silver (1) and then gold (2), keeping their order within each
    // currency. If bonuses 0, 1 and 2 cost gold, silver and silver, the slots become {1, 2, 0}. An
    // id matches at most one pass, so filled cannot go past three.
    for (int currency = 1; currency <= 2; ++currency)
        for (int i = 0; i < leading; ++i)
            if (isPassiveBonus(ids[i]) && Store::getInstance()->getPassiveBonusPrice(ids[i]).currency == currency)
                mSlotBonus[filled++] = ids[i];
    // Clears what an earlier level left in the remaining slots, or getBonusNode and onHidden could
    // find a bonus that is no longer offered.
    for (int i = filled; i < 3; ++i)
        mSlotBonus[i] = -1;

    for (int i = 0; i < 3; ++i) {
        AE::ISceneNode* slot = mSlotNodes[i];
        if (slot == nullptr)
            continue;
        if (i >= leading) {
            slot->setVisible(false);
            continue;
        }
        slot->setVisible(true);
        const int bonus = mSlotBonus[i];
        if (!isPassiveBonus(bonus))
            continue;
        setSpriteOf(slot->findChild("regular"), "ui_sprites", slotSprite(bonus, timed));
        // An active bonus gets the "buy" marker, the one played after a purchase, and an inactive
        // one "sell", the one played after a refund. The slot thus opens in the look its last
        // click would have given it.
        AE::Marker* marker = slot->findMarker(profile()->isPassiveBonusActive(bonus) ? "buy" : "sell");
        if (marker != nullptr)
            marker->resume();
    }
}

// The slot number is a position on screen; the bonus it stands for comes from mSlotBonus, which
// setBonusSlots has ordered by currency.
void PlayLevelWindow::onBonusClicked(int slot)
{
    if (mState != kShown || slot < 0 || slot > 2)
        return;
    const int bonus = mSlotBonus[slot];
    if (!isPassiveBonus(bonus))
        return;
    Profile* player = profile();
    if (player->isPassiveBonusActive(bonus)) {
        const CurrencyAmount price = Store::getInstance()->getPassiveBonusPrice(bonus);
        // Both balances are read before the bonus is switched off, and the refund is added to
        // these values. With 190 silver and a price of 250 silver, the player ends with 440 silver
        // and the gold is untouched.
        const int silver = player->getSilver();
        const int gold = player->getGold();
        player->setPassiveBonusActive(bonus, false, true);
        if (price.currency == 1)
            player->setSilver(silver + price.amount);
        else
            player->setGold(gold + price.amount);
        if (mSlotNodes[slot] != nullptr)
            mSlotNodes[slot]->playMarkerIfExists("sell", true);
        return;
    }
    mInfoWindow->open(bonus, kInfoMarkers[slot]);
    // Must be set before placeInfoWindow, which uses it to find the slot; updateLayout relies on
    // it later as well.
    mSelectedSlot = slot;
    placeInfoWindow();
}

void PlayLevelWindow::placeInfoWindow()
{
    AE::ISceneNode* slot = mSlotNodes[mSelectedSlot];
    AE::ISceneNode* regular = slot != nullptr ? slot->findChild("regular") : nullptr;
    if (regular == nullptr)
        return;
    ZK::Vector2 point = regular->getWorldPosition();
    // Moves the point half the picture's width to the right and leaves its height alone: from x
    // 200 with a width of 80 it goes to 240.
    point.x += regular->getSize().x / 2.0f;
    mInfoWindow->moveTo(point);
}

AE::ISceneNode* PlayLevelWindow::getBonusNode(int bonus) const
{
    for (int i = 0; i < 3; ++i)
        if (mSlotBonus[i] == bonus)
            return mRoot != nullptr ? mRoot->findChild(("#bonus" + std::to_string(i)).c_str()) : nullptr;
    return nullptr;
}

void PlayLevelWindow::onHidden(DialogWindow* dialog)
{
    // The purchase itself is not made here; result 1 only tells that the slot's look has to
    // change.
    if (dialog != mInfoWindow || mInfoWindow->getResult() != 1)
        return;
    // Found by bonus and not through mSelectedSlot, so the marker plays on the slot that holds the
    // bonus now.
    for (int i = 0; i < 3; ++i)
        if (mSlotBonus[i] == mInfoWindow->getBonus()) {
            if (mSlotNodes[i] != nullptr)
                mSlotNodes[i]->playMarkerIfExists("buy", true);
            return;
        }
}

void PlayLevelWindow::becomeShown()
{
    // The lesson comes up as the dialog takes clicks, before any click on
    // it; the listeners do not hear of the opening.
    TutorialManager::getInstance()->onGameEvent(std::make_unique<PlayLevelWindowGameEvent>(this));
    setState(kShown);
}

void PlayLevelWindow::onMarkerFinished(AE::Marker* marker)
{
    // Worked out before the base class handles the marker, as that may change the state this test
    // depends on. A released dialog plays no stars.
    const bool opening = !mReleased && marker == mShowMarker && (mState == kShowing || mState == kShown);
    DialogWindow::onMarkerFinished(marker);
    // The stars play once the opening has run out; the dialog may be shown
    // already, drawn opaque before its last still frames.
    if (opening && mRoot != nullptr)
        mRoot->playMarker("stars" + std::to_string(mStars), true);
}

void PlayLevelWindow::hide()
{
    // Repeated clicks on a closing dialog stop here, so the currency panel's "hide_valuta_panel"
    // marker plays once for each closing.
    if (mState != kShown)
        return;
    if (mShowCurrencyPanel && mRoot != nullptr)
        mRoot->playMarkerIfExists("hide_valuta_panel", true);
    DialogWindow::hide();
}

void PlayLevelWindow::updateLayout()
{
    DialogWindow::updateLayout();
    // The description stands at a point taken from the slot, so it has to be placed again after
    // the layout has moved the nodes.
    if (mInfoWindow != nullptr && mInfoWindow->getState() != kHidden)
        placeInfoWindow();
}

void PlayLevelWindow::update(float /*dt*/)
{
    // Read from the profile on each update, so a purchase or refund shows without anyone telling
    // the dialog.
    if (mShowCurrencyPanel)
        setWordedNumber(mSilverText, kPurseWords, profile()->getSilver());
}

void PlayLevelWindow::fillFriends()
{
    // Friend rows are built only for a logged-in player; the old ones go
    // either way.
    if (mMode == nullptr) {
        mFriendRows->clear();
        showListTitles(mRoot, false);
        return;
    }
    // What fill returns decides whether the list titles are shown; clearing the rows above hides
    // them too.
    showListTitles(mRoot, mFriendRows->fill(mLevel));
}

void PlayLevelWindow::onPlayClicked()
{
    if (mState != kShown)
        return;
    // Set before hide, so it is in place for whoever reads it at the closing. The state test above
    // keeps a late click from turning a close into a start.
    setResult(1);
    hide();
}

void PlayLevelWindow::onCloseClicked()
{
    hide();
}
