/*
 * Checks a friend's row without looking at pixels: what its nodes show, which request a click on
 * the heart sends and how the answer changes the row. A UserItemController makes a left and a
 * bottom row that share its state, so a click on one also counts for the other. Requests are
 * recorded by the fixture's social layer, and answers are posted back by request handle. The
 * controllers are locals of the tests while the test class owns the rows, so the rows are deleted
 * after their controllers.
 */
#include "facebook/ui/user_item.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "facebook/facebook_user.h"
#include "facebook/friend_record.h"
#include "game/facebook/ui/social_ui_fixture.h"
#include "sprite.h"
#include "string_utils.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

namespace {

using ZKTest::SocialUiFixture;

const char kTakeLife[] = "<?xml version=\"1.0\"?>\n<params type=\"takeLife\" value=\"1\" />\n";

// A node the scene lacks counts as not shown.
bool shows(const UserItem* item, const char* name)
{
    AE::ISceneNode* node = item->getNode()->findChild(name);
    return node != nullptr && node->isVisible();
}

// A slot that is missing or is not a text gives "(none)", so it cannot pass for one without text.
std::string slotText(const UserItem* item, const char* name)
{
    auto* node = dynamic_cast<AE::TextSceneNode*>(item->getNode()->findChild(name));
    return node != nullptr ? ZK::wstringToString(node->getText()) : "(none)";
}

bool itemPlaying(const UserItem* item, const char* marker)
{
    AE::Marker* m = item->getNode()->findMarker(marker);
    return m != nullptr && m->isPlaying();
}

class UserItemTest : public ::testing::Test
{
protected:
    UserItemTest() { s.social->openSession(); }

    FacebookUser* friendOf(uint64_t id) { return s.social->findUser(id); }
    FacebookUser* player() { return &s.social->getUser(); }

    // A click on the row's heart as the list passes the pointer on: the
    // pointer comes over the button, presses and lets go.
    static void clickHeart(UserItem* item)
    {
        // The heart's centre depends on its transform, which is brought up to date first because
        // no frame has updated the row.
        item->getNode()->updateTransform();
        const ZK::Vector2 at = SocialUiFixture::centreOf(item->getNode()->findChild("#heart"));
        item->processPointer(at, false);
        item->processPointer(at, true);
        item->processPointer(at, false);
        // Leaves the button, so the next click starts with the pointer coming over it again.
        item->processPointer({-500.0f, -500.0f}, false);
    }

    // Rows are the lists' once filled; alone in a test, the test owns them.
    void own(UserItemController& c)
    {
        items.emplace_back(c.getLeftItem());
        items.emplace_back(c.getBottomItem());
    }

