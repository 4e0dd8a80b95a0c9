/*
 * Tests of the game level in two parts. The first drives a bare level whose load and render slots
 * do nothing, and checks the lock counter, the mode pointer, the fade-in arithmetic and marker
 * handling without a scene. The second uses a fixture that loads the level on a job, enters it
 * through a recording mode and steps it frame by frame with synthetic input. The expected results
 * are read from the mode's call list, the level's click list, the sound manager and the recorded
 * draw calls. The order matters throughout: level data and scene files are set before the level is
 * entered, and recorded calls are cleared before the action under test.
 */
#include "game_level/game_level.h"

#include "animationeditor/markers/marker.h"
#include "support/recording_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The level's own parts, under a state whose slots do nothing.
class TestLevel : public GameLevel
{
public:
    // Loading sets nothing but the flag, so this level has no field, scene or interface, and the
    // tests on it see the base class's own counters and values.
    void load() override { setLoaded(true); }
    void unload() override { setLoaded(false); }
    void update(float) override {}
    void render() override {}
    std::string getName() const override { return "GameLevel"; }

    using GameLevel::startFadeIn;
    using GameLevel::updateFadeIn;
};

TEST(GameLevelTest, TheLockCountsLocksAndNeverGoesBelowZero)
{
    // 'l' locks, 'u' unlocks; the level is locked afterwards or not.
    struct Case
    {
        const char* steps;
        bool locked;
    } cases[] = {
        {"", false},      {"l", true},       {"u", false},      {"ul", true},  // an unlock at 0 stays at 0
        {"ulu", false},   {"uuul", true},    {"llu", true},     {"lluu", false},
        {"lluuu", false}, {"lluuul", true},  {"lulul", true},   {"lllluuu", true},
    };
    // A fresh level for each case keeps counts from leaking between them. Traced: "uuul" stays at
    // 0 through three unlocks and then rises to 1, so it is locked; "lluuul" goes 1, 2, 1, 0, 0, 1
    // and is locked too. If the count could fall to -1, the final lock of "ul" would only bring it
    // back to 0.
    for (const Case& c : cases) {
        TestLevel level;
        for (const char* s = c.steps; *s != '\0'; ++s) {
            if (*s == 'l')
                level.lock();
            else
                level.unlock();
        }
        EXPECT_EQ(level.isLocked(), c.locked) << '"' << c.steps << '"';
    }
}

TEST(GameLevelTest, AFreshLevelHasNoModeAndIsFullyFadedIn)
{
    TestLevel level;
    EXPECT_EQ(level.getMode(), nullptr);
    EXPECT_EQ(level.getAlpha(), 1.0f);
    EXPECT_FALSE(level.isLocked());

    ZKTest::RecordingMode mode;
    level.setMode(&mode);
    EXPECT_EQ(level.getMode(), &mode);
    level.setMode(nullptr);
    EXPECT_EQ(level.getMode(), nullptr);
    // The mode records what it is told in its calls, so an empty list proves that setMode stores
    // the pointer without a notification.
    EXPECT_TRUE(mode.calls.empty()) << "setting the mode tells it nothing";
}

TEST(GameLevelTest, AFadeInClimbsFromZeroToOneOverTwoSecondsAndStops)
{
    TestLevel level;
    // The return value says whether a fade was running when the call came, not whether it goes on
    // afterwards. Without a start, alpha also keeps its resting value of 1.
    EXPECT_FALSE(level.updateFadeIn(0.5f)) << "no fade has started";
    EXPECT_EQ(level.getAlpha(), 1.0f);

    level.startFadeIn();
    EXPECT_EQ(level.getAlpha(), 0.0f);
    // The climb takes two seconds, so a step of 0.5 s adds 0.25. These values are exact in binary,
    // which is why plain equality is enough here. The step that arrives at 1 still answers true;
    // the next one answers false.
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f}) {
        EXPECT_TRUE(level.updateFadeIn(0.5f));
        EXPECT_EQ(level.getAlpha(), expected);
    }
    EXPECT_FALSE(level.updateFadeIn(0.5f)) << "the fade ended on reaching 1";
    EXPECT_EQ(level.getAlpha(), 1.0f);

    // A long step ends it at 1, not above; a new start begins again at 0.
    level.startFadeIn();
    // 0.1 s gives 0.05, and a further 5 s would give 2.55 without the limit. The restarted climb
    // therefore has to clamp to exactly 1 and end there.
    EXPECT_TRUE(level.updateFadeIn(0.1f));
    EXPECT_TRUE(level.updateFadeIn(5.0f));
    EXPECT_EQ(level.getAlpha(), 1.0f);
    EXPECT_FALSE(level.updateFadeIn(0.1f));
}

TEST(GameLevelTest, WithoutALevelScenePlayingAMarkerDoesNothing)
{
    TestLevel level;
    level.playMarker("shake");
    level.playMarker("");
    // A marker the level never played ends: nothing of the level changes.
    AE::Marker foreign("shake");
    // The level listens to a marker that has the same name as one it could play itself. Its end
    // callback therefore has to cope with a marker it did not start, even with no scene present.
    foreign.addListener(&level);
    foreign.play(true);
    foreign.update(0.1f);
    EXPECT_FALSE(level.isLocked());
    EXPECT_EQ(level.getAlpha(), 1.0f);
}

} // namespace

// The level as the game runs it: loaded on its job, entered by its mode,
// updated and drawn by the state manager.
#include "game_field.h"
#include "game_field_renderer.h"
#include "support/level_fixture.h"
#include "modes/main_mode.h"
#include "task_manager.h"
#include "alloc_operators.h"
#include "app_window.h"
#include "platform/window_events.h"
#include "support/scene_writer.h"
#include "support/sdl_events.h"
#include "animationeditor/scenenode.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_resource_oal.h"
#include "sound_system/sound_oal.h"
#include "support/fatal_answer.h"
#include "support/image_writers.h"
#include "sprite_manager.h"
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "ui/ui_widget.h"

