/*
 * Drives a dialog frame by frame through its four states, hidden, showing, shown and hiding, and
 * checks what callers, buttons and listeners see in them. show() and hide() change the state or
 * are ignored at the call itself, while the steps to shown and hidden come as frames run and the
 * "show" and "hide" markers play out. Clicks go through the fixture's mouse helpers to the
 * buttons, whose handlers count the click, set the result and start the close. Most tests share
 * one dialog and one recording listener, whose log gives the order of the reports; the others
 * build their own layout to vary the scene or its markers.
 */
#include "dialogs/dialog_window.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "game_state_manager.h"
#include "support/dialog_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::DialogFixture;
using ZKTest::TestDialog;
using WindowLog = std::vector<std::string>;

// One dialog with an OK and a Cancel button, recorded by one listener. Members are destroyed in
// reverse order, so the dialog goes before the fixture that holds the managers it was registered
// with; keep `f` declared first.
class DialogWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout has to be added before the dialog is built, because the dialog is given no
        // more than the script's name.
        f.addStandardDialog("ok_dialog_ui");
        dialog = std::make_unique<TestDialog>("ok_dialog_ui");
        dialog->addListener(&listener);
        // The listener writes names, not pointers, so the dialog is entered here as "ok" and its
        // reports read "shown:ok" and "hidden:ok".
        listener.names = {{dialog.get(), "ok"}};
    }

    // Runs frames until the dialog is in `state` and returns whether it got there, so a caller has
    // to assert the result or a dialog that is stuck goes unnoticed.
    bool untilState(int state)
    {
        return f.framesUntil([&] { return dialog->getState() == state; });
    }
    // Opens exclusively and waits for the end of "show". A failed ASSERT leaves just this helper:
    // the test is marked as failed, but its body carries on after the call.
    void open()
    {
        dialog->show(true);
        ASSERT_TRUE(untilState(DialogWindow::kShown));
    }

    DialogFixture f;
    std::unique_ptr<TestDialog> dialog;
    ZKTest::RecordingDialogListener listener;
};

TEST_F(DialogWindowTest, OpensTakesAClickAndClosesWithItsResult)
{
    EXPECT_EQ(dialog->getState(), DialogWindow::kHidden);
    ASSERT_NE(dialog->getRoot(), nullptr);
    ASSERT_NE(dialog->getWidget(), nullptr);
    EXPECT_FALSE(dialog->getWidget()->isShown()) << "a new dialog is hidden";
    dialog->show(true);
    EXPECT_EQ(dialog->getState(), DialogWindow::kShowing) << "nothing on screen: an exclusive dialog opens at once";
    EXPECT_TRUE(dialog->getWidget()->isShown()) << "visible from the start of \"show\"";
    ASSERT_TRUE(untilState(DialogWindow::kShown));
    EXPECT_EQ(listener.log, (WindowLog{"shown:ok"}));
    EXPECT_TRUE(dialog->isTopWindow());

    // A click is delivered within the call, so its effects are checked without running a frame.
    // Cancel sets the result to 1 and OK sets it to 0.
    f.click(DialogFixture::kCancel);
    EXPECT_EQ(dialog->clicks, 1);
    EXPECT_EQ(dialog->getResult(), 1);
    EXPECT_EQ(dialog->getState(), DialogWindow::kHiding);
    EXPECT_TRUE(dialog->getWidget()->isShown()) << "visible to the end of \"hide\"";
    ASSERT_TRUE(untilState(DialogWindow::kHidden));
    EXPECT_EQ(listener.log, (WindowLog{"shown:ok", "hidden:ok"}));
    EXPECT_FALSE(dialog->getWidget()->isShown());
    EXPECT_FALSE(f.dialogs().hasShownWindows());
    EXPECT_FALSE(dialog->isTopWindow());

    // The result keeps its value until a handler sets it again.
    open();
    EXPECT_EQ(dialog->getResult(), 1) << "reopening leaves the result alone";
    f.click(DialogFixture::kOk);
    // The result was still 1 from the first opening, so 0 here can only come from the OK handler.
    EXPECT_EQ(dialog->getResult(), 0);
    ASSERT_TRUE(untilState(DialogWindow::kHidden));
    EXPECT_EQ(dialog->getResult(), 0);
}

