// The destroy-chip lesson on a real level: arming, the passed level, the
// click restriction through the field, the end through the destroyed chips
// and the window's hide animation, the orientation and the level's end.
#include "game/tutorial/lesson_level.h"
#include "tutorial/blackout.h"
#include "tutorial/destroy_chip_tutorial_lesson.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::LessonLevel;

// Points at the red pair on the first level, with a hole; the arrow's tip
// stands left of the first chip in landscape (the arrow points right) and
// right of it in portrait.
const char* const kRedPairLesson = R"({ { class = "DestroyChipLesson", data = {
    level = "lv0_lua", text = "CLICK_RED", chips = { { x = 2, y = 5 }, { x = 1, y = 5 } },
    hor = "0", ver = "180", maskFile = "tutorial_sprites", maskTable = "s_mask_2x1",
    padding = { 16, 16 }, offset = { 2, 3 }, horArrowOffset = { -28, 0 }, verArrowOffset = { 28, 0 } } } })";
const ZK::Vector2 kRedPairArrowOffsets[2] = {{-28.0f, 0.0f}, {28.0f, 0.0f}};

DestroyChipTutorialLesson& lessonOf(TutorialSequence* sequence, int index = 0)
{
    return dynamic_cast<DestroyChipTutorialLesson&>(*sequence->getLesson(index));
}

TEST(DestroyChipTutorialLessonTest, OnlyTheListedChipsTakeClicksAndTheirGroupEndsTheLesson)
{
    LessonLevel m;
    TutorialSequence* sequence = m.addSequence(kRedPairLesson);
    DestroyChipTutorialLesson& lesson = lessonOf(sequence);
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    m.frames();
    ASSERT_EQ(lesson.getState(), TutorialLesson::Shown);
    TutorialWindow* window = lesson.getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isShown());
    EXPECT_TRUE(TutorialManager::getInstance()->isBlocking());
    EXPECT_FALSE(m.interfaceEnabled());
    // The window points at the first chip's centre with the arrow's tip off
    // it, the hole's corner is the smallest cell, less the padding and plus
    // the offset.
    EXPECT_EQ(window->getTarget(), m.cellCentre(2, 5));
    EXPECT_EQ(window->getRoot()->getPosition(), m.cellCentre(2, 5) + kRedPairArrowOffsets[0]);
    auto* mask = dynamic_cast<MaskBlackout*>(window->getBlackout());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getTarget(), m.cellCorner(1, 5));

    // Every other cell is refused by the field, whatever its chip.
    for (int row = 1; row <= 5; ++row) {
        for (int column = 0; column < 6; ++column) {
            if (row != 5 || column > 2 || column < 1) {
                EXPECT_FALSE(m.click(column, row)) << column << "," << row;
            }
        }
    }
    EXPECT_EQ(lesson.getState(), TutorialLesson::Shown);

    // A listed chip destroys its group; the window hides and the lesson is
    // done when the hide animation has ended.
    EXPECT_TRUE(m.click(1, 5));
    EXPECT_TRUE(m.interfaceEnabled());
    EXPECT_FALSE(window->getRenderer()->isVisible()) << "the dimming goes at once";
    EXPECT_EQ(lesson.getState(), TutorialLesson::Shown);
    ASSERT_TRUE(m.windowGone(lesson));
    EXPECT_EQ(lesson.getState(), TutorialLesson::Done);
    EXPECT_TRUE(sequence->isFinished());
    EXPECT_TRUE(TutorialManager::getInstance()->isClickAllowed(4, 4)) << "clicks are free again";
}

TEST(DestroyChipTutorialLessonTest, APassedLevelEndsItAtItsFirstUpdateWithoutAWindow)
{
    LessonLevel m;
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    m.mode->getCurrentLevel()->setPassed(100);
    TutorialSequence* sequence = m.addSequence(kRedPairLesson);
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    EXPECT_EQ(lessonOf(sequence).getState(), TutorialLesson::Done);
    EXPECT_EQ(lessonOf(sequence).getWindow(), nullptr);
    EXPECT_TRUE(m.interfaceEnabled());
}

