/*
 * Checks that a friend record cools down for exactly one day, first against fixed times and then
 * against the real clock.
 */
#include "facebook/friend_record.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(FriendRecordTest, CoolsDownForOneDayFromTheStamp)
{
    FriendRecord record;
    record.id = 9;
    record.time = 1700000000;
    // At 86399 seconds after the stamp the record still cools; at 86400 it no longer does.
    struct Case
    {
        int64_t now;
        bool cooling;
    } cases[] = {
        {1700000000, true}, {1700000000 + 86399, true}, {1700000000 + 86400, false},
        {1700000000 + 90000, false}, {1700000000 - 1, true},  // a stamp in the future
    };
    for (const Case& c : cases)
        EXPECT_EQ(record.isCoolingDownAt(c.now), c.cooling) << c.now;

    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    record.stampNow();
    EXPECT_GE(record.time, before);
    EXPECT_LE(record.time, before + 5);
    EXPECT_TRUE(record.isCoolingDown());
    // Ten seconds beyond the day keep this check clear of the boundary.
    record.time -= 86400 + 10;
    EXPECT_FALSE(record.isCoolingDown());
}

} // namespace
