/*
 * Checks the description of a passive bonus, opened from a slot of the level's start dialog, and
 * the purchase made in it. The level's limit type decides whether the bonus is described as moves
 * or as time. Buying compares the profile's silver with the price: enough silver activates the
 * bonus, records the purchase and closes the description, too little brings up a message over it.
 * The purchase content and texts must be loaded and the silver store's singleton created before
 * the dialogs are used.
 */
#include "dialogs/info_passive_bonus_window.h"

#include "dialogs/buy_valuta_window.h"
#include "dialogs/play_level_window.h"
#include "game/dialogs/level_window_fixture.h"
#include "game/dialogs/purchase_window_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ZKTest::LevelWindowFixture;
using ZKTest::PurchaseWindowFixture;

// Slot i's centre on the 1024 x 768 design (its 64-pixel picture at
// (380 + 110 i, 386)) with three slots shown.
ZK::Vector2 slotCentre(int i)
{
    // Half the picture, 32 pixels, is added to its corner: 380 + 32 and 386 + 32. Slot 1 gives
    // (522, 418).
    return ZK::Vector2(412.0f + 110.0f * i, 418.0f);
}

class InfoPassiveBonusWindowTest : public ::testing::Test
{
protected:
    InfoPassiveBonusWindowTest()
    {
        ZKTest::addPurchaseContent(w.f.level());
        ZKTest::setShortOfMoneyTexts(*w.texts);
        BuyValutaWindowSingleton::createInstance();
    }
    ~InfoPassiveBonusWindowTest() override
    {
        // The start dialog goes first, while the silver store's singleton still exists. The
        // fixture's members outlive both, since they are destroyed after this body.
        dialog.reset();
        BuyValutaWindowSingleton::destroyInstance();
    }
    // The start dialog of a level with a move limit (0) or a timer (1), the
    // moves bonus in its only slot, and that slot's description open.
    InfoPassiveBonusWindow* openMovesBonus(int limitType)
    {
        // The bonus is unlocked before the dialog is given its level, so that the dialog has a
        // slot to show for it.
        w.profile().addUnlockedPassiveBonus(1);
        level = w.makeLevel("info_level", "GameField = { LevelLimitType = " + std::to_string(limitType) + " }\n");
        dialog = std::make_unique<PlayLevelWindow>();
        dialog->setLevel(level.get(), false);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(w.f.framesUntil([&] { return dialog->getState() == DialogWindow::kShown; }));
        // The only slot shown stands in the middle of the row.
        w.f.click(slotCentre(1));
        InfoPassiveBonusWindow* info = dialog->getInfoWindow();
        EXPECT_TRUE(w.f.framesUntil([&] { return info->getState() == DialogWindow::kShown; }));
        return info;
    }
    void clickBuy(InfoPassiveBonusWindow* info)
    {
        // The point is taken from the node's place in the scene, so it follows the layout instead
        // of a fixed coordinate.
        w.f.click(PurchaseWindowFixture::centreOf(info->getRoot()->findChild("btnBuy")));
    }
    LevelWindowFixture w;
    std::unique_ptr<LevelInfo> level;
    std::unique_ptr<PlayLevelWindow> dialog;
};

