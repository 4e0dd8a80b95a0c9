/*
 * Starts one thread and checks that its entry runs once, through refused starts and repeated
 * joins.
 */
#include "thread.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(ThreadTest, RunsOnceAndJoiningTwiceIsHarmless)
{
    std::atomic<int> runs{0};
    ZK::Thread thread;
    EXPECT_FALSE(thread.join()) << "join of a thread never started returns false at once";
    // start returns true on failure, and this refusal leaves the thread startable.
    EXPECT_TRUE(thread.start(nullptr, &runs)) << "no entry";
    auto entry = [](void* data) { ++*static_cast<std::atomic<int>*>(data); };
    ASSERT_FALSE(thread.start(entry, &runs));
    EXPECT_TRUE(thread.start(entry, &runs)) << "a second start fails";
    EXPECT_FALSE(thread.join());
    EXPECT_FALSE(thread.join()) << "a second join must not join a stale handle";
    EXPECT_EQ(runs.load(), 1);
}
