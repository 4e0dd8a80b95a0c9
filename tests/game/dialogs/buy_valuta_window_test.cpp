/*
 * Tests the store window that lists packs of one kind of goods and sells them for silver, gold or
 * real money. The fixture holds one shared store, so its rows, kind and result code outlive an
 * opening, and several tests rely on that or reset it. A test adds its offers before open(), which
 * builds the rows behind the four star packs already there, then presses a row's button by a click
 * or by calling the row's listeners. The outcome is read from the profile, the window's state and
 * the message shown when money is short.
 */
#include "dialogs/buy_valuta_window.h"

#include "game/dialogs/purchase_window_fixture.h"
#include "support/sdl_events.h"
#include "ui/strip_scrolling_helper.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using ZKTest::PurchaseWindowFixture;

class BuyValutaWindowTest : public ::testing::Test
{
protected:
    BuyValutaWindow& store() { return w.sharedStore(); }
    ZK::UISceneList* list() { return store().getList(); }
    // The node is looked up afresh at each call, so it belongs to the rows of the latest opening.
    // The index must be below the item count.
    AE::ISceneNode* row(int i) { return list()->getItem(i)->getNode(); }
    std::vector<std::string> rowNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < list()->getItemCount(); ++i)
            names.push_back(list()->getItem(i)->getName());
        return names;
    }
    void untilShown() { ASSERT_TRUE(w.f.framesUntil([&] { return store().getState() == DialogWindow::kShown; })); }
    // The centre is worked out at the time of the call, so it is right only for the layout and
    // list position of that moment.
    ZK::Vector2 buttonOf(int i) { return PurchaseWindowFixture::centreOf(row(i)->findChild("#btn:purchaseItem")); }

    PurchaseWindowFixture w;
};

// With no test offers added, kind 3 holds just four star packs. Their prices in silver, amounts
// and pictures are checked row by row; the picture numbers start at 1, so row 0 shows
// "s_star_valuta_sale_1".
TEST_F(BuyValutaWindowTest, StarsAreSoldInFourRowsPricedInSilver)
{
    ASSERT_NE(list(), nullptr);
    store().open(3, true);
    untilShown();
    EXPECT_EQ(store().getKind(), 3);
    EXPECT_EQ(PurchaseWindowFixture::textOf(store().getRoot(), "#title"), "WINDOW_SHOPPING_STARS_TITLE");
    // The number in a name is the row's index divided by 2, rounded down: rows 0 and 1 are
    // "item:0", rows 2 and 3 "item:1". A name therefore does not tell two neighbours apart, and
    // the tests go by index.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"item:0", "item:0", "item:1", "item:1"}))
        << "two rows side by side share a name";
    const char* prices[] = {"75", "150", "450", "600"};
    const char* amounts[] = {"1", "5", "15", "20"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(row(i)->isVisible());
        EXPECT_EQ(PurchaseWindowFixture::textOf(row(i), "#price"), prices[i]);
        EXPECT_EQ(PurchaseWindowFixture::textOf(row(i), "#amount"), amounts[i]);
        EXPECT_TRUE(PurchaseWindowFixture::showsSprite(row(i), "#icon", "map_sprites",
                                                       "s_star_valuta_sale_" + std::to_string(i + 1)));
        EXPECT_TRUE(row(i)->findChild("#btnIcon")->isVisible());
        EXPECT_TRUE(PurchaseWindowFixture::showsSprite(row(i), "#btnIcon", "targets_sprites",
                                                       "s_Layer_4_panel_valuta_psd"));
        EXPECT_FALSE(PurchaseWindowFixture::badgeShown(row(i))) << "no pack is marked the best";
        EXPECT_EQ(PurchaseWindowFixture::textOf(row(i), "#old_amount"), "") << "no sale, no old amount";
    }
    EXPECT_FALSE(store().isSaleShown());
    EXPECT_FALSE(store().getRoot()->findChild("#action_strip")->isVisible());
    EXPECT_FALSE(store().getRoot()->findChild("#action_time")->isVisible());
}