#include <thread>

namespace {

using ZKTest::LevelFixture;

// A helper that notes its calls on a shared log.
class LoggingHelper : public GameHelper
{
public:
    // The log is borrowed, not owned, and has to outlive the helper. Several helpers can share one
    // log, which then shows the order of calls between them.
    LoggingHelper(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    void update(float) override { mLog->push_back(mName + ":update"); }
    void drawUnderField() override { mLog->push_back(mName + ":under"); }
    void drawOverField() override { mLog->push_back(mName + ":over"); }

private:
    std::string mName;
    std::vector<std::string>* mLog;
};

// The screen point of a cell's centre.
ZK::Vector2 cellCentre(GameField& field, int column, int row)
{
    // Adding 0.5 aims at the middle of the cell: cell (2, 3) becomes the point (2.5, 3.5) in
    // cells. That keeps the later cut to whole pixels from slipping into a neighbouring cell.
    return field.cellToScreen(ZK::Vector2(static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f));
}

TEST(GameLevelPlayTest, LoadingRunsTheFirstActivationOnTheJobAndTheFirstUpdateLaysTheLevelOut)
{
    LevelFixture f;
    std::thread::id enteredOn;
    // The callback runs on another thread and writes a local by reference. The value is read after
    // enterLevel has returned.
    f.mode().onEntered = [&] { enteredOn = std::this_thread::get_id(); };
    GameLevel& level = f.level();
    EXPECT_EQ(level.getField(), nullptr);

    // A fatal assertion inside a helper function returns from that function alone. The macro turns
    // it into an end of the test, so nothing below runs on a half-loaded level.
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    ASSERT_TRUE(level.isLoaded());
    // A default thread id stands for no thread at all. This check comes first because an unset id
    // would also differ from the current thread and make the next check pass for nothing.
    EXPECT_NE(enteredOn, std::thread::id());
    EXPECT_NE(enteredOn, std::this_thread::get_id()) << "the mode was entered on the loading job";
    // Its move warning asks the main mode only: this mode is not asked.
    EXPECT_EQ(f.mode().calls, (std::vector<std::string>{"onStateEntered GameLevel", "loadLevel", "prepareLevel"}));
    ASSERT_NE(level.getField(), nullptr);
    ASSERT_NE(level.getRenderer(), nullptr);
    EXPECT_EQ(level.getField()->getRenderer(), level.getRenderer());
    EXPECT_TRUE(level.getField()->isActive());
    EXPECT_EQ(level.getField()->getLevelName(), "test_level_lua");
    EXPECT_NE(level.getBackgroundScene(), nullptr);
    ASSERT_NE(level.getLevelScene(), nullptr);
    for (int i = 0; i < kGameLevelEffectCount; ++i)
        EXPECT_NE(level.getEndEffectScene(static_cast<GameLevelEffect>(i)), nullptr) << i;
    ASSERT_NE(level.getInterface(), nullptr);
    EXPECT_NE(f.commands().findFunction("showIngameMenu"), nullptr);
    EXPECT_EQ(level.getAlpha(), 0.0f) << "the fade-in starts";
    // The field lies on "#game_field": row 1 there, the origin a cell above.
    const float cell = static_cast<float>(level.getField()->getCellSize());
    EXPECT_EQ(level.getRenderer()->getOrigin().x, ZKTest::kGameFieldRest.x);
    EXPECT_EQ(level.getRenderer()->getOrigin().y, ZKTest::kGameFieldRest.y - cell);

    // The first update lays the mode's interface out, once.
    f.frames(2);
    // count also matches a longer recorded entry by its leading words. Here the text includes the
    // orientation, 0 for landscape, while "update" counts both frames.
    EXPECT_EQ(f.mode().count("layoutInterface 0"), 1);
    EXPECT_EQ(f.mode().count("update"), 2);
    EXPECT_EQ(level.getInterface()->getPosition().x, ZKTest::kMenuButtonLandscape.x);
    EXPECT_EQ(level.getInterface()->getPosition().y, ZKTest::kMenuButtonLandscape.y);
}

TEST(GameLevelPlayTest, ClicksReachTheFieldAfterTheFadeOneAFrameAndNeverLater)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameLevel& level = f.level();
    // A reference to the level's own list, so clearing it between steps resets what the level has
    // recorded.
    auto& clicks = f.level().clicks;
    const ZK::Vector2 cell23 = cellCentre(*level.getField(), 2, 3);

    // None while the field fades in: half-way at 1 s.
    f.frames(58);
    f.releaseAt(cell23, true);
    f.frames();
    // One frame is 1/60 s, and 0.5 stands for one of the fade's two seconds. The 61 frames that
    // follow cover the remaining second with one to spare.
    EXPECT_NEAR(level.getAlpha(), 0.5f, 1e-4f);
    EXPECT_TRUE(clicks.empty());
    f.frames(61);
    EXPECT_EQ(level.getAlpha(), 1.0f);
    // The frames after the fade get no new events. A click that had been kept back instead of
    // dropped would turn up here.
    f.input({});
    f.frames();
    EXPECT_TRUE(clicks.empty()) << "the click during the fade is gone";

