/*
 * Checks the dialog that lists incoming friend requests, from filling its rows to accepting the
 * ticked ones. setRequests makes a row for each request whose sender is a known friend, so the
 * tests open the session first. The OK button then goes through the ticked rows, gives lives or
 * moves by their type, deletes each request at the back end and removes its row. Unticked rows
 * stay, and the select-all mark shows only while every row is ticked.
 */
#include "facebook/ui/facebook_request_wnd.h"

#include "animationeditor/spritescenenode.h"
#include "facebook/ui/request_item.h"
#include "game/facebook/social_fixture.h"
#include "game/facebook/ui/social_windows_fixture.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "ui/ui_scene_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::MapWindowFixture;

class FacebookRequestWndTest : public ZKTest::SocialWindowsTest
{
protected:
    FacebookRequestWndTest() { window = std::make_unique<FacebookRequestWnd>(); }
    ~FacebookRequestWndTest() override { window.reset(); }

    // The cast gives null for an item of another class. Tests must keep i below rows().
    RequestItem* row(int i) { return dynamic_cast<RequestItem*>(window->getList()->getItem(i)); }
    int rows() { return window->getRequestCount(); }
    bool thumb() { return window->getSelectAllMark()->isVisible(); }
    std::vector<bool> ticks()
    {
        std::vector<bool> out;
        for (int i = 0; i < rows(); ++i)
            out.push_back(row(i)->isChecked());
        return out;
    }
    // Ids are listed in row order, so a comparison shows both which requests are left and how they
    // are sorted.
    std::vector<std::string> requestIds()
    {
        std::vector<std::string> out;
        for (int i = 0; i < rows(); ++i)
            out.push_back(row(i)->getRequestId());
        return out;
    }
    // The sprite node `name` of a row shows a sprite of the same picture as
    // `sprite` of the map's table.
    static bool showsMapSprite(RequestItem* item, const char* name, const char* sprite)
    {
        return MapWindowFixture::showsSprite(item->getNode(), name, "map_sprites", sprite);
    }
    void openShown()
    {
        // Waits until the window is fully shown, so that the clicks that follow reach an open
        // dialog.
        window->show(true);
        ASSERT_TRUE(until(*window, DialogWindow::kShown));
    }
    // The back end's own requests, as the map receives them.
    std::vector<FacebookRequest> imitationRequests()
    {
        // This listener lives only for this call. The message is posted during
        // requestIncomingRequests, so it has been heard by the next line.
        ZKTest::RecordingSocialListener heard;
        social->requestIncomingRequests();
        // If nothing was posted, an empty list is returned, as front() must not be called on an
        // empty vector.
        return heard.heard.empty() ? std::vector<FacebookRequest>() : heard.heard.front().requests;
    }

    std::unique_ptr<FacebookRequestWnd> window;
};

TEST_F(FacebookRequestWndTest, TheBackEndsThreeRequestsGiveRowsFromItsFirstThreeFriends)
{
    ASSERT_NE(window->getList(), nullptr);
    ASSERT_NE(window->getSelectAllMark(), nullptr);
    social->openSession();
    window->setRequests(imitationRequests());
    ASSERT_EQ(rows(), 3);
    EXPECT_TRUE(window->hasRequests());
    const struct Case
    {
        // Row i belongs to sender i + 1, while its request id is i itself.
        uint64_t sender;
        const char* type;
        const char* icon;
        std::string text;
    } cases[] = {
        {1, "takeLife", "s_present_heart_window_pochta_psd", "Friend1 sent a life"},
        {2, "takeSteps", "s_present_steps_window_pochta_psd", "Friend2 sent moves"},
        // An unknown kind: no icon and no text.
        {3, "giveLife", nullptr, ""},
    };
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        RequestItem* item = row(i);
        EXPECT_EQ(item->getSenderId(), c.sender);
        EXPECT_EQ(item->getType(), c.type);
        EXPECT_EQ(item->getValue(), 1);
        EXPECT_EQ(item->getRequestId(), std::to_string(i));
        EXPECT_TRUE(item->isChecked()) << "rows come ticked";
        EXPECT_EQ(rowText(item, "#text:title"), "HELP_FROM_FRIEND_TITLE") << "a key the text node looks up";
        EXPECT_EQ(rowText(item, "#text:text"), c.text);
        // Each row is tried against both icons: the one for its type must show, the other must
        // not, and "giveLife" must show neither.
        for (const char* icon : {"s_present_heart_window_pochta_psd", "s_present_steps_window_pochta_psd"})
            EXPECT_EQ(showsMapSprite(item, "#icon:icon", icon), c.icon != nullptr && std::string(c.icon) == icon)
                << icon;
        // The friends' stock picture replaced the row's placeholder.
        auto* photo = dynamic_cast<AE::SpriteSceneNode*>(item->getNode()->findChild("#photo"));
        ASSERT_NE(photo, nullptr);
        FacebookUser* sender = social->findUser(c.sender);
        ASSERT_NE(sender, nullptr);
        // The textures are compared and not the sprites, so the row may hold a sprite of its own
        // made from the same picture.
        EXPECT_EQ(photo->getSprite()->getTexture(0), sender->photo->getTexture(0));
    }
    social->closeSession();
}

