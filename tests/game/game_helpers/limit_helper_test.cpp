/*
 * Drives the move limit and the timer limit by hand inside a real level, where each helper owns a
 * panel with a counter and a preview that flies into it. An amount that is granted first waits as
 * pending: the preview plays, then flies (intro state 1), and on landing (state 2) the amount
 * joins the counter and the level is released. The tests step the helper with chosen times and
 * don't run the level's frames, so every expected value follows from the sum of those steps. A
 * listener logs the notices as strings, which lets a test compare both their content and their
 * order.
 */
#include "game_helpers/limit_helper.h"
#include "game_helpers/bonuses/bonus.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_window_manager.h"
#include "file_system.h"
#include "game/dialogs/purchase_window_fixture.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "lex_binder.h"
#include "support/fatal_answer.h"
#include "support/level_fixture.h"
#include "support/scene_writer.h"
#include "support/sdl_events.h"
#include "task_manager.h"
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::SceneObject;
using ZKTest::visibleParameters;

SceneObject textObject(const std::string& name, float x = 0.0f, float y = 0.0f)
{
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = "no_fnt";
    o.parameters = visibleParameters(x, y);
    // Equal parameters at frames 0 and 24 keep the object still, so a change of position seen in a
    // test comes from the helper and not from the scene.
    o.frames = {{0, o.parameters}, {24, o.parameters}};
    return o;
}

// Each marker plays one frame of "flash", or `frames` frames.
std::string markers(const std::vector<std::string>& names, int frames = 1)
{
    std::string text;
    // The play list refers to "flash", which is why both scenes below contain an object of that
    // name.
    for (const std::string& name : names)
        text += "<m name=\"" + name + "\"><playList name=\"flash\" from=\"0\" to=\"" + std::to_string(frames) +
                "\"/></m>";
    return text;
}

// The counter panel: the counter at "#widget_center" (300, 40).
std::string limitPanelScene(bool withText = true)
{
    std::vector<SceneObject> objects = {textObject("flash"), textObject("#title"), textObject("#widget_center", 300, 40),
                                        textObject("btnBuy")};
    // Without "#textNode" the panel has nowhere to show its count; the death test at the end
    // builds such a scene.
    if (withText)
        objects.push_back(textObject("#textNode"));
    return ZKTest::writeScene(objects, markers({"init", "showCounter", "normal", "warning"}));
}

// The preview: its "init" runs half a second (12 frames at 24 a second).
std::string previewScene(bool withInit = true)
{
    // 12 frames at 24 a second give the 0.5 s that the tests step through before the flight.
    // Without the marker there is nothing to wait for and the flight starts at once.
    return ZKTest::writeScene({textObject("flash"), textObject("#limit_icon"), textObject("#limit_title"),
                               textObject("#limit_text")},
                              withInit ? markers({"init"}, 12) : "");
}

// The scene is named by its resource id, so registering another file under "limit_panel_xml"
// changes the panel without touching this layout.
const char* const kLayout = "LimitHelper = { id = \"limits\", class = \"UIWidget\", childs = {\n"
                            "  { id = \"scene\", class = \"UISceneNode\", scene = \"limit_panel_xml\" } } }\n";

// Records what the helper tells, with the level's lock at each call.
struct Recorder : LimitHelperListener
{
    explicit Recorder(GameLevel* level) : level(level) {}
    // Only this notice carries the lock: an expected "ready" without " locked" proves that the
    // level was released before the listeners were told.
    void onLimitReady() override { calls.push_back(std::string("ready") + (level->isLocked() ? " locked" : "")); }
    void onLimitExhausted() override { calls.push_back("exhausted"); }
    void onLimitChanged(int oldValue, int newValue) override
    {
        calls.push_back("changed " + std::to_string(oldValue) + " " + std::to_string(newValue));
    }
    void onCountdownStarted() override { calls.push_back("countdown"); }
    GameLevel* level;
    std::vector<std::string> calls;
};

// A lesson that is shown from the start.
class ShownLesson : public TutorialLesson
{
public:
    using TutorialLesson::TutorialLesson;
    // Ignoring events leaves the lesson in whatever state the test sets, so blocking starts and
    // ends exactly where the test wants it.
    void onGameEvent(GameEvent&) override {}
};

class LimitHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The layout, panel and preview have to be registered before a test constructs a helper,
        // because the constructor takes only resource names.
        f.addFile("limit_helper_ui", "limit_helper.lua", kLayout);
        f.addFile("limit_panel_xml", "limit_panel.xml", limitPanelScene());
        f.addFile("limit_preview_xml", "limit_preview.xml", previewScene());
        // The window that sells more moves or time.
        ZKTest::addPurchaseContent(f);
        // An assertion that fails inside enterLevel() returns only from that function; this
        // wrapper stops SetUp as well.
        ASSERT_NO_FATAL_FAILURE(f.enterLevel());
        ASSERT_NE(field(), nullptr);
        // The bound of 600 rounds turns an appearance that never finishes into a failed assertion
        // instead of an endless loop.
        for (int i = 0; i < 600 && !field()->isAppearanceFinished(); ++i)
            f.frames();
        ASSERT_TRUE(field()->isAppearanceFinished());
        // Each test starts from an unlocked level, so a lock seen later was taken by the helper or
        // by the test itself.
        f.level().unlock();
        ASSERT_FALSE(f.level().isLocked());
    }

    GameField* field() { return f.level().getField(); }
    std::string text(AE::ISceneNode* scene, const char* name)
    {
        // The cast is unchecked: the name must belong to a Text object of the scene, as all
        // objects written above are.
        auto* node = static_cast<AE::TextSceneNode*>(scene->findChild(name));
        return std::string(node->getText().begin(), node->getText().end());
    }
    std::string counter(LimitHelper& helper) { return text(helper.getPanelScene(), "#textNode"); }
    // True when the panel's marker plays; it is stopped, so the next play
    // shows again.
    bool played(LimitHelper& helper, const char* name)
    {
        AE::Marker* marker = helper.getPanelScene()->getMarker(name);
        // The state is read before the stop, since stopping would wipe the answer. Calling this
        // and dropping the result is therefore a way to clear a marker before the step under test.
        const bool playing = marker->isPlaying();
        marker->stop(true);
        return playing;
    }
    // Runs the preview's half second and the 0.41 s flight.
    template <class Helper> void finishIntro(Helper& helper)
    {
        // The whole intro needs about 0.91 s, and 200 steps of 0.05 s allow 10 s, so an intro that
        // hangs ends in a failure. A helper already in state 2 isn't stepped at all.
        for (int i = 0; i < 200 && helper.getIntroState() != 2; ++i)
            helper.update(0.05f);
        ASSERT_EQ(helper.getIntroState(), 2);
    }
    // In the level's list (the level's frames are not run: the test steps
    // the helper), at the field's centre, the recorder listening (once).
    template <class Helper> void mount(Helper& helper)
    {
        f.level().addHelper(&helper);
        // The preview's flight starts here and ends at the counter's x of 300, which gives the
        // range checked halfway through it.
        helper.setPosition(ZK::Vector2(100, 200));
        // Added twice on purpose: if the second call registered the listener again, each entry in
        // the expected lists would appear twice.
        helper.addListener(&recorder);
        helper.addListener(&recorder);
    }

    ZKTest::LevelFixture f;
    Store store;
    // Declared after the fixture because its initialiser takes the level's address from it.
    Recorder recorder{&f.level()};
};

TEST_F(LimitHelperTest, RestartLocksTheLevelAndHoldsTheFieldUntilTheMovesHaveFlownIntoTheCounter)
{
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 20, 0.6f);
    mount(helper);
    EXPECT_FALSE(helper.getPreviewScene()->isVisible()) << "hidden until an intro";
    EXPECT_TRUE(played(helper, "init")) << "the panel plays init when made";

    helper.restart();
    // Three things are held during an intro: the level's lock, the field's tasks and the effects.
    // All three must be given back on landing, as checked below.
    EXPECT_TRUE(f.level().isLocked());
    EXPECT_FALSE(field()->getTaskManager()->isEnabled());
    EXPECT_FALSE(f.level().getRenderer()->getEffectList()->isEnabled());
    EXPECT_TRUE(helper.getPreviewScene()->isVisible());
    EXPECT_EQ(text(helper.getPreviewScene(), "#limit_text"), "20");
    EXPECT_FALSE(helper.isExhausted()) << "the pending moves count";

    // The preview's init runs 0.5 s; then the flight takes 0.41 s.
    for (int i = 0; i < 10; ++i)
        helper.update(0.05f);
    EXPECT_EQ(helper.getIntroState(), 1);
    helper.update(0.2f);
    const ZK::Vector2 halfway = helper.getPreviewScene()->getWorldPosition();
    EXPECT_GT(halfway.x, 100.0f);
    EXPECT_LT(halfway.x, 300.0f);
    EXPECT_TRUE(recorder.calls.empty());
    // 0.2 + 0.21 = 0.41 s completes the flight, and this same update has to land the moves and
    // release the level.
    helper.update(0.21f);
    EXPECT_EQ(helper.getIntroState(), 2);
    EXPECT_EQ(counter(helper), "20");
    EXPECT_EQ(helper.getMovesLeft(), 20);
    EXPECT_EQ(helper.getPendingMoves(), 0);
    EXPECT_FALSE(f.level().isLocked());
    EXPECT_TRUE(field()->getTaskManager()->isEnabled());
    EXPECT_TRUE(f.level().getRenderer()->getEffectList()->isEnabled());
    EXPECT_FALSE(helper.getPreviewScene()->isVisible());
    EXPECT_TRUE(played(helper, "showCounter"));
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"ready"})) << "unlocked before, each listener once";
}