    struct Case
    {
        bool left;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        clicks.clear();
        f.releaseAt(cell23, c.left);
        f.frames();
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].left, c.left);
        const int cellSize = level.getField()->getCellSize();
        // The click's point is in field pixels, so dividing by the cell size gives the cell. The
        // middle of column 2 lies at 2.5 cell sizes, and the integer division cuts that to 2.
        EXPECT_EQ(static_cast<int>(clicks[0].point.x) / cellSize, 2);
        EXPECT_EQ(static_cast<int>(clicks[0].point.y) / cellSize, 3);
        f.input({});
        f.frames(2);
        EXPECT_EQ(clicks.size(), 1u) << "one release, one click";
    }

    // A slow frame reads the click and the pointer's move to another cell
    // after it: the click lands where it was made.
    const ZK::Vector2 cell45 = cellCentre(*level.getField(), 4, 5);
    for (const Case& c : cases) {
        clicks.clear();
        const Uint8 button = c.left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        const int x = static_cast<int>(cell23.x);
        const int y = static_cast<int>(cell23.y);
        // Press, release and the move away are queued together and read in a single frame. By the
        // end of it the pointer is over (4, 5), so the click has to carry the position of its own
        // release event and not the pointer's latest one.
        f.input({ZKTest::mouseMotion(x, y), ZKTest::mouseButton(true, button, x, y),
                 ZKTest::mouseButton(false, button, x, y),
                 ZKTest::mouseMotion(static_cast<int>(cell45.x), static_cast<int>(cell45.y))});
        f.frames();
        f.input({});
        f.frames();
        ASSERT_EQ(clicks.size(), 1u);
        const int cellSize = level.getField()->getCellSize();
        EXPECT_EQ(static_cast<int>(clicks[0].point.x) / cellSize, 2);
        EXPECT_EQ(static_cast<int>(clicks[0].point.y) / cellSize, 3);
        f.input({});
        f.frames(2);
    }

    // Dropped while a dialog is shown or pending, or the level is locked;
    // nothing of them arrives afterwards.
    clicks.clear();
    // Each entry switches one obstacle on or off. The lock is a counter, so its entry pairs one
    // lock with one unlock and leaves the count where it was.
    const std::function<void(bool)> blockers[] = {
        [&](bool on) { f.dialogs().setShown(on); },
        [&](bool on) { f.dialogs().setPending(on); },
        [&](bool on) { on ? level.lock() : level.unlock(); },
    };
    for (const auto& block : blockers) {
        // The obstacle covers the frame that reads the release and is lifted straight after. The
        // two further frames would show a click that had been queued rather than discarded.
        block(true);
        f.releaseAt(cell23, true);
        f.frames();
        block(false);
        f.input({});
        f.frames(2);
    }
    EXPECT_TRUE(clicks.empty());

    // Both buttons released in one frame: one click, the left one.
    f.input({ZKTest::mouseMotion(static_cast<int>(cell23.x), static_cast<int>(cell23.y)),
             ZKTest::mouseButton(true, SDL_BUTTON_LEFT), ZKTest::mouseButton(true, SDL_BUTTON_RIGHT)});
    f.frames();
    // The presses were read in the frame before, so this one holds nothing but the two releases.
    // Two clicks, or one with left false, would mean both were handled or the right one won.
    f.input({ZKTest::mouseButton(false, SDL_BUTTON_LEFT), ZKTest::mouseButton(false, SDL_BUTTON_RIGHT)});
    f.frames();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(clicks[0].left);
}

// After a move the level is held until the move's tasks have ended (the
// waves turn then). The click of the very frame after they ended is the
// field's again: the hold is given back before the click is read, not one
// frame later, when that click would already be gone.
TEST(GameLevelPlayTest, TheClickRightAfterAMovesTasksEndReachesTheField)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameLevel& level = f.level();
    GameField& field = *level.getField();
    auto& clicks = f.level().clicks;
    const ZK::Vector2 cell23 = cellCentre(field, 2, 3);
    // Past the fade.
    f.frames(125);
    // The fade takes 120 frames at 1/60 s, and clicks are dropped until it ends. Without this
    // check a missing click below could be blamed on the wrong cause.
    ASSERT_EQ(level.getAlpha(), 1.0f);

    RotateWaveHelper waves;
    level.addHelper(&waves);
    struct Case
    {
        const char* what;
        float delay;
    } cases[] = {{"a move's delay", 0.5f}, {"a task ending in one frame", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        auto* task = ZK_NEW DelayTask(c.delay);
        // The task has to be running before onMove is called, because the helper holds the level
        // for as long as the field's task manager has tasks. The manager receives the task and the
        // test does not delete it.
        field.getTaskManager()->add(task);
        waves.onMove(std::vector<ChipInfo>(2), Point{2, 3});
        // The move has taken its hold. From here the level has to be given back by the helper
        // itself, since the test makes no unlock call.
        ASSERT_TRUE(level.isLocked());
        // The button goes down while the tasks run and comes up in the
        // frame right after they ended.
        const int x = static_cast<int>(cell23.x);
        const int y = static_cast<int>(cell23.y);
        f.input({ZKTest::mouseMotion(x, y), ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y)});
        int frames = 0;
        // A delay of 0.5 s needs about 30 frames, so 200 is a bound that stops a stuck task from
        // hanging the test. The assertion after the loop tells a timeout from a normal end.
        while (field.getTaskManager()->hasTasks() && frames++ < 200)
            f.frames();
        ASSERT_FALSE(field.getTaskManager()->hasTasks());
        // The field takes clicks from here on: this frame's click counts.
        f.input({ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y)});
        // This one frame has to do two things in order: the helper releases its lock, then the
        // level reads the button. With the order swapped the click would meet a locked level and
        // be dropped.
        f.frames();
        EXPECT_EQ(clicks.size(), 1u);
        EXPECT_FALSE(waves.isPending());
        // Still one click a release, and the level free for the next one.
        f.input({});
        f.frames(2);
        EXPECT_EQ(clicks.size(), 1u);
        EXPECT_FALSE(level.isLocked());
    }
    // The helper is declared after the fixture and so is destroyed before it. Taking it out here
    // leaves the level no pointer to it during the fixture's teardown.
    level.removeHelper(&waves);
}

