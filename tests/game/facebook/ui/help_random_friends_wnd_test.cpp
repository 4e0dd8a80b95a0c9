/*
 * Fills the window that picks random friends to ask for moves and checks which rows come up, how
 * their ticks work and what is sent. The order matters: a session must be open before friends are
 * marked as askable, and the seed is set just before fillList(), which draws the rows and opens
 * the window. Clicks then go to the shown window, and the requests it makes are read from the
 * recording integration.
 */
#include "facebook/ui/help_random_friends_wnd.h"

#include "facebook/facebook_user.h"
#include "facebook/ui/help_item.h"
#include "game/facebook/ui/social_windows_fixture.h"
#include "random.h"
#include "ui/ui_scene_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class HelpRandomFriendsWndTest : public ZKTest::SocialWindowsTest
{
protected:
    HelpRandomFriendsWndTest() { window = std::make_unique<HelpRandomFriendsWnd>(); }
    ~HelpRandomFriendsWndTest() override { window.reset(); }

    // Null if the item at this place is not a HelpItem.
    HelpItem* row(int i) { return dynamic_cast<HelpItem*>(window->getList()->getItem(i)); }
    int rows() { return window->getList()->getItemCount(); }
    std::vector<uint64_t> friendIds()
    {
        std::vector<uint64_t> out;
        for (int i = 0; i < rows(); ++i)
            out.push_back(row(i)->getFriendId());
        return out;
    }
    // Only the friends at these places in the list may be asked.
    void makeAskable(const std::vector<std::size_t>& places)
    {
        // The list holds pointers, so the flags land in the session's own records. Each place must
        // be below the friend count, and a session opened again makes new records, which have to
        // be marked again.
        std::vector<FacebookUser*>& friends = social->getFriends();
        for (std::size_t i = 0; i < friends.size(); ++i)
            friends[i]->askable = 0;
        for (std::size_t place : places)
            friends[place]->askable = 1;
    }
    // A new list drawn with the seed `seed`.
    std::vector<uint64_t> drawWith(unsigned seed)
    {
        // Reseeding right before the fill makes the draw start from the same point, whatever was
        // drawn earlier.
        ZK::srand(seed);
        window->fillList();
        return friendIds();
    }

    std::unique_ptr<HelpRandomFriendsWnd> window;
};

TEST_F(HelpRandomFriendsWndTest, TheBackEndOffersItsOneAskableFriend)
{
    social->openSession();
    window->fillList();
    ASSERT_EQ(rows(), 1);
    HelpItem* item = row(0);
    EXPECT_EQ(item->getFriendId(), 1u);
    EXPECT_EQ(item->getFriend(), social->getFriends()[0]);
    EXPECT_EQ(rowText(item, "#text:title"), "Ask Friend1");
    EXPECT_EQ(rowText(item, "#text:text"), "for moves");
    EXPECT_TRUE(ZKTest::MapWindowFixture::showsSprite(item->getNode(), "#icon:icon", "map_sprites",
                                                      "s_present_steps_window_pochta_psd"));
    EXPECT_TRUE(item->isChecked());
    // Fresh rows start ticked, so the mark for all selected shows as well.
    EXPECT_TRUE(window->getSelectAllMark()->isVisible());
    EXPECT_TRUE(until(*window, DialogWindow::kShown)) << "opened by the fill";
    social->closeSession();
}

TEST_F(HelpRandomFriendsWndTest, WithoutAnAskableFriendNothingShows)
{
    // Logged out: no friends at all.
    window->fillList();
    EXPECT_EQ(rows(), 0);
    social->openSession();
    makeAskable({});
    window->fillList();
    EXPECT_EQ(rows(), 0);
    // Gives a window opened by mistake time to show itself before the state is checked.
    w.f.frames(20);
    EXPECT_EQ(window->getState(), DialogWindow::kHidden);
    social->closeSession();
}