TEST_F(DialogWindowTest, AClickWhileShowingOrHidingDoesNothing)
{
    dialog->show(false);
    // The clicks are spread over three frames of the opening, so that a button enabled partway
    // through "show" would be caught.
    for (int i = 0; i < 3; ++i) {
        f.click(DialogFixture::kOk);
        f.frames();
    }
    EXPECT_EQ(dialog->clicks, 0) << "buttons are off while the dialog opens";
    ASSERT_TRUE(untilState(DialogWindow::kShown));
    f.click(DialogFixture::kOk);
    ASSERT_EQ(dialog->clicks, 1);
    ASSERT_EQ(dialog->getState(), DialogWindow::kHiding);
    f.frames();
    f.click(DialogFixture::kCancel);
    EXPECT_EQ(dialog->clicks, 1) << "buttons are off while the dialog closes";
    // Cancel would have set 1, so the 0 left by OK shows that the second click never reached a
    // handler.
    EXPECT_EQ(dialog->getResult(), 0);
    ASSERT_TRUE(untilState(DialogWindow::kHidden));
    EXPECT_EQ(listener.log, (WindowLog{"shown:ok", "hidden:ok"}));
}

TEST_F(DialogWindowTest, AButtonHoldingTheCaptureLosesItWhenTheDialogCloses)
{
    open();
    ZK::UIWidget* ok = dialog->getWidget()->findChild("btnOk");
    ASSERT_NE(ok, nullptr);
    f.press(DialogFixture::kOk);
    ASSERT_EQ(f.ui().getCapture(), ok) << "the press took the capture";

    // No frame runs between hide() and the checks: the capture is dropped and the button disabled
    // inside the call, not when "hide" ends.
    dialog->hide();
    EXPECT_EQ(f.ui().getCapture(), nullptr);
    EXPECT_FALSE(ok->isEnabled());
    f.release(DialogFixture::kOk);
    EXPECT_EQ(dialog->clicks, 0) << "the release of a held button of a closing dialog is no click";
}

// Every opening shows each button's look with the dialog (the scene widget
// below the button, cleared when the dialog closed), while the buttons stay
// off until the dialog is shown: at the first opening and at each after it.
TEST_F(DialogWindowTest, EachOpeningShowsTheButtonsLooksWithTheDialog)
{
    // The first opening starts from a fresh scene, while the second and third start from looks
    // cleared to 0 by the close before. A show() that did not restore them would pass the first
    // round and fail the second.
    for (const char* opening : {"first", "second", "third"}) {
        SCOPED_TRACE(std::string(opening) + " opening");
        dialog->show(true);
        ASSERT_EQ(dialog->getState(), DialogWindow::kShowing);
        for (const char* button : {"btnOk", "btnCancel"}) {
            ZK::UIWidget* look = dialog->getWidget()->findChild(std::string(button) + "Look");
            ASSERT_NE(look, nullptr) << button;
            // The scale runs opposite to the method's name: 1 is opaque and 0 is clear.
            EXPECT_EQ(look->getTransparency(), 1.0f) << button << "'s look opaque under the dialog's fade";
            EXPECT_FALSE(dialog->getWidget()->findChild(button)->isEnabled()) << button;
        }
        ASSERT_TRUE(untilState(DialogWindow::kShown));
        EXPECT_TRUE(dialog->getWidget()->findChild("btnOk")->isEnabled());
        dialog->hide();
        ASSERT_TRUE(untilState(DialogWindow::kHidden));
        EXPECT_EQ(dialog->getWidget()->findChild("btnOkLook")->getTransparency(), 0.0f) << "cleared as it closed";
    }
}

