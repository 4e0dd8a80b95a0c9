/*
 * Opens the dialog offered when a level runs out of moves or time, in a layout made for the test,
 * and checks its goal panels, its price and its buttons. A test first sets the goals or the limit
 * type, then passes the progress, which starts the opening, and clicks once the dialog is shown.
 * Purchases go through the shared profile and store, and a lack of silver is read from the shared
 * message window. That message window must therefore exist before the dialog is used and outlive
 * it.
 */
#include "dialogs/nomoves_level_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "game/dialogs/purchase_window_fixture.h"
#include "game_properties.h"
#include "level_end_dialog_scenes.h"
#include "store/store.h"
#include "string_utils.h"
#include "ui/text_manager.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::DialogFixture;
using ZKTest::dialogNode;
using ZKTest::dialogSprite;
using ZKTest::dialogText;

// A code no button of the dialog sets.
constexpr int kNoWindowResult = 9;

// The layout puts this button's corner at (300, 500). It is 64 pixels wide and high, so its centre
// is 32 further on each way.
const ZK::Vector2 kContinue(332.0f, 532.0f);
const ZK::Vector2 kEndLevel(632.0f, 532.0f);

// One goal's panel with its four children. Both panels use the same child names, so a child has to
// be looked up through its panel.
ZKTest::SceneObject goalPanel(const std::string& name, float x)
{
    return dialogNode(name, {dialogSprite("icon", x, 40.0f, 2.5f), dialogText("text", x, 90.0f),
                             dialogNode("check"), dialogNode("uncheck")});
}

// The type is checked before the static_cast, which checks nothing itself. A missing node or one
// of another type gives a text that no expectation matches, so the test fails with a readable
// message instead of crashing.
std::string nomovesTextOf(AE::ISceneNode* node)
{
    return node != nullptr && node->getType() == 4
               ? ZK::wstringToString(static_cast<AE::TextSceneNode*>(node)->getText())
               : "(no text node)";
}

// Holds the services the dialog works with and a fresh dialog for each test. The members are
// destroyed in reverse order, so the properties, the store and the texts outlast the dialog
// fixture.
class NomovesLevelWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The patterns keep their %d so that the tests see the number the dialog puts in, such as
        // 1500 in "Reach 1500 points".
        texts.setText("SCORE_TARGET", u"Reach %d points");
        texts.setText("NOMOVES_OFFER_MOVES", u"+%d moves");
        texts.setText("NOMOVES_OFFER_TIME", u"+%d seconds");
        ZKTest::setShortOfMoneyTexts(texts);
        ZKTest::setPurseAndPriceTexts(texts);
        // The shared store and its message of want of money, as the game has them.
        ZKTest::addPurchaseContent(f.level());
        // Created before the dialog and destroyed after it in TearDown, so the message is there
        // for the dialog's whole life.
        BuyValutaWindowSingleton::createInstance();
        f.addDialog("nomoves_level_window_ui", "NomovesLevelWindow",
                    ZKTest::withParts(DialogFixture::simpleScene({{"btnContinue", "l-300t-500", "l-300t-500"},
                                                                  {"btnEndLevel", "l-600t-500", "l-600t-500"}}),
                                      {goalPanel("target1", 300.0f), goalPanel("target2", 500.0f),
                                       dialogText("#score_target_text"), dialogText("#gold"),
                                       dialogText("#silver"), dialogText("#price"), dialogText("#offer"),
                                       dialogText("#title"),
                                       dialogText("#levelNum"), dialogSprite("#limit_icon", 100.0f, 100.0f, 1.0f)}));
        window = std::make_unique<NomovesLevelWindow>();
        window->addListener(&listener);
        listener.names = {{window.get(), "nomoves"}};
    }
    void TearDown() override
    {
        // The listener is declared after the window and so would be destroyed before it. Dropping
        // the window here keeps it from outliving its listener, and also lets it go before the
        // shared message.
        window = nullptr;
        BuyValutaWindowSingleton::destroyInstance();
    }

    AE::ISceneNode* node(const char* name) { return window->getRoot()->findChild(name); }
    // The panel must exist, as its result is used without a check.
    AE::ISceneNode* panelChild(const char* panel, const char* child) { return node(panel)->findChild(child); }

    // Passing the progress is what starts the opening; no separate call to open is made. The goals
    // have to be set before this, since the progress is shown against their amounts.
    void openWith(int progress1, int progress2)
    {
        window->setGoalProgress(progress1, progress2);
        ASSERT_TRUE(f.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
    }

    GameProperties properties;
    Store store;
    ZK::TextManager texts;
    DialogFixture f;
    std::unique_ptr<NomovesLevelWindow> window;
    ZKTest::RecordingDialogListener listener;
};

