/*
 * Covers how a dispatcher hands notifications to its registered listeners, and the engine-wide
 * instance built on it. Listeners are called through plain pointers and record the codes they
 * receive, so each test compares whole sequences.
 */
#include "notification_dispatcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct DispatchRecorder : ZK::NotificationListener
{
    std::vector<int> codes;
    void onNotification(const ZK::Notification& n) override { codes.push_back(n.code); }
};
} // namespace

TEST(NotificationDispatcherTest, ListenersHearEveryNotificationInOrder)
{
    ZK::NotificationDispatcher dispatcher;
    dispatcher.notify(ZK::Notification(1)); // nobody listens: nothing happens

    DispatchRecorder a, b;
    dispatcher.addListener(&a);
    dispatcher.addListener(&b);
    dispatcher.addListener(&a); // once only
    dispatcher.notify(ZK::Notification(ZK::NOTIFICATION_DEVICE_RESET));
    dispatcher.removeListener(&a);
    dispatcher.notify(ZK::Notification(ZK::NOTIFICATION_APPLICATION_DEACTIVATED));
    // Had the second registration counted, this would read 1, 1, or a 3 would follow because one
    // removal left an entry behind.
    EXPECT_EQ(a.codes, (std::vector<int>{1}));
    EXPECT_EQ(b.codes, (std::vector<int>{1, 3}));
}

TEST(NotificationDispatcherTest, EngineDispatcherIsASingleton)
{
    EXPECT_FALSE(ZK::EngineNotificationDispatcher::hasInstance());
    ZK::EngineNotificationDispatcher::createInstance();
    // Registering through the base pointer and notifying through the singleton must reach the same
    // listener list.
    ZK::NotificationDispatcher* base = ZK::EngineNotificationDispatcher::getInstance();
    DispatchRecorder r;
    base->addListener(&r);
    ZK::EngineNotificationDispatcher::getInstance()->notify(ZK::Notification(2));
    EXPECT_EQ(r.codes, (std::vector<int>{2}));
    ZK::EngineNotificationDispatcher::destroyInstance();
    EXPECT_FALSE(ZK::EngineNotificationDispatcher::hasInstance());
}
