// The info lesson on a real level: where it points (nowhere, a point, a
// cell, a layout anchor), the dimmer it chooses, the refused clicks, the
// close button and the orientation.
#include "game/tutorial/lesson_level.h"
#include "game/tutorial/ring_glow.h"
#include "render_data.h"
#include "sprite.h"
#include "support/drawn_boxes.h"
#include "tutorial/blackout.h"
#include "tutorial/info_tutorial_lesson.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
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
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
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

// The box round the vertices `first` up to `end` of render data.
ZKTest::DrawnBox verticesBox(const ZK::RenderData& data, unsigned first, unsigned end)
{
    ZKTest::DrawnBox box;
    box.left = box.top = 1e9f;
    box.right = box.bottom = -1e9f;
    for (unsigned i = first; i < end; ++i) {
        const float* p = data.vertexBuffer->getPosition(i);
        box.left = std::min(box.left, p[0]);
        box.right = std::max(box.right, p[0]);
        box.top = std::min(box.top, p[1]);
        box.bottom = std::max(box.bottom, p[1]);
    }
    return box;
}

std::string describe(const ZKTest::DrawnBox& b)
{
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ") - (" + std::to_string(b.right) + ", " +
           std::to_string(b.bottom) + ")";
}

// At the goals slot the lesson takes in what the goals panel draws, for one
// goal or two, in both orientations: the window points at its middle, the
// ring's picture is clear all round it (its round corners included), and the
// mask's hole (its stretched picture less the border the padding names)
// holds it. Here the panel draws its icons (its
// counts have no font); the shipped screen layout test sees the counts too.
TEST(InfoTutorialLessonTest, AtTheGoalsSlotTheRingAndTheHoleTakeInWhatThePanelDraws)
{
    struct Case
    {
        const char* name;
        const char* goals;
    } cases[] = {
        {"walls and tiles", "LevelGoals = { 1, 2 },\n"},
        {"walls", "LevelGoals = { 1 },\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LessonLevel m;
        ZK::PngImage picture;
        ASSERT_EQ(picture.load(ZKTest::kRingPictureImage, "default"), 0);
        TutorialSequence* sequence = m.addSequence(R"({ { class = "InfoLesson", data = {
            level = "lv0_lua", slot = "goals", arrowOffset = { 95, 20 }, hor = "180", ver = "180",
            maskFile = "tutorial_sprites", maskTable = "s_mask_2x2", padding = { 19, 19 } } } })");
        ASSERT_NO_FATAL_FAILURE(m.play(std::string(c.goals) + ZKTest::kRedPair));
        InfoTutorialLesson& lesson = infoLessonOf(sequence);
        TutorialWindow* window = lesson.getWindow();
        ASSERT_NE(window, nullptr);
        auto* mask = dynamic_cast<MaskBlackout*>(window->getBlackout());
        ASSERT_NE(mask, nullptr);
        for (int orientation : {1, 0}) {
            SCOPED_TRACE(orientation == 1 ? "upright" : "landscape");
            // The turn as the game makes it: the mode lays its panels out
            // before the lessons hear of it.
            m.f.manager().setOrientation(orientation);
            m.mode->layoutInterface(orientation);
            LessonLevel::post<GameEvent>(GameEvent::OrientationChanged);
            // The panel pops in.
            m.frames(30);
            ZKTest::DrawnBox drawn;
            bool any = false;
            for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(m.mode->getGoalsHelper()->getScene())) {
                drawn.left = any ? std::min(drawn.left, b.left) : b.left;
                drawn.top = any ? std::min(drawn.top, b.top) : b.top;
                drawn.right = any ? std::max(drawn.right, b.right) : b.right;
                drawn.bottom = any ? std::max(drawn.bottom, b.bottom) : b.bottom;
                any = true;
            }
            ASSERT_TRUE(any) << "the goals panel draws nothing";
            const ZK::Vector2 middle((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2);
            EXPECT_NEAR(window->getTarget().x, middle.x, 1.0f);
            EXPECT_NEAR(window->getTarget().y, middle.y, 1.0f);

            RingFrame* ring = window->getRenderer()->getRing();
            ASSERT_NE(ring, nullptr);
            const ZKTest::RingGlow glow = ZKTest::ringGlowOnOutline(*ring, picture, drawn);
            EXPECT_LE(glow.alpha, ZKTest::kRingClearAlpha)
                << ZKTest::describeGlow(glow) << ": the ring " << describe(verticesBox(*ring->getRenderData(), 0,
                                                                                      RingFrame::kVertexCount))
                << " glows over " << describe(drawn);

            // The picture is the grid's middle quad.
            ZKTest::DrawnBox hole = verticesBox(*mask->getRenderData(), 16, 20);
            const ZK::Vector2 size = mask->getMask()->getSize();
            const float bx = 19.0f * hole.width() / size.x, by = 19.0f * hole.height() / size.y;
            hole.left += bx;
            hole.right -= bx;
            hole.top += by;
            hole.bottom -= by;
            EXPECT_TRUE(hole.holds(drawn, 0.0f))
                << "the hole " << describe(hole) << " leaves out part of " << describe(drawn);
        }
        m.pressClose(*window);
        ASSERT_TRUE(m.windowGone(lesson));
    }
}

// A level already won ends the lesson at its start with the interface on;
// a lesson of another level waits; a lesson shown once is not shown again
// by a second start of its level.
TEST(InfoTutorialLessonTest, ItShowsOnceOnItsOwnLevelAndNotOnAWonOne)
{
    LessonLevel m;
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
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
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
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