TEST_F(NomovesLevelWindowTest, ALevelWithoutGoalsShowsOnlyTheScoreTarget)
{
    // Two goals with an amount of 0 count as none, which leaves the score of 1500 as the target.
    window->setGoals(0, 0, 0, 0, 1500);
    EXPECT_EQ(window->getGoalCount(), 0);
    EXPECT_TRUE(node("#score_target_text")->isVisible());
    EXPECT_EQ(nomovesTextOf(node("#score_target_text")), "Reach 1500 points");
    EXPECT_FALSE(node("target1")->isVisible());
    EXPECT_FALSE(node("target2")->isVisible());

    // The hidden panel's state is kept from before the opening, so the test can show that progress
    // of 40 and 70 leaves it alone without knowing the layout's own text.
    const std::string before = nomovesTextOf(panelChild("target1", "text"));
    const bool check = panelChild("target1", "check")->isVisible();
    openWith(40, 70);
    EXPECT_EQ(nomovesTextOf(panelChild("target1", "text")), before) << "no panel is touched";
    EXPECT_EQ(panelChild("target1", "check")->isVisible(), check);
    EXPECT_FALSE(node("target1")->isVisible());
}

TEST_F(NomovesLevelWindowTest, AGoalIsCheckedOnceItsAmountIsReached)
{
    // The cases lie around the amount of 10: 9 is still open, 10 is reached, and 13 is reached but
    // shown as "10/10", because the count is capped at the amount. The second goal stays at 4 of 4
    // throughout, so its panel must not follow the first.
    struct Case
    {
        int progress;
        bool checked;
        const char* text;
    } cases[] = {{9, false, "9/10"}, {10, true, "10/10"}, {13, true, "10/10"}, {0, false, "0/10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        window->setGoals(1, 10, 3, 4, 900);
        EXPECT_FALSE(node("#score_target_text")->isVisible());
        openWith(c.progress, 4);
        EXPECT_EQ(panelChild("target1", "check")->isVisible(), c.checked);
        EXPECT_EQ(panelChild("target1", "uncheck")->isVisible(), !c.checked);
        EXPECT_EQ(nomovesTextOf(panelChild("target1", "text")), c.text) << "never more than the amount asked for";
        EXPECT_TRUE(panelChild("target2", "check")->isVisible());
        EXPECT_EQ(nomovesTextOf(panelChild("target2", "text")), "4/4");
        // Each round closes the dialog again, so that the next one opens it from hidden.
        f.click(kEndLevel);
        ASSERT_TRUE(f.framesUntil([&] { return window->getState() == DialogWindow::kHidden; }));
        EXPECT_EQ(window->getResult(), NomovesLevelWindow::kEndLevel);
    }
}

TEST_F(NomovesLevelWindowTest, OneGoalHidesTheSecondPanel)
{
    // The first goal is empty, so the second moves into the first panel. Its progress still comes
    // as the second argument: of 99 and 2 the panel must show 2, which makes "2/6".
    window->setGoals(0, 0, 5, 6, 900);
    EXPECT_EQ(window->getGoalCount(), 1);
    EXPECT_TRUE(node("target1")->isVisible()) << "the first goal set takes the first panel";
    EXPECT_FALSE(node("target2")->isVisible());
    openWith(99, 2);
    EXPECT_EQ(nomovesTextOf(panelChild("target1", "text")), "2/6") << "the panel shows the second goal's own count";
}

TEST_F(NomovesLevelWindowTest, ASecondSetGoalsReplacesTheIconNodes)
{
    window->setGoals(1, 3, 2, 4, 0);
    AE::ISceneNode* first = panelChild("target1", "icon");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getType(), 1) << "a sprite of the goal";
    EXPECT_EQ(first->getParent(), node("target1"));
    // Place and child count are copied before the goals change. After the second setGoals the
    // first pointer must not be followed any more, as its node has been replaced.
    const ZK::Vector2 place = first->getPosition();
    const int children = node("target1")->getChildrenCount();

    window->setGoals(3, 5, 6, 7, 0);
    AE::ISceneNode* second = panelChild("target1", "icon");
    ASSERT_NE(second, nullptr);
    // An equal count shows that the new icon took the old one's place and was not added beside it.
    EXPECT_EQ(node("target1")->getChildrenCount(), children) << "the old icon went";
    EXPECT_EQ(second->getPosition().x, place.x);
    EXPECT_EQ(second->getPosition().y, place.y);
    EXPECT_EQ(panelChild("target2", "icon")->getParent(), node("target2"));
    // The old nodes are freed: the sanitizer builds report a leak otherwise.
}

