// The social layer reached from the game: logged out, a level's play dialog
// on the map shows its "Connect" buttons, and a click on one runs the
// player's connect (the options' connection dialog waits, the local session
// opens and the dialog says so); the play dialog then shows the session's
// friends' rows under their titles instead of the buttons. The connection
// dialog's "Log out" asks, then closes the session.
#include "dialogs/options_window.h"
#include "facebook/facebook_integration.h"
#include "facebook/ui/facebook_message_wnd.h"
#include "facebook/ui/user_item.h"
#include "game/map/map_flow_fixture.h"
#include "map/main_mode_map_state.h"
#include "remote_storage.h"
#include "support/photo_worker_scope.h"
#include "animationeditor/scenenode.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using ZKTest::MapFlow;

// A remote store that knows two friends' results on every level.
class FriendsResults : public RemoteStorage
{
public:
    std::map<uint64_t, int32_t> getLevelResults(const LevelInfo& /*level*/) const override
    {
        return {{1, 900}, {3, 400}};
    }
};

// The button's look: a node of the dialog's scene under the button widget.
AE::ISceneNode* lookOf(DialogWindow& dialog, const char* name)
{
    ZK::UIWidget* widget = dialog.getWidget()->findChild(name);
    if (widget == nullptr || widget->getChildren().empty())
        return nullptr;
    auto* look = dynamic_cast<ZK::UISceneNode*>(widget->getChildren().front());
    return look != nullptr ? look->getNode() : nullptr;
}

// The middle of the button's picture, on the screen.
ZK::Vector2 middleOfButton(DialogWindow& dialog, const char* name)
{
    AE::ISceneNode* node = lookOf(dialog, name);
    if (node == nullptr)
        return {-100.0f, -100.0f};
    node->updateTransform();
    const ZK::Vector2 size = node->getSize();
    return node->getWorldPosition() + ZK::Vector2(size.x * node->getScaleX(), size.y * node->getScaleY()) * 0.5f;
}

// Whether the button's look is drawn.
bool lookShown(DialogWindow& dialog, const char* name)
{
    AE::ISceneNode* node = lookOf(dialog, name);
    return node != nullptr && node->isVisible();
}

ZK::UISceneList* list(DialogWindow& dialog, const char* name)
{
    return dynamic_cast<ZK::UISceneList*>(dialog.getWidget()->findChild(name));
}

// A left click there, released in the next frame and seen in that frame
// only, as the game's input does: a release left standing would reach the
// map as a click on whatever lies under it once the dialogs have closed.
void clickAt(MapFlow& env, const ZK::Vector2& at)
{
    env.f.releaseAt(at, true);
    env.frames();
    env.f.input({});
}

// Opens level 1's play dialog and clicks its Connect: the session opens and
// the connected message shows.
void connectOnThePlayDialog(MapFlow& env, FacebookIntegration& social, OptionsWindow& options, PlayLevelWindow*& play,
                            FacebookMessageWnd*& message)
{
    play = env.openPlayDialog(0);
    ASSERT_NE(play, nullptr);
    clickAt(env, middleOfButton(*play, "facebook_btn_left"));
    ASSERT_TRUE(social.isSessionOpen());
    message = options.getSocialMessage();
    ASSERT_TRUE(env.runUntil([&] { return message->getState() == DialogWindow::kShown; }, 600));
}

void connectFromThePlayDialog(const char* button)
{
    MapFlow env;
    FacebookIntegration social;
    ZKTest::PhotoWorkerScope worker;
    FriendsResults results;
    OptionsWindow options;
    ASSERT_NO_FATAL_FAILURE(env.start());
    ASSERT_NO_FATAL_FAILURE(env.enterMap());

    PlayLevelWindow* play = env.openPlayDialog(0);
    ASSERT_NE(play, nullptr);
    for (const char* name : {"facebook_btn_left", "facebook_btn_bottom"}) {
        EXPECT_TRUE(play->getWidget()->findChild(name)->isVisible()) << name << " while logged out";
        EXPECT_TRUE(lookShown(*play, name)) << name;
    }
    EXPECT_FALSE(play->getRoot()->findChild("#left_list_title")->isVisible());
    EXPECT_EQ(list(*play, "leftListFriends")->getItemCount(), 0);

    clickAt(env, middleOfButton(*play, button));
    ASSERT_TRUE(social.isSessionOpen()) << "the button connects";
    EXPECT_EQ(social.getFriends().size(), 29u);

    // The connection dialog the player sees: over the play dialog, past
    // its waiting message to the connected one.
    FacebookMessageWnd* message = options.getSocialMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->getState(), DialogWindow::kHidden);
    EXPECT_EQ(message->getMode(), 1);

    // The rows: both friends in both lists, under their titles.
    for (const char* name : {"facebook_btn_left", "facebook_btn_bottom"}) {
        EXPECT_FALSE(play->getWidget()->findChild(name)->isVisible()) << name << " once connected";
        EXPECT_FALSE(lookShown(*play, name)) << name << "'s picture in the dialog's scene";
    }
    EXPECT_TRUE(play->getRoot()->findChild("#left_list_title")->isVisible());
    EXPECT_TRUE(play->getRoot()->findChild("#bottom_list_title")->isVisible());
    ASSERT_EQ(list(*play, "leftListFriends")->getItemCount(), 2);
    ASSERT_EQ(list(*play, "bottomListFriends")->getItemCount(), 2);
    EXPECT_NE(dynamic_cast<UserItem*>(list(*play, "leftListFriends")->getItem(0)), nullptr);

    // The connection dialog closes; the play dialog stays and plays on.
    ASSERT_TRUE(env.runUntil([&] { return message->getState() == DialogWindow::kShown; }, 600));
    message->hide();
    ASSERT_TRUE(env.runUntil([&] { return message->getState() == DialogWindow::kHidden; }, 600));
    EXPECT_EQ(play->getState(), DialogWindow::kShown);
    social.closeSession();
    EXPECT_EQ(list(*play, "leftListFriends")->getItemCount(), 0) << "the rows go with the session";
    play->hide();
    ASSERT_TRUE(env.runUntil([&] { return play->getState() == DialogWindow::kHidden; }, 600));
}

