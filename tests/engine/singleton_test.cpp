#include "singleton.h"
#include "platform/message_box.h"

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
    ZK::TimerManagerProbe::createInstance();
    EXPECT_EQ(first, ZK::TimerManagerProbe::getInstance());
    ZK::TimerManagerProbe::destroyInstance();
    EXPECT_FALSE(ZK::TimerManagerProbe::hasInstance());
}

TEST(SingletonDeathTest, MissingInstanceIsFatalWithTypeName)
{
    EXPECT_EXIT(
        {
            ZK::Platform::setMessageBoxHook([](const std::string& text, const std::string&) {
                fprintf(stderr, "%s", text.c_str());
                return ZK::Platform::MessageBoxResult::Cancel;
            });
            ZK::TimerManagerProbe::getInstance();
        },
        testing::ExitedWithCode(255), "Singleton not initialized: class ZK::TimerManagerProbe");
}