// The boosters panel as the limit sees it: it only counts its switches.
class SwitchedPanel : public BonusPanel
{
public:
    // The order of the values matters: false when the intro starts, true when it ends, and no
    // repeats in between.
    void setEnabled(bool enabled) override { switches.push_back(enabled); }
    void refreshButtons() override {}
    std::vector<bool> switches;
};

TEST_F(LimitHelperTest, TheBoostersPanelIsOffWhileTheMovesFlyIn)
{
    SwitchedPanel panel;
    f.mode().helper = &panel;
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 20, 0.6f);
    mount(helper);
    helper.restart();
    EXPECT_EQ(panel.switches, std::vector<bool>({false}));
    finishIntro(helper);
    EXPECT_EQ(panel.switches, std::vector<bool>({false, true}));
    // The panel is a local that dies before the fixture does, so the mode must not keep its
    // address.
    f.mode().helper = nullptr;
}

TEST_F(LimitHelperTest, APreviewMissingOrWithoutInitStartsTheFlightAtOnce)
{
    for (bool withScene : {false, true}) {
        // The first pass points the preview at a file that doesn't exist, the second at a scene
        // without "init". Both must skip the half second of waiting.
        if (withScene)
            f.addFile("limit_preview_xml", "limit_preview_bare.xml", previewScene(false));
        else
            ZK::FileSystem::getInstance()->setFileLocation("limit_preview_xml", "/no_such_preview.xml", "default");

        MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 7, 0.6f);
        f.level().addHelper(&helper);
        helper.restart();
        EXPECT_EQ(helper.getIntroState(), 1) << withScene;
        // One step of exactly the flight time is enough, as no preview time comes before it.
        helper.update(0.41f);
        EXPECT_EQ(helper.getIntroState(), 2) << withScene;
        EXPECT_EQ(helper.getMovesLeft(), 7);
        EXPECT_FALSE(f.level().isLocked()) << withScene;
    }
}

TEST_F(LimitHelperTest, ConsumingCountsDownWithTheCounterAnimationAndTheLastMoveExhausts)
{
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 2, 0.6f);
    mount(helper);
    helper.restart();
    finishIntro(helper);
    recorder.calls.clear();

    // The number of moves drops at once, while the shown text changes only in update(). Code that
    // decides whether play goes on must therefore ask the helper and not read the counter.
    helper.consume();
    EXPECT_EQ(helper.getMovesLeft(), 1);
    EXPECT_EQ(counter(helper), "2") << "the counter follows in the next update";
    // A third of the 0.6 s run has passed, so f = 0.67 remains and the text is 1 - trunc((1 - 2) *
    // 0.67 + 0.5) = 1 - trunc(-0.17) = 1.
    helper.update(0.2f);
    EXPECT_EQ(counter(helper), "1");
    helper.update(0.4f);
    EXPECT_EQ(counter(helper), "1");
    EXPECT_FALSE(played(helper, "normal"));

    helper.consume();
    helper.update(0.6f);
    EXPECT_EQ(counter(helper), "0");
    EXPECT_TRUE(helper.isExhausted());
    EXPECT_TRUE(played(helper, "normal"));
    // The change to 0 is told before the exhaustion, so a listener has the final value when it
    // hears that the limit is used up.
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"changed 2 1", "changed 1 0", "exhausted"}));

    helper.consume();
    EXPECT_EQ(helper.getMovesLeft(), 0) << "never below 0";
}