    SocialUiFixture s;
    // Declared after the social fixture, so the rows are deleted before it.
    std::vector<std::unique_ptr<UserItem>> items;
};

TEST_F(UserItemTest, ARowShowsThePictureNameScoreAndLeaderMark)
{
    struct Case
    {
        bool leader;
        const char* marker;
        const char* other;
    } cases[] = {{true, "leader", "not_leader"}, {false, "not_leader", "leader"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        UserItemController controller(friendOf(2), 1234, c.leader, false);
        own(controller);
        for (const UserItem* item : {controller.getLeftItem(), controller.getBottomItem()}) {
            EXPECT_EQ(slotText(item, "#text:name"), "Friend2");
            EXPECT_EQ(slotText(item, "#text:score"), "1234");
            EXPECT_TRUE(itemPlaying(item, c.marker));
            EXPECT_FALSE(itemPlaying(item, c.other));
            // The picture is a copy of the friend's, at the size of the place.
            auto* photo = dynamic_cast<AE::SpriteSceneNode*>(item->getNode()->findChild("#photo"));
            ASSERT_NE(photo, nullptr);
            // The friend's photo is shared with the photo worker, so it is read under the friend's
            // mutex, held to the end of this pass.
            ZK::ScopedLock lock(&friendOf(2)->mutex);
            ASSERT_NE(photo->getSprite(), nullptr);
            EXPECT_NE(photo->getSprite(), friendOf(2)->photo);
            EXPECT_EQ(photo->getSprite()->getTexture(0), friendOf(2)->photo->getTexture(0));
            EXPECT_EQ(photo->getSize(), ZK::Vector2(32.0f, 32.0f)) << "the place's own size";
            EXPECT_TRUE(shows(item, "#heart"));
            EXPECT_FALSE(shows(item, "#check"));
        }
    }
}

TEST_F(UserItemTest, RowsWithNobodyToSendToShowNeitherHeartNorCheckAndIgnoreClicks)
{
    // The player's own row, and one of somebody the social layer does not
    // know (its name stays empty).
    UserItemController mine(player(), 900, true, false);
    // A null user is allowed: the row is made without a name and takes no clicks.
    UserItemController unknown(nullptr, 800, false, false);
    for (UserItemController* c : {&mine, &unknown}) {
        own(*c);
        EXPECT_FALSE(c->takesClicks());
        for (UserItem* item : {c->getLeftItem(), c->getBottomItem()}) {
            EXPECT_FALSE(shows(item, "#heart"));
            EXPECT_FALSE(shows(item, "#check"));
            EXPECT_TRUE(item->getListeners().empty());
            // The hidden heart is still in the scene, so the click lands on its place.
            clickHeart(item);
        }
        // Calls the handler directly too, past the missing listeners: the controller itself has to
        // turn the send down.
        c->onButtonClicked(c->getLeftItem(), "send");
    }
    EXPECT_EQ(slotText(mine.getLeftItem(), "#text:name"), "Local");
    EXPECT_EQ(slotText(unknown.getLeftItem(), "#text:name"), "");
    EXPECT_TRUE(s.social->sent.empty());
}

TEST_F(UserItemTest, ARowInCoolDownShowsTheCheckAndIgnoresClicks)
{
    // The last argument puts the row in cool-down: the check shows from the start, without a
    // request or an answer.
    UserItemController controller(friendOf(1), 10, false, true);
    own(controller);
    for (UserItem* item : {controller.getLeftItem(), controller.getBottomItem()}) {
        EXPECT_FALSE(shows(item, "#heart"));
        EXPECT_TRUE(shows(item, "#check"));
        clickHeart(item);
    }
    EXPECT_TRUE(s.social->sent.empty());
}

TEST_F(UserItemTest, TwoClicksOnAHeartSendOneLifeRequestToTheFriend)
{
    UserItemController controller(friendOf(3), 10, false, false);
    own(controller);
    // Three clicks over both rows: the first marks the shared controller as sent, so the other two
    // send nothing.
    clickHeart(controller.getLeftItem());
    clickHeart(controller.getBottomItem());
    clickHeart(controller.getLeftItem());
    ASSERT_EQ(s.social->sent.size(), 1u);
    const ZKTest::RecordingSocial::Sent& sent = s.social->sent[0];
    EXPECT_EQ(sent.message, "Une vie pour toi");
    EXPECT_EQ(sent.receivers, "3");
    EXPECT_EQ(sent.extra, "");
    EXPECT_EQ(sent.data, kTakeLife);
    EXPECT_TRUE(controller.isSent());
    // No answer yet: the heart stays.
    EXPECT_TRUE(shows(controller.getLeftItem(), "#heart"));
    EXPECT_TRUE(FacebookMessageDispatcher::getInstance()->hasListener(&controller));
}

TEST_F(UserItemTest, TheAnswerToItsRequestShowsTheCheckOrFreesTheHeart)
{
    // Type 19 is success: the check, a stamped record and no second request. After 20 or 21 the
    // heart stays, the record's time remains 0 and another click sends again.
    struct Case
    {
        int type;
        bool check;
        bool stamped;
        bool sendsAgain;
    } cases[] = {
        {19, true, true, false},
        {20, false, false, true},
        {21, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case starts with a new record and no requests, so neither a stamp nor the count
        // carries over.
        s.profile().clearFriends();
        FriendRecord* record = s.profile().addFriend(1);
        s.social->sent.clear();
        UserItemController controller(friendOf(1), 10, false, false);
        own(controller);
        clickHeart(controller.getLeftItem());
        ASSERT_EQ(s.social->sent.size(), 1u);
        // Another request's answer is not this row's.
        s.post(c.type, 77);
        EXPECT_TRUE(FacebookMessageDispatcher::getInstance()->hasListener(&controller));
        EXPECT_EQ(record->time, 0);

        // The lower bound for the stamp, which may equal it when the answer comes within the same
        // second.
        const std::time_t before = std::time(nullptr);
        s.post(c.type, 1);
        EXPECT_FALSE(FacebookMessageDispatcher::getInstance()->hasListener(&controller)) << "heard once";
        for (UserItem* item : {controller.getLeftItem(), controller.getBottomItem()}) {
            EXPECT_EQ(shows(item, "#check"), c.check);
            EXPECT_EQ(shows(item, "#heart"), !c.check);
        }
        if (c.stamped)
            EXPECT_GE(record->time, static_cast<int64_t>(before));
        else
            EXPECT_EQ(record->time, 0);
        // Clicks the other row this time: after 19 the count stays at 1, after 20 or 21 it becomes
        // 2.
        clickHeart(controller.getBottomItem());
        EXPECT_EQ(s.social->sent.size(), c.sendsAgain ? 2u : 1u);
    }
}

// Friend 2 is not added to the profile here: the answer still brings the check but must not make a
// record.
TEST_F(UserItemTest, AnAnswerForAFriendWithoutARecordStampsNothing)
{
    UserItemController controller(friendOf(2), 10, false, false);
    own(controller);
    clickHeart(controller.getLeftItem());
    s.post(19, 1);
    EXPECT_EQ(s.profile().findFriend(2), nullptr);
    EXPECT_TRUE(shows(controller.getLeftItem(), "#check"));
}

} // namespace