// The second pack costs 150, so 149 tests one coin too few and 150 the exact price. The refused
// case has to come first: it expects no star grants at all, and the purchase leaves one behind.
TEST_F(BuyValutaWindowTest, APackIsBoughtOnlyWithTheWholePrice)
{
    struct Case
    {
        int silver;
        bool bought;
    } cases[] = {{149, false}, {150, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silver);
        w.profile().setSilver(c.silver);
        // Taken anew in each pass, so the checks are on the change and not on a starting number.
        const int stars = w.profile().getStars();
        // A mark that no purchase leaves: a sale overwrites it with 0, and a refusal must leave it
        // at 7. Without it a result of 0 could simply be the old value.
        store().setResult(7);
        store().open(3, true);
        untilShown();
        w.clickRow(buttonOf(1));
        w.f.frames(30);
        if (c.bought) {
            EXPECT_EQ(store().getState(), DialogWindow::kHidden);
            EXPECT_EQ(store().getResult(), 0);
            EXPECT_EQ(w.profile().getSilver(), 0);
            EXPECT_EQ(w.profile().getStars(), stars + 5);
            ASSERT_EQ(w.profile().getStarGrants().size(), 1u) << "the stars arrive as one stamped grant";
            EXPECT_EQ(w.profile().getStarGrants()[0].amount, 5);
        } else {
            EXPECT_EQ(store().getState(), DialogWindow::kShown) << "the store stays";
            EXPECT_EQ(store().getResult(), 7);
            EXPECT_EQ(w.profile().getSilver(), 149);
            EXPECT_EQ(w.profile().getStars(), stars);
            EXPECT_EQ(w.profile().getStarGrants().size(), 0u);
            // The silver store is empty: no second store opens, the player is told.
            EXPECT_EQ(ZKTest::shortOfMoneyShown(), "NOT_ENOUGH_SILVER_TITLE / This costs 150 silver; you have 149.");
            EXPECT_TRUE(ZKTest::shortOfMoneyMessage()->isTopWindow());
            ZKTest::closeShortOfMoneyMessage(w.f);
            // Once the message is gone the store must be in front again and able to take clicks,
            // not left beneath something.
            EXPECT_TRUE(store().isTopWindow());
            // The next pass opens the same store, so it is closed and waited for here. A purchase
            // closes it without help.
            store().hide();
            ASSERT_TRUE(w.f.framesUntil([&] { return store().getState() == DialogWindow::kHidden; }));
        }
    }
}

// Only want of money is told: a price the game does not take (stars, an
// unknown currency) is refused without a word, whatever the balances.
TEST_F(BuyValutaWindowTest, ARefusedPriceTellsNothing)
{
    for (int currency : {3, 7}) {
        SCOPED_TRACE(currency);
        // Removes the offer of the pass before, so the odd one is again the fifth row, index 4,
        // behind the four star packs.
        w.store->clearOffers();
        ValutaOffer odd;
        odd.kind = 3;
        odd.amount = 2;
        odd.price = 5.0f;
        odd.priceCurrency = currency;
        w.store->addOfferForTest(odd);
        // Both purses are empty, so a price wrongly treated as silver or gold would bring up the
        // message and be caught.
        w.profile().setSilver(0);
        w.profile().setGold(0);
        const int stars = w.profile().getStars();
        store().open(3, true);
        untilShown();
        // The fifth row lies below the list's window: its button is pressed
        // as the list reports a click.
        ZK::UISceneListItem* item = list()->getItem(4);
        // The name passed on is the part after the colon in the button's node name,
        // "#btn:purchaseItem".
        for (ZK::UISceneListItemListener* listener : item->getListeners())
            listener->onButtonClicked(item, "purchaseItem");
        w.f.frames(30);
        EXPECT_EQ(ZKTest::shortOfMoneyShown(), "(no message)");
        EXPECT_EQ(store().getState(), DialogWindow::kShown);
        EXPECT_EQ(w.profile().getStars(), stars);
        store().hide();
        ASSERT_TRUE(w.f.framesUntil([&] { return store().getState() == DialogWindow::kHidden; }));
    }
}