// "show" runs a still scene frame after its fade-in, as every shipped one
// does: a quick click (pressed and let go between two frames) made while
// the dialog is drawn opaque to the eye (250 of 255 or more) is taken,
// though "show" has not yet run out; the listeners hear of the opening once.
// (Its "show" runs two still scene frames here: a click's release is read
// a frame after its press, and both fall within them at the fixture's
// frames.)
TEST(DialogWindowOpeningTest, AQuickClickOnAFrameThatDrawsTheDialogOpaqueIsTaken)
{
    DialogFixture f;
    const ZKScene::DialogScene scene =
        DialogFixture::simpleScene({{"btnOk", "l-400t-500", "l-100t-700"}, {"btnCancel", "l-600t-500", "l-300t-700"}});
    std::string xml = ZKScene::dialogSceneXml(scene);
    const std::string oneStill = ZKScene::markerElement("show", {{ZKScene::kDialogGroup, 0, 9}});
    // Guards the replacement below. Were the marker text not found, find() would give npos and
    // replace() would throw instead of failing with a readable check.
    ASSERT_NE(xml.find(oneStill), std::string::npos);
    // Moves the end of "show" from scene frame 9 to 10, which adds the second still frame and
    // leaves the rest of the scene as written.
    xml.replace(xml.find(oneStill), oneStill.size(), ZKScene::markerElement("show", {{ZKScene::kDialogGroup, 0, 10}}));
    f.level().addFile("still_ui_scene_xml", "scenes/still_ui_scene_xml.xml", xml);
    f.level().addFile("still_ui", "ui/still_ui.lua", ZKScene::dialogLayoutLua("Dialog", "still_ui_scene_xml", scene));
    TestDialog dialog("still_ui");
    ZKTest::RecordingDialogListener listener;
    dialog.addListener(&listener);
    listener.names = {{&dialog, "ok"}};
    f.useInputManager();
    const AE::ISceneNode* group = dialog.getRoot()->findChild("#dialog");
    ASSERT_NE(group, nullptr);
    const AE::Marker* show = dialog.getRoot()->getMarker("show");
    ASSERT_NE(show, nullptr);
    // The same dialog is opened twice, so the log is cleared on each pass and the click count is
    // compared with its value just before the click.
    for (int opaqueFrame : {1, 2}) {
        SCOPED_TRACE("on opaque frame " + std::to_string(opaqueFrame));
        listener.log.clear();
        dialog.show(true);
        int opaque = 0;
        for (int i = 0; i < 100 && opaque < opaqueFrame; ++i) {
            f.frames();
            // Counts opaque frames in a row and starts again at 0 after a fainter one. Alphas of
            // 240, 251 and 253 give 0, 1 and 2, so a pass waiting for the second opaque frame
            // stops after the third of these. The limit of 100 frames keeps a dialog that never
            // turns opaque from hanging the test; the ASSERT below then fails.
            opaque = group->getEffectiveColor().getAlphaByte() >= 250 ? opaque + 1 : 0;
        }
        ASSERT_EQ(opaque, opaqueFrame);
        // "show" ends at scene frame 10, at 24 frames a second about 0.417 s. Two more fixture
        // frames, one for the press and one for the release, must fit before that, or the click
        // would land on a dialog already shown and prove nothing about the opening.
        if (opaqueFrame == 1)
            ASSERT_LT(show->getElapsed() + 2.0f * DialogFixture::kFrame, 10.0f / 24.0f)
                << "the click's press and release are read before \"show\" ends";
        const int clicks = dialog.clicks;
        f.quickClick(DialogFixture::kOk);
        // The release is sampled in the next frame.
        f.frames();
        EXPECT_EQ(dialog.clicks, clicks + 1) << "the click on the opaque dialog was lost";
        EXPECT_EQ(dialog.getState(), DialogWindow::kHiding);
        ASSERT_TRUE(f.framesUntil([&] { return dialog.getState() == DialogWindow::kHidden; }));
        // The click was taken before "show" ran out, yet the opening is still reported, once and
        // ahead of the close.
        EXPECT_EQ(listener.log, (WindowLog{"shown:ok", "hidden:ok"}));
    }
}

