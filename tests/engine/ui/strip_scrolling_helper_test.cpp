/*
 * Drives a strip list frame by frame through a hand-moved pointer and wheel messages, and checks
 * where the list, its throw and its scroll bar end up. Scenes are built in code, the list hangs in
 * the UI manager, and the tests reach the strip helper and its bar through the list. Positions
 * along the list run from 0 down to the negative minimum scroll, while scroll offsets are given as
 * positive numbers. Most gestures need several frames in order, since a press, a drag and a
 * release are each recognised from one frame to the next. The last test builds faulty bars and
 * expects the process to exit.
 */
#include "animationeditor/scene_node_animation.h"
#include "matrix3.h"
#include "scene_list_fixture.h"
#include "support/fatal_answer.h"
#include "ui/strip_scrolling_helper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using AE::ISceneNode;
using ZK::StripScrollBar;
using ZK::StripScrollingHelper;
using ZK::UISceneList;
using ZK::Vector2;

// Builds the six-row list used by nearly all the tests, with or without a scroll bar. The minimum
// scroll is the mask height less the content, 100 - 350 = -250.
class StripScrollingHelperTest : public ZKTest::SceneListFixture
{
protected:
    // Six rows of 200 x 50, padding 10, indent 5 in a 200 x 100 mask:
    // content 350, minimum scroll -250.
    UISceneList* sixRows(const std::vector<std::string>& markers = {"#padding:10/10", "#indent:5", "#outside:20"},
                         ISceneNode* scene = nullptr)
    {
        // A given scene brings its own list markers and `markers` is then ignored, so tests with a
        // bar pass their markers to sceneWithBar.
        UISceneList* list = makeList(scene != nullptr ? scene : listScene(200, 100, markers));
        for (int i = 0; i < 6; ++i)
            addRow(list, std::string(1, static_cast<char>('a' + i)));
        return list;
    }
    // The cast is unchecked and holds only for lists of type kStrip, which makeList uses by
    // default.
    StripScrollingHelper* strip(UISceneList* list) { return static_cast<StripScrollingHelper*>(list->getHelper()); }

    // Only the frame and the position differ between keys, so an animation built from them is pure
    // movement.
    static void key(ISceneNode* node, int frame, float x, float y)
    {
        node->addKeyFrame(frame, Vector2(x, y), 0.0f, 0.0f, 1.0f, 1.0f, ZK::Color::fromValue(0xFFFFFFFFu), Vector2(),
                          Matrix3());
    }
    // A scene whose "#scroll_bar" at (210, 0) has key frames at `barFrames`,
    // a 20 x 20 "#thumb" moving from (0, thumbFrom) to (0, thumbTo) over its
    // frames 0 and 100, "#beginPos" at the bar's origin, and (with `thumbs`)
    // a "#thumbs" marker driving the thumb.
    ISceneNode* sceneWithBar(const std::vector<int>& barFrames, float thumbFrom, float thumbTo, bool thumbs,
                             const std::vector<std::string>& listMarkers)
    {
        ISceneNode* scene = listScene(200, 100, listMarkers);
        ISceneNode* bar = group(scene, "#scroll_bar", 210, 0);
        // The bar itself stays at (210, 0); only the frame numbers matter, as they set the begin
        // time and the length. Frames 0, 10, 90 and 100 give a begin time of 10/24 s and a length
        // of 100/24 s.
        for (int frame : barFrames)
            key(bar, frame, 210, 0);
        AE::SpriteSceneNode* thumb = box(bar, "#thumb", 0, 0, 20, 20);
        key(thumb, 0, 0, thumbFrom);
        key(thumb, 100, 0, thumbTo);
        stateMarkers(thumb);
        group(bar, "#beginPos");
        // Without this marker, building a list on the scene is fatal, which the death test relies
        // on.
        if (thumbs)
            marker(bar, "#thumbs")->addTrack(thumb, 0, 100, false, false);
        scene->update(0.0f);
        return scene;
    }
};

