#pragma once
#include "singleton.h"

#include <list>

namespace ZK {

// Codes of the engine's notifications.
enum NotificationCode
{
    NOTIFICATION_DEVICE_RESET = 1,          // the render device was reset
    NOTIFICATION_APPLICATION_ACTIVATED = 2, // the application became active
    NOTIFICATION_APPLICATION_DEACTIVATED = 3, // the application became inactive
};

struct Notification
{
    int code = 0;

    Notification() = default;
    explicit Notification(int c) : code(c) {}
};

class NotificationListener
{
public:
    virtual ~NotificationListener() = default;
    virtual void onNotification(const Notification& notification) = 0;
};

// Broadcasts notifications to its listeners (not owned), in the order they
// were added.
class NotificationDispatcher
{
public:
    NotificationDispatcher() = default;
    virtual ~NotificationDispatcher() = default;
    NotificationDispatcher(const NotificationDispatcher&) = delete;
    NotificationDispatcher& operator=(const NotificationDispatcher&) = delete;

    void addListener(NotificationListener* listener);
    void removeListener(NotificationListener* listener);
    void notify(const Notification& notification);

private:
    std::list<NotificationListener*> mListeners;
};

// The engine-wide dispatcher: created first by Application::init and
// destroyed last by Application::shutdown.
class EngineNotificationDispatcher : public NotificationDispatcher, public Singleton<EngineNotificationDispatcher>
{
};

} // namespace ZK
