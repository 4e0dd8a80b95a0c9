/*
 * Runs the window that sells extra moves or extra time the way a player meets it: open it, wait
 * until it is shown, click the centre of a named node, then read the gold, the result code and the
 * labels. The fixture owns the profile, the store and the frame loop, so a balance set in one pass
 * of a loop lasts into the next unless it is set again. Tests that buy or close in a loop wait for
 * the hidden state before going on. The last test comes from the other side: it starts at a limit
 * panel's own buy button and ends with the moves or seconds that the helper gained.
 */
#include "dialogs/buy_moves_time_window.h"

#include "game/dialogs/purchase_window_fixture.h"
#include "game_helpers/limit_helper.h"
#include "dialogs/dialog_window_manager.h"
#include "game_state_manager.h"
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::PurchaseWindowFixture;

// A limit panel with its counter and a "btnBuy" button drawn by "buyLook"
// at (800, 40); the tree takes clicks once shown, which needs its "onIdle".
void addLimitPanel(ZKTest::LevelFixture& level)
{
    ZKTest::SceneObject counter;
    counter.type = "Text";
    counter.name = "#textNode";
    counter.filename = "no_fnt";
    counter.parameters = ZKTest::visibleParameters();
    // The single key at 0 repeats the object's own parameters, so the animated state equals the
    // static one and nothing moves while a test aims at it.
    counter.frames = {{0, counter.parameters}};
    ZKTest::SceneObject look;
    look.type = "Sprite";
    look.name = "buyLook";
    look.filename = "ui_sprites";
    look.tablename = "s_level_dialog_button";
    look.parameters = ZKTest::visibleParameters(800.0f, 40.0f);
    look.frames = {{0, look.parameters}};
    // The id given here is the one the Lua layout below names, both as the scene of its "scene"
    // node and inside the "@parent" reference to "buyLook". Renaming either object or id means
    // changing that text too.
    level.addFile("test_limit_panel_xml", "scenes/test_limit_panel.xml", ZKTest::writeScene({counter, look}));
    // The id "test_limit_ui" and the table "LimitHelper" are what the last test hands to the
    // helpers' constructors. The picture is a child of "btnBuy", so a click on the picture's
    // centre is a press of the button. Both "onIdle" states set the transparency to 1 with
    // duration 0, which takes effect without a fade.
    level.addFile("test_limit_ui", "ui/test_limit.lua",
                  "LimitHelper = { id = \"limits\", class = \"UIWidget\",\n"
                  "  states = { { id = \"onIdle\", propertyChanges = {\n"
                  "    { target = \"limits\", property = \"transparency\", duration = 0, value = 1 } } } },\n"
                  "  childs = {\n"
                  "  { id = \"scene\", class = \"UISceneNode\", scene = \"test_limit_panel_xml\", childs = {\n"
                  "    { id = \"btnBuy\", class = \"UIButton\", childs = {\n"
                  "      { id = \"buyLookWidget\", class = \"UISceneNode\", "
                  "scene = \"@parenttest_limit_panel_xml/buyLook\",\n"
                  "        states = { { id = \"onIdle\", propertyChanges = {\n"
                  "          { target = \"buyLookWidget\", property = \"transparency\", duration = 0, value = 1 } } } } "
                  "} } } } } } }\n");
}

class BuyMovesTimeWindowTest : public ::testing::Test
{
protected:
    std::string text(DialogWindow& window, const char* name)
    {
        return PurchaseWindowFixture::textOf(window.getRoot(), name);
    }
    ZK::Vector2 place(DialogWindow& window, const char* node)
    {
        return PurchaseWindowFixture::centreOf(window.getRoot()->findChild(node));
    }
    // Hands the outcome back instead of asserting here, because a fatal assertion ends only the
    // function it stands in. With ASSERT_TRUE at the call, a window that stays open ends the test
    // itself.
    bool untilHidden(DialogWindow& window)
    {
        return w.f.framesUntil([&] { return window.getState() == DialogWindow::kHidden; });
    }

    PurchaseWindowFixture w;
};