// Through the input manager as the window hands it the events: a click whose
// motion, press and release fall between two samples buys as one made
// slowly does.
TEST_F(BuyValutaWindowTest, AQuickOrASlowClickOnAPriceBuysThePack)
{
    // From here on events pass through the input manager, which samples them, instead of going
    // straight to the windows. That sampling is what could lose a click made too fast.
    w.f.useInputManager();
    struct Case
    {
        const char* name;
        bool quick;
    } cases[] = {{"quick", true}, {"slow", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each pass, as the first pack costs 75: both the quick and the slow click
        // must end at 350 - 75 = 275.
        w.profile().setSilver(350);
        const int stars = w.profile().getStars();
        store().open(3, true);
        untilShown();
        // From where nothing lies, as the pointer comes from the map.
        w.f.send(ZKTest::mouseMotion(1, 1));
        w.f.frames(2);
        if (c.quick)
            w.f.quickClick(buttonOf(0));
        else
            w.f.slowClick(buttonOf(0));
        w.f.frames(30);
        EXPECT_EQ(w.profile().getSilver(), 275);
        EXPECT_EQ(w.profile().getStars(), stars + 1);
        EXPECT_EQ(store().getState(), DialogWindow::kHidden);
    }
}

TEST_F(BuyValutaWindowTest, GoodsWithoutOffersNeitherFillNorShowTheStore)
{
    store().open(3, true);
    untilShown();
    // The stars are opened and closed first, so there is a filled list that a later failed opening
    // could spoil.
    w.f.click(PurchaseWindowFixture::centreOf(store().getRoot()->findChild("btnClose")));
    ASSERT_TRUE(w.f.framesUntil([&] { return store().getState() == DialogWindow::kHidden; })) << "its close button";
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        store().open(kind, true);
        // Nothing is expected to happen, so there is no state to wait for; the frames only give a
        // wrongly opened store time to appear.
        w.f.frames(20);
        EXPECT_EQ(store().getState(), DialogWindow::kHidden);
        // The kind must stay that of the rows still in the list, so a refused opening may change
        // neither of them.
        EXPECT_EQ(store().getKind(), 3);
        EXPECT_EQ(rowNames(), (std::vector<std::string>{"item:0", "item:0", "item:1", "item:1"}))
            << "the old rows stay";
        EXPECT_EQ(PurchaseWindowFixture::textOf(row(3), "#price"), "600");
    }
}

TEST_F(BuyValutaWindowTest, FurtherOffersShowTheLastPictureMoneyPricesAndTheBestMark)
{
    // Each offer is a copy of the one before with a few fields changed. The gold and odd packs
    // thus still carry "EUR" as their currency text, and the expected "12" and "0" show that it is
    // used for real money only.
    ValutaOffer money;
    money.kind = 3;
    money.amount = 50;
    money.price = 1.99f;
    money.priceCurrency = 0;
    money.currencyText = "EUR";
    money.bestOffer = true;
    ValutaOffer gold = money;
    gold.price = 12.0f;
    gold.priceCurrency = 2;
    gold.bestOffer = false;
    ValutaOffer odd = gold;
    odd.priceCurrency = 7;
    w.store->addOfferForTest(money);
    w.store->addOfferForTest(gold);
    w.store->addOfferForTest(odd);
    store().open(3, true);
    untilShown();
    // The four star packs and the three added here, in the order they were added: money is row 4,
    // gold row 5 and the unknown currency row 6.
    ASSERT_EQ(list()->getItemCount(), 7);
    EXPECT_EQ(list()->getItem(6)->getName(), "item:3");
    EXPECT_TRUE(PurchaseWindowFixture::showsSprite(row(4), "#icon", "map_sprites", "s_star_valuta_sale_5"));
    EXPECT_TRUE(PurchaseWindowFixture::showsSprite(row(5), "#icon", "map_sprites", "s_star_valuta_sale_6"));
    EXPECT_TRUE(PurchaseWindowFixture::showsSprite(row(6), "#icon", "map_sprites", "s_star_valuta_sale_6"))
        << "every row past the sixth keeps the sixth picture";
    EXPECT_EQ(PurchaseWindowFixture::textOf(row(4), "#price"), "1.99 EUR");
    EXPECT_FALSE(row(4)->findChild("#btnIcon")->isVisible()) << "real money has no currency mark";
    EXPECT_TRUE(PurchaseWindowFixture::badgeShown(row(4)));
    EXPECT_FALSE(PurchaseWindowFixture::badgeShown(row(5)));
    EXPECT_EQ(PurchaseWindowFixture::textOf(row(5), "#price"), "12");
    // Gold prices carry a different mark from silver ones, which show "s_Layer_4_panel_valuta_psd"
    // in the first test.
    EXPECT_TRUE(PurchaseWindowFixture::showsSprite(row(5), "#btnIcon", "targets_sprites", "s_Layer_3_panel_valuta_psd"));
    EXPECT_EQ(PurchaseWindowFixture::textOf(row(6), "#price"), "0") << "an unknown currency leaves the price as made";
    EXPECT_FALSE(row(6)->findChild("#btnIcon")->isVisible());
}

