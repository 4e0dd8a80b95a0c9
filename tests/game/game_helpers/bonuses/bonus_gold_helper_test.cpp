// The boosters panel in a level: its slots from the unlocked bonuses, the
// counts and icons, the buttons' clicks and what they open or fire, the
// hotspot, the buy window it owns and lets go.
#include "game_helpers/bonuses/bonus_gold_helper.h"

#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_window_manager.h"
#include "game/game_helpers/bonuses/bonus_panel_fixture.h"
#include "game_helpers/limit_helper.h"
#include "game_level/game_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <utility>
#include <vector>

namespace {

using ZKTest::BonusPanelFixture;

// Reading stops the marker, so a second call straight after the first gives false. Some tests use
// this on purpose and drop the result, to clear a play already under way before the step they
// measure. A null node or an unknown marker name also gives false, so a false result alone does
// not prove that the marker exists.
bool played(AE::ISceneNode* node, const char* name)
{
    return BonusPanelFixture::played(node, name);
}

// A slot without a "#face" node gives an empty string, so a comparison with a picture name fails
// instead of reading through null.
std::string pictureOf(AE::ISceneNode* slot)
{
    AE::ISceneNode* face = slot->findChild("#face");
    return face != nullptr ? face->getTableName() : std::string();
}

// The "?" stands for a "#count" node that is missing or is not a text node. It can't be mistaken
// for a number in the comparisons below.
std::string countText(AE::ISceneNode* slot)
{
    auto* count = dynamic_cast<AE::TextSceneNode*>(slot->findChild("#count"));
    if (count == nullptr)
        return "?";
    return std::string(count->getText().begin(), count->getText().end());
}

constexpr float kPanelX = BonusPanelFixture::kPanelX;
constexpr float kPanelY = BonusPanelFixture::kPanelY;

// makePanel() unlocks the ids in list order before it resets the panel, so {3, 4} puts bonus 3 in
// slot 0 and bonus 4 in slot 1. Slots 2 to 4 keep their lock and have neither a bonus nor a
// button.
TEST(BonusGoldHelperTest, SlotsFillFromTheUnlockedBonusesInOrderAndTheRestShowLocks)
{
    BonusPanelFixture f;
    f.makePanel({3, 4});
    ASSERT_EQ(f.panel->getFilledCount(), 2);
    EXPECT_EQ(f.panel->getBonus(0)->getId(), 3);
    EXPECT_EQ(f.panel->getBonus(1)->getId(), 4);
    EXPECT_EQ(pictureOf(f.panel->getSlot(0)), "s_buster_artem_busters_psd");
    EXPECT_EQ(pictureOf(f.panel->getSlot(1)), "s_buster_ares_busters_psd");
    for (int slot = 0; slot < 2; ++slot) {
        ASSERT_NE(f.panel->getSlot(slot)->findChild("#bonus_root"), nullptr) << slot;
        EXPECT_FALSE(f.visible(slot, "#lock_icon")) << slot;
    }
    for (int slot = 2; slot < 5; ++slot) {
        EXPECT_EQ(f.panel->getBonus(slot), nullptr) << slot;
        EXPECT_EQ(f.panel->getButton(slot), nullptr) << slot;
        EXPECT_EQ(f.panel->getSlot(slot)->findChild("#bonus_root"), nullptr) << slot;
        EXPECT_TRUE(f.visible(slot, "#lock_icon")) << slot;
    }

    // A new attempt empties the slots and fills them again from the profile.
    f.profile().addUnlockedBonus(0);
    // The unlock above changes the profile, and the reset makes the panel read it. Bonus 0 comes
    // after 3 and 4 because it was unlocked last, so slots follow the order of unlocking and not
    // the id.
    f.panel->reset();
    ASSERT_EQ(f.panel->getFilledCount(), 3);
    EXPECT_EQ(f.panel->getBonus(2)->getId(), 0);
    EXPECT_EQ(pictureOf(f.panel->getSlot(2)), "s_buster_gefest_busters_psd");
    EXPECT_FALSE(f.visible(2, "#lock_icon"));
    // Slot 4 was never filled and serves as the measure: a filled slot has exactly one child more,
    // its button scene. Slots 0 and 1 have been filled twice by now, so a scene left over from the
    // first fill would make the difference 2.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(f.panel->getSlot(slot)->getChildrenCount(), f.panel->getSlot(4)->getChildrenCount() + 1) << slot;
}

// The slots are filled by hand through addBonus() from an empty panel. In the third case 4 and 0
// take slots 0 and 1, the second 4 is skipped, 1 takes slot 2, the second 0 is skipped, and 2 and
// 3 take the last two; the closing 2 and 1 are repeats. In the last case 7 and -1 take no slot, so
// 2 lands in slot 0.
TEST(BonusGoldHelperTest, AtMostFiveSlotsFillAndARepeatedIdTakesNone)
{
    BonusPanelFixture f;
    f.makePanel({});
    struct Case
    {
        std::vector<int> added;
        // The expected bonus ids by slot index; its size is the expected filled count.
        std::vector<int> slots;
    } cases[] = {
        {{3, 3}, {3}},
        {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {{4, 0, 4, 1, 0, 2, 3, 2, 1}, {4, 0, 1, 2, 3}},
        {{7, -1, 2}, {2}},
    };
    for (const Case& c : cases) {
        // The profile has no unlocked bonus here, so the reset leaves the slots empty and the
        // cases don't affect one another.
        f.panel->reset();
        for (int id : c.added)
            f.panel->addBonus(id);
        // This has to stop the test on a mismatch, because getBonus() gives null for an unfilled
        // slot and the loop below reads through it.
        ASSERT_EQ(f.panel->getFilledCount(), static_cast<int>(c.slots.size()));
        for (size_t slot = 0; slot < c.slots.size(); ++slot)
            EXPECT_EQ(f.panel->getBonus(static_cast<int>(slot))->getId(), c.slots[slot]) << slot;
        // Every slot holds at most one button scene.
        for (int slot = 0; slot < 5; ++slot) {
            int roots = 0;
            for (AE::ISceneNode* node : f.panel->getSlot(slot)->getDescendants())
                roots += node->getName() == "#bonus_root" ? 1 : 0;
            EXPECT_LE(roots, 1) << slot;
        }
    }
}

// Bonus 3 sits in slot 0 with none owned and bonus 2 in slot 1 with two owned, so both looks are
// checked side by side on one panel.
TEST(BonusGoldHelperTest, NoneOwnedShowsThePlusAndTheTagAndOwnedShowTheCount)
{
    BonusPanelFixture f;
    f.own(2, 2);
    f.makePanel({3, 2});
    EXPECT_TRUE(f.visible(0, "#plus"));
    EXPECT_TRUE(f.visible(0, "#buy"));
    EXPECT_FALSE(f.visible(0, "#count"));
    EXPECT_FALSE(f.visible(0, "#active"));
    EXPECT_FALSE(f.visible(1, "#plus"));
    EXPECT_FALSE(f.visible(1, "#buy"));
    EXPECT_TRUE(f.visible(1, "#count"));
    EXPECT_TRUE(f.visible(1, "#active"));
    EXPECT_EQ(countText(f.panel->getSlot(1)), "2");

    // The count of bonus 3 goes from 0 to 1 while its button already exists, so the switch from
    // plus to number has to come from refreshButtons() and not from a new fill.
    f.own(3, 1);
    f.panel->refreshButtons();
    EXPECT_FALSE(f.visible(0, "#plus"));
    EXPECT_TRUE(f.visible(0, "#count"));
    EXPECT_EQ(countText(f.panel->getSlot(0)), "1");
}

// Bonus 4 is in slot 1 and none is owned, so the click is reported as pressed without a bonus and
// opens the purchase instead of firing anything.
TEST(BonusGoldHelperTest, AReleaseOverAnUnownedBonusOpensTheBuyWindowAtItsButtonAndLocks)
{
    BonusPanelFixture f;
    f.makePanel({3, 4});
    f.click(1);
    EXPECT_EQ(f.lesson->events, (std::vector<std::pair<int, int>>{{4, BonusEvent::PressedWithoutBonus}}));
    BuyBonusWindow* window = f.panel->getBuyWindow();
    // Checked as not hidden rather than as shown, because the window may still be on its way in
    // after the frames of the click; tests that need it fully up wait for kShown.
    EXPECT_NE(window->getState(), DialogWindow::kHidden);
    EXPECT_EQ(window->getBonusId(), 4);
    EXPECT_TRUE(f.level().isLocked());
    // Looked up by bonus id, not by slot: bonus 4 is in slot 1, so the centre is (200 + 80 * 1,
    // 600) = (280, 600).
    const ZK::Vector2 center = f.panel->getBonusButtonCenter(4);
    EXPECT_FLOAT_EQ(center.x, BonusPanelFixture::slotPoint(1).x);
    EXPECT_FLOAT_EQ(center.y, BonusPanelFixture::slotPoint(1).y);
    // The window is laid out for the button's slot (landscape).
    EXPECT_TRUE(played(window->getRoot(), "bonus1h"));
    EXPECT_FALSE(window->isMandatory());
    // Bonus 0 has no slot on this panel, and the x of the centre returned for it is 0.
    EXPECT_EQ(f.panel->getBonusButtonCenter(0).x, 0.0f);
}

// The order of the cases matters. The purchase leaves one bonus owned, after which a click would
// use the bonus instead of opening the window, so the round without a purchase has to come first.
TEST(BonusGoldHelperTest, ClosingTheBuyWindowResetsTheButtonAndBuyingShowsTheNewCount)
{
    BonusPanelFixture f;
    f.makePanel({3});
    BuyBonusWindow* window = f.panel->getBuyWindow();
    AE::ISceneNode* root = f.panel->getSlot(0)->findChild("#bonus_root");
    ASSERT_NE(root, nullptr);
    // Closed without buying, then bought (the window's purchase adds one).
    struct Case
    {
        int result;
        bool bought;
    } cases[] = {{BuyBonusWindow::kClosed, false}, {BuyBonusWindow::kBought, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        f.click(0);
        ASSERT_TRUE(f.d.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
        ASSERT_TRUE(f.level().isLocked());
        // Clears any earlier play of "buy", so that the check after closing sees only a play
        // started by the closing itself.
        played(root, "buy");
        // The test makes the purchase itself by raising the profile's count from 0 to 1. This and
        // the result have to be in place before hide(), since the panel reacts to the closing with
        // what it finds then.
        if (c.bought)
            f.own(3, 1);
        window->setResult(c.result);
        window->hide();
        // Hiding takes frames, so the unlocking and the button's return to regular are checked
        // once the window is fully hidden.
        ASSERT_TRUE(f.d.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
        EXPECT_FALSE(f.level().isLocked());
        EXPECT_EQ(f.panel->getButton(0)->getState(), BonusButton::kRegular);
        EXPECT_TRUE(f.panel->getButton(0)->isEnabled());
        EXPECT_EQ(played(root, "buy"), c.bought);
        EXPECT_EQ(f.visible(0, "#count"), c.bought);
        EXPECT_EQ(f.visible(0, "#plus"), !c.bought);
    }
    EXPECT_EQ(countText(f.panel->getSlot(0)), "1");
    // The first round adds just its press, the second a press and the purchase: closing without
    // buying is not reported to the tutorial.
    EXPECT_EQ(f.lesson->events, (std::vector<std::pair<int, int>>{{3, BonusEvent::PressedWithoutBonus},
                                                                  {3, BonusEvent::PressedWithoutBonus},
                                                                  {3, BonusEvent::Bought}}));
}

// The press goes down at (200, 600) and comes up at (200, 400), 200 pixels above the button. The
// button must return to regular without an event, a window or a lock.
TEST(BonusGoldHelperTest, APressInsideReleasedOutsideDoesNothing)
{
    BonusPanelFixture f;
    f.makePanel({3});
    f.pressAndRelease(BonusPanelFixture::slotPoint(0), ZK::Vector2(kPanelX, kPanelY - 200.0f));
    EXPECT_TRUE(f.lesson->events.empty());
    EXPECT_EQ(f.panel->getBuyWindow()->getState(), DialogWindow::kHidden);
    EXPECT_FALSE(f.level().isLocked());
    EXPECT_EQ(f.panel->getButton(0)->getState(), BonusButton::kRegular);
    // The next press and release on the button is a f.click again.
    f.click(0);
    EXPECT_EQ(f.lesson->events.size(), 1u);
}

// The lesson's events add up through the test and tell the blocks apart. The dialog leaves the
// count at 0, the locked level raises it to 1 and the shown lesson to 2, though neither opens the
// window. The disabled panel keeps it at 2, and the last click, with nothing in the way, makes it
// 3 and opens the window.
TEST(BonusGoldHelperTest, NoButtonReactsWhileADialogIsUpTheLevelIsLockedOrALessonBlocks)
{
    BonusPanelFixture f;
    f.makePanel({3});
    // A dialog on screen: the buttons are not even updated.
    f.d.addStandardDialog("up_ui");
    auto* up = new ZKTest::TestDialog("up_ui");
    up->show(false);
    ASSERT_TRUE(f.d.dialogs().hasShownWindows());
    f.click(0);
    EXPECT_EQ(f.panel->getButton(0)->getState(), BonusButton::kRegular);
    up->release();
    f.d.frames();
    ASSERT_FALSE(f.d.dialogs().hasShownWindows());
    EXPECT_TRUE(f.lesson->events.empty());
    EXPECT_EQ(f.panel->getBuyWindow()->getState(), DialogWindow::kHidden);

    // The level locked: the tutorial still hears the press.
    f.level().lock();
    f.click(0);
    f.level().unlock();
    EXPECT_EQ(f.lesson->events.size(), 1u);
    EXPECT_EQ(f.panel->getBuyWindow()->getState(), DialogWindow::kHidden);

    // A f.lesson shown.
    f.lesson->setState(TutorialLesson::Shown);
    f.click(0);
    f.lesson->setState(TutorialLesson::Waiting);
    EXPECT_EQ(f.lesson->events.size(), 2u);
    EXPECT_EQ(f.panel->getBuyWindow()->getState(), DialogWindow::kHidden);
    EXPECT_FALSE(f.level().isLocked());

    // The f.panel switched off.
    f.panel->setEnabled(false);
    f.click(0);
    EXPECT_EQ(f.lesson->events.size(), 2u);
    f.panel->setEnabled(true);
    f.click(0);
    EXPECT_EQ(f.lesson->events.size(), 3u);
    EXPECT_NE(f.panel->getBuyWindow()->getState(), DialogWindow::kHidden);
}

// One click has to do the whole chain: report the press, take one bonus from the profile (2 to 1),
// start the clock, lock the level and switch the panel off while the bonus runs.
TEST(BonusGoldHelperTest, ABonusUsedBeforeTheFirstMoveStartsATimedLevelsClock)
{
    BonusPanelFixture f;
    ASSERT_TRUE(f.field() != nullptr);
    // The limit of 600 frames keeps a field that never finishes from hanging the test.
    for (int i = 0; i < 600 && !f.field()->isAppearanceFinished(); ++i)
        f.d.level().frames();
    // A locked level reports the press but does not act on it, so the lock has to be gone before
    // the click.
    f.level().unlock();
    TimerHelper timer("limit_helper_ui", "LimitHelper", 60.0f, 1.0f);
    f.d.level().mode().helper = &timer;
    f.own(2, 2);
    f.makePanel({2});
    ASSERT_FALSE(timer.isCounting());
    f.click(0);
    EXPECT_EQ(f.lesson->events, (std::vector<std::pair<int, int>>{{2, BonusEvent::PressedWithBonus}}));
    EXPECT_EQ(f.profile().getBonusCount(2), 1);
    EXPECT_TRUE(timer.isCounting());
    EXPECT_TRUE(f.level().isLocked());
    EXPECT_FALSE(f.panel->isEnabled());
    // The mode holds a plain pointer to a timer on this function's stack. The timer is declared
    // after the fixture and so is destroyed before it; without this line the fixture's teardown
    // would run with a dangling pointer.
    f.d.level().mode().helper = nullptr;
}

// Three moves left count as low and twenty do not. The third case has low moves but no unlocked
// bonus, which shows that a low limit alone is not enough.
TEST(BonusGoldHelperTest, TheHotspotPlaysOncePerLevelWhenTheLimitRunsLowAndOnlyWithTheFirstSlotFilled)
{
    struct Case
    {
        std::vector<int> unlocked;
        int moves;
        bool hotspot;
    } cases[] = {
        {{3, 4}, 3, true},
        {{3, 4}, 20, false},
        {{}, 3, false},
    };
    for (const Case& c : cases) {
        BonusPanelFixture f;
        MoveLimitHelper limit("limit_helper_ui", "LimitHelper", c.moves, 0.6f);
        f.d.level().mode().helper = &limit;
        f.makePanel(c.unlocked);
        // Drops a play that making the panel may have started, so the check below answers for the
        // one frame that follows.
        played(f.panel->getScene(), "hotspot");
        f.frame();
        EXPECT_EQ(played(f.panel->getScene(), "hotspot"), c.hotspot);
        for (int slot = 0; slot < f.panel->getFilledCount(); ++slot)
            EXPECT_EQ(played(f.panel->getButton(slot)->getRoot(), "hotspot"), c.hotspot) << slot;
        EXPECT_EQ(f.panel->isHotspotShown(), c.hotspot);
        // Once a level: not again in later frames, again after a reset.
        f.frame();
        EXPECT_FALSE(played(f.panel->getScene(), "hotspot"));
        f.panel->reset();
        f.frame();
        EXPECT_EQ(played(f.panel->getScene(), "hotspot"), c.hotspot);
        f.d.level().mode().helper = nullptr;
    }
}

// A dialog whose update runs a hook (as a dialog that leaves the level from
// its timer would).
class HookedDialog : public ZKTest::TestDialog
{
public:
    using TestDialog::TestDialog;
    // The base update runs first, and the hook comes last, so whatever it destroys is gone before
    // the manager moves on to the next dialog. An empty hook is skipped.
    void update(float dt) override
    {
        TestDialog::update(dt);
        if (hook)
            hook();
    }
    std::function<void()> hook;
};

TEST(BonusGoldHelperTest, ThePanelLetsItsBuyWindowGoOnScreenOrWaitingWithoutLeavingItDangling)
{
    BonusPanelFixture f;
    // On screen: the window is let go and freed by the manager's next
    // update.
    {
        f.makePanel({3});
        f.click(0);
        BuyBonusWindow* window = f.panel->getBuyWindow();
        ASSERT_NE(window->getState(), DialogWindow::kHidden);
        f.panel.reset();
        f.d.frames(3);
        // From here on the window may already be freed, so its pointer is only compared with the
        // registered ones and not read through.
        const auto& registered = f.d.dialogs().registeredList();
        EXPECT_EQ(std::find(registered.begin(), registered.end(), window), registered.end());
        EXPECT_FALSE(f.d.dialogs().hasShownWindows());
    }
    // Waiting for another dialog to close.
    {
        f.makePanel({3});
        BuyBonusWindow* window = f.panel->getBuyWindow();
        f.d.dialogs().setPendingDialog(window);
        f.panel.reset();
        f.d.frames(3);
        const auto& registered = f.d.dialogs().registeredList();
        EXPECT_EQ(std::find(registered.begin(), registered.end(), window), registered.end());
        EXPECT_EQ(f.d.dialogs().pendingDialog(), nullptr);
    }
    // Going while the manager updates the dialogs on screen: a dialog under
    // the buy window leaves the level (the panel goes) from its update, and
    // the manager goes on to the buy window in the same pass.
    {
        f.d.addStandardDialog("hooked_ui");
        HookedDialog* under = new HookedDialog("hooked_ui");
        f.makePanel({3});
        under->show(false);
        BuyBonusWindow* window = f.panel->getBuyWindow();
        window->show(false);
        // The order is a precondition: the hooked dialog has to come before the buy window in the
        // list, so that the panel goes while the buy window's turn is still ahead.
        ASSERT_EQ(f.d.dialogs().shownList(), (std::vector<DialogWindow*>{under, window}));
        under->hook = [&] { f.panel.reset(); };
        // The dialog fixture's frames() is called here and not the panel fixture's frame(), which
        // would go on to update the panel the hook has just destroyed.
        f.d.frames();
        EXPECT_EQ(f.panel, nullptr);
        under->hook = nullptr;
        f.d.frames(2);
        const auto& registered = f.d.dialogs().registeredList();
        EXPECT_EQ(std::find(registered.begin(), registered.end(), window), registered.end());
        under->release();
        f.d.frames();
    }
}

// At 90 degrees the row runs down the screen, so slot 1 is centred at (200, 680) instead of (280,
// 600). The slots' world rotation stays 0, which means they turn back against the row.
TEST(BonusGoldHelperTest, LayoutTurnsTheRowWithTheAnchorAndKeepsTheButtonsUpright)
{
    BonusPanelFixture f;
    f.makePanel({3, 4}, 90.0f);
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_FLOAT_EQ(f.panel->getSlot(slot)->getWorldRotation(), 0.0f) << slot;
    // Slot 1 lies 80 pixels down the turned row.
    const ZK::Vector2 center = f.panel->getBonusButtonCenter(4);
    EXPECT_NEAR(center.x, kPanelX, 0.01f);
    EXPECT_NEAR(center.y, kPanelY + 80.0f, 0.01f);
    // The portrait row is not turned.
    f.panel->setPanelPlacement(ZK::Vector2(kPanelX, kPanelY), 0.0f);
    EXPECT_NEAR(f.panel->getBonusButtonCenter(4).x, kPanelX + 80.0f, 0.01f);
}

} // namespace

namespace {

// One of each bonus is owned, so a button that goes off does so because its bonus can't be used
// and not because the count is 0.
TEST(BonusGoldHelperTest, OwnedButtonsFollowTheirBonusesAvailabilityOnceTheFieldHasSettled)
{
    BonusPanelFixture f;
    f.own(3, 1);
    f.own(4, 1);
    f.makePanel({3, 4});
    ASSERT_TRUE(f.panel->isCheckPending());
    // Before the level has started nothing is checked.
    f.frame();
    EXPECT_TRUE(f.panel->getButton(1)->isEnabled());
    // The level runs (the level updates the panel with its other helpers):
    // once the field has flown in and settled, the detonating bonus finds no
    // bonus chip to set off and its button goes off; the arrows stay on.
    f.d.level().mode().levelStarted = true;
    for (int i = 0; i < 600 && !f.field()->isAppearanceFinished(); ++i)
        f.d.level().frames();
    // The check comes some frames after the field has appeared, so it gets a wait of its own; the
    // expectation below catches a wait that ran out.
    for (int i = 0; i < 600 && f.panel->isCheckPending(); ++i)
        f.d.level().frames();
    EXPECT_FALSE(f.panel->isCheckPending());
    EXPECT_FALSE(f.panel->getButton(1)->isEnabled());
    EXPECT_TRUE(f.panel->getButton(0)->isEnabled());
    // A disabled button takes no click.
    f.click(1);
    EXPECT_TRUE(f.lesson->events.empty());
    f.d.level().mode().levelStarted = false;
}

} // namespace

namespace {

// Loads the scenes directly, without making a panel; the fixture is needed because it registers
// the shipped files they come from. A renamed node or marker then fails here by name, while
// elsewhere it would show up only as a false from played() or visible().
TEST(BonusGoldHelperTest, TheShippedButtonsCarryEveryNodeAndMarkerThePanelUses)
{
    BonusPanelFixture f;
    std::unique_ptr<AE::ISceneNode> panel(AE::ISceneNode::loadScene("busters_panel_scene_xml"));
    ASSERT_NE(panel, nullptr);
    for (const char* marker : {"ver", "hor", "hotspot"})
        EXPECT_NE(panel->findMarker(marker), nullptr) << marker;
    for (int slot = 0; slot < 5; ++slot) {
        AE::ISceneNode* node = panel->findChild(("#bonus:" + std::to_string(slot)).c_str());
        ASSERT_NE(node, nullptr) << slot;
        EXPECT_NE(node->findChild("#lock_icon"), nullptr) << slot;
    }
    for (const char* name : {"gefest", "afrodita", "zeus", "artemida", "ares"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<AE::ISceneNode> button(AE::ISceneNode::loadScene((std::string(name) + "_bonus_button_xml").c_str()));
        ASSERT_NE(button, nullptr);
        for (const char* node : {"#plus", "#count", "#buy", "#active", "#center"})
            EXPECT_NE(button->findChild(node), nullptr) << node;
        // Existing is not enough for "#count": it has to be a text node, or there would be nowhere
        // to write the number.
        EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(button->findChild("#count")), nullptr);
        for (const char* marker : {"regular", "regular>select", "select>pressed", "pressed>regular", "select>regular",
                                   "enable", "disable", "hotspot", "buy"})
            EXPECT_NE(button->findMarker(marker), nullptr) << marker;
    }
}

} // namespace

namespace {

// These are the calls a lesson makes without a click. A window opened by showBuyWindow() is
// mandatory, unlike one opened by a press, and the only event is the purchase, since no button was
// pressed.
TEST(BonusGoldHelperTest, TheBonusLessonsOpenAPurchaseThatCannotBeClosedAndFireABonus)
{
    BonusPanelFixture f;
    f.makePanel({3, 2});
    // No slot holds the bonus: nothing opens.
    f.panel->showBuyWindow(0);
    EXPECT_EQ(f.panel->getBuyWindow()->getState(), DialogWindow::kHidden);
    EXPECT_FALSE(f.level().isLocked());

    f.panel->showBuyWindow(2);
    BuyBonusWindow* window = f.panel->getBuyWindow();
    EXPECT_NE(window->getState(), DialogWindow::kHidden);
    EXPECT_EQ(window->getBonusId(), 2);
    EXPECT_TRUE(window->isMandatory());
    // The number in the marker is the slot, not the bonus: bonus 2 is in slot 1 here, and bonus 4
    // in slot 1 of an earlier test gets the same marker.
    EXPECT_TRUE(played(window->getRoot(), "bonus1h"));
    EXPECT_TRUE(f.level().isLocked());
    ASSERT_TRUE(f.d.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
    f.own(2, 1);
    window->setResult(BuyBonusWindow::kBought);
    window->hide();
    ASSERT_TRUE(f.d.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
    EXPECT_FALSE(f.level().isLocked());
    EXPECT_EQ(f.lesson->events, (std::vector<std::pair<int, int>>{{2, BonusEvent::Bought}}));

    // The lesson fires the bought bonus; the clock of a timed level starts.
    for (int i = 0; i < 600 && !f.field()->isAppearanceFinished(); ++i)
        f.d.level().frames();
    f.level().unlock();
    TimerHelper timer("limit_helper_ui", "LimitHelper", 60.0f, 1.0f);
    f.d.level().mode().helper = &timer;
    // Fires the bonus straight from the panel and uses up the one just bought, so the count goes
    // from 1 to 0.
    f.panel->activateBonus(2);
    EXPECT_EQ(f.profile().getBonusCount(2), 0);
    EXPECT_TRUE(timer.isCounting());
    EXPECT_TRUE(f.level().isLocked());
    f.d.level().mode().helper = nullptr;
}

} // namespace