TEST_F(NomovesLevelWindowTest, ContinuePaysInSilverOnlyWhenThePlayerHasEnough)
{
    Profile* profile = properties.getProfile();
    // Each limit type is tried one silver short and with the exact price. Type 0 sells 5 moves for
    // 250 and type 1 sells 15 seconds for 4, so 249 buys nothing while 250 buys and leaves 0. The
    // title column holds the text keys themselves.
    struct Case
    {
        int limitType;
        int silver;
        bool bought;
        int silverLeft;
        int extension;
        const char* price;
        const char* title;
        const char* offer;
        const char* told;
    } cases[] = {
        {0, 249, false, 249, 0, "Price 250", "NOMOVES_TITLE", "+5 moves",
         "NOT_ENOUGH_SILVER_TITLE / This costs 250 silver; you have 249."},
        {0, 250, true, 0, 5, "Price 250", "NOMOVES_TITLE", "+5 moves", "(no message)"},
        {1, 3, false, 3, 0, "Price 4", "NOTIME_TITLE", "+15 seconds",
         "NOT_ENOUGH_SILVER_TITLE / This costs 4 silver; you have 3."},
        {1, 4, true, 0, 15, "Price 4", "NOTIME_TITLE", "+15 seconds", "(no message)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limitType) + " " + std::to_string(c.silver));
        // The old window goes first: assigning straight away would build the new one while the old
        // still lived. A new window also starts without the extension bought in the round before.
        window = nullptr;
        window = std::make_unique<NomovesLevelWindow>();
        profile->setSilver(c.silver);
        // The gold is there to show that it stays at 17, whether or not the silver suffices.
        profile->setGold(17);
        window->setLimitType(c.limitType);
        EXPECT_EQ(nomovesTextOf(node("#price")), c.price);
        EXPECT_EQ(nomovesTextOf(node("#offer")), c.offer) << "what the price buys";
        EXPECT_EQ(nomovesTextOf(node("#title")), c.title);
        window->setGoals(1, 10, 0, 0, 0);
        // With a result that no button sets, the refused purchase can be told from one that stored
        // a result.
        window->setResult(kNoWindowResult);
        openWith(3, 0);
        EXPECT_EQ(nomovesTextOf(node("#silver")), "You have " + std::to_string(c.silver) + " silver")
            << "the balance is shown each frame";
        EXPECT_EQ(nomovesTextOf(node("#gold")), "You have 17 gold");
        f.click(kContinue);
        // A fixed number of frames, not a wait for a state, because a refused purchase leaves the
        // dialog shown and a bought one hides it.
        f.frames(40);
        EXPECT_EQ(profile->getSilver(), c.silverLeft);
        EXPECT_EQ(profile->getGold(), 17) << "the price is never taken in gold";
        EXPECT_EQ(window->getExtension(), c.extension);
        EXPECT_EQ(ZKTest::shortOfMoneyShown(), c.told);
        // Called in every round, so a message left open can't cover the buttons in the next one.
        ZKTest::closeShortOfMoneyMessage(f);
        if (c.bought) {
            EXPECT_EQ(window->getState(), DialogWindow::kHidden);
            EXPECT_EQ(window->getResult(), NomovesLevelWindow::kContinue);
        } else {
            EXPECT_EQ(window->getState(), DialogWindow::kShown) << "too little silver leaves it open";
            EXPECT_EQ(window->getResult(), kNoWindowResult);
        }
    }
}

TEST_F(NomovesLevelWindowTest, ButtonsDoNothingWhileTheDialogOpens)
{
    // 1000 silver would cover the price of 250, so the opening state is all that can hold the
    // purchase back.
    properties.getProfile()->setSilver(1000);
    window->setLimitType(0);
    window->setGoals(1, 10, 0, 0, 0);
    window->setResult(kNoWindowResult);
    // The progress is passed directly and not through openWith, which would wait until the dialog
    // is shown and miss the state under test.
    window->setGoalProgress(1, 0);
    ASSERT_EQ(window->getState(), DialogWindow::kShowing);
    f.click(kContinue);
    f.click(kEndLevel);
    EXPECT_EQ(properties.getProfile()->getSilver(), 1000);
    EXPECT_EQ(window->getResult(), kNoWindowResult);
    ASSERT_TRUE(f.framesUntil([&] { return window->getState() == DialogWindow::kShown; }));
    // Checked again after the fade-in, so that clicks kept back and carried out later would be
    // noticed too.
    EXPECT_EQ(window->getExtension(), 0);
}

} // namespace