TEST_F(BuyValutaWindowTest, AGoldSaleShowsItsFactorAndClosesTheStoreWhenItEnds)
{
    // The lambda holds this variable by reference, so adding to it later moves the store's clock.
    // The sale can then be run out without waiting for real time.
    std::time_t now = 1'700'000'000;
    w.store->setClock([&] { return now; });
    // The factor applies to what is sold, not to the price: a pack of 10 is listed as 20, with the
    // 10 kept beside it as the old amount.
    w.store->setSaleMultiplierForTest(2);
    ValutaOffer pack;
    pack.kind = 2;
    pack.amount = 10;
    pack.price = 100.0f;
    pack.priceCurrency = 1;
    w.store->addOfferForTest(pack);
    store().open(2, true);
    untilShown();
    EXPECT_EQ(PurchaseWindowFixture::textOf(store().getRoot(), "#title"), "WINDOW_SHOPPING_CURRENCY_TITLE");
    EXPECT_TRUE(store().isSaleShown());
    // The test sale lasts one second on the set clock, so the countdown starts at 00:00:01 and a
    // single added second reaches its end.
    EXPECT_EQ(store().getSaleEnd(), now + 1);
    for (const char* name : {"#action_strip", "#action_time", "#action_time_text"})
        EXPECT_TRUE(store().getRoot()->findChild(name)->isVisible()) << name;
    EXPECT_EQ(PurchaseWindowFixture::textOf(store().getRoot(), "#action_title"), "x2");
    EXPECT_EQ(PurchaseWindowFixture::textOf(row(0), "#amount"), "20");
    EXPECT_EQ(PurchaseWindowFixture::textOf(row(0), "#old_amount"), "10");
    EXPECT_TRUE(PurchaseWindowFixture::showsSprite(row(0), "#icon", "map_sprites", "s_gold_valuta_sale_1"));
    EXPECT_EQ(PurchaseWindowFixture::textOf(store().getRoot(), "#action_time_text"), "Sale ends in 00:00:01");

    // Exactly at the end, not after it: zero seconds left must already close the store.
    now += 1;
    w.f.frames(1);
    EXPECT_EQ(PurchaseWindowFixture::textOf(store().getRoot(), "#action_time_text"), "Sale ends in 00:00:00");
    EXPECT_EQ(store().getState(), DialogWindow::kHiding) << "the sale is over";
    // An hour past the end the difference is -3600 seconds, and the text must stay at zero instead
    // of showing it.
    now += 3600;
    w.f.frames(1);
    EXPECT_EQ(PurchaseWindowFixture::textOf(store().getRoot(), "#action_time_text"), "Sale ends in 00:00:00")
        << "never below zero";
}

