// The map's friends' requests and help-friends windows: made with the map
// and released with it, filled by every batch of requests, opened by the
// mail button while they list requests, the mail scroll following what is
// left, their photos renewed with the map's social views, and the help
// window offered once to a connected player of more than a day.
#include "animationeditor/vector_stream.h"
#include "facebook/facebook_integration.h"
#include "facebook/ui/facebook_request_wnd.h"
#include "facebook/ui/help_random_friends_wnd.h"
#include "facebook/ui/request_item.h"
#include "game/facebook/social_fixture.h"
#include "game/map/map_dialogs_fixture.h"
#include "support/photo_worker_scope.h"
#include "ui/ui_scene_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Exercises the map's two social windows against a local session. Tests open a
// FacebookIntegration, catch its batch of requests with a recording listener and hand it to the
// map themselves, which lets them choose the order of session, requests and load. Helpers reach
// the windows, the scroll's marker and the mail command, and one rewrites the profile's age. The
// session and the photo worker are locals of each test, so they are gone before the destructor
// drops the map and, after it, the message dispatcher.
class MapSocialWindowsTest : public ZKTest::MapDialogsTest
{
protected:
    ~MapSocialWindowsTest() override
    {
        // Left to the base class, the map would go only after this body, and so after the
        // dispatcher; hence the reset by hand.
        map.reset();
        FacebookMessageDispatcher::destroyInstance();
    }

    FacebookRequestWnd* requests() { return map->getRequestsWindow(); }
    HelpRandomFriendsWnd* help() { return map->getHelpFriendsWindow(); }
    // Gives null when the interface has no scene node named "gui". Call it while the map is
    // loaded, as the tests do.
    AE::Marker* scroll()
    {
        auto* gui = dynamic_cast<ZK::UISceneNode*>(map->getInterface()->findChild("gui"));
        return gui != nullptr ? gui->getNode()->findMarker("scroll_open") : nullptr;
    }
    void showMail()
    {
        ZK::ILexBinder* command = ZK::LexBindedFunctionManager::getInstance()->findFunction("showMail");
        ASSERT_NE(command, nullptr);
        command->call();
    }
    // The profile as a file made `days` days ago leaves it.
    void setCreatedDaysAgo(int days)
    {
        // The age is changed by a round trip: the profile is saved to bytes, its creation time is
        // rewritten there, and the bytes are loaded back, which keeps the rest of the profile.
        Profile& profile = w.profile();
        std::vector<char> blob;
        {
            AE::VectorStream out(blob);
            profile.save(out);
        }
        // Two values make a 16-byte pattern, less likely to match by chance than one. This relies
        // on the save writing them side by side, in this order and in the machine's own byte
        // order.
        const uint64_t head[2] = {profile.getCreationTime(), profile.getDayStart()};
        std::vector<char> before(sizeof head);
        std::memcpy(before.data(), head, sizeof head);
        auto at = std::search(blob.begin(), blob.end(), before.begin(), before.end());
        ASSERT_NE(at, blob.end());
        // Counted from the present age, so repeated calls do not add up. Going from 3 days to 1
        // gives (1 - 3) * 86400 = -172800 seconds, which is why the shift is signed.
        const int64_t shift = static_cast<int64_t>(days - profile.getDaysSinceCreation()) * 86400;
        // A negative shift wraps in the cast and the unsigned subtraction wraps it back, so
        // -172800 makes the creation time 172800 seconds later.
        const uint64_t created = profile.getCreationTime() - static_cast<uint64_t>(shift);
        // Overwrites only the first 8 bytes of the match; the day start behind them stays.
        std::memcpy(&*at, &created, sizeof created);
        AE::VectorStream in(blob);
        ASSERT_TRUE(profile.load(in));
        ASSERT_EQ(profile.getDaysSinceCreation(), days);
    }
};