TEST(GameLevelPlayTest, AClickReachesTheCellUnderItAndNothingLeftOfTheField)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameField& field = *f.level().getField();
    // The field begins some time after the level is entered, so frames are run until it has, up to
    // 600 or ten seconds. The 130 frames after that exceed the fade's 120.
    for (int i = 0; i < 600 && !field.hasBegun(); ++i)
        f.frames();
    f.frames(130);
    ASSERT_TRUE(field.hasBegun());
    f.mode().calls.clear();

    // Left of the origin: handed over, ignored by the field.
    const ZK::Vector2 left = cellCentre(field, 0, 3) - ZK::Vector2(static_cast<float>(field.getCellSize()), 0.0f);
    // The point lies half a cell left of the field, at -0.5 cells. Cutting towards zero would turn
    // that into column 0 and hit a real cell: with 40-pixel cells, -20 / 40 is 0 in integers. The
    // negative side has to be refused before or during the conversion.
    f.releaseAt(left, true);
    f.frames();
    EXPECT_EQ(f.level().clicks.size(), 1u);
    EXPECT_EQ(f.mode().count("onMoveMade"), 0);
    EXPECT_EQ(f.mode().count("onGroupClicked"), 0);

    f.releaseAt(cellCentre(field, 2, 3), true);
    f.frames();
    EXPECT_EQ(field.getLastClickedCell().x, 2);
    EXPECT_EQ(field.getLastClickedCell().y, 3);
    EXPECT_EQ(f.mode().count("onMoveMade"), 1) << "the field took the click";
}

// The light of the marked group follows the pointer: lit while the pointer
// lies over the group with nothing over the level, off once it leaves the
// field or the window or a dialog (a menu, an offer) is shown or waiting,
// and back only when the pointer is over the group again with nothing over
// the field. The marks themselves stay.
TEST(GameLevelPlayTest, TheGroupsLightShowsOnlyUnderThePointerWithNothingOverTheField)
{
    LevelFixture f;
    // Two red chips side by side in row 5, the rest of other colours.
    f.addFile("pointer_level_lua", "levels/pointer_level.lua",
              "GameField = { Grid = {}, Chips = { {Type = 'Simple_R', PosX = 1, PosY = 5}, "
              "{Type = 'Simple_R', PosX = 2, PosY = 5}, {Type = 'Simple_G', PosX = 3, PosY = 5}, "
              "{Type = 'Simple_B', PosX = 0, PosY = 5}, {Type = 'Simple_B', PosX = 1, PosY = 4}, "
              "{Type = 'Simple_Y', PosX = 2, PosY = 4} } }\n");
    // Has to be set before entering, since the mode is asked to load the level on the way in. The
    // grid is empty and the listed chips fix the colours around the pair.
    f.mode().levelData = "pointer_level_lua";
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameField& field = *f.level().getField();
    for (int i = 0; i < 600 && !field.hasBegun(); ++i)
        f.frames();
    ASSERT_TRUE(field.hasBegun());
    Cell* red = field.getCell(1, 5);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(red->mChip, nullptr);
    // The group at (1, 5) is the one marked, as after a click there.
    field.setLastClickedCell(Point(1, 5));
    // Setting the cell does not mark by itself here; the marks are checked after two frames have
    // run.
    f.frames(2);
    ASSERT_TRUE(red->mChip->mMarked);
    ASSERT_TRUE(field.getCell(2, 5)->mChip->mMarked);

    auto pointAt = [&](const ZK::Vector2& point) {
        // The motion event is followed by a frame, because the light is worked out as the level
        // updates. Checks after this call see the new state.
        f.input({ZKTest::mouseMotion(static_cast<int>(point.x), static_cast<int>(point.y))});
        f.frames();
    };
    pointAt(cellCentre(field, 2, 5));
    EXPECT_TRUE(field.isGroupLit()) << "the pointer over the group";
    pointAt(cellCentre(field, 3, 5));
    EXPECT_FALSE(field.isGroupLit()) << "over another chip";
    pointAt(cellCentre(field, 1, 5));
    EXPECT_TRUE(field.isGroupLit());
    // Off the field: left of it, above row 1, below the last row.
    const int rows = field.getHeight();
    // Three points just outside: column -1, row 0 above the first row, and one row past the last,
    // which is numbered like the height. For each, the pointer then returns to the group, so the
    // next one starts from a lit state.
    for (const ZK::Vector2& off : {cellCentre(field, -1, 5), cellCentre(field, 1, 0), cellCentre(field, 1, rows + 1)}) {
        pointAt(off);
        EXPECT_FALSE(field.isGroupLit()) << "off the field at " << off.x << ", " << off.y;
        EXPECT_TRUE(red->mChip->mMarked) << "the marks stay";
        pointAt(cellCentre(field, 1, 5));
        EXPECT_TRUE(field.isGroupLit()) << "back over the group";
    }

    // A dialog over the level, shown or waiting to be: off while it lasts,
    // though the pointer stays over the group.
    const std::function<void(bool)> dialogs[] = {
        [&](bool on) { f.dialogs().setShown(on); },
        [&](bool on) { f.dialogs().setPending(on); },
    };
    // The pointer is over the group when each round begins, so the light can go out for no other
    // reason than the dialog. Moving to the group's other chip while the dialog is up must not
    // bring it back.
    for (const auto& dialog : dialogs) {
        dialog(true);
        f.frames();
        EXPECT_FALSE(field.isGroupLit()) << "a dialog over the level";
        pointAt(cellCentre(field, 2, 5));
        EXPECT_FALSE(field.isGroupLit()) << "moving under the dialog";
        dialog(false);
        pointAt(cellCentre(field, 1, 5));
        EXPECT_TRUE(field.isGroupLit()) << "over the group with nothing over the field";
    }

    // The pointer out of the window, as the window says.
    ZK::Platform::WindowMessage leave;
    // The window reports the pointer through its cursor message, so no mouse motion is sent. The
    // field has to react to this flag, because the last known position is still over the group.
    leave.kind = ZK::Platform::WindowMessageKind::SetCursor;
    leave.overClient = false;
    windowProc(leave);
    f.frames();
    EXPECT_FALSE(field.isGroupLit()) << "the pointer left the window";
    ZK::Platform::WindowMessage enter = leave;
    enter.overClient = true;
    windowProc(enter);
    // After the window says the pointer is back, a motion event is sent as well before the light
    // is expected again.
    pointAt(cellCentre(field, 1, 5));
    EXPECT_TRUE(field.isGroupLit());
}

