// The shipped lessons with the passive bonuses bought, as a new player meets
// them: a bonus that changes the field before a lesson shows never leaves
// the lesson holding the field for a group that is not there, and nothing
// scores before the player's first move.
#include "game/cheats/shipped_level_play.h"

#include "game_helpers/limit_helper.h"
#include "game_helpers/passive_bonuses/passive_bonus.h"
#include "objects_group.h"
#include "profile.h"
#include "tutorial/destroy_chip_tutorial_lesson.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

class ShippedLessonsWithBonusesTest : public ZKTest::ShippedLevelPlay
{
protected:
    // The destroy-chip lesson whose window shows, or null.
    static DestroyChipTutorialLesson* shownChipLesson() { return shownLesson<DestroyChipTutorialLesson>(); }

    static bool bonusesDone()
    {
        PassiveBonusHelper* passive = gameMode()->getPassiveBonusHelper();
        return passive != nullptr && !passive->isBusy() && !level()->isLocked();
    }
    static MainMode* gameMode() { return static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode")); }

    // A group of two or more that a click takes and the lessons allow, or
    // (-1, -1).
    static Point clickableGroup()
    {
        GameField* f = field();
        TutorialManager* tutorial = TutorialManager::getInstance();
        Point found(-1, -1);
        for (int y = 1; y <= f->getHeight() && found.x < 0; ++y)
            for (int x = 0; x < f->getWidth() && found.x < 0; ++x) {
                Cell* cell = f->getCell(x, y);
                if (cell == nullptr || cell->mChip == nullptr || !tutorial->isClickAllowed(x, y))
                    continue;
                if (f->markGroup(cell, true) >= 2 && cell->mChip->mMarked)
                    found = Point(x, y);
            }
        f->markClickedGroup(false);
        return found;
    }
};

// Level 1 with each passive bonus bought, and all three: once the bonuses
// have done their work, the first lesson either points at its group, which
// its click takes, or lets the player go on; either way the first click
// costs a move, and until it the score is 0.
TEST_F(ShippedLessonsWithBonusesTest, TheFirstLessonNeverHoldsTheFieldForAGroupThatIsGone)
{
    struct Case
    {
        const char* name;
        std::vector<int> bonuses;
    } cases[] = {
        {"none", {}},
        {"one colour less", {ColorPassiveBonusId}},
        {"extra moves", {MovesPassiveBonusId}},
        {"blast", {BoomPassiveBonusId}},
        {"all three", {ColorPassiveBonusId, MovesPassiveBonusId, BoomPassiveBonusId}},
    };
    start(1024, 768);
    mode = ZKTest::enterMainModeMap([&] { frame(); });
    ASSERT_NE(mode, nullptr);
    Profile* profile = GameProperties::getInstance()->getProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialManager::getInstance()->reset();
        for (int id : c.bonuses)
            profile->setPassiveBonusActive(id, true, false);
        ASSERT_TRUE(enterLevel(0, 0));
        // Until the bonuses are done and a lesson shows or the field is free;
        // the windows that only tell something are read and closed.
        ASSERT_TRUE(framesUntil(
            [&] {
                return shownInfoLesson() == nullptr && bonusesDone() && fieldReady() &&
                       (shownChipLesson() != nullptr || clickableGroup().x >= 0);
            },
            1800, [] { closeInfoLesson(); }))
            << "busy " << gameMode()->getPassiveBonusHelper()->isBusy() << " locked " << level()->isLocked()
                    << " ready " << fieldReady() << " tasks " << field()->getTaskManager()->hasTasks() << " falling "
                    << field()->isFalling() << " empty " << field()->hasEmptyOrFallingCells() << " blocking "
                    << TutorialManager::getInstance()->isBlocking() << " widgets " << shownWidgetNames();
        for (int i = 0; i < 30; ++i)
            frame();
        const int moves = mode->getMoveLimitHelper()->getMovesLeft();
        EXPECT_EQ(mode->getProgressHelper()->getScore(), 0) << "before the first click";
        EXPECT_EQ(mode->getGoalsHelper()->getGoal(2).done, 0) << "before the first click";
        Point at(-1, -1);
        if (DestroyChipTutorialLesson* lesson = shownChipLesson()) {
            EXPECT_TRUE(lesson->isGroupOnField()) << "the lesson points at a group that is not there";
            at = Point(4, 12);
        } else {
            at = clickableGroup();
        }
        ASSERT_GE(at.x, 0) << "no group to click";
        clickCell(at.x, at.y);
        EXPECT_TRUE(framesUntil([&] { return mode->getMoveLimitHelper()->getMovesLeft() == moves - 1; }, 300))
            << "the first click took no move";
        for (int id : c.bonuses)
            EXPECT_FALSE(profile->isPassiveBonusActive(id)) << "bonus " << id << " was not used";
        ASSERT_TRUE(backToMap());
    }
}

} // namespace

namespace {

// Levels 2 and 3 with all three passive bonuses bought: the information
// lessons' windows are read and closed, and then the field takes the
// player's first group; nothing scored before it (on level 3 the colour
// bonus takes a wave chip, whose blast is the bonus's work, not the
// player's).
TEST_F(ShippedLessonsWithBonusesTest, TheInformationLessonsLetThePlayerPlayAfterTheBonuses)
{
    struct Case
    {
        const char* file;
        int index;
        bool lesson; // its lesson comes in this order of play
    } cases[] = {{"level_2", 1, true}, {"level_3", 2, false}};
    start(1024, 768);
    mode = ZKTest::enterMainModeMap([&] { frame(); });
    ASSERT_NE(mode, nullptr);
    Profile* profile = GameProperties::getInstance()->getProfile();
    // The lessons come in their order: level 1's first, as a new player
    // meets them (its group clicked, its goals read).
    ASSERT_TRUE(enterLevel(0, 0));
    ASSERT_TRUE(framesUntil([&] { return shownChipLesson() != nullptr; }, 1800));
    clickCell(4, 12);
    ASSERT_TRUE(framesUntil([] { return shownInfoLesson() != nullptr; }, 1800)) << "level 1's goals lesson";
    ASSERT_TRUE(closeInfoLesson());
    ASSERT_TRUE(backToMap());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (int id = 0; id < Profile::kPassiveBonusCount; ++id)
            profile->setPassiveBonusActive(id, true, false);
        ASSERT_TRUE(enterLevel(0, c.index));
        int closed = 0;
        ASSERT_TRUE(framesUntil(
            [&] { return shownInfoLesson() == nullptr && bonusesDone() && fieldReady() && clickableGroup().x >= 0; },
            1800, [&] { closed += closeInfoLesson() ? 1 : 0; }))
            << ZKTest::gameActivity();
        if (c.lesson) {
            EXPECT_GE(closed, 1) << "the level's lesson was not shown";
        }
        EXPECT_EQ(mode->getProgressHelper()->getScore(), 0) << "before the first click";
        const Point at = clickableGroup();
        clickCell(at.x, at.y);
        EXPECT_TRUE(framesUntil([&] { return mode->getProgressHelper()->getScore() > 0; }, 300))
            << "the first click took no group";
        ASSERT_TRUE(backToMap());
    }
}

} // namespace
