#include "store/store.h"

#include "chip_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ChipInfo chipWith(std::vector<int32_t> types)
{
    ChipInfo info;
    info.mTypes = std::move(types);
    return info;
}

TEST(StoreTest, SpecialChipsEarnTheSilverOfTheirFirstKnownBehaviour)
{
    Store store;
    struct Case
    {
        std::vector<int32_t> types;
        int32_t silver;
    } cases[] = {
        {{}, 0},
        {{1}, 0},           // a plain chip
        {{1, 10}, 4},       // bomb
        {{11}, 5}, {{12}, 5}, {{13}, 5},
        {{14}, 6}, {{15}, 7},
        {{16}, 8}, {{17}, 8}, {{18}, 8},
        {{19}, 0},          // super cross earns nothing
        {{20}, 10}, {{21}, 12},
        {{22}, 0},          // storm earns nothing
        {{1, 19, 10}, 4},   // the super cross is passed over, the bomb decides
        {{21, 10}, 12},     // the first known type decides, not the richest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.types));
        EXPECT_EQ(store.getChipReward(chipWith(c.types)), c.silver);
    }
}

TEST(StoreTest, WonLevelsUnlockTheirBonuses)
{
    Store store;
    struct Case
    {
        int levelId;
        std::vector<int32_t> active;
        std::vector<int32_t> passive;
    } cases[] = {
        {0, {}, {}},   {5, {3}, {}},  {11, {}, {1}}, {17, {4}, {}}, {22, {}, {2}},
        {25, {0}, {}}, {33, {1}, {}}, {36, {}, {0}}, {41, {2}, {}}, {42, {}, {}}, {-1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelId);
        EXPECT_EQ(store.getBonusUnlocks(c.levelId), c.active);
        EXPECT_EQ(store.getPassiveBonusUnlocks(c.levelId), c.passive);
    }
}

TEST(StoreTest, PricesAndTheScoreFactor)
{
    Store store;
    EXPECT_EQ(store.getPassiveBonusPrice(0), (CurrencyAmount{110, 1}));
    EXPECT_EQ(store.getPassiveBonusPrice(1), (CurrencyAmount{50, 1}));
    EXPECT_EQ(store.getPassiveBonusPrice(2), (CurrencyAmount{75, 1}));
    EXPECT_EQ(store.getPassiveBonusPrice(3).amount, 0) << "no such bonus: nothing to pay";
    EXPECT_EQ(store.getPassiveBonusPrice(-1).amount, 0);
    EXPECT_EQ(store.getLimitExtensionPrice(0), 250);
    EXPECT_EQ(store.getLimitExtensionPrice(1), 4);
    EXPECT_EQ(store.getLimitExtensionPrice(7), 4) << "every type but moves is priced as time";
    EXPECT_EQ(store.getLimitExtension(0), 5);
    EXPECT_EQ(store.getLimitExtension(1), 15);
    EXPECT_EQ(static_cast<int>(12345 * store.getScoreSilverFactor()), 12);
}

TEST(StoreTest, IsTheOneInstanceWhileItLives)
{
    EXPECT_FALSE(Store::hasInstance());
    {
        Store store;
        EXPECT_EQ(Store::getInstance(), &store);
    }
    EXPECT_FALSE(Store::hasInstance());
}

} // namespace