TEST(GameLevelPlayTest, HelpersRunAndDrawGreatestPriorityFirstAroundTheField)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    std::vector<std::string> log;
    LoggingHelper a("a", &log);
    LoggingHelper b("b", &log);
    LoggingHelper c("c", &log);
    // Priorities are given before the helpers are added. The two equal ones check the tie rule: a
    // and c both have 5 and keep the order in which they were added, while b with 10 goes ahead of
    // both.
    a.setPriority(5);
    b.setPriority(10);
    c.setPriority(5);
    for (GameHelper* helper : {static_cast<GameHelper*>(&a), static_cast<GameHelper*>(&b), static_cast<GameHelper*>(&c)})
        f.level().addHelper(helper);
    f.frames();
    // The passes are not interleaved by helper: the updates finish before the first draw, and the
    // draws under the field finish before the first one over it. All three passes use the same
    // order.
    EXPECT_EQ(log, (std::vector<std::string>{"b:update", "a:update", "c:update", "b:under", "a:under", "c:under",
                                             "b:over", "a:over", "c:over"}));

    // Leaving the level drops them without deleting them.
    f.manager().switchTo(nullptr);
    // With no state current, the leave step is called by hand. The helpers are locals of this
    // test, so the level may forget them but must not delete them.
    f.level().onDeactivate();
    EXPECT_TRUE(f.level().getHelpers().empty());
    EXPECT_EQ(a.getLevel(), nullptr);
}

TEST(GameLevelPlayTest, TheLevelSceneHidesItsAnchorsAndGivesPlacementsForEachOrientation)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameLevel& level = f.level();
    AE::ISceneNode* scene = level.getLevelScene();
    // Anchors mark places for the layout and are not meant to be seen, for both orientations at
    // once. Names starting with "#" are working nodes and stay visible.
    for (const char* name : {"@v:goals", "@h:goals", "inside", "@h:menuButton", "@v:fieldCenter"})
        EXPECT_FALSE(scene->findChild(name)->isVisible()) << name;
    for (const char* name : {"#game_field", "#shaker", "visible"})
        EXPECT_TRUE(scene->findChild(name)->isVisible()) << name;

    // Orientation 1 reads the "@v:" anchors and 0 the "@h:" ones. In the anchor arrays, entries 0,
    // 1 and 3 are x, y and rotation; the depth is listed apart as the whole number expected from
    // the node's z.
    struct Case
    {
        int orientation;
        const float* anchor;
        int depth;
    } cases[] = {{1, ZKTest::kGoalsPortrait, 3}, {0, ZKTest::kGoalsLandscape, -1}};
    for (const Case& c : cases) {
        f.manager().setOrientation(c.orientation);
        const LayoutPlacement goals = level.getLayoutPlacement("goals");
        EXPECT_EQ(goals.position.x, c.anchor[0]) << c.orientation;
        EXPECT_EQ(goals.position.y, c.anchor[1]) << c.orientation;
        EXPECT_EQ(goals.depth, c.depth) << c.orientation;
        EXPECT_EQ(goals.rotation, c.anchor[3]) << c.orientation;
    }
    // The interface follows "menuButton" when the screen turns.
    f.manager().setOrientation(1);
    // The last case left the orientation at 0, so this is a real turn, and the interface has to
    // move without a frame being run.
    EXPECT_EQ(level.getInterface()->getPosition().x, ZKTest::kMenuButtonPortrait.x);
    EXPECT_EQ(level.getInterface()->getPosition().y, ZKTest::kMenuButtonPortrait.y);
}

TEST(GameLevelPlayTest, AnAnchorDepthBeyondTheIntRangeKeepsToIt)
{
    // Depths are cut towards zero, so -1.5 gives -1 and -0.9 gives 0. Converting a float outside
    // the int range, or NaN, is undefined in C++, so such values have to be caught before the
    // cast: 1e20 and infinity stop at INT32_MAX, -1e20 at INT32_MIN, and NaN becomes 0.
    struct Case
    {
        float z;
        int32_t depth;
    } cases[] = {{3.7f, 3}, {-1.5f, -1}, {0.9f, 0}, {-0.9f, 0}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), INT32_MAX}};
    for (const Case& c : cases) {
        AE::ISceneNode node;
        node.setPosZ(c.z);
        EXPECT_EQ(getAnchorPlacement(node).depth, c.depth) << c.z;
    }
    EXPECT_EQ(getLayoutAnchorName("goals", 1), "@v:goals");
    EXPECT_EQ(getLayoutAnchorName("goals", 0), "@h:goals");
}