TEST_F(MapSocialWindowsTest, BothWindowsComeWithTheMapAndGoReleased)
{
    // Taken before any load: the windows exist as soon as the map is built.
    FacebookRequestWnd* requestsWindow = requests();
    HelpRandomFriendsWnd* helpWindow = help();
    ASSERT_NE(requestsWindow, nullptr);
    ASSERT_NE(helpWindow, nullptr);
    loadMap();
    map->unload();
    EXPECT_FALSE(requestsWindow->isReleased()) << "kept for the map's life";
    map.reset();
    // The released windows can still be asked here; this must come before the frames below, in
    // which they may be freed.
    EXPECT_TRUE(requestsWindow->isReleased());
    EXPECT_TRUE(helpWindow->isReleased());
    w.f.frames(2);
}

TEST_F(MapSocialWindowsTest, TheMailOpensTheRequestsAndTheScrollFollowsWhatIsLeft)
{
    FacebookIntegration social;
    ZKTest::PhotoWorkerScope worker;
    loadMap();
    showMail();
    w.f.frames(4);
    EXPECT_EQ(requests()->getState(), DialogWindow::kHidden) << "no mail while logged out";
    map->unload();

    // The requests come on the way to the map, before it loads.
    social.openSession();
    // Made after the session opened, so it holds just the one batch that the next call brings.
    ZKTest::RecordingSocialListener heard;
    social.requestIncomingRequests();
    ASSERT_EQ(heard.heard.size(), 1u);
    // The window belongs to the map and not to a load, so it takes rows while the map is unloaded.
    map->onSocialRequests(heard.heard[0].requests);
    EXPECT_EQ(requests()->getRequestCount(), 3);
    loadMap();
    ASSERT_NE(scroll(), nullptr);
    EXPECT_TRUE(scroll()->isPlaying());
    EXPECT_FALSE(scroll()->isReversed()) << "the scroll opens";

    showMail();
    ASSERT_TRUE(w.until(*requests(), DialogWindow::kShown));
    // Two accepted, one left: the scroll stays open.
    dynamic_cast<RequestItem*>(requests()->getList()->getItem(0))->setChecked(false);
    // The rows come ticked. With the first one unticked, OK takes the other two and 3 - 2 = 1
    // stays.
    w.clickNode(*requests(), "btnOk");
    ASSERT_TRUE(w.until(*requests(), DialogWindow::kHidden));
    EXPECT_EQ(requests()->getRequestCount(), 1);
    EXPECT_FALSE(scroll()->isReversed());
    // The last one accepted: the scroll rolls up.
    showMail();
    ASSERT_TRUE(w.until(*requests(), DialogWindow::kShown));
    // The row left is the one unticked before, so it is ticked by hand for OK to take it.
    dynamic_cast<RequestItem*>(requests()->getList()->getItem(0))->setChecked(true);
    w.clickNode(*requests(), "btnOk");
    ASSERT_TRUE(w.until(*requests(), DialogWindow::kHidden));
    EXPECT_EQ(requests()->getRequestCount(), 0);
    EXPECT_TRUE(scroll()->isPlaying());
    EXPECT_TRUE(scroll()->isReversed());
    showMail();
    w.f.frames(4);
    EXPECT_EQ(requests()->getState(), DialogWindow::kHidden) << "nothing left to show";
    social.closeSession();
}

// The envelope is seen only while there is mail to open: the interface's
// scene starts all its timelines when loaded, and the scroll's roll-in must
// not bring it in without requests.
TEST_F(MapSocialWindowsTest, TheEnvelopeShowsOnlyWithMail)
{
    FacebookIntegration social;
    ZKTest::PhotoWorkerScope worker;
    // Both cases share one map, so the one without requests goes first: rows handed over earlier
    // would still be listed.
    struct Case
    {
        const char* what;
        bool requests;
    } cases[] = {
        {"logged out, no requests", false},
        {"three requests", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.requests) {
            social.openSession();
            ZKTest::RecordingSocialListener heard;
            social.requestIncomingRequests();
            ASSERT_EQ(heard.heard.size(), 1u);
            map->onSocialRequests(heard.heard[0].requests);
        }
        loadMap();
        auto* gui = dynamic_cast<ZK::UISceneNode*>(map->getInterface()->findChild("gui"));
        ASSERT_NE(gui, nullptr);
        // A second of the interface's time: every roll has ended.
        for (int i = 0; i < 20; ++i)
            gui->getNode()->update(0.05f);
        AE::ISceneNode* mail = gui->getNode()->findChild("#mail");
        ASSERT_NE(mail, nullptr);
        // Both signs must agree: without mail the picture is fully transparent and left of x = 0,
        // with mail it is neither.
        EXPECT_EQ(mail->getEffectiveColor().getAlphaByte() > 0, c.requests);
        EXPECT_EQ(mail->getPosition().x >= 0.0f, c.requests) << "rolled in from the left";
        map->unload();
    }
    social.closeSession();
}

