#include "dialogs/dialog_window_manager.h"

#include "support/level_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogWindowManagerTest, ADialogOnScreenOrWaitingCountsAsShown)
{
    ASSERT_FALSE(DialogWindowManager::hasInstance());
    {
        ZKTest::DialogsForTests dialogs;
        ASSERT_EQ(DialogWindowManager::getInstance(), &dialogs);
        EXPECT_FALSE(dialogs.hasShownWindows()) << "a new manager lists nothing";
        EXPECT_FALSE(dialogs.isTopWindow(nullptr));

        struct Case
        {
            bool shown, pending, answer;
        } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
        for (const Case& c : cases) {
            dialogs.setShown(c.shown);
            dialogs.setPending(c.pending);
            EXPECT_EQ(dialogs.hasShownWindows(), c.answer) << c.shown << c.pending;
        }
    }
    EXPECT_FALSE(DialogWindowManager::hasInstance()) << "the instance goes with the manager";
}

} // namespace