TEST_F(DialogWindowTest, HideWhileShowingIsIgnored)
{
    dialog->show(false);
    f.frames(2);
    dialog->hide();
    EXPECT_EQ(dialog->getState(), DialogWindow::kShowing);
    ASSERT_TRUE(untilState(DialogWindow::kShown));
    // Long enough for a postponed hide() to show itself: the request made during "show" is
    // dropped, not kept for later.
    f.frames(40);
    EXPECT_EQ(dialog->getState(), DialogWindow::kShown) << "the dialog ends shown and stays";
    EXPECT_EQ(listener.log, (WindowLog{"shown:ok"}));
}

TEST_F(DialogWindowTest, ANonExclusiveShowWhileHidingGoesBackToShowingWithoutOnHidden)
{
    open();
    dialog->hide();
    f.frames(2);
    ASSERT_EQ(dialog->getState(), DialogWindow::kHiding);
    // The argument matters. An exclusive show of a closing dialog lets the close finish and be
    // reported before it reopens; a non-exclusive one turns it back at once.
    dialog->show(false);
    EXPECT_EQ(dialog->getState(), DialogWindow::kShowing);
    ASSERT_TRUE(untilState(DialogWindow::kShown));
    // Gives a late "hidden" from the abandoned close time to reach the log.
    f.frames(40);
    EXPECT_EQ(listener.log, (WindowLog{"shown:ok", "shown:ok"})) << "the interrupted close is never reported";
    EXPECT_TRUE(dialog->isTopWindow()) << "it stayed on screen";
    EXPECT_TRUE(dialog->getWidget()->isShown());
    f.click(DialogFixture::kOk);
    EXPECT_EQ(dialog->clicks, 1) << "and takes clicks again";
}

TEST_F(DialogWindowTest, ShowOnAShownOrShowingDialogChangesNothing)
{
    struct Case
    {
        bool waitUntilShown;
        bool exclusive;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.waitUntilShown) + std::to_string(c.exclusive));
        listener.log.clear();
        dialog->show(false);
        // Lets "show" advance, so that a restart by the second show() would be visible as a
        // smaller elapsed time.
        f.frames(2);
        if (c.waitUntilShown) {
            ASSERT_TRUE(untilState(DialogWindow::kShown));
        }
        const int state = dialog->getState();
        const float elapsed = dialog->getRoot()->getMarker("show")->getElapsed();
        dialog->show(c.exclusive);
        EXPECT_EQ(dialog->getState(), state);
        EXPECT_EQ(dialog->getRoot()->getMarker("show")->getElapsed(), elapsed) << "\"show\" not restarted";
        // An exclusive show must not queue the dialog behind itself, where it would wait for its
        // own close.
        EXPECT_EQ(f.dialogs().pendingDialog(), nullptr) << "nothing waits";
        EXPECT_EQ(f.dialogs().shownList().size(), 1u);
        ASSERT_TRUE(untilState(DialogWindow::kShown));
        EXPECT_EQ(listener.log, (WindowLog{"shown:ok"}));
        // Closes the dialog so that the next case starts from hidden again.
        dialog->hide();
        ASSERT_TRUE(untilState(DialogWindow::kHidden));
    }
}

TEST_F(DialogWindowTest, AListenerRemovingItselfInOnHiddenLeavesTheOthersCalledOnceEach)
{
    ZKTest::RecordingDialogListener first, leaving, last;
    for (auto* l : {&first, &leaving, &last}) {
        l->names = {{dialog.get(), "ok"}};
        dialog->addListener(l);
    }
    // Added a second time on purpose: the single pair of entries expected below shows that a
    // duplicate is not called twice.
    dialog->addListener(&leaving);
    // `leaving` stands between `first` and `last`, so its removal happens while the listeners are
    // being called. A walk that lost its place would skip `last` or call a listener twice.
    leaving.onHiddenHook = [&](DialogWindow* d) { d->removeListener(&leaving); };

    open();
    f.click(DialogFixture::kOk);
    ASSERT_TRUE(untilState(DialogWindow::kHidden));
    for (auto* l : {&listener, &first, &leaving, &last})
        EXPECT_EQ(l->log, (WindowLog{"shown:ok", "hidden:ok"}));

    open();
    f.click(DialogFixture::kOk);
    ASSERT_TRUE(untilState(DialogWindow::kHidden));
    EXPECT_EQ(leaving.log, (WindowLog{"shown:ok", "hidden:ok"})) << "gone after removing itself";
    // Two openings with two reports each, so `last` missed nothing in either round.
    EXPECT_EQ(last.log.size(), 4u);
}