TEST_F(HelpRandomFriendsWndTest, AtMostFiveAreDrawnAndAFixedSeedDrawsTheSameEachTime)
{
    social->openSession();
    // Every friend at places 0 to 9 (ids 1, 2, 3 and then 2).
    makeAskable({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::vector<uint64_t> first = drawWith(42);
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(drawWith(42), first);
    EXPECT_EQ(drawWith(42), first) << "a new fill replaces the rows";
    bool anotherDraw = false;
    // Another seed could draw the same five by chance, so seeds 1 to 19 are tried until one
    // differs.
    for (unsigned seed = 1; seed < 20 && !anotherDraw; ++seed)
        anotherDraw = drawWith(seed) != first;
    EXPECT_TRUE(anotherDraw) << "the picks follow the seed";
    social->closeSession();
}

TEST_F(HelpRandomFriendsWndTest, TheTickedFriendsGetOneMovesRequest)
{
    social->openSession();
    // The friends with ids 1 and 3.
    makeAskable({0, 2});
    std::string data;
    makeRequestParams(data, "takeSteps");
    const struct Case
    {
        const char* name;
        std::vector<bool> ticks;
    } cases[] = {{"both", {true, true}}, {"none", {false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        social->sent.clear();
        // A seed that draws friend 1 first.
        unsigned seed = 1;
        // Two askable friends are below the limit of five, so both are drawn and only their order
        // depends on the seed: 1,3 or 3,1. The search fixes row 0 as friend 1, which the expected
        // "1,3" relies on.
        while (drawWith(seed) != std::vector<uint64_t>{1, 3})
            ++seed;
        ASSERT_TRUE(until(*window, DialogWindow::kShown));
        for (int i = 0; i < 2; ++i)
            row(i)->setChecked(c.ticks[i]);
        clickButton(*window, "btnOk");
        const std::string receivers = c.ticks[0] ? "1,3" : "";
        // Comparing the whole list also checks that one click makes exactly one request, with both
        // ids in a single receivers text.
        EXPECT_EQ(social->sent, (std::vector<ZKTest::RecordingIntegration::SentRequest>{
                                    {"Send me moves", receivers, "", data}}))
            << "sent even to nobody";
        EXPECT_TRUE(until(*window, DialogWindow::kHidden));
    }
    social->closeSession();
}

TEST_F(HelpRandomFriendsWndTest, SelectAllAndTheMarkWorkAsInTheRequestsWindow)
{
    social->openSession();
    makeAskable({0, 2});
    window->fillList();
    ASSERT_TRUE(until(*window, DialogWindow::kShown));
    row(0)->setChecked(false);
    EXPECT_FALSE(window->getSelectAllMark()->isVisible());
    // With one row unticked the button ticks them all; pressed again with all ticked, it clears
    // them all.
    clickButton(*window, "btnSelectAll");
    EXPECT_TRUE(row(0)->isChecked() && row(1)->isChecked());
    EXPECT_TRUE(window->getSelectAllMark()->isVisible());
    clickButton(*window, "btnSelectAll");
    EXPECT_FALSE(row(0)->isChecked() || row(1)->isChecked());
    clickButton(*window, "btnClose");
    EXPECT_TRUE(until(*window, DialogWindow::kHidden));
    EXPECT_TRUE(social->sent.empty());
    social->closeSession();
}

// Rows outlive a closed session until the next photo refresh; a session
// opened again makes new records, and the rows must not reach the old ones.
TEST_F(HelpRandomFriendsWndTest, RowsKeepNoRecordOfAClosedSession)
{
    social->openSession();
    window->fillList();
    ASSERT_EQ(rows(), 1);
    social->closeSession();
    EXPECT_EQ(row(0)->getFriend(), nullptr) << "the record is gone";
    EXPECT_EQ(row(0)->getFriendIdString(), "1") << "the address stays";
    social->openSession();
    // Reads the friend's picture: through the new record, never the freed one.
    window->updatePhotos();
    ASSERT_EQ(rows(), 1);
    // Friend 1 is at place 0 of the new list, so the row has found the new record through the id
    // it kept.
    EXPECT_EQ(row(0)->getFriend(), social->getFriends()[0]);
    social->closeSession();
    window->updatePhotos();
    EXPECT_EQ(rows(), 0) << "a closed session's refresh empties the list";
}

} // namespace
