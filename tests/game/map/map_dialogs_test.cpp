// The map's own dialogs: the buy-heart window and the calendar made with
// the map, the blocker's message and the holiday offer with each load; a
// click on a closed part's blocker shows its message, the offer's command
// shows the holiday window only while the panel's offer shows, and the
// calendar's close pays today's reward.
#include "game/map/map_dialogs_fixture.h"
#include "store/store.h"
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::MapDialogsTest;

TEST_F(MapDialogsTest, TheMapsLifelongDialogsComeWithItAndGoReleased)
{
    BuyHeartWindow* heart = map->getBuyHeartWindow();
    EverydayBonusWindow* calendar = map->getEverydayBonusWindow();
    ASSERT_NE(heart, nullptr);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(heart->getMode(), mode.get());
    EXPECT_EQ(map->getBlockerMessageWindow(), nullptr) << "made by each load";
    EXPECT_EQ(map->getHolidayWindow(), nullptr);

    loadMap();
    BlockerMessageWindow* blocker = map->getBlockerMessageWindow();
    DialogWindow* holiday = map->getHolidayWindow();
    ASSERT_NE(blocker, nullptr);
    ASSERT_NE(holiday, nullptr);
    map->unload();
    EXPECT_TRUE(blocker->isReleased());
    EXPECT_TRUE(holiday->isReleased());
    EXPECT_EQ(map->getBlockerMessageWindow(), nullptr);
    EXPECT_FALSE(heart->isReleased()) << "kept for the map's life";
    loadMap();
    EXPECT_NE(map->getBlockerMessageWindow(), nullptr) << "a new one for the new load";

    map.reset();
    EXPECT_TRUE(heart->isReleased());
    EXPECT_TRUE(calendar->isReleased());
    // The manager frees them all at its next update (the sanitizer build
    // checks nothing is left).
    w.f.frames(2);
}

TEST_F(MapDialogsTest, AClickOnAClosedPartsBlockerShowsItsMessage)
{
    for (int l = 0; l < 2; ++l)
        mode->getEpisode(0)->getPart(0)->getLevel(l)->setPassed(600);
    mode->updatePosition();
    ASSERT_TRUE(mode->getEpisode(0)->getPart(1)->isLocked());
    loadMap();
    ASSERT_NE(map->getRecords()[1].blocker, nullptr);
    BlockerMessageWindow* message = map->getBlockerMessageWindow();
    click(200, 600);
    EXPECT_EQ(message->getState(), DialogWindow::kHidden) << "a click beside the blocker";
    click(500, 400);
    EXPECT_NE(message->getState(), DialogWindow::kHidden);
    ASSERT_TRUE(w.until(*message, DialogWindow::kShown));
    EXPECT_TRUE(message->isTopWindow());
}

TEST_F(MapDialogsTest, TheHolidayWindowOpensOnlyWhileTheOfferShows)
{
    loadMap();
    DialogWindow* holiday = map->getHolidayWindow();
    ZK::ILexBinder* command = ZK::LexBindedFunctionManager::getInstance()->findFunction("buyHolidayPurchase");
    ASSERT_NE(command, nullptr);
    w.addDiscount({{3, 10}});
    auto* gui = dynamic_cast<ZK::UISceneNode*>(map->getInterface()->findChild("gui"));
    ASSERT_NE(gui, nullptr);
    AE::ISceneNode* offer = gui->getNode()->findChild("#action_panel");
    ASSERT_NE(offer, nullptr);

    offer->setVisible(false);
    command->call();
    w.f.frames(2);
    EXPECT_EQ(holiday->getState(), DialogWindow::kHidden) << "no offer on the panel";
    offer->setVisible(true);
    command->call();
    EXPECT_EQ(holiday->getState(), DialogWindow::kShowing);
    ASSERT_TRUE(w.until(*holiday, DialogWindow::kShown));
}

// A currency's "+" shows only while its store sells something, so every "+"
// the player sees opens the store: stars always; silver and gold, whose
// stores are empty, only with an offer of theirs.
TEST_F(MapDialogsTest, EachStoresPlusShowsOnlyWhileTheStoreSellsSomething)
{
    struct Case
    {
        const char* button;
        const char* command;
        int kind;
    } cases[] = {
        {"btnBuyStars", "showBuyStarsWindow", kCurrencyStars},
        {"btnBuySilver", "showBuySilverWindow", kCurrencySilver},
        {"btnBuyGold", "showBuyGoldWindow", kCurrencyGold},
    };
    auto shown = [&](const char* button) {
        ZK::UIWidget* widget = map->getInterface()->findChild(button);
        auto* look = dynamic_cast<ZK::UISceneNode*>(widget->getChildren().front());
        EXPECT_EQ(widget->isVisible(), look->getNode()->isVisible()) << button << ": its look goes with it";
        return widget->isVisible();
    };
    loadMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(shown(c.button), c.kind == kCurrencyStars);
    }
    map->unload();
    for (const Case& c : cases)
        if (c.kind != kCurrencyStars)
            w.store->addOfferForTest({c.kind, 100, 1.0f, kCurrencyMoney, {}, false, {}});
    loadMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(shown(c.button)) << "with something to sell";
        ZK::ILexBinder* command = ZK::LexBindedFunctionManager::getInstance()->findFunction(c.command);
        ASSERT_NE(command, nullptr);
        command->call();
        EXPECT_TRUE(w.until(w.sharedStore(), DialogWindow::kShown)) << "its store opens";
        w.sharedStore().hide();
        ASSERT_TRUE(w.until(w.sharedStore(), DialogWindow::kHidden));
    }
}

// The offer's panel under the mail holds the offer's title and time: with
// no offer in the store it is not shown (it would be an empty box), and it
// shows once the store has one.
TEST_F(MapDialogsTest, TheOfferPanelShowsOnlyWhileTheStoreHasAnOffer)
{
    loadMap();
    auto* gui = dynamic_cast<ZK::UISceneNode*>(map->getInterface()->findChild("gui"));
    ASSERT_NE(gui, nullptr);
    AE::ISceneNode* offer = gui->getNode()->findChild("#action_panel");
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->isVisible()) << "right after the load";
    map->update(0.01f);
    EXPECT_FALSE(offer->isVisible()) << "after a frame";

    w.addDiscount({{3, 10}});
    map->update(0.01f);
    EXPECT_TRUE(offer->isVisible());
}

TEST_F(MapDialogsTest, TheCalendarsClosePaysTodaysRewardAndSaves)
{
    struct Case
    {
        int day;
        int silver;
        int gold;
    } cases[] = {{0, 0, 0}, {2, 100, 0}, {5, 250, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        w.setDailyRewardDay(c.day);
        const int silver = w.profile().getSilver();
        const int gold = w.profile().getGold();
        saved();
        EverydayBonusWindow* calendar = map->getEverydayBonusWindow();
        calendar->refresh();
        ASSERT_TRUE(w.until(*calendar, DialogWindow::kShown));
        EXPECT_EQ(w.profile().getSilver(), silver) << "nothing before the close";
        w.clickNode(*calendar, "btnOk");
        ASSERT_TRUE(w.until(*calendar, DialogWindow::kHidden));
        EXPECT_EQ(w.profile().getSilver(), silver + c.silver);
        EXPECT_EQ(w.profile().getGold(), gold + c.gold);
        EXPECT_TRUE(saved());
    }
}

} // namespace
