// The level dialogs' friends' rows: filled from the level's results while
// the player is logged in, cleared by every fill and by the session's close.
#include "facebook/ui/friend_rows.h"

#include "dialogs/fail_level_window.h"
#include "dialogs/play_level_window.h"
#include "dialogs/win_level_window.h"
#include "facebook/ui/user_item.h"
#include "game/facebook/ui/social_ui_fixture.h"
#include "level_dialog_scenes.h"
#include "level_end_dialogs.h"
#include "lua_script_2.h"
#include "modes/main_mode.h"
#include "remote_storage.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using ZKTest::SocialUiFixture;

// A remote store that knows friends' results on every level.
class ResultsStore : public RemoteStorage
{
public:
    std::map<uint64_t, int32_t> getLevelResults(const LevelInfo& /*level*/) const override { return results; }
    std::map<uint64_t, int32_t> results;
};

class FriendRowsTest : public ::testing::Test
{
protected:
    FriendRowsTest()
    {
        ZKTest::addShippedArt(s.f.level(), {"level", "targets"});
        ZKTest::addMadeFiles(
            s.f.level(),
            {
                {"win_level_window_scene_xml", "scenes/win.xml", ZKScene::winLevelWindowScene},
                {"win_level_window_ui", "ui/win.lua", ZKScene::winLevelWindowLayout},
                {"play_level_window_scene_xml", "scenes/play.xml", ZKScene::playLevelWindowScene},
                {"play_level_window_ui", "ui/play.lua", ZKScene::playLevelWindowLayout},
                {"info_passive_bonus_window_scene_xml", "scenes/info.xml", ZKScene::infoPassiveBonusWindowScene},
                {"info_passive_bonus_window_ui", "ui/info.lua", ZKScene::infoPassiveBonusWindowLayout},
                {"fail_level_window_scene_xml", "scenes/fail.xml", ZKScene::failLevelWindowScene},
                {"fail_level_window_ui", "ui/fail.lua", ZKScene::failLevelWindowLayout},
            });
        s.f.level().addFile("main_mode_lua", "main_mode.lua",
                            "episodes = { { mapScene = \"m1\", parts = { { openMarker = \"p0\", levels = { { file = "
                            "\"a\" } } } } } }\n");
        s.f.level().addFile("rows_level_lua", "levels/rows_level.lua", "GameField = { }\n");
        s.f.level().addFile("entry_lua", "levels/entry.lua", "Entry = { file = \"rows_level\", title = \"Rows\" }\n");
        ZK::LuaScript script;
        EXPECT_TRUE(script.load("entry_lua", "default"));
        EXPECT_TRUE(script.openTable("Entry"));
        level = std::make_unique<LevelInfo>(script, nullptr, "");
        mode = std::make_unique<MainMode>("");
        store = std::make_unique<ResultsStore>();
        store->results = {{1, 500}, {3, 300}, {2, 0}};
    }
    ~FriendRowsTest() override { store.reset(); }

    static ZK::UISceneList* list(DialogWindow& dialog, const char* name)
    {
        return dynamic_cast<ZK::UISceneList*>(dialog.getWidget()->findChild(name));
    }
    // A click as the lists take it: the pointer rests over the point, is
    // pressed and let go, a frame each.
    void clickAt(const ZK::Vector2& point)
    {
        s.f.press(point);
        s.f.frames(2);
        s.f.release(point);
        s.f.frames(2);
    }

    SocialUiFixture s;
    std::unique_ptr<LevelInfo> level;
    std::unique_ptr<MainMode> mode;
    std::unique_ptr<ResultsStore> store;
};

// One level dialog: made, given the mode, filled and opened.
struct DialogCase
{
    const char* name;
    std::function<std::unique_ptr<DialogWindow>(MainMode*)> make;
    std::function<void(DialogWindow&, LevelInfo*)> open;
};

