/*
 * Checks buying a booster from its window: price and texts, payment, refusal for lack of silver,
 * closing, and placement beside the booster's slot. The tests set the purse in the profile, open
 * the window with setBonus and click real button positions, then read the result back from the
 * window and the profile. Since opening, closing and the store run over frames, a state is waited
 * for before the next click. The shared store and the short-of-money message come from the
 * fixtures and lie over the window.
 */
#include "dialogs/buy_bonus_window.h"

#include "game/dialogs/purchase_window_fixture.h"
#include "game_state_manager.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::PurchaseWindowFixture;

class BuyBonusWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<BuyBonusWindow>();
        window->addListener(&listener);
        listener.names = {{window.get(), "bonus"}, {&w.sharedStore(), "store"}};
    }
    // Nothing here calls show(): setBonus starts the opening itself, and the wait lasts until
    // kShown so that the next click finds working buttons. The helper returns void because
    // ASSERT_TRUE needs that.
    void open(int bonus, const std::string& layout, bool mandatory = false)
    {
        // The level places the window at its booster's button, on the screen:
        // a press on the black bars beside the design area reaches no button.
        window->moveTo(ZK::Vector2(400.0f, 400.0f));
        window->setBonus(bonus, layout, mandatory);
        ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
    }
    std::string text(const char* name) { return PurchaseWindowFixture::textOf(window->getRoot(), name); }
    // The node's centre is looked up at each call, as moveTo shifts the window between clicks.
    ZK::Vector2 place(const char* node) { return PurchaseWindowFixture::centreOf(window->getRoot()->findChild(node)); }
    void buy() { w.f.click(place("btnBuy")); }

    // Members are destroyed in reverse order, so the window goes before the fixture it runs in;
    // keep the fixture first.
    PurchaseWindowFixture w;
    std::unique_ptr<BuyBonusWindow> window;
    ZKTest::RecordingDialogListener listener;
};

TEST_F(BuyBonusWindowTest, TheExactPriceBuysOneBonus)
{
    // Exactly the price, the lowest purse that may buy: 50 - 50 leaves 0. The next test starts one
    // below it, with 49.
    w.profile().setSilver(50);
    open(3, "bonus3");
    EXPECT_EQ(window->getBonusId(), 3);
    EXPECT_EQ(window->getPrice(), (CurrencyAmount{50, 1}));
    EXPECT_EQ(text("#price"), "Price 50");
    EXPECT_EQ(text("#title"), "BONUS_ARTEMIDA_TITLE");
    EXPECT_EQ(text("#desc"), "BONUS_ARTEMIDA_DESC");
    EXPECT_EQ(text("#purse"), "You have 50");
    EXPECT_TRUE(PurchaseWindowFixture::showsSprite(window->getRoot(), "#icon", "ui_sprites",
                                                   "s_buster_artem_busters_psd"));
    EXPECT_TRUE(PurchaseWindowFixture::showsSprite(window->getRoot(), "#priceIcon", "ui_sprites",
                                                   "s_bonus_valuta_silver_ui_p_psd"));
    EXPECT_TRUE(window->getWidget()->findChild("btnClose")->isVisible());
    const int owned = w.profile().getBonusCount(3);
    // Purchase records of the boosters lie behind those of the passive bonuses, hence the offset;
    // the owned counts use the plain id 3.
    const int bought = w.profile().getPurchaseRecord(Profile::kPassiveBonusCount + 3).count;

    buy();
    // Result and purse are checked before the wait for kHidden: the purchase takes effect with the
    // click, not at the end of the closing.
    EXPECT_EQ(window->getResult(), BuyBonusWindow::kBought);
    EXPECT_EQ(text("#purse"), "You have 0");
    ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(w.profile().getSilver(), 0);
    EXPECT_EQ(w.profile().getBonusCount(3), owned + 1);
    EXPECT_EQ(w.profile().getPurchaseRecord(Profile::kPassiveBonusCount + 3).count, bought + 1);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:bonus", "hidden:bonus"}));
}