// Moves (type 0) cost 250 and time (type 1) costs 4. Each is tried with exactly its price, which
// must be enough and leave 0; the other two cases hold 20 gold, too little for moves but leaving
// 20 - 4 = 16 after time.
TEST_F(BuyMovesTimeWindowTest, MovesAndTimeArePaidInGold)
{
    struct Case
    {
        int type;
        int gold;
        bool bought;
        int goldLeft;
        int price;
        const char* title;
        const char* desc;
        const char* icon;
    } cases[] = {
        {0, 20, false, 20, 250, "BUY_MOVES_TITLE", "BUY_MOVES_DESC", "s_bonus_plus_step_pass_window_bonus_aktiv_psd"},
        {1, 20, true, 16, 4, "BUY_TIME_TITLE", "BUY_TIME_DESC", "s_plus_15_time_icon_select_ui_p_psd"},
        {0, 250, true, 0, 250, "BUY_MOVES_TITLE", "BUY_MOVES_DESC", "s_bonus_plus_step_pass_window_bonus_aktiv_psd"},
        {1, 4, true, 0, 4, "BUY_TIME_TITLE", "BUY_TIME_DESC", "s_plus_15_time_icon_select_ui_p_psd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " with " + std::to_string(c.gold));
        // A new window for each pass, so the refused case can expect the result to be 0 without an
        // earlier purchase having written a code.
        BuyMovesTimeWindow window;
        w.profile().setGold(c.gold);
        // Silver is set to an amount that matches no price, and must still be 33 at the end: a
        // purchase charged to the wrong balance would show here even if the gold came out right.
        w.profile().setSilver(33);
        window.open(c.type);
        ASSERT_TRUE(w.f.framesUntil([&] { return window.getState() == DialogWindow::kShown; }));
        // Currency 2 is gold, the same number the offers carry in their priceCurrency.
        EXPECT_EQ(window.getPrice().currency, 2);
        EXPECT_EQ(text(window, "#price"), "Price " + std::to_string(c.price));
        EXPECT_EQ(text(window, "#title"), c.title);
        EXPECT_EQ(text(window, "#desc"), c.desc);
        EXPECT_TRUE(PurchaseWindowFixture::showsSprite(window.getRoot(), "#icon", "ui_sprites", c.icon));
        // The purse is the gold the price is paid in, beside the same coin.
        EXPECT_EQ(text(window, "#purse"), "You have " + std::to_string(c.gold));
        for (const char* coin : {"#priceIcon", "#purseIcon"})
            EXPECT_TRUE(PurchaseWindowFixture::showsSprite(window.getRoot(), coin, "ui_sprites",
                                                           "s_bonus_valuta_gold_ui_p_psd"))
                << coin;
        w.f.click(place(window, "btnBuy"));
        // A fixed count of frames, since the two outcomes have no state in common to wait for: a
        // purchase has to be hidden by then, a refusal has to be still shown with its message up.
        w.f.frames(30);
        EXPECT_EQ(w.profile().getGold(), c.goldLeft);
        EXPECT_EQ(w.profile().getSilver(), 33) << "never paid in silver";
        // The purse is read after the click in both cases. A window that has already hidden still
        // has its nodes, and its label must show what is left, such as "You have 16" after time
        // bought from 20.
        EXPECT_EQ(text(window, "#purse"), "You have " + std::to_string(c.goldLeft));
        if (c.bought) {
            EXPECT_EQ(window.getState(), DialogWindow::kHidden);
            EXPECT_EQ(window.getResult(), BuyMovesTimeWindow::kBought);
            EXPECT_EQ(ZKTest::shortOfMoneyShown(), "(no message)");
        } else {
            EXPECT_EQ(window.getState(), DialogWindow::kShown) << "the gold store is empty: the window waits";
            EXPECT_EQ(window.getResult(), 0);
            EXPECT_EQ(ZKTest::shortOfMoneyShown(),
                      "NOT_ENOUGH_GOLD_TITLE / This costs " + std::to_string(c.price) + " gold; you have " +
                          std::to_string(c.gold) + ".");
            // The message has to go before the next pass, which buys successfully and expects "(no
            // message)".
            ZKTest::closeShortOfMoneyMessage(w.f);
            window.hide();
            ASSERT_TRUE(untilHidden(window));
        }
        window.release();
    }
}

TEST_F(BuyMovesTimeWindowTest, ThePurseFollowsThePlayersGold)
{
    BuyMovesTimeWindow window;
    // Gold and silver are set far apart, and later moved in opposite directions (3 to 260, 500 to
    // 7), so a purse that read the silver could not show the expected number at either check.
    w.profile().setGold(3);
    w.profile().setSilver(500);
    window.open(0);
    ASSERT_TRUE(w.f.framesUntil([&] { return window.getState() == DialogWindow::kShown; }));
    EXPECT_EQ(text(window, "#purse"), "You have 3");
    w.profile().setGold(260);
    w.profile().setSilver(7);
    // One frame is all the label gets: it must be refreshed by the window's own update, without a
    // new open().
    w.f.frames(1);
    EXPECT_EQ(text(window, "#purse"), "You have 260") << "gold come while the window shows";
    // The same window offers time next: still gold.
    window.hide();
    // The second open() has to start from a hidden window, so the closing is waited out first.
    ASSERT_TRUE(untilHidden(window));
    window.open(1);
    ASSERT_TRUE(w.f.framesUntil([&] { return window.getState() == DialogWindow::kShown; }));
    EXPECT_EQ(text(window, "#purse"), "You have 260");
    EXPECT_TRUE(PurchaseWindowFixture::showsSprite(window.getRoot(), "#purseIcon", "ui_sprites",
                                                   "s_bonus_valuta_gold_ui_p_psd"));
    window.release();
}

TEST_F(BuyMovesTimeWindowTest, TheCloseButtonGivesTwo)
{
    BuyMovesTimeWindow window;
    // 1000 gold would cover the 250 that the moves cost. That it is still 1000 after the click
    // shows the close button buys nothing, rather than that a purchase failed.
    w.profile().setGold(1000);
    window.open(0);
    ASSERT_TRUE(w.f.framesUntil([&] { return window.getState() == DialogWindow::kShown; }));
    w.f.click(place(window, "btnClose"));
    ASSERT_TRUE(untilHidden(window));
    EXPECT_EQ(window.getResult(), BuyMovesTimeWindow::kClosed);
    EXPECT_EQ(w.profile().getGold(), 1000);
    window.release();
}

TEST_F(BuyMovesTimeWindowTest, AWindowGoneWhileTheStoreIsOpenIsNotToldOfItsClose)
{
    // The gold store needs at least one pack in it. Without an offer the click would bring up the
    // short of money message, as in the first test, and no store would open.
    ValutaOffer gold;
    gold.kind = 2;
    gold.amount = 10;
    gold.price = 1.0f;
    gold.priceCurrency = 1;
    w.store->addOfferForTest(gold);
    // With no gold even the 4 for time cannot be paid, which is what sends the click on to the
    // store.
    w.profile().setGold(0);
    // Made with new because it has to be gone before the test ends, while the store is still open;
    // a local would live on to the closing brace.
    auto* window = new BuyMovesTimeWindow();
    window->open(1);
    ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
    w.f.click(place(*window, "btnBuy"));
    ASSERT_TRUE(w.f.framesUntil([&] { return w.sharedStore().getState() == DialogWindow::kShown; }));
    // Its owner goes (a level left): the manager frees the window.
    window->release();
    // These frames come between the release and the closing of the store, giving the manager time
    // to free the window first. Closing the store before them would not test a missing listener.
    w.f.frames(2);
    // The store's close reaches only listeners that are still there (the
    // sanitizer builds catch a call into the freed window).
    w.sharedStore().hide();
    ASSERT_TRUE(w.f.framesUntil([&] { return w.sharedStore().getState() == DialogWindow::kHidden; }));
}

TEST_F(BuyMovesTimeWindowTest, ARotationCentresTheWindowAgain)
{
    w.f.states().setOrientation(0);
    BuyMovesTimeWindow window;
    window.open(1);
    // No frame is run between open() and these checks, so the position and the "center_h"
    // animation must already be set by open() itself.
    AE::ISceneNode* group = window.getRoot()->findChild("root_group");
    const ZK::Vector2 landscape = w.f.states().getDesignSize() * 0.5f;
    EXPECT_FLOAT_EQ(group->getPosition().x, landscape.x);
    EXPECT_FLOAT_EQ(group->getPosition().y, landscape.y);
    EXPECT_TRUE(PurchaseWindowFixture::playing(window.getRoot(), "center_h"));

    // Wherever it was put, the turn brings it back to the middle.
    group->setPosition(ZK::Vector2(3.0f, 4.0f));
    // The turn alone is not enough here: the layout is asked for through the manager, not through
    // the window, so this also checks that the manager passes the call on to an open window.
    w.f.states().setOrientation(1);
    DialogWindowManager::getInstance()->updateLayout();
    // Read again after the turn, because the middle to expect is half of the size the new
    // orientation gives, not the landscape value from above.
    const ZK::Vector2 portrait = w.f.states().getDesignSize() * 0.5f;
    EXPECT_FLOAT_EQ(group->getPosition().x, portrait.x);
    EXPECT_FLOAT_EQ(group->getPosition().y, portrait.y);
    EXPECT_TRUE(PurchaseWindowFixture::playing(window.getRoot(), "center_v"));
    window.release();
}

// Follows the whole chain: the panel's button makes the window, the window takes the gold, and its
// result makes the helper add 5 moves or 15 seconds. Closing the window must add nothing and cost
// nothing.
TEST_F(BuyMovesTimeWindowTest, TheLimitPanelsBuyButtonSellsTheExtension)
{
    addLimitPanel(w.f.level());
    struct Case
    {
        bool timed;
        bool buy;
        float added;
    } cases[] = {{false, true, 5.0f}, {false, false, 0.0f}, {true, true, 15.0f}, {true, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.timed ? "time" : "moves") + (c.buy ? " bought" : " closed"));
        w.profile().setGold(1000);
        // Held through the base class, as both kinds share the intro and the buy window. The casts
        // at the end are valid because c.timed picks the same type there as here.
        std::unique_ptr<LimitHelper> helper;
        if (c.timed)
            helper = std::make_unique<TimerHelper>("test_limit_ui", "LimitHelper", 30.0f, 0.0f);
        else
            helper = std::make_unique<MoveLimitHelper>("test_limit_ui", "LimitHelper", 7, 0.0f);
        helper->restart();
        // Runs the intro by hand until state 2, at most 100 steps of 0.05, that is 5 seconds. The
        // bound keeps a stuck intro from hanging the test; the assertion after it reports the
        // failure.
        for (int i = 0; i < 100 && helper->getIntroState() != 2; ++i)
            helper->update(0.05f);
        ASSERT_EQ(helper->getIntroState(), 2);
        EXPECT_EQ(helper->getBuyWindow(), nullptr) << "made on the first offer";

        // The lookup gives a widget, and the place to click comes from the scene node it shows, so
        // the cast is needed before getNode() can be called.
        auto* look = dynamic_cast<ZK::UISceneNode*>(helper->getWidget()->findChild("buyLookWidget"));
        ASSERT_NE(look, nullptr);
        w.f.click(PurchaseWindowFixture::centreOf(look->getNode()));
        BuyMovesTimeWindow* window = helper->getBuyWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(w.f.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
        EXPECT_EQ(text(*window, "#price"), c.timed ? "Price 4" : "Price 250");
        w.f.click(place(*window, c.buy ? "btnBuy" : "btnClose"));
        ASSERT_TRUE(untilHidden(*window));
        // 1000 - 4 = 996 for time and 1000 - 250 = 750 for moves.
        EXPECT_EQ(w.profile().getGold(), c.buy ? (c.timed ? 996 : 750) : 1000);
        for (int i = 0; i < 100 && helper->getIntroState() != 2; ++i)
            helper->update(0.05f);
        // The sum starts from the full 30 seconds, so a bought extension gives 45. Neither the
        // intro steps nor the time the window was open may be taken off the clock.
        if (c.timed)
            EXPECT_FLOAT_EQ(static_cast<TimerHelper&>(*helper).getTimeLeft(), 30.0f + c.added);
        else
            EXPECT_EQ(static_cast<MoveLimitHelper&>(*helper).getMovesLeft(), 7 + static_cast<int>(c.added));
    }
}

} // namespace