TEST_F(FacebookRequestWndTest, RequestsOfUnknownSendersAreDroppedAndEveryBatchReplacesTheRows)
{
    social->openSession();
    // No friend has id 777, so "b" gets no row, while "a" and "c" keep their order.
    window->setRequests({request("takeLife", 1, "a"), request("takeLife", 777, "b"), request("takeSteps", 3, "c")});
    EXPECT_EQ(requestIds(), (std::vector<std::string>{"a", "c"}));
    window->setRequests({request("takeSteps", 2, "d")});
    EXPECT_EQ(requestIds(), (std::vector<std::string>{"d"}));
    window->setRequests({});
    EXPECT_EQ(rows(), 0);
    // The session is still open here, so it is the empty list alone that makes this false.
    EXPECT_FALSE(window->hasRequests());
    social->closeSession();
}

TEST_F(FacebookRequestWndTest, TickedLifeRequestsGiveLivesUpToFive)
{
    social->openSession();
    const struct Case
    {
        // Two ticked requests give one life each up to the limit: 2 becomes 4, 4 stops at 5 and 5
        // stays 5.
        uint32_t lives;
        int after;
    } cases[] = {{2, 4}, {4, 5}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lives);
        setLivesAndMoves(c.lives, 0);
        // The record of deleted ids lasts across rounds and would otherwise still hold the ids of
        // the round before.
        social->deleted.clear();
        window->setRequests({request("takeLife", 1, "x"), request("takeLife", 2, "y")});
        openShown();
        clickButton(*window, "btnOk");
        EXPECT_EQ(mode->getLives(), c.after);
        EXPECT_EQ(mode->getExtraMoves(), 0);
        EXPECT_EQ(rows(), 0) << "accepted rows go";
        // Both requests are deleted even when lives were already at five and they gave nothing.
        EXPECT_EQ(social->deleted, (std::vector<std::string>{"x", "y"}));
        // OK closes the dialog by itself; waiting for that lets the next round open it from
        // hidden.
        EXPECT_TRUE(until(*window, DialogWindow::kHidden));
    }
    social->closeSession();
}

TEST_F(FacebookRequestWndTest, AMovesRequestSetsThreeExtraMovesAndUntickedRowsStay)
{
    social->openSession();
    const struct Case
    {
        // The start values lie below, at and above three, and all must end at 3, so 7 goes down.
        int32_t before;
    } cases[] = {{0}, {3}, {7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        setLivesAndMoves(2, c.before);
        social->deleted.clear();
        window->setRequests({request("takeLife", 1, "life"), request("takeSteps", 2, "moves"),
                             request("giveLife", 3, "give")});
        // Rows come ticked, so this leaves "moves" and "give" to be accepted. It is done before
        // the window opens, so showing it must not tick the row again.
        row(0)->setChecked(false);
        openShown();
        clickButton(*window, "btnOk");
        EXPECT_EQ(mode->getExtraMoves(), 3) << "set, not added";
        EXPECT_EQ(mode->getLives(), 2) << "the life request was not ticked";
        EXPECT_EQ(requestIds(), (std::vector<std::string>{"life"}));
        EXPECT_FALSE(row(0)->isAccepted());
        EXPECT_EQ(social->deleted, (std::vector<std::string>{"moves", "give"}))
            << "an unknown kind is only taken away";
        EXPECT_TRUE(until(*window, DialogWindow::kHidden));
    }
    social->closeSession();
}

TEST_F(FacebookRequestWndTest, TheMarkFollowsTheTicksAndSelectAllTogglesEveryRow)
{
    social->openSession();
    window->setRequests(imitationRequests());
    openShown();
    // The mark is on without any click, because all three rows come ticked.
    ASSERT_TRUE(thumb());
    row(1)->setChecked(false);
    EXPECT_FALSE(thumb());
    row(1)->setChecked(true);
    EXPECT_TRUE(thumb());
    // A click anywhere on a row flips its tick.
    row(2)->onButtonClicked(row(2), "row");
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(thumb());

    // With one row unticked, the button ticks the rest and does not flip each row: true, true,
    // false becomes all true. Only from all ticked does it clear them.
    clickButton(*window, "btnSelectAll");
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(thumb());
    clickButton(*window, "btnSelectAll");
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(thumb());

    // Nothing ticked: confirming only closes.
    setLivesAndMoves(2, 0);
    clickButton(*window, "btnOk");
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(mode->getLives(), 2);
    EXPECT_TRUE(social->deleted.empty());
    EXPECT_TRUE(until(*window, DialogWindow::kHidden));
    social->closeSession();
}

TEST_F(FacebookRequestWndTest, CloseKeepsEveryRow)
{
    social->openSession();
    window->setRequests(imitationRequests());
    openShown();
    // All three rows are still ticked here, so this shows that ticks count only with OK.
    clickButton(*window, "btnClose");
    EXPECT_TRUE(until(*window, DialogWindow::kHidden));
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(social->deleted.empty());
    social->closeSession();
}

TEST_F(FacebookRequestWndTest, AClosedSessionHasNoRequestsAndItsPhotoRefreshEmptiesTheList)
{
    social->openSession();
    window->setRequests(imitationRequests());
    window->updatePhotos();
    EXPECT_EQ(rows(), 3) << "kept while the session is open";
    social->closeSession();
    // The answer depends on the session as well as on the rows: it is already false while three
    // rows are still listed.
    EXPECT_FALSE(window->hasRequests());
    EXPECT_EQ(rows(), 3);
    // Closing the session does not touch the list; the rows go only when this call finds the
    // session closed.
    window->updatePhotos();
    EXPECT_EQ(rows(), 0);
}

} // namespace