TEST_F(BuyBonusWindowTest, ShortOfSilverThePlayerIsToldAndTheWindowWaits)
{
    w.profile().setSilver(49);
    open(3, "bonus3");
    buy();
    // Thirty frames let a wrongly started closing or store opening show itself; a check right
    // after the click could miss it.
    w.f.frames(30);
    EXPECT_EQ(window->getState(), DialogWindow::kShown);
    EXPECT_EQ(w.sharedStore().getState(), DialogWindow::kHidden) << "the silver store sells nothing";
    EXPECT_EQ(ZKTest::shortOfMoneyShown(), "NOT_ENOUGH_SILVER_TITLE / This costs 50 silver; you have 49.");
    EXPECT_TRUE(ZKTest::shortOfMoneyMessage()->isTopWindow()) << "over the window";
    // A refused purchase is no answer, so the result stays 0 and neither kBought nor kClosed is
    // reported.
    EXPECT_EQ(window->getResult(), 0);
    EXPECT_EQ(w.profile().getSilver(), 49);
    EXPECT_EQ(w.profile().getBonusCount(3), 0);
    ZKTest::closeShortOfMoneyMessage(w.f);
    EXPECT_EQ(ZKTest::shortOfMoneyShown(), "(no message)");
    EXPECT_EQ(window->getState(), DialogWindow::kShown) << "the window waits under it";

    // With silver on sale the store opens over the window; a pack bought
    // there pays for the bonus.
    ValutaOffer silver;
    silver.kind = 1;
    silver.amount = 100;
    silver.price = 1.0f;
    silver.priceCurrency = 2;
    w.store->addOfferForTest(silver);
    // One gold is exactly the price of the pack, so the purse of gold must be back at 0 after it.
    w.profile().setGold(1);
    buy();
    ASSERT_TRUE(w.f.framesUntil([&] { return w.sharedStore().getState() == DialogWindow::kShown; }));
    EXPECT_EQ(w.sharedStore().getKind(), 1);
    EXPECT_EQ(window->getState(), DialogWindow::kShown) << "the store lies over the window";
    EXPECT_TRUE(w.sharedStore().isTopWindow());
    ZK::UISceneListItem* pack = w.sharedStore().getList()->getItem(0);
    ASSERT_NE(pack, nullptr);
    w.clickRow(PurchaseWindowFixture::centreOf(pack->getNode()->findChild("#btn:purchaseItem")));
    ASSERT_TRUE(w.f.framesUntil([&] { return w.sharedStore().getState() == DialogWindow::kHidden; }));
    // 49 + 100 from the pack. The window refreshes its purse but does not buy by itself: the
    // player has to press the button again, and 149 - 50 then leaves 99.
    EXPECT_EQ(text("#purse"), "You have 149");
    EXPECT_EQ(w.profile().getGold(), 0);

    buy();
    ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(window->getResult(), BuyBonusWindow::kBought);
    EXPECT_EQ(w.profile().getSilver(), 99);
    EXPECT_EQ(w.profile().getBonusCount(3), 1);
}

TEST_F(BuyBonusWindowTest, OnlyAPurchaseThatMayBeRefusedCanBeClosed)
{
    // The mandatory case comes first, on a window that has no result yet. It ends with a purchase,
    // so the window is hidden again when the second case opens it.
    struct Case
    {
        bool mandatory;
        int state;
        int result;
    } cases[] = {{true, DialogWindow::kShown, 0}, {false, DialogWindow::kHidden, BuyBonusWindow::kClosed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mandatory);
        w.profile().setSilver(500);
        open(0, "bonus0", c.mandatory);
        EXPECT_EQ(window->isMandatory(), c.mandatory);
        EXPECT_EQ(window->getWidget()->findChild("btnClose")->isVisible(), !c.mandatory);
        w.f.click(place("btnClose"));
        w.f.frames(30);
        EXPECT_EQ(window->getState(), c.state);
        EXPECT_EQ(window->getResult(), c.result);
        EXPECT_EQ(w.profile().getSilver(), 500) << "closing buys nothing";
        if (c.mandatory) {
            buy();
            ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
            // Bonus 0 costs 110: 500 - 110 = 390.
            EXPECT_EQ(w.profile().getSilver(), 390) << "the only way out is to pay";
        }
    }
}

TEST_F(BuyBonusWindowTest, TheLayoutMarkerFollowsTheSlotAndTheOrientation)
{
    w.f.states().setOrientation(0);
    // Bonus id and layout differ on purpose: the marker is built from the layout name, "bonus3",
    // plus "h" for orientation 0 or "v" for orientation 1, and not from the id 2.
    window->setBonus(2, "bonus3", false);
    EXPECT_TRUE(PurchaseWindowFixture::playing(window->getRoot(), "bonus3h"));
    ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
    w.f.states().setOrientation(1);
    window->updateLayout();
    EXPECT_TRUE(PurchaseWindowFixture::playing(window->getRoot(), "bonus3v"));

    const ZK::Vector2 point(700.0f, 300.0f);
    // Moving sets the position of root_group and must leave the chosen marker playing.
    window->moveTo(point);
    AE::ISceneNode* group = window->getRoot()->findChild("root_group");
    EXPECT_FLOAT_EQ(group->getPosition().x, point.x);
    EXPECT_FLOAT_EQ(group->getPosition().y, point.y);
    EXPECT_TRUE(PurchaseWindowFixture::playing(window->getRoot(), "bonus3v"));
}

