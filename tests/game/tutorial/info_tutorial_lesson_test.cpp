// The info lesson on a real level: where it points (nowhere, a point, a
// cell, a layout anchor), the dimmer it chooses, the refused clicks, the
// close button and the orientation.
#include "game/tutorial/lesson_level.h"
#include "tutorial/blackout.h"
#include "tutorial/info_tutorial_lesson.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::LessonLevel;

InfoTutorialLesson& infoLessonOf(TutorialSequence* sequence, int index = 0)
{
    return dynamic_cast<InfoTutorialLesson&>(*sequence->getLesson(index));
}

TEST(InfoTutorialLessonTest, PointingNowhereDimsTheWholeScreenCentredAndTheCloseButtonEndsIt)
{
    LessonLevel m;
    TutorialSequence* sequence = m.addSequence(R"({ { class = "InfoLesson", data = {
        level = "lv0_lua", text = "READ_THIS" } } })");
    m.play(ZKTest::kRedPair);
    InfoTutorialLesson& lesson = infoLessonOf(sequence);
    ASSERT_EQ(lesson.getState(), TutorialLesson::Shown);
    TutorialWindow* window = lesson.getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(dynamic_cast<SolidBlackout*>(window->getBlackout()), nullptr);
    EXPECT_FALSE(m.interfaceEnabled());
    // No arrow: centred, wherever it is told to point.
    const ZK::Vector2 centre = m.f.manager().getDesignSize() * 0.5f;
    EXPECT_EQ(window->getRoot()->getPosition(), centre);
    window->setTarget(ZK::Vector2(10, 20));
    EXPECT_EQ(window->getRoot()->getPosition(), centre);

    // No field click while it is shown, not even on a group.
    EXPECT_FALSE(m.click(1, 5));
    EXPECT_TRUE(TutorialManager::getInstance()->isBlocking());
    m.runUntil([&] { return !m.field().getTaskManager()->hasTasks(); }, 60);
    m.pressClose(*window);
    EXPECT_EQ(lesson.getState(), TutorialLesson::Shown) << "done when the hide animation has ended";
    ASSERT_TRUE(m.windowGone(lesson));
    EXPECT_EQ(lesson.getState(), TutorialLesson::Done);
    EXPECT_TRUE(sequence->isFinished());
    EXPECT_TRUE(m.interfaceEnabled());
    EXPECT_TRUE(m.click(1, 5));
}

// "target" for both orientations, "targetH" and "targetV" one each; a cell
// target points at the cell's centre, a point target at the point; a
// layout anchor at its position in the orientation.
TEST(InfoTutorialLessonTest, TheWindowFollowsItsTargetOfEachOrientation)
{
    LessonLevel m;
    m.play(ZKTest::kRedPair);
    struct Case
    {
        const char* data;
        ZK::Vector2 landscape, portrait;
    } cases[] = {
        {R"(target = { 300, 200 })", {300, 200}, {300, 200}},
        {R"(targetH = { 300, 200 }, targetV = { 250, 400 })", {300, 200}, {250, 400}},
        {R"(isCell = 1, targetH = { 1, 2 }, targetV = { 3, 4 })", m.cellCentre(1, 2), m.cellCentre(3, 4)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        LessonLevel::postOrientation(m.f, 0);
        const std::string name = "info" + std::to_string(n++) + "_lua";
        TutorialSequence* sequence = m.addSequence(std::string(R"({ { class = "InfoLesson", data = {
            level = "lv0_lua", maskFile = "tutorial_sprites", maskTable = "s_mask_round", maskOffset = { -56, -56 }, )") +
                                                       c.data + " } } }",
                                                   name);
        LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
        InfoTutorialLesson& lesson = infoLessonOf(sequence);
        TutorialWindow* window = lesson.getWindow();
        ASSERT_NE(window, nullptr);
        auto* mask = dynamic_cast<MaskBlackout*>(window->getBlackout());
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(window->getTarget(), c.landscape);
        EXPECT_EQ(window->getRoot()->getPosition(), c.landscape) << "with an arrow the window stands there";
        EXPECT_EQ(mask->getTarget(), c.landscape);
        LessonLevel::postOrientation(m.f, 1);
        EXPECT_EQ(window->getTarget(), c.portrait);
        EXPECT_EQ(mask->getTarget(), c.portrait);
        LessonLevel::postOrientation(m.f, 0);
        EXPECT_EQ(window->getTarget(), c.landscape);
        m.pressClose(*window);
        ASSERT_TRUE(m.windowGone(lesson));
    }

    // A layout anchor of the level scene.
    TutorialSequence* sequence = m.addSequence(R"({ { class = "InfoLesson", data = {
        level = "lv0_lua", slot = "score", isCell = 0, target = { 5, 5 },
        maskFile = "tutorial_sprites", maskTable = "s_mask_round" } } })", "slot_lua");
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    ASSERT_NE(infoLessonOf(sequence).getWindow(), nullptr);
    EXPECT_EQ(infoLessonOf(sequence).getWindow()->getTarget(), m.f.level().getLayoutPlacement("score").position);
}