TEST(GameLevelPlayTest, TheFieldFollowsTheGameFieldNodeWhileALevelSceneMarkerPlays)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameLevel& level = f.level();
    f.frames();
    GameFieldRenderer& renderer = *level.getRenderer();
    const float cell = static_cast<float>(level.getField()->getCellSize());
    level.playMarker("shake");
    // After 15 frames, a quarter of a second, the marker is still moving the node. After 45 in
    // total it has ended, and the renderer has to be back at the exact rest value, not near it.
    f.frames(15, 1.0f / 60.0f);
    EXPECT_GT(renderer.getOrigin().x, ZKTest::kGameFieldRest.x) << "moved with the node";
    f.frames(30, 1.0f / 60.0f);
    EXPECT_EQ(renderer.getOrigin().x, ZKTest::kGameFieldRest.x) << "back at rest when the marker ended";
    EXPECT_EQ(renderer.getOrigin().y, ZKTest::kGameFieldRest.y - cell);
    EXPECT_EQ(level.getLevelScene()->findChild("#game_field")->getPosition().x, ZKTest::kGameFieldRest.x);
}

TEST(GameLevelPlayTest, ARestartWhileCurrentReloadsNothingAndZeroesTheLock)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameLevel& level = f.level();
    f.frames();
    ZK::UIWidget* interface = level.getInterface();
    AE::ISceneNode* timeUp = level.getEndEffectScene(TimeUpEffect);
    // Two locks, so that a restart which merely unlocked once would leave the count at 1 and fail
    // the check below.
    level.lock();
    level.lock();
    f.mode().calls.clear();
    f.manager().setState("GameLevel");
    // The same pointers as before show that the interface and effect scenes were kept and not
    // rebuilt.
    EXPECT_EQ(level.getInterface(), interface);
    EXPECT_EQ(level.getEndEffectScene(TimeUpEffect), timeUp);
    EXPECT_FALSE(level.isLocked());
    EXPECT_EQ(f.mode().count("onStateEntered GameLevel"), 1);
    EXPECT_EQ(f.mode().count("loadLevel"), 1) << "the mode starts the level again";
    EXPECT_EQ(f.jobs().update(), 0) << "no second loading job";
}

TEST(GameLevelPlayTest, AnEndEffectPlaysAtTheFieldCentreMutesTheAmbienceAndTellsTheModeOnce)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameLevel& level = f.level();
    f.frames();
    ZK::SoundManager* sound = ZK::SoundManager::getInstance();
    ASSERT_NE(sound->findSound(level.getAmbientVoice()), nullptr);
    EXPECT_EQ(sound->findSound(level.getAmbientVoice())->getVolume(), 1.0f);

    f.mode().calls.clear();
    level.showEndEffect(TimeUpEffect);
    AE::ISceneNode* shown = level.getShownEndEffect();
    ASSERT_EQ(shown, level.getEndEffectScene(TimeUpEffect));
    EXPECT_TRUE(level.isEndEffectPlaying());
    // The effect is placed at the field's centre for the current orientation, landscape at first.
    // No frame has run since it was shown, so placement and muting both happen within the call.
    EXPECT_EQ(shown->getWorldPosition().x, ZKTest::kFieldCenterLandscape.x);
    EXPECT_EQ(shown->getWorldPosition().y, ZKTest::kFieldCenterLandscape.y);
    EXPECT_EQ(sound->findSound(level.getAmbientVoice())->getVolume(), 0.0f);

    // Turning the screen moves it.
    f.manager().setOrientation(1);
    EXPECT_EQ(shown->getWorldPosition().x, ZKTest::kFieldCenterPortrait.x);
    EXPECT_EQ(shown->getWorldPosition().y, ZKTest::kFieldCenterPortrait.y);

    f.frames(30);
    EXPECT_EQ(f.mode().count("onEffectPlayed"), 0) << "half a second of a second's marker";
    // The two runs make 90 frames, or 1.5 s, which outlasts the one-second marker. The first count
    // below checks which effect was named, the second that no other report came with it.
    f.frames(60);
    EXPECT_FALSE(level.isEndEffectPlaying());
    EXPECT_EQ(f.mode().count("onEffectPlayed 4"), 1);
    EXPECT_EQ(f.mode().count("onEffectPlayed"), 1);
}

TEST(GameLevelPlayTest, AnEndEffectThatCannotPlayIsReportedAtOnce)
{
    LevelFixture::Options options;
    // The options are read by the fixture's constructor, so they are filled in first. FailEffect
    // ends up without a scene, which the null check below confirms.
    options.endEffects[FailEffect] = false;
    options.effectWithoutInit = WinEffect;
    LevelFixture f(options);
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameLevel& level = f.level();
    f.frames();
    EXPECT_EQ(level.getEndEffectScene(FailEffect), nullptr);
    for (GameLevelEffect effect : {FailEffect, WinEffect}) {
        f.mode().calls.clear();
        level.showEndEffect(effect);
        // The report has to come from within showEndEffect, before a frame runs. A mode waiting
        // for it would otherwise wait for good. The 90 frames afterwards would reveal a second,
        // late report.
        EXPECT_EQ(f.mode().calls, std::vector<std::string>{"onEffectPlayed " + std::to_string(effect)});
        EXPECT_FALSE(level.isEndEffectPlaying());
        EXPECT_EQ(level.getShownEndEffect(), nullptr);
        f.frames(90);
        EXPECT_EQ(f.mode().count("onEffectPlayed"), 1) << "once";
    }
}

