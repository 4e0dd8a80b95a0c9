#include "random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
std::vector<int> draw(int n)
{
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(ZK::rand());
    return values;
}
} // namespace

TEST(RandomTest, SeededSequenceIsRepeatableAndInRange)
{
    ZK::srand(1);
    const std::vector<int> first = draw(1000);
    // The generator's known opening values for seed 1.
    EXPECT_EQ(first[0], 41);
    EXPECT_EQ(first[1], 18467);
    EXPECT_EQ(first[2], 6334);
    ZK::srand(1);
    EXPECT_EQ(draw(1000), first);
    ZK::srand(12345);
    EXPECT_NE(draw(1000), first);

    bool sawZeroish = false, sawTopish = false;
    ZK::srand(7);
    for (int v : draw(100000)) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, ZK::RANDOM_MAX);
        sawZeroish |= v < 100;
        sawTopish |= v > ZK::RANDOM_MAX - 100;
    }
    EXPECT_TRUE(sawZeroish);
    EXPECT_TRUE(sawTopish);
}

TEST(RandomConcurrencyTest, EachThreadHasItsOwnState)
{
    ZK::srand(99);
    const std::vector<int> mainBefore = draw(10);

    std::vector<int> fresh;
    std::thread worker([&] { fresh = draw(3); }); // a new thread starts with seed 1
    worker.join();
    EXPECT_EQ(fresh, (std::vector<int>{41, 18467, 6334}));

    // Seeding and drawing on another thread leaves this thread's sequence alone.
    ZK::srand(99);
    const std::vector<int> head = draw(5);
    std::thread other([] {
        ZK::srand(5);
        draw(1000);
    });
    other.join();
    std::vector<int> all = head;
    for (int v : draw(5))
        all.push_back(v);
    EXPECT_EQ(all, mainBefore);
}

TEST(RandomTest, AStreamOfItsOwnLeavesTheThreadsNumbersAlone)
{
    ZK::srand(4321);
    const std::vector<int> plain = draw(6);

    // However many draws the side stream takes between them, the thread's
    // own numbers come in the same order.
    for (int sideDraws : {0, 1, 7, 500}) {
        SCOPED_TRACE(sideDraws);
        unsigned side = 77;
        ZK::srand(4321);
        std::vector<int> mixed = draw(3);
        {
            ZK::RandomStreamScope scope(side);
            draw(sideDraws);
        }
        for (int v : draw(3))
            mixed.push_back(v);
        EXPECT_EQ(mixed, plain);
    }

    // The side stream goes on where it stopped, as one sequence from its seed.
    unsigned side = 77;
    std::vector<int> pieces;
    for (int i = 0; i < 3; ++i) {
        ZK::RandomStreamScope scope(side);
        for (int v : draw(2))
            pieces.push_back(v);
    }
    ZK::srand(77);
    EXPECT_EQ(pieces, draw(6));
}