// Follows one throw from the drag to its stop. Each gliding frame moves the list by speed times
// frame time and then damps the speed by the factor 1 - 4.33 / 60, about 0.928.
TEST_F(StripScrollingHelperTest, AThrowKeepsMovingAndStopsBelowSixtyPixelsPerSecond)
{
    UISceneList* list = sixRows();
    list->getHelper()->setScrollOffset(40);
    // Pressed beside the buttons (which cover the left half): a drag at once.
    frame(list, Vector2(150, 90), true);
    frame(list, Vector2(150, 90), true);
    ASSERT_TRUE(list->getHelper()->isScrolling());
    frame(list, Vector2(150, 80), true);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -50.0f);
    // The last drag frame moved 10 pixels in 1/60 s.
    frame(list, Vector2(150, 70), false);
    EXPECT_FALSE(list->getHelper()->isScrolling());
    // 10 pixels in 1/60 s is 600 pixels per second, of which 468 (0.78) become the throw. The
    // release frame already damps this once, to about 434.
    EXPECT_NEAR(strip(list)->getVelocity().y, 468.0f * (1.0f - 4.33f * kFrame), 0.01f);
    EXPECT_EQ(strip(list)->getVelocity().x, 0.0f);
    // The step uses the speed before damping: 468 / 60 = 7.8 pixels, from -50 to -57.8.
    EXPECT_NEAR(list->getListPositionAlong(), -50.0f - 468.0f * kFrame, 0.01f);

    float last = list->getListPositionAlong();
    float lastSpeed = strip(list)->getVelocity().y;
    int frames = 0;
    // The limit of 200 frames ends the loop even if the inertia never does; the throw needs fewer
    // than 30.
    while (strip(list)->hasInertia() && frames < 200) {
        frame(list, Vector2(150, 70), false);
        EXPECT_LT(list->getListPositionAlong(), last) << "the list goes on in the pointer's direction";
        last = list->getListPositionAlong();
        // The speed reads zero once the throw is over, so zeros are skipped and the last moving
        // speed is kept.
        if (strip(list)->getVelocity().y != 0.0f)
            lastSpeed = strip(list)->getVelocity().y;
        ++frames;
    }
    EXPECT_FALSE(strip(list)->hasInertia());
    EXPECT_GE(lastSpeed, 60.0f);
    // One more damping step would have gone below 60, so the throw stopped neither early nor late:
    // about 61.9 is still kept, and the next value would be 57.5.
    EXPECT_LT(lastSpeed * (1.0f - 4.33f * kFrame), 60.0f);
    // The glide ends near -145, so it was the speed limit that stopped it and not the end of the
    // list.
    EXPECT_GT(last, -250.0f);
    frame(list, Vector2(150, 70), false);
    EXPECT_EQ(list->getListPositionAlong(), last);
}

TEST_F(StripScrollingHelperTest, ASidewaysTwitchDoesNotStopAThrow)
{
    // Without outside the list stands exactly at 0 across its axis; a throw
    // whose last frame also moved 2 pixels sideways glides on all the same.
    UISceneList* list = sixRows({"#padding:10/10", "#indent:5"});
    list->getHelper()->setScrollOffset(40);
    frame(list, Vector2(150, 90), true);
    frame(list, Vector2(150, 90), true);
    frame(list, Vector2(150, 80), true);
    frame(list, Vector2(152, 70), false);
    // The pointer went 2 pixels to the right, and the velocity has the opposite sign to the
    // pointer's movement.
    EXPECT_LT(strip(list)->getVelocity().x, 0.0f);
    for (int i = 0; i < 5; ++i)
        frame(list, Vector2(152, 70), false);
    EXPECT_TRUE(strip(list)->hasInertia());
    // The release frame alone reaches only -57.8, so passing -60 proves that the glide went on
    // afterwards.
    EXPECT_LT(list->getListPositionAlong(), -60.0f);
    EXPECT_EQ(list->getListPosition().x, 0.0f);
}

TEST_F(StripScrollingHelperTest, AThrowPastTheEndStopsThereAndSpringsBack)
{
    UISceneList* list = sixRows();
    // The drag of 30 pixels takes the list from -240 to -270, the furthest that an outside of 20
    // allows. The release then throws it on towards the same end, and 60 frames leave time for the
    // way back to -250.
    list->getHelper()->setScrollOffset(240);
    frame(list, Vector2(150, 90), true);
    frame(list, Vector2(150, 90), true);
    frame(list, Vector2(150, 60), true);
    frame(list, Vector2(150, 30), false);
    for (int i = 0; i < 60; ++i)
        frame(list, Vector2(150, 30), false);
    EXPECT_FALSE(strip(list)->hasInertia());
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -250.0f);
}