TEST_F(LimitHelperTest, AddedMovesAtTwoLeftShowSevenAtOnceAfterTheIntro)
{
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 3, 0.6f);
    mount(helper);
    helper.restart();
    finishIntro(helper);
    helper.consume();
    helper.update(0.6f);
    // 3 - 1 = 2 moves are left, and 2 + 5 gives the 7 expected below. The preview shows only the 5
    // that are added, not the new total.
    helper.addMoves(5);
    EXPECT_TRUE(f.level().isLocked());
    EXPECT_EQ(text(helper.getPreviewScene(), "#limit_text"), "5");
    finishIntro(helper);
    // No further update follows the intro, so the sum must be on the counter at landing and not
    // run up to it.
    EXPECT_EQ(counter(helper), "7");
    EXPECT_FALSE(f.level().isLocked());
}

TEST_F(LimitHelperTest, TheReleaseBuildGrantsNothingForTheDevelopersKey)
{
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 3, 0.6f);
    helper.restart();
    finishIntro(helper);
    f.input({ZKTest::key(true, SDL_SCANCODE_M, SDLK_m)});
    f.input({ZKTest::key(false, SDL_SCANCODE_M, SDLK_m)});
    // A step of zero seconds gives the helper a chance to react to the key without moving any
    // animation on. The three checks then cover a pending grant, a restarted intro and a changed
    // count.
    helper.update(0.0f);
    EXPECT_EQ(helper.getPendingMoves(), 0);
    EXPECT_EQ(helper.getIntroState(), 2);
    EXPECT_EQ(helper.getMovesLeft(), 3);
}

TEST_F(LimitHelperTest, AmountsAddedDuringAnIntroOrAHelperGoneInOneLeaveTheLevelFree)
{
    {
        MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 3, 0.6f);
        mount(helper);
        helper.restart();
        // The 3 moves are still pending here, so the 5 replace them and the result is 5, not 8.
        helper.addMoves(5);
        finishIntro(helper);
        EXPECT_FALSE(f.level().isLocked()) << "one lock for both";
        EXPECT_EQ(helper.getMovesLeft(), 5) << "the later amount replaces the pending one";

        // This intro is left unfinished: the helper goes out of scope with the level held, and its
        // destruction has to release the lock, the tasks and the effects.
        helper.addMoves(2);
        EXPECT_TRUE(f.level().isLocked());
    }
    EXPECT_FALSE(f.level().isLocked());
    EXPECT_TRUE(field()->getTaskManager()->isEnabled());
    EXPECT_TRUE(f.level().getRenderer()->getEffectList()->isEnabled());
}

TEST_F(LimitHelperTest, ParkRunsTheCounterDownToZero)
{
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 10, 0.6f);
    mount(helper);
    helper.restart();
    finishIntro(helper);
    // The count is 0 immediately; only the display takes the 0.6 s given to the constructor.
    helper.park();
    EXPECT_EQ(helper.getMovesLeft(), 0);
    // 0 - trunc((0 - 10) * f + 0.5) for f = 0.75, 0.5, 0.
    helper.update(0.15f);
    // For f = 0.75: -10 * 0.75 + 0.5 = -7, which shows 7. For f = 0.5 the sum is -4.5, cut to -4,
    // which shows 4.
    EXPECT_EQ(counter(helper), "7");
    helper.update(0.15f);
    EXPECT_EQ(counter(helper), "4");
    helper.update(0.3f);
    EXPECT_EQ(counter(helper), "0");
}

TEST_F(LimitHelperTest, ADialogShownAgainReplaysNormalOnTheMovesPanel)
{
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 10, 0.6f);
    mount(helper);
    // The first update lets the helper see that no dialog is shown, and the next line clears
    // "normal", so the play checked below can come only from the dialog appearing.
    helper.update(0.0f);
    played(helper, "normal");
    f.dialogs().setShown(true);
    helper.update(0.0f);
    EXPECT_TRUE(played(helper, "normal"));
    helper.update(0.0f);
    EXPECT_FALSE(played(helper, "normal")) << "only when the answer changes";
    f.dialogs().setShown(false);
    helper.update(0.0f);
    // Hiding the dialog is a change too, but it replays nothing.
    EXPECT_FALSE(played(helper, "normal"));
}