TEST(DialogWindowContentTest, AMissingInitOnlyCostsTheRestingPose)
{
    DialogFixture f;
    f.addStandardDialog("no_init_ui", 8, false);
    TestDialog dialog("no_init_ui");
    ASSERT_NE(dialog.getRoot(), nullptr);
    dialog.show(true);
    ASSERT_TRUE(f.framesUntil([&] { return dialog.getState() == DialogWindow::kShown; }));
    f.click(DialogFixture::kOk);
    EXPECT_TRUE(f.framesUntil([&] { return dialog.getState() == DialogWindow::kHidden; }));
}

TEST(DialogWindowContentTest, ALayoutWithoutTheSceneOrMarkersNeverCrashes)
{
    // A layout whose root child is missing, and one whose scene lacks
    // "show" and "hide": such dialogs cannot open, but nothing fails.
    DialogFixture f;
    // The root widget has no children at all, so there is no "gui" node to find.
    f.level().addFile("bare_ui", "ui/bare.lua", "Dialog = { id = \"Dialog\", class = \"UIWidget\" }\n");
    // A scene with no objects: "gui" exists in the layout below, but its scene has nothing to
    // play.
    f.level().addFile("bare_scene_xml", "scenes/bare.xml", ZKTest::writeScene({}));
    f.level().addFile("markerless_ui", "ui/markerless.lua",
                      "Dialog = { id = \"Dialog\", class = \"UIWidget\", childs = {\n"
                      "  { id = \"gui\", class = \"UISceneNode\", scene = \"bare_scene_xml\" } } }\n");
    // No state is checked, as neither dialog can open. The test passes by getting through show(),
    // hide() and the frames around them, and through the destruction of a dialog that never
    // opened.
    for (const char* script : {"bare_ui", "markerless_ui"}) {
        SCOPED_TRACE(script);
        TestDialog dialog(script);
        dialog.show(true);
        f.frames(20);
        dialog.hide();
        f.frames(20);
    }
    // Runs one more frame after the last dialog has been destroyed, so the managers also update
    // without it.
    f.frames();
}

TEST_F(DialogWindowTest, AfterARotationTheButtonsStandAtTheirPortraitAnchors)
{
    open();
    f.states().setOrientation(1);
    // Changing the orientation is followed by an explicit layout pass, which reaches the dialog
    // through the manager, here exactly once.
    f.dialogs().updateLayout();
    EXPECT_EQ(dialog->layouts, 1);

    const AE::ISceneNode* place = dialog->getRoot()->findChild(ZKTest::dialogPlaceName("btnOk").c_str());
    ASSERT_NE(place, nullptr);
    // (100, 700) corresponds to an anchor such as "l-100t-700": 100 from the left and 700 from the
    // top.
    EXPECT_EQ(place->getPosition().x, 100.0f);
    EXPECT_EQ(place->getPosition().y, 700.0f);
    f.frames();
    f.click(DialogFixture::kOk);
    EXPECT_EQ(dialog->clicks, 0) << "nothing is left at the landscape place";
    f.click(DialogFixture::kCancelPortrait);
    EXPECT_EQ(dialog->clicks, 1);
    // The result 1 belongs to Cancel, so the click hit the right button at its new place and not
    // merely some button.
    EXPECT_EQ(dialog->getResult(), 1);
}

} // namespace
