/*
 * Opens the window of a passed friend with setFriend() and checks what it shows and what its
 * buttons do. The level, a score for the post and the leader's id and score go in; the two scores
 * shown and the leader's picture are read back from scene nodes. A click on the send button leaves
 * a post in the recording integration, which is compared with the texts set up beforehand.
 */
#include "facebook/ui/friend_passed_wnd.h"

#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "facebook/facebook_user.h"
#include "game/facebook/ui/social_ui_fixture.h"
#include "lua_script_2.h"
#include "sprite.h"
#include "string_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ZKTest::SocialUiFixture;

class FriendPassedWndTest : public ::testing::Test
{
protected:
    FriendPassedWndTest()
    {
        s.texts->setText("LEVEL_FRIEND_PASSED_FEED_NAME", u"Niveau %d d\u00e9pass\u00e9");
        s.texts->setText("LEVEL_FRIEND_PASSED_FEED_CAPTION", u"Score %d");
        s.texts->setText("LEVEL_FRIEND_PASSED_FEED_PIC_URL", u"https://pictures.example/p.png");
        s.texts->setText("LEVEL_FRIEND_PASSED_FEED_LINK", u"https://game.example/");
        // A level whose best score is 4200.
        s.f.level().addFile("entry_lua", "levels/entry.lua", "Entry = { file = \"passed\", title = \"P\" }\n");
        ZK::LuaScript script;
        EXPECT_TRUE(script.load("entry_lua", "default"));
        EXPECT_TRUE(script.openTable("Entry"));
        level = std::make_unique<LevelInfo>(script, nullptr, "");
        level->setPassed(4200);
        window = std::make_unique<FriendPassedWnd>();
        // Opened before a test calls setFriend(), so that user 2 can be found; id 999 belongs to
        // nobody.
        s.social->openSession();
    }

    std::string text(const char* name)
    {
        auto* node = dynamic_cast<AE::TextSceneNode*>(window->getRoot()->findChild(name));
        // "(none)" tells a missing node from one whose text is empty.
        return node != nullptr ? ZK::wstringToString(node->getText()) : "(none)";
    }
    ZK::Sprite* picture(const char* name)
    {
        auto* node = dynamic_cast<AE::SpriteSceneNode*>(window->getRoot()->findChild(name));
        return node != nullptr ? node->getSprite() : nullptr;
    }

    // Members are destroyed in reverse order, so the window goes first, then the level, and last
    // the fixture with the integration and texts.
    SocialUiFixture s;
    std::unique_ptr<LevelInfo> level;
    std::unique_ptr<FriendPassedWnd> window;
};

TEST_F(FriendPassedWndTest, AKnownLeaderShowsItsPictureAndBothScores)
{
    ZK::Sprite* before = picture("#leader_photo");
    window->setFriend(level.get(), 5000, {2, 4500});
    EXPECT_EQ(window->getState(), DialogWindow::kShowing);
    EXPECT_EQ(text("#user_score"), "4200") << "the level's best";
    EXPECT_EQ(text("#leader_score"), "4500");
    ZK::Sprite* after = picture("#leader_photo");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // The user's record is locked while its photo is read, since the photo worker reads these
    // records too.
    ZK::ScopedLock lock(&s.social->findUser(2)->mutex);
    EXPECT_EQ(after->getTexture(0), s.social->findUser(2)->photo->getTexture(0));
}

TEST_F(FriendPassedWndTest, AnUnknownLeaderLeavesItsPlaceAndStillShowsTheScores)
{
    ZK::Sprite* before = picture("#leader_photo");
    ASSERT_NE(before, nullptr);
    window->setFriend(level.get(), 5000, {999, 4500});
    EXPECT_EQ(picture("#leader_photo"), before);
    EXPECT_EQ(text("#user_score"), "4200");
    EXPECT_EQ(text("#leader_score"), "4500");
    EXPECT_EQ(window->getLeaderId(), 999u);
}

TEST_F(FriendPassedWndTest, SendPostsTheLevelAndScoreThenCloses)
{
    window->setFriend(level.get(), 5000, {2, 4500});
    // setFriend() only starts the opening, so the click waits for kShown.
    ASSERT_TRUE(s.until(*window, DialogWindow::kShown));
    s.clickNode(*window, "btnSend");
    ASSERT_EQ(s.social->posts.size(), 1u);
    const ZKTest::RecordingSocial::Post& post = s.social->posts[0];
    // The number posted is the level's id plus one, and the accented letters come out as UTF-8,
    // two bytes each. The caption below takes the 5000 given to setFriend(), not the level's best
    // of 4200.
    EXPECT_EQ(post.name, "Niveau " + std::to_string(level->getId() + 1) + " d\xc3\xa9pass\xc3\xa9");
    EXPECT_EQ(post.caption, "Score 5000");
    EXPECT_TRUE(post.textNull);
    EXPECT_EQ(post.picture, "https://pictures.example/p.png");
    EXPECT_EQ(post.link, "https://game.example/");
    EXPECT_EQ(post.poster, "0") << "the player's own id";
    ASSERT_TRUE(s.until(*window, DialogWindow::kHidden));

    window->setFriend(level.get(), 5000, {2, 4500});
    ASSERT_TRUE(s.until(*window, DialogWindow::kShown));
    s.clickNode(*window, "btnClose");
    ASSERT_TRUE(s.until(*window, DialogWindow::kHidden));
    EXPECT_EQ(s.social->posts.size(), 1u) << "closing posts nothing";
}

TEST_F(FriendPassedWndTest, AFormatWithTheWrongConversionIsShownAsWritten)
{
    // The level number is an integer: %s would take it for a pointer and %n would write through
    // one. The whole format is therefore posted unchanged, with no part of it filled in.
    s.texts->setText("LEVEL_FRIEND_PASSED_FEED_NAME", u"Level %s %n");
    window->setFriend(level.get(), 5000, {2, 4500});
    ASSERT_TRUE(s.until(*window, DialogWindow::kShown));
    s.clickNode(*window, "btnSend");
    ASSERT_EQ(s.social->posts.size(), 1u);
    EXPECT_EQ(s.social->posts[0].name, "Level %s %n");
}

} // namespace