TEST_F(LimitHelperTest, RunningLowAndNothingOfferedWhenNothingIsLeft)
{
    struct Case
    {
        int moves;
        bool low;
    } cases[] = {{3, true}, {4, false}, {0, true}};
    for (const Case& c : cases) {
        MoveLimitHelper helper("limit_helper_ui", "LimitHelper", c.moves, 0.6f);
        // Asked before restart(), when the moves are still pending; the same answer is expected
        // again after they have landed.
        EXPECT_EQ(helper.isRunningLow(), c.low) << c.moves << " pending";
        f.level().addHelper(&helper);
        helper.restart();
        finishIntro(helper);
        EXPECT_EQ(helper.isRunningLow(), c.low) << c.moves << " left";
        // Offering grants nothing by itself: the count stays as it was, and at 0 moves not even
        // the window is made.
        helper.offerMore();
        EXPECT_EQ(helper.getMovesLeft(), c.moves);
        EXPECT_FALSE(f.level().isLocked());
        EXPECT_EQ(helper.getBuyWindow() != nullptr, c.moves > 0) << "more is offered while moves are left";
    }
    struct TimeCase
    {
        float seconds;
        bool low;
    } timeCases[] = {{20.0f, true}, {20.5f, false}, {5.0f, true}};
    // The timer's bound is inclusive: 20 s is low, 20.5 s is not.
    for (const TimeCase& c : timeCases) {
        TimerHelper helper("limit_helper_ui", "LimitHelper", c.seconds, 1.0f);
        EXPECT_EQ(helper.isRunningLow(), c.low) << c.seconds;
    }
}

TEST_F(LimitHelperTest, TimeTextsShowWholeMinutesAndTheRemainingSeconds)
{
    // Fractions are cut, not rounded: 75.9 s becomes 75, shown as 01:15, and 0.99 s already reads
    // 00:00. Negative times read as zero.
    struct Case
    {
        float seconds;
        const char* text;
    } cases[] = {{75.9f, "01:15"}, {0.0f, "00:00"}, {0.99f, "00:00"}, {600.0f, "10:00"}, {59.99f, "00:59"},
                 {-3.0f, "00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(TimerHelper::formatTime(c.seconds), c.text) << c.seconds;

    TimerHelper helper("limit_helper_ui", "LimitHelper", 60.0f, 1.0f);
    // Setting the time refreshes the text without an update(), and a negative value is stored as
    // 0.
    helper.setTimeLeft(75.9f);
    EXPECT_EQ(counter(helper), "01:15");
    helper.setTimeLeft(-5.0f);
    EXPECT_EQ(helper.getTimeLeft(), 0.0f);
    EXPECT_EQ(counter(helper), "00:00");
}

TEST_F(LimitHelperTest, TheTimerCountsOnlyAfterStartAndWhilePlayRuns)
{
    TimerHelper helper("limit_helper_ui", "LimitHelper", 60.0f, 1.0f);
    mount(helper);
    helper.restart();
    finishIntro(helper);
    EXPECT_EQ(counter(helper), "01:00");
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"ready"})) << "the timer unlocks before it tells";
    recorder.calls.clear();

    helper.update(1.0f);
    EXPECT_EQ(helper.getTimeLeft(), 60.0f) << "not before start";
    helper.start();
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"countdown"}));
    helper.update(1.0f);
    EXPECT_EQ(helper.getTimeLeft(), 59.0f);
    EXPECT_EQ(counter(helper), "00:59");

    // Each of the four holds is raised for a single one-second update and withdrawn before the
    // next, so one that failed to stop the clock would leave less than 59 s at the end.
    f.dialogs().setShown(true);
    helper.update(1.0f);
    f.dialogs().setShown(false);
    f.level().lock();
    helper.update(1.0f);
    f.level().unlock();
    struct Idle : Task
    {
        bool run(float) override { return false; }
    };
    // The task has only to be present in the field's manager to hold the clock; clear() removes it
    // so that the lesson is tested alone.
    field()->getTaskManager()->add(new Idle);
    helper.update(1.0f);
    field()->getTaskManager()->clear();
    auto* sequence = new TutorialSequence("limit_tutorial_lua");
    auto* lesson = new ShownLesson(sequence);
    sequence->appendLesson(lesson);
    TutorialManager::getInstance()->addSequence(sequence);
    lesson->setState(TutorialLesson::Shown);
    // Makes sure the lesson really blocks, otherwise the next update would prove nothing about
    // lessons.
    ASSERT_TRUE(TutorialManager::getInstance()->isBlocking());
    helper.update(1.0f);
    // The lesson must stop blocking before the timer is started again below, or the last second
    // would never be counted.
    lesson->setState(TutorialLesson::Waiting);
    EXPECT_EQ(helper.getTimeLeft(), 59.0f) << "a dialog, the lock, a task and a blocking lesson hold the clock";

    helper.stop();
    helper.update(1.0f);
    EXPECT_EQ(helper.getTimeLeft(), 59.0f);
    helper.start();
    // Listeners get whole seconds, cut like the text: 59 to 58.5 is told as "changed 59 58", and
    // 58.5 to 58 is no change, so two updates give one notice.
    helper.update(0.5f);
    helper.update(0.5f);
    EXPECT_EQ(helper.getTimeLeft(), 58.0f);
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"countdown", "changed 60 59", "countdown", "changed 59 58"}));
}

