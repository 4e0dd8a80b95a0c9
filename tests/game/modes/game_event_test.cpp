/*
 * Checks the state a new event starts with, then builds one event of each type number from 0 to 5
 * and reads it back through base pointers. The type is checked through the base, and the payload
 * after a cast to the concrete class.
 */
#include "modes/game_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(GameEventTest, AFreshEventIsUnhandledWithResultTrue)
{
    GameEvent turned(GameEvent::OrientationChanged);
    // The same number is this event's position in the array of the next test.
    EXPECT_EQ(turned.getType(), 2);
    EXPECT_FALSE(turned.isHandled());
    EXPECT_TRUE(turned.getResult());
    turned.setHandled(true);
    turned.setResult(false);
    EXPECT_TRUE(turned.isHandled());
    EXPECT_FALSE(turned.getResult());
}

// Each kind has its type number, and its payload goes with it when the event
// is deleted through the base (as the tutorial does).
TEST(GameEventTest, EachKindCarriesItsTypeAndPayload)
{
    ChipInfo info;
    info.mCell = Point(3, 4);
    info.mColor = 5;
    info.mTypes = {1, 12, 24};
    info.mLevelGoalCount = 1;

    // The order matters: the loop expects each event's type to equal its index, and the casts
    // further down pick their class by position. The window pointer is just the address of the
    // chip info, compared later and not used as a window here.
    std::unique_ptr<GameEvent> events[] = {
        std::make_unique<BeginLevelGameEvent>(std::string(40, 'l') + "_lua"),
        std::make_unique<DestroyChipGameEvent>(info),
        std::make_unique<GameEvent>(GameEvent::OrientationChanged),
        std::make_unique<PlayLevelWindowGameEvent>(reinterpret_cast<PlayLevelWindow*>(&info)),
        std::make_unique<BonusEvent>(3, BonusEvent::Bought),
        std::make_unique<LevelFinishedEvent>(std::string(40, 'f') + "_lua"),
    };
    for (int type = 0; type < 6; ++type) {
        EXPECT_EQ(events[type]->getType(), type);
        EXPECT_TRUE(events[type]->getResult());
    }
    info.mTypes.clear();  // the event holds its own copy
    // Forty repeated characters exceed the usual inline string buffer, so the text lives on the
    // heap and has to be freed with the event.
    EXPECT_EQ(static_cast<BeginLevelGameEvent&>(*events[0]).getLevelId(), std::string(40, 'l') + "_lua");
    const ChipInfo& copied = static_cast<DestroyChipGameEvent&>(*events[1]).getChipInfo();
    EXPECT_EQ(copied.mCell, Point(3, 4));
    EXPECT_EQ(copied.mColor, 5);
    EXPECT_EQ(copied.mTypes, (std::vector<int32_t>{1, 12, 24}));
    EXPECT_EQ(copied.mLevelGoalCount, 1);
    // One shared entry is enough: 24 matches although 7 does not, while 7 and 25 both miss and an
    // empty list matches nothing.
    EXPECT_TRUE(copied.hasAnyBehavior({7, 24}));
    EXPECT_FALSE(copied.hasAnyBehavior({7, 25}));
    EXPECT_FALSE(copied.hasAnyBehavior({}));
    EXPECT_EQ(static_cast<PlayLevelWindowGameEvent&>(*events[3]).getWindow(),
              reinterpret_cast<PlayLevelWindow*>(&info));
    EXPECT_EQ(static_cast<BonusEvent&>(*events[4]).getBonusId(), 3);
    EXPECT_EQ(static_cast<BonusEvent&>(*events[4]).getAction(), 1);
    EXPECT_EQ(static_cast<LevelFinishedEvent&>(*events[5]).getLevelId(), std::string(40, 'f') + "_lua");
}

} // namespace