TEST(GameLevelPlayTest, EveryStartKeepsOneAmbientReferenceAndOneVoice)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameLevel& level = f.level();
    ZK::SoundManager* sound = ZK::SoundManager::getInstance();
    ASSERT_TRUE(sound->isEnabled());
    for (int start = 0; start < 3; ++start) {
        // The first round checks the start made by entering the level; the next two start it again
        // on top. Without releasing the earlier ambience, the reference count would climb to 2 and
        // 3 and old voices would pile up.
        if (start > 0)
            level.startLevel("test_level_lua");
        f.frames();
        ZK::SoundResourceOal* resource = sound->findResource(level.getAmbientResource());
        ASSERT_NE(resource, nullptr) << start;
        EXPECT_EQ(resource->getReferenceCount(), 1) << start;
        EXPECT_EQ(sound->getSoundHandles(), std::vector<unsigned>{level.getAmbientVoice()}) << start;
    }
    // Read before unloading, because the level's own record of the id is gone afterwards while the
    // sound manager still has to be asked about it.
    const unsigned resource = level.getAmbientResource();
    level.unload();
    EXPECT_EQ(sound->findResource(resource), nullptr);
    EXPECT_TRUE(sound->getSoundHandles().empty());
}

// A lesson that is shown from the start.
class ShownLesson : public TutorialLesson
{
public:
    using TutorialLesson::TutorialLesson;
    // Ignoring events keeps the lesson in whatever state the test sets.
    void onGameEvent(GameEvent&) override {}
};

TEST(GameLevelPlayTest, TheMenuCommandAsksTheModeUnlessTheTutorialBlocks)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    // bindCommand hands over a new binder, which the caller owns.
    std::unique_ptr<ZK::ILexBinder> command(f.commands().bindCommand("showIngameMenu"));
    ASSERT_NE(command, nullptr);

    auto* sequence = new TutorialSequence("test_tutorial_lua");
    auto* lesson = new ShownLesson(sequence);
    sequence->appendLesson(lesson);
    TutorialManager::getInstance()->addSequence(sequence);
    // A lesson in the Shown state makes the tutorial block, and Waiting lifts that again. The same
    // bound command is called in both states, so the check has to happen at the call and not when
    // the command is bound.
    lesson->setState(TutorialLesson::Shown);
    ASSERT_TRUE(TutorialManager::getInstance()->isBlocking());
    command->call();
    EXPECT_EQ(f.mode().count("showIngameMenu"), 0);

    lesson->setState(TutorialLesson::Waiting);
    command->call();
    EXPECT_EQ(f.mode().count("showIngameMenu"), 1);

    // The interface's button runs it by name.
    f.level().setInterfaceEnabled(false);
    f.level().setInterfaceEnabled(true);
    // Still one: switching the interface off and on does not run the command by itself.
    EXPECT_EQ(f.mode().count("showIngameMenu"), 1);
}

TEST(GameLevelPlayTest, LeavingTheLevelUnloadsEverythingAndTheNextEntryLoadsAgain)
{
    LevelFixture f;
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    f.frames();
    f.mode().calls.clear();
    f.manager().switchTo(nullptr);
    GameLevel& level = f.level();
    level.onDeactivate();
    EXPECT_FALSE(level.isLoaded());
    EXPECT_EQ(level.getMode(), nullptr);
    EXPECT_EQ(level.getField(), nullptr);
    EXPECT_EQ(level.getLevelScene(), nullptr);
    EXPECT_EQ(level.getBackgroundScene(), nullptr);
    EXPECT_EQ(level.getInterface(), nullptr);
    EXPECT_EQ(level.getEndEffectScene(TimeUpEffect), nullptr);
    EXPECT_EQ(f.commands().findFunction("showIngameMenu"), nullptr);
    EXPECT_EQ(level.getAmbientResource(), 0u);

    // Leaving cleared the level's mode, so it has to be given again before the next entry.
    level.setMode(&f.mode());
    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    EXPECT_TRUE(level.isLoaded());
    EXPECT_NE(f.commands().findFunction("showIngameMenu"), nullptr);
    // The calls were cleared after the first entry, so this one belongs to the second.
    EXPECT_EQ(f.mode().count("onStateEntered GameLevel"), 1);
}

TEST(GameLevelPlayTest, DeletedWhileLoadedTheLevelTellsTheModeItWasLeft)
{
    auto f = std::make_unique<LevelFixture>();
    ASSERT_NO_FATAL_FAILURE(f->enterLevel());
    std::vector<std::string> log;
    auto helper = std::make_unique<LoggingHelper>("h", &log);
    f->level().addHelper(helper.get());
    f->mode().calls.clear();
    // The mode is kept by reference and used after the level is gone, so the fixture's level must
    // not be reached again below this point.
    ZKTest::LevelMode& mode = f->mode();
    delete &f->level();
    EXPECT_EQ(mode.calls, std::vector<std::string>{"onStateLeft GameLevel"});
    EXPECT_EQ(f->commands().findFunction("showIngameMenu"), nullptr);
    // The helper outlives the level harmlessly.
    EXPECT_EQ(helper->getLevel(), nullptr);
    helper.reset();
}

using GameLevelDeathTest = ::testing::Test;

TEST(GameLevelDeathTest, ALevelSceneWithoutItsFieldNodeOrAnAnchorIsAFatalErrorNamingIt)
{
    // The block runs in a child process, so the fixture is built inside it and its exit leaves the
    // test program running. The fatal answer is set first, before anything can fail; the process
    // then has to end with code 255 and its error output has to match the text.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            LevelFixture f;
            f.addFile("no_field_xml", "scenes/no_field.xml", ZKTest::writeScene({}));
            f.mode().levelScene = "no_field_xml";
            ASSERT_NO_FATAL_FAILURE(f.enterLevel());
        },
        testing::ExitedWithCode(255), "no_field_xml has no node #game_field");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            LevelFixture f;
            ASSERT_NO_FATAL_FAILURE(f.enterLevel());
            f.level().getLayoutPlacement("bonusPanel");
        },
        testing::ExitedWithCode(255), "test_level_scene_xml has no node @h:bonusPanel");
    // The level is not entered here, so there is no scene to search. The message still carries the
    // orientation's prefix, since the anchor name is formed from orientation 0.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            LevelFixture f;
            f.level().getLayoutPlacement("goals");
        },
        testing::ExitedWithCode(255), "No level scene for the placement @h:goals");
}

} // namespace