// A level already won ends the lesson at its start with the interface on;
// a lesson of another level waits; a lesson shown once is not shown again
// by a second start of its level.
TEST(InfoTutorialLessonTest, ItShowsOnceOnItsOwnLevelAndNotOnAWonOne)
{
    LessonLevel m;
    m.play(ZKTest::kRedPair);
    TutorialSequence* other = m.addSequence(R"({ { class = "InfoLesson", data = { level = "lv1_lua" } } })",
                                            "other_lua");
    TutorialSequence* shown = m.addSequence(R"({ { class = "InfoLesson", data = { level = "lv0_lua" } } })",
                                            "shown_lua");
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    EXPECT_EQ(infoLessonOf(other).getState(), TutorialLesson::Waiting);
    TutorialWindow* first = infoLessonOf(shown).getWindow();
    ASSERT_NE(first, nullptr);
    // A second start of the level while the window is up keeps that window.
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    ASSERT_EQ(infoLessonOf(shown).getWindow(), first);
    m.pressClose(*first);
    ASSERT_TRUE(m.windowGone(infoLessonOf(shown)));

    m.mode->getCurrentLevel()->setPassed(100);
    m.f.level().setInterfaceEnabled(false);
    TutorialSequence* won = m.addSequence(R"({ { class = "InfoLesson", data = { level = "lv0_lua" } } })",
                                          "won_lua");
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    EXPECT_EQ(infoLessonOf(won).getState(), TutorialLesson::Done);
    EXPECT_EQ(infoLessonOf(won).getWindow(), nullptr);
    EXPECT_TRUE(m.interfaceEnabled());
    // While waiting, its own level's end ends it.
    LessonLevel::post<LevelFinishedEvent>("lv1_lua");
    EXPECT_TRUE(other->isFinished());
}

// Becoming current on its own level shows it at once (without touching
// the interface); the next lesson of another level waits.
TEST(InfoTutorialLessonTest, ALessonStartedOnItsLevelShowsAtOnce)
{
    LessonLevel m;
    m.play(ZKTest::kRedPair);
    TutorialSequence* sequence = m.addSequence(R"({
        { class = "InfoLesson", data = { level = "lv0_lua" } },
        { class = "InfoLesson", data = { level = "lv0_lua", text = "SECOND" } },
        { class = "InfoLesson", data = { level = "lv2_lua" } } })");
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    ASSERT_NE(infoLessonOf(sequence).getWindow(), nullptr);
    m.pressClose(*infoLessonOf(sequence).getWindow());
    ASSERT_TRUE(m.windowGone(infoLessonOf(sequence)));
    ASSERT_EQ(sequence->getIndex(), 1);
    EXPECT_EQ(infoLessonOf(sequence, 1).getState(), TutorialLesson::Shown);
    ASSERT_NE(infoLessonOf(sequence, 1).getWindow(), nullptr);
    EXPECT_FALSE(TutorialManager::getInstance()->isClickAllowed(1, 5));
    m.pressClose(*infoLessonOf(sequence, 1).getWindow());
    ASSERT_TRUE(m.windowGone(infoLessonOf(sequence, 1)));
    EXPECT_EQ(infoLessonOf(sequence, 2).getState(), TutorialLesson::Waiting);
    EXPECT_EQ(infoLessonOf(sequence, 2).getWindow(), nullptr);
}

} // namespace