TEST_F(InfoPassiveBonusWindowTest, TheMovesBonusDescribesMovesOrTimeByTheLevelsLimit)
{
    struct Case
    {
        // Written into the level's Lua text: 0 stands for a move limit, 1 for a timer. The bonus
        // id is 1 in both cases; only icon, title and description change.
        int limitType;
        bool timed;
        const char* icon;
        const char* title;
        const char* desc;
    } cases[] = {
        {0, false, "s_bonus_plus_step_pass_window_bonus_aktiv_psd", "PASSIVE_BONUS_MOVES_TITLE",
         "PASSIVE_BONUS_MOVES_DESC"},
        {1, true, "s_bonus_plus_time_pass_window_bonus_aktiv_psd", "PASSIVE_BONUS_TIME_TITLE",
         "PASSIVE_BONUS_TIME_DESC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limitType);
        InfoPassiveBonusWindow* info = openMovesBonus(c.limitType);
        EXPECT_EQ(info->isTimed(), c.timed);
        EXPECT_EQ(info->getBonus(), 1);
        EXPECT_TRUE(PurchaseWindowFixture::showsSprite(info->getRoot(), "#icon", "ui_sprites", c.icon));
        EXPECT_EQ(LevelWindowFixture::textOf(*info, "#title"), c.title);
        EXPECT_EQ(LevelWindowFixture::textOf(*info, "#desc"), c.desc);
        EXPECT_EQ(LevelWindowFixture::textOf(*info, "#price"), "Price 50");
        EXPECT_TRUE(PurchaseWindowFixture::showsSprite(info->getRoot(), "#priceIcon", "ui_sprites",
                                                       "s_bonus_valuta_silver_ui_p_psd"));
        w.f.click(PurchaseWindowFixture::centreOf(info->getRoot()->findChild("btnClose")));
        // Closing leaves 0, while a purchase leaves 1.
        EXPECT_EQ(info->getResult(), 0);
        ASSERT_TRUE(w.f.framesUntil([&] { return info->getState() == DialogWindow::kHidden; }));
        // The next round builds a new start dialog with another limit and fetches the description
        // from it again.
        dialog.reset();
    }
}

TEST_F(InfoPassiveBonusWindowTest, BuyingTakesThePriceOrTellsThePlayerAndWaits)
{
    // One silver short of the price of 50, the nearest amount that must be refused.
    w.profile().setSilver(49);
    InfoPassiveBonusWindow* info = openMovesBonus(0);
    // Kept so that the checks below compare with the count before the click and do not rely on it
    // being zero.
    const int bought = w.profile().getPurchaseRecord(1).count;
    clickBuy(info);
    // Time enough for a closing or another dialog to show itself before the states are checked.
    w.f.frames(30);
    EXPECT_EQ(info->getState(), DialogWindow::kShown) << "short of silver the description stays";
    EXPECT_EQ(BuyValutaWindowSingleton::getInstance()->getState(), DialogWindow::kHidden)
        << "the silver store sells nothing";
    EXPECT_EQ(ZKTest::shortOfMoneyShown(), "NOT_ENOUGH_SILVER_TITLE / This costs 50 silver; you have 49.");
    EXPECT_TRUE(ZKTest::shortOfMoneyMessage()->isTopWindow());
    EXPECT_FALSE(w.profile().isPassiveBonusActive(1));
    EXPECT_EQ(w.profile().getSilver(), 49);
    EXPECT_EQ(w.profile().getPurchaseRecord(1).count, bought);
    // The message is the top window, so it has to go before the description's button can be
    // clicked again.
    ZKTest::closeShortOfMoneyMessage(w.f);
    EXPECT_EQ(info->getState(), DialogWindow::kShown);

    // Exactly the price: an equal amount is enough, and 50 - 50 leaves 0.
    w.profile().setSilver(50);
    clickBuy(info);
    EXPECT_EQ(info->getResult(), 1);
    ASSERT_TRUE(w.f.framesUntil([&] { return info->getState() == DialogWindow::kHidden; }));
    EXPECT_TRUE(w.profile().isPassiveBonusActive(1));
    EXPECT_EQ(w.profile().getPurchaseRecord(1).count, bought + 1);
    EXPECT_EQ(w.profile().getSilver(), 0);
    EXPECT_TRUE(PurchaseWindowFixture::playing(dialog->getRoot()->findChild("#bonus0"), "buy")) << "the slot shows the purchase";
    EXPECT_EQ(dialog->getState(), DialogWindow::kShown);
}

// A description opened for an id that is no passive bonus keeps its old
// texts and sells nothing.
TEST_F(InfoPassiveBonusWindowTest, AnUnknownBonusCannotBeBought)
{
    InfoPassiveBonusWindow info;
    // Ten times the price of the known bonus, so that a refusal comes from the id and not from a
    // lack of silver.
    w.profile().setSilver(500);
    info.open(7, "center");
    ASSERT_TRUE(w.f.framesUntil([&] { return info.getState() == DialogWindow::kShown; }));
    clickBuy(&info);
    w.f.frames(5);
    EXPECT_EQ(info.getState(), DialogWindow::kShown);
    EXPECT_EQ(info.getResult(), 0);
    EXPECT_EQ(w.profile().getSilver(), 500);
}

} // namespace
