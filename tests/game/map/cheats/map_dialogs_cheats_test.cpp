// The calendar in the cheats build: no daily reward falls due by itself, so
// the key E is the way to it; it opens on the key's release with the
// profile's day, and its close pays that day's reward. This program links
// the cheats build.
#include "dialogs/everyday_bonus_window.h"
#include "game/map/map_dialogs_fixture.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::MapDialogsTest;

TEST_F(MapDialogsTest, TheKeyEOpensTheCalendarOnItsRelease)
{
    loadMap();
    EverydayBonusWindow* calendar = map->getEverydayBonusWindow();
    w.setDailyRewardDay(4);
    const int silver = w.profile().getSilver();
    w.f.level().input({ZKTest::key(true, SDL_SCANCODE_E)});
    map->update(0.01f);
    EXPECT_EQ(calendar->getState(), DialogWindow::kHidden) << "nothing while held";
    w.f.level().input({ZKTest::key(false, SDL_SCANCODE_E)});
    map->update(0.01f);
    EXPECT_EQ(calendar->getState(), DialogWindow::kShowing);
    EXPECT_EQ(ZKTest::MapWindowFixture::textOf(calendar->getRoot(), "#today_1"), "200");
    ASSERT_TRUE(w.until(*calendar, DialogWindow::kShown));
    w.clickNode(*calendar, "btnOk");
    ASSERT_TRUE(w.until(*calendar, DialogWindow::kHidden));
    EXPECT_EQ(w.profile().getSilver(), silver + 200);
    EXPECT_TRUE(saved());
}

} // namespace