// The levels stand the boosters panel upright at the right edge in
// landscape and lay it along the bottom in portrait: the window opens to the
// left of a slot in the first and above it in the second, so it stays on the
// screen whichever slot asked.
TEST_F(BuyBonusWindowTest, TheWindowOpensBesideTheUprightPanelAndAboveTheFlatOne)
{
    const ZK::Vector2 slot(904.0f, 400.0f);
    for (int orientation : {0, 1}) {
        w.f.states().setOrientation(orientation);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::to_string(orientation) + " slot " + std::to_string(i));
            window->setBonus(2, "bonus" + std::to_string(i), false);
            ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
            window->moveTo(slot);
            // The world position is read after two frames, not straight after the move.
            w.f.frames(2);
            const ZK::Vector2 body = window->getRoot()->findChild("bonus_body")->getWorldPosition();
            if (orientation == 0) {
                // The sums take the body as reaching 300 to each side of its position and 250 up
                // and down. With the slot at x 904 the body may stand at x 604 at most.
                EXPECT_LE(body.x + 300.0f, slot.x) << "left of the slot";
                // The lower edge has to reach below y 340, which is 400 - 60, so the body overlaps
                // the slot's height: its own y must exceed 90.
                EXPECT_GT(body.y + 250.0f, slot.y - 60.0f) << "beside it, not above";
            } else {
                // In portrait the lower edge may touch the slot but not pass it: a body y of at
                // most 150 for a slot at 400.
                EXPECT_LE(body.y + 250.0f, slot.y) << "above the slot";
            }
            // Each round must start from a hidden window; one still shown would satisfy the wait
            // for kShown at once.
            window->hide();
            ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
        }
    }
}

TEST_F(BuyBonusWindowTest, AnUnknownBonusKeepsTheTextsAndCannotBeBought)
{
    w.profile().setSilver(80);
    // Bonus 1 is opened first so that the window holds known texts, which the unknown id 7 must
    // then leave untouched.
    open(1, "bonus1");
    window->hide();
    ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
    open(7, "bonus4");
    EXPECT_EQ(window->getBonusId(), 7);
    EXPECT_EQ(text("#title"), "BONUS_AFRODITA_TITLE") << "the texts stay as they were";
    EXPECT_EQ(text("#desc"), "BONUS_AFRODITA_DESC");
    // At price 0 the 80 silver would cover the cost, so money cannot be what stops the purchase
    // below; the id has to.
    EXPECT_EQ(window->getPrice(), (CurrencyAmount{0, 1}));
    EXPECT_EQ(text("#price"), "Price 0");
    // The profile keeps counts for five bonuses only: nothing is written
    // past them (the sanitizer builds catch a write outside).
    buy();
    w.f.frames(30);
    EXPECT_EQ(window->getState(), DialogWindow::kShown);
    EXPECT_EQ(w.profile().getSilver(), 80);
    for (int id = 0; id < Profile::kBonusCount; ++id)
        EXPECT_EQ(w.profile().getBonusCount(id), 0) << id;
}

TEST_F(BuyBonusWindowTest, TheSilverShownFollowsThePlayer)
{
    w.profile().setSilver(10);
    // Ten silver is below the price of 90, and the window opens all the same: the purse matters
    // when buying.
    open(4, "bonus4");
    EXPECT_EQ(text("#price"), "Price 90");
    EXPECT_EQ(text("#purse"), "You have 10");
    // A booster is paid in silver: the purse is the silver, beside its coin,
    // whatever gold the player has.
    for (const char* coin : {"#priceIcon", "#purseIcon"})
        EXPECT_TRUE(PurchaseWindowFixture::showsSprite(window->getRoot(), coin, "ui_sprites",
                                                       "s_bonus_valuta_silver_ui_p_psd"))
            << coin;
    w.profile().setSilver(300);
    w.profile().setGold(45);
    // The profile changes under an open window, and one frame is enough for the purse text to
    // catch up.
    w.f.frames(1);
    EXPECT_EQ(text("#purse"), "You have 300");
    buy();
    ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
    // 300 - 90 = 210; the 45 gold plays no part in the payment.
    EXPECT_EQ(w.profile().getSilver(), 210);
}

} // namespace