const DialogCase kDialogs[] = {
    {"play",
     [](MainMode* mode) {
         auto d = std::make_unique<PlayLevelWindow>();
         d->setMode(mode);
         return std::unique_ptr<DialogWindow>(std::move(d));
     },
     [](DialogWindow& d, LevelInfo* level) { static_cast<PlayLevelWindow&>(d).setLevel(level, false); }},
    {"fail",
     [](MainMode* mode) {
         auto d = std::make_unique<FailLevelWindow>();
         d->setMode(mode);
         return std::unique_ptr<DialogWindow>(std::move(d));
     },
     [](DialogWindow& d, LevelInfo* level) { static_cast<FailLevelWindow&>(d).setResult("100", level); }},
    {"win",
     [](MainMode* mode) {
         auto d = std::make_unique<WinLevelWindow>();
         d->setMode(mode);
         return std::unique_ptr<DialogWindow>(std::move(d));
     },
     [](DialogWindow& d, LevelInfo* level) { static_cast<WinLevelWindow&>(d).setResult(level, 100, 5); }},
};

TEST_F(FriendRowsTest, RowsFollowTheResultsBestFirstWithTheLeaderMarked)
{
    s.profile().addFriend(3)->stampNow();
    s.social->openSession();
    FriendRows rows(nullptr, nullptr);
    ASSERT_TRUE(rows.fill(level.get()));
    const std::vector<UserItemController*>& controllers = rows.getControllers();
    ASSERT_EQ(controllers.size(), 2u) << "the friends with a score; the player (id 0) has none";
    EXPECT_EQ(controllers[0]->getUserId(), 1u);
    EXPECT_EQ(controllers[1]->getUserId(), 3u);
    EXPECT_TRUE(controllers[0]->getLeftItem()->getNode()->findMarker("leader")->isPlaying());
    EXPECT_TRUE(controllers[1]->getLeftItem()->getNode()->findMarker("not_leader")->isPlaying());
    EXPECT_FALSE(controllers[0]->isSent());
    EXPECT_TRUE(controllers[1]->isSent()) << "a life went to friend 3 today";
}

TEST_F(FriendRowsTest, EveryFillClearsTheOldRowsLoggedInOrNot)
{
    s.social->openSession();
    FriendRows rows(nullptr, nullptr);
    ASSERT_TRUE(rows.fill(level.get()));
    ASSERT_EQ(rows.getControllers().size(), 2u);
    // Not told of the close: only the fill can drop them.
    FacebookMessageDispatcher::getInstance()->removeListener(&rows);
    s.social->closeSession();
    ASSERT_EQ(rows.getControllers().size(), 2u);
    EXPECT_FALSE(rows.fill(level.get()));
    EXPECT_TRUE(rows.getControllers().empty());
}

// Rows filled while logged in, then the session closed (its users freed),
// then a click where a heart stood: the rows went with the session, so no
// request goes out and no freed user is read. Logged out, a new fill leaves
// the lists empty and the social buttons shown.
TEST_F(FriendRowsTest, TheSessionsCloseTakesTheRowsOfEveryLevelDialog)
{
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        s.social->sent.clear();
        s.social->openSession();
        std::unique_ptr<DialogWindow> dialog = c.make(mode.get());
        c.open(*dialog, level.get());
        ASSERT_TRUE(s.until(*dialog, DialogWindow::kShown));
        ZK::UISceneList* left = list(*dialog, "leftListFriends");
        ZK::UISceneList* bottom = list(*dialog, "bottomListFriends");
        ASSERT_NE(left, nullptr);
        ASSERT_NE(bottom, nullptr);
        ASSERT_EQ(left->getItemCount(), 2);
        ASSERT_EQ(bottom->getItemCount(), 2);
        EXPECT_TRUE(dialog->getRoot()->findChild("#left_list_title")->isVisible());

        // The first row's heart works while the session is open.
        AE::ISceneNode* heart = left->getItem(0)->getNode()->findChild("#heart");
        const ZK::Vector2 at = SocialUiFixture::centreOf(heart);
        clickAt(at);
        ASSERT_EQ(s.social->sent.size(), 1u) << "the heart lies where the click went";
        EXPECT_EQ(s.social->sent[0].receivers, "1");

        s.social->closeSession();
        EXPECT_EQ(left->getItemCount(), 0);
        EXPECT_EQ(bottom->getItemCount(), 0);
        clickAt(at);
        s.f.frames(5);
        EXPECT_EQ(s.social->sent.size(), 1u);

        dialog->hide();
        ASSERT_TRUE(s.until(*dialog, DialogWindow::kHidden));
        c.open(*dialog, level.get());
        EXPECT_EQ(left->getItemCount(), 0);
        EXPECT_EQ(bottom->getItemCount(), 0);
        EXPECT_TRUE(dialog->getWidget()->findChild("facebook_btn_left")->isVisible());
        EXPECT_FALSE(dialog->getRoot()->findChild("#left_list_title")->isVisible());
        ASSERT_TRUE(s.until(*dialog, DialogWindow::kShown));
        dialog->hide();
        ASSERT_TRUE(s.until(*dialog, DialogWindow::kHidden));
    }
}

