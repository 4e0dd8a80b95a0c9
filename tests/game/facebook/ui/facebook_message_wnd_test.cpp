/*
 * Drives the Facebook session dialog through its five modes and checks which node and which
 * buttons each one shows. The mode changes through setMode, through session messages, which the
 * window hears even while hidden, and through the logout button. That button leads from connected
 * to the question, and from the question to a closed session with the data file saved. The data
 * saver is a singleton that must exist before a logout click can save.
 */
#include "facebook/ui/facebook_message_wnd.h"

#include "animationeditor/scenenode.h"
#include "facebook/facebook_data_saver.h"
#include "game/facebook/ui/social_ui_fixture.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using ZKTest::SocialUiFixture;

class FacebookMessageWndTest : public ::testing::Test
{
protected:
    FacebookMessageWndTest()
    {
        // The saver comes before the window and goes after it, so it is there for the window's
        // whole life.
        FacebookDataSaver::createInstance();
        window = std::make_unique<FacebookMessageWnd>();
    }
    ~FacebookMessageWndTest() override
    {
        // Reset by hand because members are destroyed only after this body has run, which would
        // let the window outlive the saver.
        window.reset();
        FacebookDataSaver::destroyInstance();
    }

    AE::ISceneNode* node(const char* name) { return window->getRoot()->findChild(name); }
    ZK::UIWidget* closeHolder() { return window->getWidget()->findChild("btn_close"); }
    void openIn(int mode)
    {
        // The mode is set first, so the dialog already has its node when it appears. A failed
        // ASSERT here leaves only this helper; the calling test goes on.
        window->setMode(mode);
        window->show(false);
        ASSERT_TRUE(s.until(*window, DialogWindow::kShown));
    }
    // The nodes of the five modes that show.
    std::vector<std::string> shownModes()
    {
        // Names come in the order of the list below, so a test that expects a single name also
        // proves the other four hidden.
        std::vector<std::string> out;
        for (const char* name :
             {"wait_mode", "success_mode", "failed_mode", "close_connection_question", "connection_closed"})
            if (node(name)->isVisible())
                out.push_back(name);
        return out;
    }
    bool savedDataFile() const { return std::filesystem::exists(s.saves.file("facebook_data.dat")); }

    // Declared before the window, so it is ready when the constructor body builds the window.
    SocialUiFixture s;
    std::unique_ptr<FacebookMessageWnd> window;
};

TEST_F(FacebookMessageWndTest, EveryModeNodeIsHiddenUntilAModeIsSet)
{
    EXPECT_TRUE(shownModes().empty());
    EXPECT_EQ(window->getCurrentNode(), nullptr);
    // "Log out" only where it acts: connected (it asks) and on the question.
    struct Case
    {
        int mode;
        const char* node;
        bool closeShown;
        bool logoutShown;
    } cases[] = {
        {0, "wait_mode", false, false},
        {1, "success_mode", true, true},
        {2, "failed_mode", true, false},
        {3, "close_connection_question", true, true},
        {4, "connection_closed", true, false},
        {0, "wait_mode", false, false},
    };
    // Mode 0 comes again at the end to check that the close button, shown by mode 4, is hidden
    // once more.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        window->setMode(c.mode);
        EXPECT_EQ(window->getMode(), c.mode);
        EXPECT_EQ(shownModes(), std::vector<std::string>{c.node});
        EXPECT_EQ(window->getCurrentNode(), node(c.node));
        // Being visible is not enough: the mode's animation must run as well.
        EXPECT_TRUE(window->getCurrentNode()->isPlaying());
        EXPECT_EQ(closeHolder()->isVisible(), c.closeShown);
        EXPECT_EQ(window->getWidget()->findChild("btnLogout")->isVisible(), c.logoutShown);
        // The button widget and the node that draws it are separate, so each needs its own check.
        EXPECT_EQ(node("btnLogout_place")->isVisible(), c.logoutShown) << "its look goes with it";
    }
}

TEST_F(FacebookMessageWndTest, AModeOutsideTheFiveKeepsTheCurrentNode)
{
    window->setMode(2);
    window->setMode(7);
    // The number is stored as given, even though no node belongs to it, so the mode and the
    // current node can differ.
    EXPECT_EQ(window->getMode(), 7);
    EXPECT_EQ(window->getCurrentNode(), node("failed_mode"));
    EXPECT_EQ(shownModes(), std::vector<std::string>{"failed_mode"});
    EXPECT_TRUE(closeHolder()->isVisible());
    // The same again from waiting, the one mode without a close button: -1 must leave it hidden,
    // just as 7 left it shown.
    window->setMode(0);
    window->setMode(-1);
    EXPECT_EQ(window->getCurrentNode(), node("wait_mode"));
    EXPECT_FALSE(closeHolder()->isVisible()) << "the close button stays as the waiting mode left it";
}

