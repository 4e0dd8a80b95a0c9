/*
 * Checks the window that sells a life for gold or asks friends for one. Each test puts a MainMode
 * into a known state by loading a hand-written save, opens the window on it and clicks its
 * buttons. The window watches the mode frame by frame: the timer text comes from the time of the
 * last life, and a life gained by any route closes it. Buttons work once the window is fully
 * shown. Requests to friends are caught by a recording subclass of the social layer.
 */
#include "dialogs/buy_heart_window.h"

#include "facebook/facebook_data_streamer.h"
#include "facebook/facebook_integration.h"
#include "game/dialogs/map_window_fixture.h"
#include "modes/main_mode.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::MapWindowFixture;

class BuyHeartWindowTest : public ::testing::Test
{
protected:
    BuyHeartWindowTest()
    {
        // A script with one episode of one level goes in before the mode is built, and the mode
        // before the window, which takes a pointer to it.
        w.f.level().addFile("main_mode_lua", "main_mode.lua",
                            "episodes = { { mapScene = \"m1\", parts = { { openMarker = \"p0\", levels = { { file = "
                            "\"a\" } } } } } }\n");
        mode = std::make_unique<MainMode>("");
        window = std::make_unique<BuyHeartWindow>(mode.get());
    }
    // The mode as a profile file leaves it: `lives` lives, the last one
    // stamped at `lastLife`.
    void setLives(uint32_t lives, int64_t lastLife)
    {
        // The values go through the mode's own load, so their order and widths must match what it
        // reads: hence the unsigned 32-bit lives and the 64-bit stamp. The closing assertion
        // catches a mismatch that spoils the life count.
        std::vector<char> blob;
        AE::VectorStream out(blob);
        out << int32_t{12} << lives << lastLife << false << int32_t{0} << int32_t{0} << int32_t{0} << int32_t{0}
            << int32_t{0};
        AE::VectorStream in(blob);
        mode->load(in);
        ASSERT_EQ(mode->getLives(), static_cast<int>(lives));
    }
    void openShown()
    {
        window->show(true);
        ASSERT_TRUE(w.until(*window, DialogWindow::kShown));
    }
    std::string text(const char* name) { return MapWindowFixture::textOf(window->getRoot(), name); }
    bool visible(const char* name) { return window->getRoot()->findChild(name)->isVisible(); }
    ZK::UIWidget* buyButton() { return window->getWidget()->findChild("btnBuy"); }

    MapWindowFixture w;
    std::unique_ptr<MainMode> mode;
    // Declared after the mode so that it is destroyed first: it holds a raw pointer to the mode.
    std::unique_ptr<BuyHeartWindow> window;
};

TEST_F(BuyHeartWindowTest, OneLifeCostsElevenGoldAndTheWindowThenCloses)
{
    // The price is already on the label before the window is ever shown.
    EXPECT_EQ(text("#heart_price"), "-11");
    struct Case
    {
        int gold;
        int goldAfter;
        int livesAfter;
        int state;
        const char* told;
    } cases[] = {
        // Short of gold: the gold store sells nothing, so the player is told
        // so, and the window waits.
        {10, 10, 0, DialogWindow::kShown, "NOT_ENOUGH_GOLD_TITLE / This costs 11 gold; you have 10."},
        {11, 0, 1, DialogWindow::kHidden, "(no message)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        // Stamped now, so that no life is restored by time during the case; the life in the second
        // case can come from the purchase alone.
        setLives(0, static_cast<int64_t>(std::time(nullptr)));
        w.profile().setGold(c.gold);
        openShown();
        EXPECT_TRUE(buyButton()->isEnabled());
        EXPECT_TRUE(buyButton()->getParent()->isVisible());
        w.clickNode(*window, "btnBuy");
        w.f.frames(30);
        EXPECT_EQ(w.profile().getGold(), c.goldAfter);
        EXPECT_EQ(mode->getLives(), c.livesAfter);
        EXPECT_EQ(window->getState(), c.state);
        EXPECT_EQ(w.sharedStore().getState(), DialogWindow::kHidden) << "the gold store has nothing to show";
        EXPECT_EQ(ZKTest::shortOfMoneyShown(), c.told);
        ZKTest::closeShortOfMoneyMessage(w.f);
        // The refused case leaves the window open, and it must be hidden before the next case can
        // open it afresh.
        if (c.state == DialogWindow::kShown) {
            EXPECT_EQ(w.sharedStore().getKind(), 0) << "never filled for gold";
            window->hide();
            ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));
        }
    }
}