TEST_F(LimitHelperTest, TheWarningPlaysOnceAsTheTimeFallsPastTenSeconds)
{
    TimerHelper helper("limit_helper_ui", "LimitHelper", 11.5f, 1.0f);
    mount(helper);
    helper.restart();
    finishIntro(helper);
    helper.start();
    helper.update(1.0f);
    EXPECT_FALSE(played(helper, "warning")) << "10.5 s";
    helper.update(1.0f);
    EXPECT_TRUE(played(helper, "warning")) << "10.5 -> 9.5 s";
    // Five more seconds take the clock from 9.5 to 4.5. All of that lies below ten, so there is no
    // crossing left to play for.
    int more = 0;
    for (int i = 0; i < 5; ++i) {
        helper.update(1.0f);
        more += played(helper, "warning") ? 1 : 0;
    }
    EXPECT_EQ(more, 0) << "counting on below ten seconds";

    // Time bought does not replay it until the clock falls past ten seconds
    // again.
    helper.addTime(15.0f);
    finishIntro(helper);
    // 4.5 + 15 = 19.5 s, which puts the clock back above ten seconds.
    EXPECT_GT(helper.getTimeLeft(), 19.0f);
    int plays = 0;
    float playedAt = 0.0f;
    // start() isn't called again, so the loop ends only because the clock runs on after the added
    // time has landed.
    while (helper.getTimeLeft() > 5.0f) {
        const float before = helper.getTimeLeft();
        helper.update(1.0f);
        if (played(helper, "warning")) {
            ++plays;
            playedAt = before;
        }
    }
    // The single play belongs to the step from 10.5 to 9.5. The time before that step is above 10
    // and, one second later, no longer is.
    EXPECT_EQ(plays, 1);
    EXPECT_GT(playedAt, 10.0f);
    EXPECT_LE(playedAt - 1.0f, 10.0f);
}

TEST_F(LimitHelperTest, RunningOutOfTimeTellsChangedThenExhaustedOnce)
{
    TimerHelper helper("limit_helper_ui", "LimitHelper", 2.0f, 1.0f);
    mount(helper);
    helper.restart();
    finishIntro(helper);
    helper.start();
    recorder.calls.clear();
    // 2.0 - 1.5 = 0.5 s is cut to 0 and told as "changed 2 0", though the limit isn't exhausted
    // yet. The second step reaches zero and tells only "exhausted"; the third must tell nothing.
    helper.update(1.5f);
    helper.update(1.5f);
    helper.update(1.5f);
    EXPECT_TRUE(helper.isExhausted());
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"changed 2 0", "exhausted"}));
    // With no time left the offer is refused, so it neither adds seconds nor locks the level.
    helper.offerMore();
    EXPECT_EQ(helper.getTimeLeft(), 0.0f);
    EXPECT_FALSE(f.level().isLocked());
}

using LimitHelperDeathTest = LimitHelperTest;

// The alias gives the fixture a suite name ending in DeathTest, which GoogleTest runs ahead of the
// other suites.
TEST_F(LimitHelperDeathTest, APanelWithoutItsCounterTextIsFatal)
{
    // In this style the child process runs the test binary again from the start instead of going
    // on from a fork, so SetUp and the replaced panel file below are repeated there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    f.addFile("limit_panel_xml", "limit_panel_bare.xml", limitPanelScene(false));
    // The fatal answer is set inside the statement, so it applies in the child process only, and
    // the pattern ties the death to the missing node and not to some other crash.
    EXPECT_DEATH(
        {
            ZKTest::answerFatalWithCancel();
            MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 5, 0.6f);
        },
        "#textNode node does not found");
}

} // namespace
