/*
 * Drives the blocker message through its star button: a click during the opening, a click once
 * shown, a purchase in the shared store and the final close. One recording listener hangs on both
 * windows, so its single log fixes the order of events across the two dialogs.
 */
#include "dialogs/blocker_message_window.h"

#include "game/dialogs/map_window_fixture.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::MapWindowFixture;

TEST(BlockerMessageWindowTest, TheStarStoreOpensOverTheMessageOnlyOnceItIsShown)
{
    MapWindowFixture w;
    auto window = std::make_unique<BlockerMessageWindow>();
    ZKTest::RecordingDialogListener listener;
    window->addListener(&listener);
    // The map gives each window its label in the log; "shown:store" is an event of the window
    // labelled "store".
    listener.names = {{window.get(), "blocker"}, {&w.sharedStore(), "store"}};
    w.sharedStore().addListener(&listener);

    window->show(true);
    EXPECT_EQ(window->getState(), DialogWindow::kShowing);
    w.clickNode(*window, "btnBuyStars");
    // Two frames give a store opened by mistake time to leave kHidden before the check.
    w.f.frames(2);
    EXPECT_EQ(w.sharedStore().getState(), DialogWindow::kHidden) << "still opening: the click does nothing";

    ASSERT_TRUE(w.until(*window, DialogWindow::kShown));
    w.clickNode(*window, "btnBuyStars");
    ASSERT_TRUE(w.until(w.sharedStore(), DialogWindow::kShown));
    EXPECT_EQ(w.sharedStore().getKind(), 3);
    EXPECT_TRUE(w.sharedStore().isTopWindow());
    EXPECT_EQ(window->getState(), DialogWindow::kShown) << "the message stays beneath the store";

    // Five stars for 150 silver: the store closes, the message stays.
    w.profile().setSilver(150);
    // Read before the purchase, so the check below is on the gain of five, whatever the profile
    // started with.
    const int stars = w.profile().getStars();
    ZK::UISceneListItem* pack = w.sharedStore().getList()->getItem(1);
    ASSERT_NE(pack, nullptr);
    w.clickRow(MapWindowFixture::centreOf(pack->getNode()->findChild("#btn:purchaseItem")));
    ASSERT_TRUE(w.until(w.sharedStore(), DialogWindow::kHidden));
    EXPECT_EQ(w.profile().getStars(), stars + 5);
    EXPECT_EQ(w.profile().getSilver(), 0);
    w.f.frames(10);
    EXPECT_EQ(window->getState(), DialogWindow::kShown);
    EXPECT_TRUE(window->isTopWindow());

    w.clickNode(*window, "btnClose");
    ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:blocker", "shown:store", "hidden:store",
                                                      "hidden:blocker"}));
    // The listener was declared after the fixture and dies before it, so the store must not keep a
    // pointer to it.
    w.sharedStore().removeListener(&listener);
}

} // namespace
