// The multi lesson on a real level: its sub-lessons one after the other,
// a finished level skipping each waiting sub-lesson of that level within
// one event, and its own state following the current sub-lesson at events.
#include "game/tutorial/lesson_level.h"
#include "tutorial/destroy_chip_tutorial_lesson.h"
#include "tutorial/info_tutorial_lesson.h"
#include "tutorial/multi_tutorial_lesson.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::LessonLevel;

MultiTutorialLesson& multiOf(TutorialSequence* sequence)
{
    return dynamic_cast<MultiTutorialLesson&>(*sequence->getLesson(0));
}

// One finished level skips the waiting sub-lesson of that level and goes on
// to the next within the same event; the sequence sees one lesson.
TEST(MultiTutorialLessonTest, AFinishedLevelSkipsItsSubLessonsWithinOneEvent)
{
    LessonLevel m;
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    TutorialSequence* sequence = m.addSequence(R"({
        { class = "MultiLesson", data = {
            { class = "InfoLesson", data = { level = "lv1_lua" } },
            { class = "DestroyChipLesson", data = { level = "lv2_lua", chips = { { x = 1, y = 5 } } } },
            { class = "InfoLesson", data = { level = "lv2_lua" } },
            { class = "InfoLesson", data = { level = "lv3_lua" } } } },
        { class = "InfoLesson", data = { level = "lv4_lua" } } })");
    MultiTutorialLesson& multi = multiOf(sequence);
    ASSERT_EQ(multi.getLessonCount(), 4);
    LessonLevel::post<LevelFinishedEvent>("lv4_lua");
    EXPECT_EQ(multi.getIndex(), 0) << "no sub-lesson of that level waits";
    LessonLevel::post<LevelFinishedEvent>("lv1_lua");
    EXPECT_EQ(multi.getIndex(), 1);
    LessonLevel::post<LevelFinishedEvent>("lv2_lua");
    EXPECT_EQ(multi.getIndex(), 3) << "both sub-lessons of the level skipped";
    EXPECT_EQ(multi.getState(), TutorialLesson::Waiting);
    EXPECT_EQ(sequence->getIndex(), 0);
    // The last sub-lesson's end ends the multi lesson, and the sequence
    // moves on to a lesson of another level, which waits.
    LessonLevel::post<LevelFinishedEvent>("lv3_lua");
    EXPECT_EQ(multi.getIndex(), -1);
    EXPECT_EQ(multi.getState(), TutorialLesson::Done);
    EXPECT_EQ(sequence->getIndex(), 1);
    EXPECT_EQ(sequence->getCurrent()->getState(), TutorialLesson::Waiting);
}

// Its state follows the current sub-lesson only at events: shown after an
// event that finds it shown, waiting when a sub-lesson finishes, done after
// the last. Clicks and updates go to the current sub-lesson.
TEST(MultiTutorialLessonTest, ItsStateFollowsTheCurrentSubLessonAtEvents)
{
    LessonLevel m;
    TutorialSequence* sequence = m.addSequence(R"({
        { class = "MultiLesson", data = {
            { class = "InfoLesson", data = { level = "lv0_lua" } },
            { class = "DestroyChipLesson", data = { level = "lv0_lua", chips = { { x = 1, y = 5 } } } } } } })");
    MultiTutorialLesson& multi = multiOf(sequence);
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    // The level's start showed the info sub-lesson: shown, no click.
    auto& info = dynamic_cast<InfoTutorialLesson&>(*multi.getLesson(0));
    ASSERT_EQ(info.getState(), TutorialLesson::Shown);
    EXPECT_EQ(multi.getState(), TutorialLesson::Shown);
    EXPECT_TRUE(TutorialManager::getInstance()->isBlocking());
    EXPECT_FALSE(TutorialManager::getInstance()->isClickAllowed(1, 5));

    // Closed: the multi lesson waits again, and the destroy-chip sub-lesson,
    // started on its level, shows at the next update.
    m.pressClose(*info.getWindow());
    ASSERT_TRUE(m.windowGone(info));
    EXPECT_EQ(multi.getIndex(), 1);
    EXPECT_EQ(multi.getState(), TutorialLesson::Waiting);
    auto& destroy = dynamic_cast<DestroyChipTutorialLesson&>(*multi.getLesson(1));
    m.frames();
    EXPECT_EQ(destroy.getState(), TutorialLesson::Shown);
    EXPECT_EQ(multi.getState(), TutorialLesson::Waiting) << "no event yet";
    EXPECT_FALSE(TutorialManager::getInstance()->isClickAllowed(0, 1));
    EXPECT_TRUE(TutorialManager::getInstance()->isClickAllowed(1, 5));
    LessonLevel::postOrientation(m.f, 0);
    EXPECT_EQ(multi.getState(), TutorialLesson::Shown);

    EXPECT_TRUE(m.click(1, 5));
    ASSERT_TRUE(m.windowGone(destroy));
    EXPECT_EQ(multi.getState(), TutorialLesson::Done);
    EXPECT_EQ(multi.getIndex(), -1);
    EXPECT_TRUE(sequence->isFinished());
    EXPECT_TRUE(TutorialManager::getInstance()->isClickAllowed(0, 1));

    // A reset puts the first sub-lesson back, every sub-lesson waiting.
    TutorialManager::getInstance()->reset();
    EXPECT_EQ(multi.getIndex(), 0);
    EXPECT_EQ(multi.getState(), TutorialLesson::Waiting);
    EXPECT_EQ(info.getState(), TutorialLesson::Waiting);
    EXPECT_EQ(destroy.getState(), TutorialLesson::Waiting);
    EXPECT_FALSE(destroy.isArmed());
}

} // namespace
