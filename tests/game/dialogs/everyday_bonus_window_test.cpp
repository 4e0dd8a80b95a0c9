/*
 * Checks the daily reward calendar: the stored reward day decides which of the five day panels
 * count as taken, which reward panel is visible and what the button says. The reward day goes into
 * the fixture's profile first, then a window is made and refresh() fills and opens it. The tests
 * read the result back from the scene by node name, and the dialog is driven by frames and clicks
 * until it is hidden again. The calendar only displays the reward, so silver and gold must stay as
 * they were.
 */
#include "dialogs/everyday_bonus_window.h"

#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_nodes.h"

#include "game/dialogs/map_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::MapWindowFixture;

class EverydayBonusWindowTest : public ::testing::Test
{
protected:
    std::string text(const std::string& name) { return MapWindowFixture::textOf(window->getRoot(), name); }
    bool visible(const std::string& name)
    {
        // A name that finds no node gives false, the same as a hidden node.
        AE::ISceneNode* node = window->getRoot()->findChild(name.c_str());
        return node != nullptr && node->isVisible();
    }
    // Days count from 1, so d = 3 looks up "#day_3". The callers use the result without a null
    // check and stay within 1 to 5.
    AE::ISceneNode* day(int d) { return window->getRoot()->findChild(("#day_" + std::to_string(d)).c_str()); }
    // The days whose panel shows `child`.
    std::vector<int> daysShowing(const char* child)
    {
        // Filled in rising order, so the result can be compared directly with the lists in the
        // case table.
        std::vector<int> days;
        for (int d = 1; d <= 5; ++d)
            if (day(d)->findChild(child)->isVisible())
                days.push_back(d);
        return days;
    }

    MapWindowFixture w;
    // Declared after the fixture, so it is built once the fixture exists and destroyed before it.
    std::unique_ptr<EverydayBonusWindow> window = std::make_unique<EverydayBonusWindow>();
};

TEST_F(EverydayBonusWindowTest, EveryDayShowsItsOwnAmountsFromTheStart)
{
    // Indexed by day less one: day 3 reads silver[2], "150". Gold is expected on day 5 only.
    const char* const silver[] = {"50", "100", "150", "200", "250"};
    for (int d = 1; d <= 5; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(MapWindowFixture::textOf(day(d), "#amount_s"), silver[d - 1]);
        EXPECT_EQ(MapWindowFixture::textOf(day(d), "#amount_g"), d == 5 ? "5" : "");
        // A day's gold shows with its coin, and a day without gold shows no coin.
        AE::ISceneNode* coin = day(d)->findChild("#gold");
        // An ASSERT, because the next line dereferences the coin.
        ASSERT_NE(coin, nullptr) << "a day's gold coin";
        EXPECT_EQ(coin->isVisible(), d == 5);
    }
    EXPECT_EQ(window->getState(), DialogWindow::kHidden) << "made, not opened";
}

TEST_F(EverydayBonusWindowTest, TheCalendarMarksTheDaysTakenAndShowsTodaysReward)
{
    struct Case
    {
        int day;
        // Days marked as taken, today's included: reward day 3 gives 1, 2 and 3.
        std::vector<int> checked;
        bool award;
        // A reward in silver alone uses the first panel and its single text. Day 5 pays silver and
        // gold, so it uses the second panel with a text for each, and the texts of the unused
        // panel stay empty.
        bool onePanel;
        bool twoPanels;
        const char* single;
        const char* silver;
        const char* gold;
        // With no reward due the lower half says so and the button closes:
        // the key of its caption.
        const char* button;
    } cases[] = {
        {0, {}, false, false, false, "", "", "", "EVERYDAY_CLOSE"},
        {3, {1, 2, 3}, true, true, false, "150", "", "", "EVERYDAY_OK"},
        {5, {1, 2, 3, 4, 5}, true, false, true, "", "250", "5", "EVERYDAY_OK"},
        // A day past the calendar (an old profile file) checks every day and
        // has no reward.
        {6, {1, 2, 3, 4, 5}, false, false, false, "", "", "", "EVERYDAY_CLOSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        // The day is set before the window is made and refreshed, so both steps see it. The new
        // window is built before the assignment destroys the one of the previous round.
        w.setDailyRewardDay(c.day);
        window = std::make_unique<EverydayBonusWindow>();
        // Read before refresh(), so that a payment made while opening or showing would be seen in
        // the comparison below.
        const int silver = w.profile().getSilver();
        const int gold = w.profile().getGold();
        window->refresh();
        EXPECT_EQ(window->getState(), DialogWindow::kShowing);
        // The days not taken, which must show their silver and the look of a coming day instead of
        // the check mark. Reward day 3 leaves 4 and 5; day 6 leaves none.
        std::vector<int> open;
        for (int d = 1; d <= 5; ++d)
            if (std::find(c.checked.begin(), c.checked.end(), d) == c.checked.end())
                open.push_back(d);
        EXPECT_EQ(daysShowing("#check"), c.checked);
        EXPECT_EQ(daysShowing("#sub_current"), c.checked);
        EXPECT_EQ(daysShowing("#silver"), open);
        EXPECT_EQ(daysShowing("#sub_next"), open);
        EXPECT_EQ(visible("#award"), c.award);
        EXPECT_EQ(visible("#today_panel_1"), c.onePanel);
        EXPECT_EQ(visible("#today_panel_2"), c.twoPanels);
        EXPECT_EQ(text("#today_1"), c.single);
        EXPECT_EQ(text("#today_2:silver"), c.silver);
        EXPECT_EQ(text("#today_2:gold"), c.gold);
        EXPECT_EQ(visible("#no_award"), !c.award);
        AE::TextSceneNode* caption = findNode<AE::TextSceneNode>(window->getRoot(), "btnOkCaption");
        ASSERT_NE(caption, nullptr);
        // The caption is compared with the text key itself. Widening it character by character
        // works because the keys are plain ASCII.
        const std::string key(c.button);
        EXPECT_EQ(caption->getText(), std::u16string(key.begin(), key.end()));
        ASSERT_TRUE(w.until(*window, DialogWindow::kShown));
        EXPECT_EQ(w.profile().getSilver(), silver) << "the calendar pays nothing itself";
        EXPECT_EQ(w.profile().getGold(), gold);
        w.clickNode(*window, "btnOk");
        // The dialog has to be fully closed before the next round replaces it.
        ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));
    }
}

TEST_F(EverydayBonusWindowTest, ARefreshOverAnotherDialogOpensBesideIt)
{
    ZKTest::RecordingDialogListener listener;
    window->addListener(&listener);
    listener.names = {{window.get(), "calendar"}};
    // The store is brought fully on screen first, so that refresh() has to open the calendar over
    // a dialog already shown.
    w.sharedStore().open(3, true);
    ASSERT_TRUE(w.until(w.sharedStore(), DialogWindow::kShown));
    window->refresh();
    ASSERT_TRUE(w.until(*window, DialogWindow::kShown));
    EXPECT_EQ(w.sharedStore().getState(), DialogWindow::kShown) << "not exclusive: the store stays";
    EXPECT_TRUE(window->isTopWindow());
    w.clickNode(*window, "btnOk");
    ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));
    // The listener is attached to the calendar alone, so the store's own opening leaves no entry
    // here.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:calendar", "hidden:calendar"}));
}

} // namespace