TEST_F(FacebookMessageWndTest, CloseIsIgnoredWhileWaitingAndClosesOtherwise)
{
    openIn(FacebookMessageWnd::kWaiting);
    EXPECT_FALSE(closeHolder()->isVisible());
    // Waiting, a click where the button stands closes nothing.
    s.clickNode(*window, "btnClose");
    // Gives a close that had wrongly started time to show in the state.
    s.f.frames(20);
    EXPECT_EQ(window->getState(), DialogWindow::kShown);

    window->setMode(FacebookMessageWnd::kFailed);
    window->setResult(5);
    s.clickNode(*window, "btnClose");
    ASSERT_TRUE(s.until(*window, DialogWindow::kHidden));
    EXPECT_EQ(window->getResult(), 5) << "the result stays as it was";
}

TEST_F(FacebookMessageWndTest, LogoutAsksWhenConnectedAndClosesTheSessionFromTheQuestion)
{
    // The window is still hidden and no test code sets its mode; the session's own message does.
    s.social->openSession();
    ASSERT_TRUE(s.social->isSessionOpen());
    EXPECT_EQ(window->getMode(), FacebookMessageWnd::kConnected) << "the session's news while hidden";

    // Connected: "Log out" asks the question and closes nothing yet.
    openIn(FacebookMessageWnd::kConnected);
    s.clickNode(*window, "btnLogout");
    s.f.frames(2);
    EXPECT_TRUE(s.social->isSessionOpen());
    EXPECT_FALSE(savedDataFile());
    // The first click must not save; the count goes to 1 only with the click on the question.
    EXPECT_EQ(FacebookDataSaver::getInstance()->getSaveCount(), 0);
    EXPECT_EQ(window->getMode(), FacebookMessageWnd::kQuestion);
    EXPECT_EQ(shownModes(), std::vector<std::string>{"close_connection_question"});

    // The question: the session closes, the data file is written, the
    // closed message leaves the dialog disconnected.
    s.clickNode(*window, "btnLogout");
    EXPECT_FALSE(s.social->isSessionOpen());
    EXPECT_TRUE(savedDataFile());
    EXPECT_EQ(FacebookDataSaver::getInstance()->getSaveCount(), 1);
    EXPECT_EQ(window->getMode(), FacebookMessageWnd::kClosed);
    EXPECT_EQ(shownModes(), std::vector<std::string>{"connection_closed"});
    EXPECT_EQ(window->getState(), DialogWindow::kShown) << "it stays to show the news";
    EXPECT_FALSE(window->getWidget()->findChild("btnLogout")->isVisible()) << "nothing left to log out of";
}

// Waiting, failed or logged out, "Log out" is not there and a click where it
// stood changes nothing.
TEST_F(FacebookMessageWndTest, LogoutDoesNothingWhereItDoesNotShow)
{
    // The session is open so that a click that did take effect would show as a closed one.
    s.social->openSession();
    for (int mode : {FacebookMessageWnd::kWaiting, FacebookMessageWnd::kFailed, FacebookMessageWnd::kClosed}) {
        SCOPED_TRACE(mode);
        openIn(mode);
        s.clickNode(*window, "btnLogout");
        s.f.frames(2);
        EXPECT_TRUE(s.social->isSessionOpen());
        EXPECT_EQ(window->getMode(), mode);
        // Each round must start from hidden, since openIn shows the window anew.
        window->hide();
        ASSERT_TRUE(s.until(*window, DialogWindow::kHidden));
    }
    EXPECT_EQ(FacebookDataSaver::getInstance()->getSaveCount(), 0);
    s.social->closeSession();
}

TEST_F(FacebookMessageWndTest, TheSessionsNewsSwitchesTheModeWhileHidden)
{
    ASSERT_EQ(window->getState(), DialogWindow::kHidden);
    struct Case
    {
        int type;
        int mode;
    } cases[] = {
        {1, FacebookMessageWnd::kConnected},
        {3, FacebookMessageWnd::kFailed},
        {6, FacebookMessageWnd::kFailed}, // other news changes nothing
        {2, FacebookMessageWnd::kClosed},
    };
    s.social->openSession();
    // The rows build on each other: 6 is expected to give kFailed only because the row before it,
    // type 3, left that mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Only the message is posted, so the mode follows the news and not a real login or
        // failure.
        s.post(c.type);
        EXPECT_EQ(window->getMode(), c.mode);
        // News changes what the dialog will show but must not open it.
        EXPECT_EQ(window->getState(), DialogWindow::kHidden);
    }
}

} // namespace