// Arming waits for an unlocked level; a lesson of another level stays
// waiting; a lesson without chips has nothing to point at and is done.
TEST(DestroyChipTutorialLessonTest, ItShowsOnlyOnItsLevelOnceTheLevelIsFreeAndOnlyWithChips)
{
    LessonLevel m;
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    TutorialSequence* other = m.addSequence(R"({ { class = "DestroyChipLesson", data = {
        level = "lv1_lua", chips = { { x = 1, y = 5 } } } } })", "other_lua");
    TutorialSequence* noChips = m.addSequence(R"({ { class = "DestroyChipLesson", data = {
        level = "lv0_lua", maskFile = "tutorial_sprites", maskTable = "s_mask_1x1" } } })", "no_chips_lua");
    TutorialSequence* locked = m.addSequence(kRedPairLesson, "locked_lua");
    TutorialSequence* noMask = m.addSequence(R"({ { class = "DestroyChipLesson", data = {
        level = "lv0_lua", chips = { { x = 1, y = 5 } } } } })", "no_mask_lua");
    m.f.level().lock();
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    EXPECT_EQ(lessonOf(other).getState(), TutorialLesson::Waiting);
    EXPECT_FALSE(lessonOf(other).isArmed());
    EXPECT_EQ(lessonOf(noChips).getState(), TutorialLesson::Waiting) << "nothing runs on a locked level";
    EXPECT_TRUE(lessonOf(locked).isArmed());
    EXPECT_EQ(lessonOf(locked).getWindow(), nullptr);

    m.f.level().unlock();
    m.frames();
    EXPECT_EQ(lessonOf(noChips).getState(), TutorialLesson::Done);
    EXPECT_EQ(lessonOf(noChips).getWindow(), nullptr);
    EXPECT_EQ(lessonOf(locked).getState(), TutorialLesson::Shown);
    EXPECT_NE(lessonOf(locked).getWindow(), nullptr);
    EXPECT_EQ(lessonOf(other).getState(), TutorialLesson::Waiting);
    // Without a mask the window still shows, undimmed, where it points: the
    // player sees which chip the refused clicks wait for.
    ASSERT_EQ(lessonOf(noMask).getState(), TutorialLesson::Shown);
    TutorialWindow* window = lessonOf(noMask).getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isShown());
    EXPECT_EQ(window->getBlackout(), nullptr);
    EXPECT_EQ(window->getTarget(), m.cellCentre(1, 5));
}

// A lesson for any level (empty "level") is armed only when it becomes
// current on a loaded level, never by a level's start; any finished level
// ends it while it waits. A lesson of a level arms when it becomes current
// on its own level only.
TEST(DestroyChipTutorialLessonTest, ALessonOfAnyLevelArmsOnlyWhenStartedAndEndsOnAnyFinishedLevel)
{
    LessonLevel m;
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    TutorialSequence* sequence = m.addSequence(R"({
        { class = "DestroyChipLesson", data = { chips = { { x = 1, y = 5 } } } },
        { class = "DestroyChipLesson", data = { level = "lv0_lua", chips = { { x = 1, y = 5 } } } },
        { class = "DestroyChipLesson", data = { level = "lv3_lua", chips = { { x = 1, y = 5 } } } },
        { class = "DestroyChipLesson", data = { chips = { { x = 1, y = 5 } } } } })");
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    m.frames();
    EXPECT_FALSE(lessonOf(sequence).isArmed());
    EXPECT_EQ(lessonOf(sequence).getState(), TutorialLesson::Waiting);

    // Any level's end ends it; the next lesson, of the level being played,
    // starts armed and shows at the next update.
    LessonLevel::post<LevelFinishedEvent>("lv5_lua");
    EXPECT_EQ(lessonOf(sequence).getState(), TutorialLesson::Done);
    ASSERT_EQ(sequence->getIndex(), 1);
    EXPECT_TRUE(lessonOf(sequence, 1).isArmed());
    m.frames();
    EXPECT_EQ(lessonOf(sequence, 1).getState(), TutorialLesson::Shown);
    // Shown, its level's end leaves it alone.
    LessonLevel::post<LevelFinishedEvent>("lv0_lua");
    EXPECT_EQ(lessonOf(sequence, 1).getState(), TutorialLesson::Shown);
    EXPECT_TRUE(m.click(1, 5));
    ASSERT_TRUE(m.windowGone(lessonOf(sequence, 1)));
    ASSERT_EQ(sequence->getIndex(), 2);
    EXPECT_FALSE(lessonOf(sequence, 2).isArmed()) << "started while another level is played";
    // Its own level's end skips it, and the same event the lesson of any
    // level after it (armed as it became current, ended while waiting).
    LessonLevel::post<LevelFinishedEvent>("lv3_lua");
    EXPECT_EQ(lessonOf(sequence, 3).getState(), TutorialLesson::Done);
    EXPECT_TRUE(sequence->isFinished());
}

