#include "map/main_mode_map_state.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(MainModeMapStateTest, ReturnFlagsMarkTheMapAsEnteredFromALevel)
{
    MainModeMapState map;
    EXPECT_FALSE(map.isBackFromLevel());
    map.setReturnFlags(true, false);
    EXPECT_TRUE(map.isBackFromLevel());
    EXPECT_TRUE(map.isOpenNext());
    EXPECT_FALSE(map.isMoveAvatar());
    map.setReturnFlags(false, true);
    EXPECT_TRUE(map.isBackFromLevel());
    EXPECT_FALSE(map.isOpenNext());
    EXPECT_TRUE(map.isMoveAvatar());
}

TEST(MainModeMapStateTest, AwardsQueueUpAndNothingIsQueuedForNone)
{
    MainModeMapState map;
    map.addStarAward(0);
    map.addSilverAward(-4);
    EXPECT_FALSE(map.isAwardPending()) << "nothing to fly";
    map.addStarAward(2);
    map.addStarAward(1);
    map.addSilverAward(12);
    EXPECT_TRUE(map.isAwardPending());
    EXPECT_EQ(map.getStarsToFly(), 3);
    EXPECT_EQ(map.getSilverToFly(), 12);
    map.addSilverAward(INT_MAX);
    EXPECT_EQ(map.getSilverToFly(), INT_MAX) << "a huge award does not wrap into a debt";
}

} // namespace
