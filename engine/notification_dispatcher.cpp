/*
 * Keeps a list of listener pointers and calls them in turn, synchronously, on the notifying
 * thread.
 */
#include "notification_dispatcher.h"

#include <algorithm>

namespace ZK {

void NotificationDispatcher::addListener(NotificationListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void NotificationDispatcher::removeListener(NotificationListener* listener)
{
    mListeners.remove(listener);
}

void NotificationDispatcher::notify(const Notification& notification)
{
    // A copy, so a listener may remove itself during the call.
    const std::list<NotificationListener*> listeners = mListeners;
    // A listener removed by an earlier one is still called from the copy, so it must outlive this
    // loop.
    for (NotificationListener* listener : listeners)
        listener->onNotification(notification);
}

} // namespace ZK
