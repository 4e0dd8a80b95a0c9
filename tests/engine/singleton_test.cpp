/*
 * Follows one singleton from absent through created to destroyed, and checks that asking for a
 * missing one ends the process with its type name.
 */
#include "singleton.h"
#include "support/fatal_answer.h"

#include <gtest/gtest.h>

namespace ZK {
class TimerManagerProbe : public Singleton<TimerManagerProbe>
{
};
} // namespace ZK

TEST(SingletonTest, StaticFollowsConstructionAndDestruction)
{
    EXPECT_FALSE(ZK::TimerManagerProbe::hasInstance());
    ZK::TimerManagerProbe::createInstance();
    ZK::TimerManagerProbe* first = ZK::TimerManagerProbe::getInstance();
    // Creating again while an instance exists must keep the first one, so pointers already handed
    // out stay valid.
    ZK::TimerManagerProbe::createInstance();
    EXPECT_EQ(first, ZK::TimerManagerProbe::getInstance());
    ZK::TimerManagerProbe::destroyInstance();
    EXPECT_FALSE(ZK::TimerManagerProbe::hasInstance());
}

TEST(SingletonDeathTest, MissingInstanceIsFatalWithTypeName)
{
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZK::TimerManagerProbe::getInstance();
        },
        testing::ExitedWithCode(255), "Singleton not initialized: class ZK::TimerManagerProbe");
}