namespace {

// A helper that draws a sprite under the field and another over it.
class SpriteHelper : public GameHelper
{
public:
    // Both images have to be registered with the resources before a helper is made, since the
    // sprites are created here. The sprites go back through the manager's destroy and not through
    // delete.
    SpriteHelper()
        : mUnder(ZK::SpriteManagerS::getInstance()->createFromImage("under_image")),
          mOver(ZK::SpriteManagerS::getInstance()->createFromImage("over_image"))
    {
    }
    ~SpriteHelper() override
    {
        ZK::SpriteManagerS::getInstance()->destroy(mUnder);
        ZK::SpriteManagerS::getInstance()->destroy(mOver);
    }
    void drawUnderField() override { mUnder->render(); }
    void drawOverField() override { mOver->render(); }

private:
    ZK::Sprite* mUnder;
    ZK::Sprite* mOver;
};

// Every layer draws a texture of its own size (a power of two, so the size
// names the layer): the draws of one frame, in order, name the layers.
TEST(GameLevelPlayTest, LayersAreDrawnBackgroundLevelSceneHelpersInterfaceEndEffectUI)
{
    LevelFixture f;
    // Listed in the expected drawing order. The sizes differ so that a recorded texture can be
    // traced back to its layer by its width.
    struct Layer
    {
        const char* name;
        int size;
    } layers[] = {{"background", 2}, {"scene", 4}, {"under", 8}, {"over", 16}, {"iface", 32}, {"effect", 64}, {"ui", 128}};
    for (const Layer& layer : layers) {
        ZKTest::PngSpec png;
        png.width = layer.size;
        png.height = layer.size;
        // Colour type 6 is RGBA in PNG, hence four bytes a pixel. Filling with 255 gives opaque
        // white; the 4 by 4 image takes 64 bytes.
        png.colorType = 6;
        png.rows.assign(static_cast<size_t>(layer.size * layer.size * 4), 255);
        f.addFile(std::string(layer.name) + "_image", std::string("images/") + layer.name + ".png", ZKTest::writePng(png));
    }
    f.addFile("test_background_xml", "scenes/background.xml",
              ZKTest::writeScene({ZKTest::textureSpriteObject("bg", "background_image", 0, 0)}));
    f.addFile("test_level_scene_xml", "scenes/level.xml",
              ZKTest::levelSceneXml({ZKTest::textureSpriteObject("art", "scene_image", 0, 0)}));
    f.addFile("time_up_xml", "scenes/time_up.xml",
              ZKTest::endEffectSceneXml(true, {ZKTest::textureSpriteObject("art", "effect_image", 0, 0)}));
    f.addFile("iface_xml", "scenes/iface.xml", ZKTest::writeScene({ZKTest::textureSpriteObject("art", "iface_image", 0, 0)}));
    f.addFile("ui_xml", "scenes/ui.xml", ZKTest::writeScene({ZKTest::textureSpriteObject("art", "ui_image", 0, 0)}));
    f.addFile("ingame_interface_ui", "ui/ingame_interface.lua",
              "IngameInterface = { id = 'ingameInterface', class = 'UIWidget', childs = {\n"
              "  { id = 'art', class = 'UISceneNode', scene = 'iface_xml' } } }\n");
    f.addFile("top_ui", "ui/top.lua",
              "Top = { id = 'top', class = 'UIWidget', childs = { { id = 'art', class = 'UISceneNode', scene = 'ui_xml' } } }\n");

    ASSERT_NO_FATAL_FAILURE(f.enterLevel());
    GameLevel& level = f.level();
    SpriteHelper helper;
    level.addHelper(&helper);
    ZK::UIWidget* top = f.ui().loadUI("top_ui", "Top", nullptr, "default");
    ASSERT_NE(top, nullptr);
    top->show();
    level.showEndEffect(TimeUpEffect);
    // The widgets' show takes a quarter of a second; the effect plays one.
    f.frames(30);
    // Opaque whatever the layouts' states made of them.
    for (ZK::UIWidget* root : {level.getInterface(), top}) {
        // The art nodes are set as well as their roots, so that neither level of the widget tree
        // can leave a layer see-through when the frame is recorded.
        root->setTransparency(1.0f);
        root->findChild("art")->setTransparency(1.0f);
    }
    // Drops the draws of the 30 frames before, so the list holds a single frame.
    f.device().draws.clear();
    f.frames();

    std::vector<int> order;
    for (const RecordingRenderDevice::Draw& draw : f.device().draws) {
        auto it = f.device().textureSizes.find(draw.texture);
        // A texture the device has no size for counts as 0, which matches no layer and is skipped.
        const int size = it == f.device().textureSizes.end() ? 0 : it->second.first;
        // Only the layers' own textures (the frame's end draws with others).
        const bool layer = std::any_of(std::begin(layers), std::end(layers), [&](const Layer& l) { return l.size == size; });
        // Draws in a row from one layer are merged: 2, 2, 4 becomes 2, 4. A layer drawn again
        // after another one is listed a second time and breaks the comparison.
        if (layer && (order.empty() || order.back() != size))
            order.push_back(size);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 4, 8, 16, 32, 64, 128}));
    level.removeHelper(&helper);
}

} // namespace
