/*
 * Stamps a friend record and tests its one-day cool-down.
 */
#include "facebook/friend_record.h"

#include <ctime>

void FriendRecord::stampNow()
{
    time = static_cast<int64_t>(std::time(nullptr));
}

bool FriendRecord::isCoolingDown() const
{
    return isCoolingDownAt(static_cast<int64_t>(std::time(nullptr)));
}

bool FriendRecord::isCoolingDownAt(int64_t now) const
{
    // Stamped at 1000, a record cools down at 87399 but not at 87400.
    return now - time < 86400;
}