TEST_F(StripScrollingHelperTest, TheWheelStepsTwentyFourPixelsWithinTheBounds)
{
    UISceneList* list = sixRows();
    // The wheel is heard only with the pointer over the mask or the bar, so the pointer is placed
    // first.
    controller->set(Vector2(150, 50), false);
    // Message 8 steps towards the end and 7 towards the start.
    list->processMessage(8);
    EXPECT_EQ(list->getListPositionAlong(), -24.0f);
    list->processMessage(7);
    EXPECT_EQ(list->getListPositionAlong(), 0.0f) << "up goes towards the start";
    list->processMessage(7);
    EXPECT_EQ(list->getListPositionAlong(), 20.0f) << "at most outside past the start";
    list->getHelper()->setScrollOffset(240);
    list->processMessage(8);
    EXPECT_EQ(list->getListPositionAlong(), -264.0f);
    list->processMessage(8);
    // A full step from -264 would give -288; the limit is the minimum scroll less the outside,
    // -250 - 20 = -270.
    EXPECT_EQ(list->getListPositionAlong(), -270.0f);
    EXPECT_EQ(list->getListPosition().x, 0.0f);

    // A wheel step stops a running correction.
    frame(list, Vector2(150, 50), false);
    // At -270 the list stands 20 past its end, so one frame with the pointer released is enough to
    // start the correction.
    EXPECT_GT(list->getCorrectionTimer(), 0.0f);
    list->processMessage(7);
    EXPECT_EQ(list->getCorrectionTimer(), 0.0f);

    // Without the wheel flag nothing moves.
    list->setScrollingFlags(UISceneList::kPointerDrags);
    const float before = list->getListPositionAlong();
    list->processMessage(7);
    EXPECT_EQ(list->getListPositionAlong(), before);
}

TEST_F(StripScrollingHelperTest, TheControllersWheelMessagesReachTheListOnTop)
{
    UISceneList* list = sixRows();
    // The input controller of the game; without an input manager its pointer
    // stays at (0, 0), on the mask's corner.
    auto* routing = new ZK::UIPCController(manager.get());
    // From here on frame() must not be called, as it would use the replaced controller.
    manager->setController(routing);
    controller = nullptr; // deleted with the replaced controller
    routing->dispatch(ZK::UIPCController::kWheelDown);
    EXPECT_EQ(list->getListPositionAlong(), -24.0f);
    routing->dispatch(ZK::UIPCController::kWheelUp);
    EXPECT_EQ(list->getListPositionAlong(), 0.0f);

    // Under a shown modal tree the list hears nothing.
    auto* dialog = new ZK::UIWidget("dialog", nullptr);
    manager->addTopLevelWidget(dialog);
    routing->dispatch(ZK::UIPCController::kWheelDown);
    EXPECT_EQ(list->getListPositionAlong(), 0.0f);
}

TEST_F(StripScrollingHelperTest, ScrollOffsetStaysBetweenTheMinimumScrollAndZero)
{
    UISceneList* list = sixRows();
    // Pairs of offset and expected position: the sign flips, and offsets outside 0 to 250 are
    // clamped, so 1000 gives -250 and -10 gives 0.
    const std::pair<float, float> cases[] = {{40, -40}, {-10, 0}, {250, -250}, {1000, -250}, {0, 0}};
    for (const auto& [offset, position] : cases) {
        list->getHelper()->setScrollOffset(offset);
        EXPECT_EQ(list->getListPosition(), Vector2(0, position)) << offset;
    }
}

TEST_F(StripScrollingHelperTest, WithOutsideZeroAndFourKeyFramesTheThumbsStayInTheMiddleSection)
{
    UISceneList* list = sixRows({"#padding:10/10", "#indent:5"},
                                sceneWithBar({0, 10, 90, 100}, 0, 80, true, {"#padding:10/10", "#indent:5"}));
    StripScrollBar* bar = strip(list)->getScrollBar();
    ASSERT_NE(bar, nullptr);
    const float frameTime = 1.0f / 24.0f;
    EXPECT_FLOAT_EQ(bar->getBeginTime(), 10 * frameTime);
    EXPECT_FLOAT_EQ(bar->getLength(), 100 * frameTime);
    EXPECT_EQ(bar->getThumbTravel(), 80.0f);
    ISceneNode* thumb = bar->getThumb();
    for (float offset : {0.0f, 60.0f, 125.0f, 250.0f}) {
        list->getHelper()->setScrollOffset(offset);
        frame(list, Vector2(150, 50), false);
        const float t = thumb->getAnimation()->getTime();
        EXPECT_GE(t, bar->getBeginTime() - 1e-5f) << offset;
        EXPECT_LE(t, bar->getLength() - bar->getBeginTime() + 1e-5f) << offset;
        // The 80 here is the number of frames in the middle section, from 10 to 90, and not the
        // thumb's travel of 80 pixels. Offset 125 of 250 gives frame 10 + 40 = 50.
        EXPECT_NEAR(t, bar->getBeginTime() + offset / 250.0f * 80 * frameTime, 1e-4f) << offset;
    }
}