TEST_F(BuyHeartWindowTest, TheTimerCountsToTheNextLifeAndHidesWithFullLives)
{
    // The restore time follows the calendar clock: a second that turns
    // during the check is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        // A life takes 1200 seconds to restore. With 1125 of them already gone, 75 are left, which
        // the label shows as 01:15.
        setLives(0, static_cast<int64_t>(before) - (1200 - 75));
        openShown();
        w.f.frames(1);
        // The clock is read again after the frame: had the second turned, the label could say
        // 01:14, so the window is closed and the try repeated.
        if (std::time(nullptr) != before) {
            window->hide();
            ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));
            continue;
        }
        EXPECT_EQ(text("#timeText"), "01:15");
        EXPECT_TRUE(visible("#timeText"));
        EXPECT_TRUE(visible("#timeTextTitle"));
        break;
    }
    // A life arriving from elsewhere closes the window at the next frame.
    mode->addLife();
    w.f.frames(1);
    EXPECT_EQ(window->getState(), DialogWindow::kHiding);
    EXPECT_FALSE(buyButton()->isEnabled());
    EXPECT_FALSE(buyButton()->getParent()->isVisible()) << "the buy button shows only without a life";
    ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));

    // Five lives: no timer, no title, and the window does not stay.
    setLives(5, 0);
    // The stamp of 0 is decades old, yet setLives has just checked that the count is still 5: time
    // adds nothing to full lives.
    window->show(false);
    w.f.frames(1);
    EXPECT_FALSE(visible("#timeText"));
    EXPECT_FALSE(visible("#timeTextTitle"));
    ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));
}

TEST_F(BuyHeartWindowTest, ButtonsDoNothingWhileOpeningAndAskingFriendsKeepsTheWindow)
{
    setLives(0, static_cast<int64_t>(std::time(nullptr)));
    w.profile().setGold(50);
    window->show(true);
    w.f.frames(1);
    ASSERT_EQ(window->getState(), DialogWindow::kShowing);
    ZK::UIWidget* buy = window->getWidget()->findChild("btnBuy");
    ASSERT_NE(buy, nullptr);
    EXPECT_FALSE(buy->isEnabled()) << "off while the window opens, as its other buttons";
    // Fifty gold would pay for a life, so an unchanged purse shows that the click was ignored, not
    // refused for its price.
    w.clickNode(*window, "btnBuy");
    EXPECT_EQ(w.profile().getGold(), 50);
    EXPECT_EQ(mode->getLives(), 0);
    ASSERT_TRUE(w.until(*window, DialogWindow::kShown));
    // The button's state is refreshed by the frame update, so one more frame runs after kShown
    // before it is checked.
    w.f.frames(1);
    EXPECT_TRUE(buy->isEnabled()) << "on once shown, without a life";
    w.clickNode(*window, "btnAskFriends");
    w.f.frames(10);
    EXPECT_EQ(window->getState(), DialogWindow::kShown);
    EXPECT_EQ(w.profile().getGold(), 50);
    EXPECT_EQ(mode->getLives(), 0);
    w.clickNode(*window, "btnClose");
    ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));
    EXPECT_EQ(mode->getLives(), 0) << "closing buys nothing";
    EXPECT_EQ(window->getResult(), 0);
}

// The social layer, noting the requests the game sends instead of sending
// nothing.
class RecordingSocial : public FacebookIntegration
{
public:
    // Strings, not pointers, so that a record stays valid when the caller's buffers are gone.
    struct Sent
    {
        std::string message, receivers, extra, data;
    };
    int32_t sendRequest(const char* message, const char* receivers, const char* extra, const char* data) override
    {
        sent.push_back({message, receivers, extra, data});
        return 0;
    }
    std::vector<Sent> sent;
};

// Asking friends sends one life request to no one in particular, only while
// the window is shown, and the window stays open.
TEST_F(BuyHeartWindowTest, AskingFriendsSendsOneLifeRequest)
{
    w.texts->setText("ASK_FOR_LIFES_REQUEST_TEXT", u"Une vie, s'il te pla\u00eet");
    // The object is handed to nobody: constructing it is enough for the window's request to reach
    // it.
    auto social = std::make_unique<RecordingSocial>();
    setLives(0, static_cast<int64_t>(std::time(nullptr)));
    window->show(true);
    w.f.frames(1);
    ASSERT_EQ(window->getState(), DialogWindow::kShowing);
    w.clickNode(*window, "btnAskFriends");
    EXPECT_TRUE(social->sent.empty()) << "nothing while the window opens";
    ASSERT_TRUE(w.until(*window, DialogWindow::kShown));
    w.clickNode(*window, "btnAskFriends");
    // One request from two clicks: the click during the opening was dropped and not kept for
    // later.
    ASSERT_EQ(social->sent.size(), 1u);
    const RecordingSocial::Sent& sent = social->sent[0];
    // The text was set as UTF-16 and leaves as UTF-8: U+00EE becomes the two bytes C3 AE. The
    // escape ends there because the following "t" is no hex digit.
    EXPECT_EQ(sent.message, "Une vie, s'il te pla\xc3\xaet");
    EXPECT_EQ(sent.receivers, "");
    EXPECT_EQ(sent.extra, "");
    EXPECT_EQ(sent.data, "<?xml version=\"1.0\"?>\n<params type=\"giveLife\" value=\"1\" />\n");
    w.f.frames(10);
    EXPECT_EQ(window->getState(), DialogWindow::kShown);
    // The streamer goes while the social object still exists, and the dispatcher after it. Keep
    // this order.
    FacebookDataStreamer::destroyInstance();
    social.reset();
    FacebookMessageDispatcher::destroyInstance();
}

} // namespace