TEST(DestroyChipTutorialLessonTest, TheOrientationMovesTheWindowAndItsArrowToTheFirstChipAndTheHoleToTheCornerCell)
{
    LessonLevel m;
    TutorialSequence* sequence = m.addSequence(kRedPairLesson);
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    m.frames();
    DestroyChipTutorialLesson& lesson = lessonOf(sequence);
    ASSERT_NE(lesson.getWindow(), nullptr);
    auto* mask = dynamic_cast<MaskBlackout*>(lesson.getWindow()->getBlackout());
    ASSERT_NE(mask, nullptr);
    for (int orientation : {1, 0}) {
        SCOPED_TRACE(orientation);
        // The field moves with the level's layout; the lesson follows.
        m.f.level().onOrientationChanged(orientation);
        m.f.level().getRenderer()->setPosition(ZK::Vector2(140.0f + 20.0f * orientation, 70.0f));
        LessonLevel::postOrientation(m.f, orientation);
        EXPECT_EQ(lesson.getWindow()->getTarget(), m.cellCentre(2, 5));
        EXPECT_EQ(lesson.getWindow()->getRoot()->getPosition(), m.cellCentre(2, 5) + kRedPairArrowOffsets[orientation]);
        EXPECT_EQ(mask->getTarget(), m.cellCorner(1, 5));
    }
}

// Back to waiting (a reset of the tutorial) disarms the lesson.
TEST(DestroyChipTutorialLessonTest, AResetDisarmsIt)
{
    LessonLevel m;
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    m.f.level().lock();
    TutorialSequence* sequence = m.addSequence(kRedPairLesson);
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    ASSERT_TRUE(lessonOf(sequence).isArmed());
    TutorialManager::getInstance()->reset();
    EXPECT_FALSE(lessonOf(sequence).isArmed());
    m.f.level().unlock();
    m.frames();
    EXPECT_EQ(lessonOf(sequence).getState(), TutorialLesson::Waiting);
}

} // namespace

// A lesson whose group is no longer on the field when the level is free (a
// bonus bought for the level took or changed its chips) lets the player go
// on: it is done without a window and refuses no click. Its group standing,
// it shows as before.
TEST(DestroyChipTutorialLessonTest, WithoutItsGroupOnTheFieldItLetsThePlayerGoOn)
{
    struct Case
    {
        const char* name;
        bool recolour; // the first listed chip takes another colour
        bool remove;   // the second listed chip is gone
        int state;
    } cases[] = {
        {"the group stands", false, false, TutorialLesson::Shown},
        {"a chip of another colour", true, false, TutorialLesson::Done},
        {"a chip gone", false, true, TutorialLesson::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LessonLevel m;
        ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
        TutorialSequence* sequence = m.addSequence(kRedPairLesson);
        m.f.level().lock();
        LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
        GameField& field = *m.f.level().getField();
        if (c.recolour)
            field.getCell(2, 5)->mChip->mColor = 1;
        if (c.remove)
            field.popChipBehavior(field.getCell(1, 5)->mChip, true, false);
        m.f.level().unlock();
        // The refill brings a chip into the emptied cell; the lesson judges
        // the group once the field has settled.
        for (int i = 0; i < 120 && lessonOf(sequence).getState() == TutorialLesson::Waiting; ++i)
            m.frames();
        EXPECT_EQ(lessonOf(sequence).getState(), c.state);
        EXPECT_EQ(lessonOf(sequence).getWindow() != nullptr, c.state == TutorialLesson::Shown);
        EXPECT_EQ(m.interfaceEnabled(), c.state != TutorialLesson::Shown);
        EXPECT_EQ(TutorialManager::getInstance()->isClickAllowed(4, 4), c.state != TutorialLesson::Shown);
    }
}