TEST_F(StripScrollingHelperTest, ProgressSectionsMapToTheirTimes)
{
    UISceneList* list = sixRows({}, sceneWithBar({0, 10, 90, 100}, 0, 80, true, {"#outside:20"}));
    StripScrollBar* bar = strip(list)->getScrollBar();
    const float b = bar->getBeginTime();
    const float l = bar->getLength();
    ISceneNode* thumb = bar->getThumb();
    // Section 0 runs backwards from the begin time to 0, so progress 0.25 gives frame 7.5. Section
    // 1 covers frames 10 to 90, and section 2 goes on from 90 to 100, where 0.25 gives 92.5.
    bar->setProgress(0.25f, 0);
    EXPECT_FLOAT_EQ(thumb->getAnimation()->getTime(), 0.75f * b);
    bar->setProgress(0.5f, 1);
    EXPECT_FLOAT_EQ(thumb->getAnimation()->getTime(), b + 0.5f * (l - 2 * b));
    bar->setProgress(0.25f, 2);
    EXPECT_FLOAT_EQ(thumb->getAnimation()->getTime(), l - 0.75f * b);
    // Pulled 10 past the start: half of the first section.
    list->setListNodePosition(Vector2(0, 10));
    // A zero-time update is enough to carry the new position over to the bar: 10 of the 20 outside
    // pixels is progress 0.5, frame 5.
    list->getHelper()->update(0.0f);
    EXPECT_FLOAT_EQ(thumb->getAnimation()->getTime(), 0.5f * b);
}

TEST_F(StripScrollingHelperTest, DraggingTheThumbMovesTheList)
{
    UISceneList* list = sixRows({}, sceneWithBar({0, 100}, 0, 80, true, {"#padding:10/10", "#indent:5"}));
    StripScrollBar* bar = strip(list)->getScrollBar();
    ASSERT_EQ(bar->getBeginTime(), 0.0f);
    // The thumb covers x 210 to 230 and y 0 to 20. The pointer first hovers and then presses,
    // which takes the bar through kSelect to kPressed.
    frame(list, Vector2(215, 5), false);
    EXPECT_EQ(bar->getState(), StripScrollBar::kSelect);
    EXPECT_TRUE(bar->getThumb()->findMarker("regular>select")->isPlaying());
    frame(list, Vector2(215, 5), true);
    EXPECT_EQ(bar->getState(), StripScrollBar::kPressed);
    EXPECT_TRUE(list->getHelper()->isScrolling());
    frame(list, Vector2(215, 45), true);
    // The pointer counts from y 0, where "#beginPos" stands, and not from where the thumb was
    // gripped: 45 / 80 of 250 is 140.625, although the pointer moved only 40.
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -250.0f * 45.0f / 80.0f);
    // The held thumb keeps following a pointer that has left it, and the list is clamped at both
    // ends.
    frame(list, Vector2(215, 500), true);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -250.0f);
    frame(list, Vector2(215, -50), true);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), 0.0f);
    frame(list, Vector2(400, -50), false);
    EXPECT_EQ(bar->getState(), StripScrollBar::kRegular);
    EXPECT_FALSE(list->getHelper()->isScrolling());
}