// Connected from a level's dialog, the player's "Log out" asks first and a
// second click closes the session; the dialog stays to say so.
TEST(MapSocialConnectTest, LogOutAsksThenASecondClickEndsTheSession)
{
    {
        MapFlow env;
        FacebookIntegration social;
        ZKTest::PhotoWorkerScope worker;
        OptionsWindow options;
        ASSERT_NO_FATAL_FAILURE(env.start());
        ASSERT_NO_FATAL_FAILURE(env.enterMap());
        PlayLevelWindow* play = nullptr;
        FacebookMessageWnd* message = nullptr;
        ASSERT_NO_FATAL_FAILURE(connectOnThePlayDialog(env, social, options, play, message));
        ASSERT_EQ(message->getMode(), FacebookMessageWnd::kConnected);

        clickAt(env, middleOfButton(*message, "btnLogout"));
        EXPECT_TRUE(social.isSessionOpen()) << "the first click asks";
        EXPECT_EQ(message->getMode(), FacebookMessageWnd::kQuestion);
        clickAt(env, middleOfButton(*message, "btnLogout"));
        EXPECT_FALSE(social.isSessionOpen()) << "the second closes the session";
        EXPECT_EQ(message->getMode(), FacebookMessageWnd::kClosed);
        EXPECT_NE(message->getState(), DialogWindow::kHidden) << "and says so";
        EXPECT_FALSE(lookShown(*message, "btnLogout"));

        message->hide();
        play->hide();
        ASSERT_TRUE(env.runUntil([&] { return play->getState() == DialogWindow::kHidden; }, 600));
        EXPECT_TRUE(env.runUntil([&] { return message->getState() == DialogWindow::kHidden; }, 600));
        // The clicks on the dialogs were theirs: the map opens nothing after them.
        env.frames(60);
        EXPECT_EQ(play->getState(), DialogWindow::kHidden);
        EXPECT_EQ(message->getState(), DialogWindow::kHidden);
        social.closeSession();
    }
    FacebookMessageDispatcher::destroyInstance();
}

// The connected message points at the map's envelope: connected from a
// level's start dialog, the map shows the envelope with the friends'
// requests once the dialogs close, without being entered again; logged out,
// the envelope rolls away.
TEST(MapSocialConnectTest, TheEnvelopeFollowsTheSessionWithoutReloadingTheMap)
{
    {
        MapFlow env;
        FacebookIntegration social;
        ZKTest::PhotoWorkerScope worker;
        OptionsWindow options;
        ASSERT_NO_FATAL_FAILURE(env.start());
        // The game's main mode hears the social layer, as the application
        // registers it.
        FacebookMessageDispatcher::getInstance()->addListener(env.mode.get());
        ASSERT_NO_FATAL_FAILURE(env.enterMap());
        MainModeMapState* map = env.map();
        auto* gui = dynamic_cast<ZK::UISceneNode*>(map->getInterface()->findChild("gui"));
        ASSERT_NE(gui, nullptr);
        AE::Marker* scroll = gui->getNode()->findMarker("scroll_open");
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(scroll->isReversed()) << "no envelope while logged out";

        PlayLevelWindow* play = nullptr;
        FacebookMessageWnd* message = nullptr;
        ASSERT_NO_FATAL_FAILURE(connectOnThePlayDialog(env, social, options, play, message));
        message->hide();
        play->hide();
        ASSERT_TRUE(env.runUntil([&] { return play->getState() == DialogWindow::kHidden; }, 600));
        ASSERT_TRUE(env.runUntil([&] { return message->getState() == DialogWindow::kHidden; }, 600));
        EXPECT_TRUE(map->isLoaded()) << "the same map, not loaded again";
        EXPECT_EQ(map->getRequests().size(), 3u) << "the session's requests came";
        EXPECT_FALSE(scroll->isReversed()) << "the envelope shows";

        social.closeSession();
        EXPECT_TRUE(map->getRequests().empty());
        EXPECT_TRUE(scroll->isReversed()) << "logged out, the envelope goes";
    }
    FacebookMessageDispatcher::destroyInstance();
}

TEST(MapSocialConnectTest, ALevelDialogsConnectOpensTheLocalSessionAndShowsItsRows)
{
    for (const char* button : {"facebook_btn_left", "facebook_btn_bottom"}) {
        SCOPED_TRACE(button);
        connectFromThePlayDialog(button);
        // The social layer's news goes last, after everybody who heard it.
        FacebookMessageDispatcher::destroyInstance();
    }
}

} // namespace