// The added pack costs 5 gold. With 4 the row must take nothing and explain why; with 5 the same
// row, in the same opening, must sell and close the store.
TEST_F(BuyValutaWindowTest, ShortOfTheStarsPriceARowOpensItsOwnStoreOnce)
{
    ValutaOffer pack;
    pack.kind = 3;
    pack.amount = 2;
    pack.price = 5.0f;
    pack.priceCurrency = 2;
    w.store->addOfferForTest(pack);
    w.profile().setGold(4);
    store().open(3, true);
    untilShown();
    const int stars = w.profile().getStars();
    // The fifth row lies below the list's window: its button is pressed as
    // the list reports a click.
    auto click = [&] {
        // Looked up at each press, so the second press uses whatever item the list holds by then.
        ZK::UISceneListItem* item = list()->getItem(4);
        for (ZK::UISceneListItemListener* listener : item->getListeners())
            listener->onButtonClicked(item, "purchaseItem");
    };
    click();
    w.f.frames(20);
    EXPECT_EQ(store().getState(), DialogWindow::kShown);
    EXPECT_EQ(w.profile().getStars(), stars);
    EXPECT_EQ(w.profile().getGold(), 4);
    // The gold store is empty: no store opens over the star store, the
    // player is told.
    EXPECT_EQ(ZKTest::shortOfMoneyShown(), "NOT_ENOUGH_GOLD_TITLE / This costs 5 gold; you have 4.");
    EXPECT_TRUE(ZKTest::shortOfMoneyMessage()->isTopWindow());
    ZKTest::closeShortOfMoneyMessage(w.f);
    EXPECT_TRUE(store().isTopWindow());

    // No reopening in between: the price must be compared with the gold at the time of the press,
    // not with a balance kept from open().
    w.profile().setGold(5);
    click();
    ASSERT_TRUE(w.f.framesUntil([&] { return store().getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(w.profile().getGold(), 0);
    EXPECT_EQ(w.profile().getStars(), stars + 2);
}

// The store is closed while its list still glides from a throw: the rows of
// the next opening stand still once it is shown.
TEST_F(BuyValutaWindowTest, AThrowDoesNotScrollTheRowsOfTheNextOpening)
{
    ValutaOffer pack;
    pack.kind = 3;
    pack.amount = 2;
    pack.price = 5.0f;
    pack.priceCurrency = 2;
    // Eight added packs and the four star packs make twelve rows, more than the list's window can
    // hold. Without that the list would have nothing to scroll, which needsScrolling() confirms
    // below.
    for (int i = 0; i < 8; ++i)
        w.store->addOfferForTest(pack);
    w.f.useInputManager();
    store().open(3, true);
    untilShown();
    ASSERT_TRUE(list()->isVertical());
    ASSERT_TRUE(list()->needsScrolling());
    // The made layout gives the list no pointer scrolling; a layout may.
    list()->setScrollingFlags(ZK::UISceneList::kWheelScrolls | ZK::UISceneList::kPointerDrags);

    // Pressed on the first row beside its button, dragged up 20 pixels a
    // frame and let go in the last frame of the drag: a throw.
    ZK::Vector2 at = buttonOf(0) - ZK::Vector2(150, 0);
    // Both lambdas read "at" by reference, so moving the point is enough to make the next event
    // happen there.
    auto move = [&] { w.f.send(ZKTest::mouseMotion(static_cast<int>(at.x), static_cast<int>(at.y))); };
    auto button = [&](bool down) {
        w.f.send(ZKTest::mouseButton(down, SDL_BUTTON_LEFT, static_cast<int>(at.x), static_cast<int>(at.y)));
    };
    move();
    w.f.frames(1);
    button(true);
    w.f.frames(1);
    // Five steps of 20 pixels make a drag of 100. The release is sent in the same frame as the
    // last motion, so the pointer has no resting frame before it that could use up its speed.
    for (int i = 0; i < 5; ++i) {
        at.y -= 20.0f;
        move();
        if (i == 4)
            button(false);
        w.f.frames(1);
    }
    // Proves that the list really is gliding when the store closes. Without this check the test
    // would also pass if the drag had done nothing. The cast relies on this list being run by a
    // strip helper.
    auto* strip = static_cast<ZK::StripScrollingHelper*>(list()->getHelper());
    ASSERT_TRUE(strip->hasInertia()) << "the list was thrown, at " << list()->getListPositionAlong();

    store().hide();
    ASSERT_TRUE(w.f.framesUntil([&] { return store().getState() == DialogWindow::kHidden; }));
    store().open(3, true);
    untilShown();
    // The position is taken as the rows are first shown and compared exactly 30 frames later, so
    // even a slow drift left from the throw fails the test.
    const float shown = list()->getListPositionAlong();
    w.f.frames(30);
    EXPECT_EQ(list()->getListPositionAlong(), shown) << "the list scrolled by itself";
    EXPECT_FALSE(strip->hasInertia());
}

} // namespace