// A friend's row answers as the dialog's buttons do: a click on its heart
// while the dialog fades in sends nothing, once it is shown it sends.
TEST_F(FriendRowsTest, ARowTakesNoClickWhileItsDialogOpens)
{
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        s.social->sent.clear();
        s.social->openSession();
        std::unique_ptr<DialogWindow> dialog = c.make(mode.get());
        c.open(*dialog, level.get());
        s.f.frames(2);
        ZK::UISceneList* left = list(*dialog, "leftListFriends");
        ASSERT_NE(left, nullptr);
        ASSERT_EQ(left->getItemCount(), 2);
        const ZK::Vector2 at = SocialUiFixture::centreOf(left->getItem(0)->getNode()->findChild("#heart"));
        clickAt(at);
        EXPECT_TRUE(s.social->sent.empty()) << "a heart of an opening dialog sent a life";
        ASSERT_EQ(dialog->getState(), DialogWindow::kShowing) << "the click fell within the fade-in";
        ASSERT_TRUE(s.until(*dialog, DialogWindow::kShown));
        clickAt(at);
        EXPECT_EQ(s.social->sent.size(), 1u);
        dialog->hide();
        ASSERT_TRUE(s.until(*dialog, DialogWindow::kHidden));
        s.social->closeSession();
    }
}

// A session opened or closed while a level dialog is open (the connection
// message's "Connect" or "Log out" lies over it) changes the dialog at once:
// connected, its "Connect" buttons go and its friends' rows come under their
// titles; logged out, the rows and titles go and the buttons come back.
TEST_F(FriendRowsTest, EveryLevelDialogShowsTheSessionAsItIsWhileOpen)
{
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DialogWindow> dialog = c.make(mode.get());
        c.open(*dialog, level.get());
        ASSERT_TRUE(s.until(*dialog, DialogWindow::kShown));
        ZK::UISceneList* left = list(*dialog, "leftListFriends");
        ASSERT_NE(left, nullptr);
        // Connected, then logged out, then connected again, each while open.
        for (bool loggedIn : {true, false, true, false}) {
            SCOPED_TRACE(loggedIn ? "connected" : "logged out");
            if (loggedIn)
                s.social->openSession();
            else
                s.social->closeSession();
            for (const char* button : {"facebook_btn_left", "facebook_btn_bottom"}) {
                EXPECT_EQ(dialog->getWidget()->findChild(button)->isVisible(), !loggedIn) << button;
                ZK::UIWidget* widget = dialog->getWidget()->findChild(button);
                auto* look = widget->getChildren().empty()
                                 ? nullptr
                                 : dynamic_cast<ZK::UISceneNode*>(widget->getChildren().front());
                ASSERT_TRUE(look != nullptr && look->getNode() != nullptr) << button;
                EXPECT_EQ(look->getNode()->isVisible(), !loggedIn) << button << "'s picture";
            }
            for (const char* title : {"#left_list_title", "#bottom_list_title"})
                EXPECT_EQ(dialog->getRoot()->findChild(title)->isVisible(), loggedIn) << title;
            EXPECT_EQ(left->getItemCount(), loggedIn ? 2 : 0);
            EXPECT_EQ(list(*dialog, "bottomListFriends")->getItemCount(), loggedIn ? 2 : 0);
        }
        EXPECT_EQ(dialog->getState(), DialogWindow::kShown) << "the dialog stays open";
        dialog->hide();
        ASSERT_TRUE(s.until(*dialog, DialogWindow::kHidden));
    }
}

} // namespace