// Disabled (its dialog closing), the list lets go of a held thumb: the
// pointer still held after it is enabled again moves nothing.
TEST_F(StripScrollingHelperTest, ADisabledListLetsGoOfItsThumb)
{
    UISceneList* list = sixRows({}, sceneWithBar({0, 100}, 0, 80, true, {"#padding:10/10", "#indent:5"}));
    StripScrollBar* bar = strip(list)->getScrollBar();
    frame(list, Vector2(215, 5), false);
    frame(list, Vector2(215, 5), true);
    ASSERT_EQ(bar->getState(), StripScrollBar::kPressed);
    list->setEnabled(false);
    frame(list, Vector2(215, 45), true);
    EXPECT_EQ(bar->getState(), StripScrollBar::kRegular);
    EXPECT_FALSE(list->getHelper()->isScrolling());
    list->setEnabled(true);
    // A thumb still held would have put the list at -250 * 60 / 80 = -187.5.
    frame(list, Vector2(215, 60), true);
    EXPECT_EQ(list->getListPositionAlong(), 0.0f);
}

TEST_F(StripScrollingHelperTest, AThumbThatCannotTravelLeavesTheListWhereItIs)
{
    // Both keys of the thumb are at y 10, so its travel is 0 and a pointer position has no share
    // of it to turn into a scroll position.
    UISceneList* list = sixRows({}, sceneWithBar({0, 100}, 10, 10, true, {"#padding:10/10", "#indent:5"}));
    StripScrollBar* bar = strip(list)->getScrollBar();
    EXPECT_EQ(bar->getThumbTravel(), 0.0f);
    // -100 lies away from both ends, so a jump to either would show.
    list->getHelper()->setScrollOffset(100);
    frame(list, Vector2(215, 15), false);
    frame(list, Vector2(215, 15), true);
    ASSERT_EQ(bar->getState(), StripScrollBar::kPressed);
    for (float y : {20.0f, 60.0f, -30.0f}) {
        frame(list, Vector2(215, y), true);
        EXPECT_EQ(list->getListPosition(), Vector2(0, -100)) << y;
    }
}

TEST_F(StripScrollingHelperTest, TheWheelOverTheBarOrTheMaskOnly)
{
    UISceneList* list = sixRows({}, sceneWithBar({0, 100}, 0, 80, true, {"#padding:10/10", "#indent:5"}));
    // x 500 is right of both the mask, which ends at 200, and the bar, whose thumb ends at 230.
    controller->set(Vector2(500, 50), false);
    list->processMessage(8);
    EXPECT_EQ(list->getListPositionAlong(), 0.0f);
    controller->set(Vector2(215, 5), false);
    list->processMessage(8);
    EXPECT_EQ(list->getListPositionAlong(), -24.0f);
}

TEST_F(StripScrollingHelperTest, ABookHidesTheScrollBarAndAStripThePageBar)
{
    ISceneNode* scene = sceneWithBar({0, 100}, 0, 80, true, {});
    group(scene, "#page_bar");
    auto* strip = new UISceneList("s", scene, UISceneList::kStrip, true, nullptr);
    EXPECT_FALSE(scene->findChild("#page_bar")->isVisible());
    EXPECT_TRUE(scene->findChild("#scroll_bar")->isVisible());
    // This list was never handed to the manager, so the test deletes it itself.
    delete strip;
}

using StripScrollingHelperDeathTest = StripScrollingHelperTest;

// EXPECT_EXIT runs each block in a child process, so the fatal answer set there and the exit do
// not touch the other tests. One and five key frames are rejected by their count, while the last
// case has three and still ends at the message about "#thumb". GoogleTest runs suites whose names
// end in DeathTest first.
TEST_F(StripScrollingHelperDeathTest, ScrollBarsNeedTwoToFourKeyFramesAThumbsMarkerAndAThumb)
{
    for (const std::vector<int>& frames : {std::vector<int>{0}, std::vector<int>{0, 10, 20, 30, 40}}) {
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                UISceneList list("l", sceneWithBar(frames, 0, 80, true, {}), 0, true, nullptr);
            },
            testing::ExitedWithCode(255), "Progress bar must be contains 2 or 4 key frames!");
    }
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            UISceneList list("l", sceneWithBar({0, 100}, 0, 80, false, {}), 0, true, nullptr);
        },
        testing::ExitedWithCode(255), "Progress bar does not contain any thumbs!");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ISceneNode* scene = sceneWithBar({0, 50, 100}, 0, 80, true, {});
            // The marker keeps driving a node that is not called "#thumb".
            scene->findChild("#thumb")->setName("knob");
            UISceneList list("l", scene, 0, true, nullptr);
        },
        testing::ExitedWithCode(255), "Progress bar does not contain #thumb!");
}

} // namespace