// Logged out, the rows a session left behind are no mail.
TEST_F(MapSocialWindowsTest, RowsLeftByAClosedSessionDoNotOpenTheScroll)
{
    FacebookIntegration social;
    ZKTest::PhotoWorkerScope worker;
    social.openSession();
    ZKTest::RecordingSocialListener heard;
    social.requestIncomingRequests();
    map->onSocialRequests(heard.heard.at(0).requests);
    social.closeSession();
    // The three rows outlive the session, so the still scroll below comes from being logged out
    // and not from an empty list.
    EXPECT_EQ(requests()->getRequestCount(), 3);
    loadMap();
    EXPECT_FALSE(scroll()->isPlaying());
}

TEST_F(MapSocialWindowsTest, TheSocialRefreshEmptiesBothListsOnceTheSessionHasClosed)
{
    FacebookIntegration social;
    ZKTest::PhotoWorkerScope worker;
    setCreatedDaysAgo(3);
    loadMap();
    social.openSession();
    ZKTest::RecordingSocialListener heard;
    social.requestIncomingRequests();
    map->onSocialRequests(heard.heard.at(0).requests);
    help()->fillList();
    ASSERT_EQ(requests()->getRequestCount(), 3);
    ASSERT_EQ(help()->getList()->getItemCount(), 1);
    // The same call with the same argument keeps the rows while the session is open and empties
    // both lists once it has closed, so the session decides.
    map->refreshSocial(false);
    EXPECT_EQ(requests()->getRequestCount(), 3);
    EXPECT_EQ(help()->getList()->getItemCount(), 1);
    social.closeSession();
    map->refreshSocial(false);
    EXPECT_EQ(requests()->getRequestCount(), 0);
    EXPECT_EQ(help()->getList()->getItemCount(), 0);
}

TEST_F(MapSocialWindowsTest, TheHelpWindowIsOfferedOnceToAConnectedPlayerOfMoreThanADay)
{
    FacebookIntegration social;
    ZKTest::PhotoWorkerScope worker;
    const struct Case
    {
        const char* name;
        bool connected;
        int days;
        bool offered;
    } cases[] = {
        {"logged out", false, 3, false},
        {"one day", true, 1, false},
        {"two days", true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own map, because an offer is not repeated on the same one. The old
        // map goes before the new one is made, and the new one must be given the pointer source
        // again.
        map.reset();
        map = std::make_unique<MainModeMapState>(mode.get());
        map->setPointerSource([this] { return pointer; });
        // Age and session are settled before the load and the first update, after which the offer
        // is checked.
        setCreatedDaysAgo(c.days);
        if (c.connected)
            social.openSession();
        loadMap();
        map->update(0.0f);
        EXPECT_EQ(help()->getList()->getItemCount(), c.offered ? 1 : 0);
        // A single update only starts the opening, hence kShowing; the wait below runs the frames
        // up to kShown.
        EXPECT_EQ(help()->getState(), c.offered ? DialogWindow::kShowing : DialogWindow::kHidden);
        if (c.offered) {
            ASSERT_TRUE(w.until(*help(), DialogWindow::kShown));
            w.clickNode(*help(), "btnClose");
            ASSERT_TRUE(w.until(*help(), DialogWindow::kHidden));
            // The player is still connected and two days old, so only the offer already made keeps
            // the window shut.
            map->update(0.0f);
            w.f.frames(4);
            EXPECT_EQ(help()->getState(), DialogWindow::kHidden) << "only once";
        }
        if (c.connected)
            social.closeSession();
    }
}

} // namespace
