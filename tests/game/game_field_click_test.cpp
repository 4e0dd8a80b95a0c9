// The field's click rule and its destruction operations, on the field
// fixture: groups destroyed and reported, lone chips wobbled, refusals,
// tiles, walls, delayed destructions, effects and the no-moves shuffle.
#include "behavior.h"
#include "chip.h"
#include "chip_appearence.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "hint_finder.h"
#include "particle_fx_drawable.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_oal.h"
#include "support/field_fixture.h"
#include "support/scripted_mouse.h"
#include "task_manager.h"
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ZKTest::FieldFixture;
using ZKTest::RecordingMode;
using ZKTest::ScriptedMouse;

// The names the tests place follow from this table: a prototype whose behaviour sets
// MultipleColors is named with a colour suffix, as in `Simple_R` or `CWall_G`, while `Wall` and
// `StrongWall` are named bare. `Iced` and `IcedBomb` list two behaviours, which is what gives them
// a layer to lose before they die.
const char* const kClickPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, score = 20 } } },
  { Name = "StrongWall", Behavior = { { Name = "StrongWall", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "CWall", Behavior = { { Name = "CWall", MultipleColors = 1, CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "Iced", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 }, { Name = "IceChip1", score = 30 } } },
  { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1 } } },
  { Name = "IcedBomb", Behavior = { { Name = "Bomb", MultipleColors = 1 }, { Name = "IceChip1" } } },
  { Name = "Doomed", Behavior = { { Name = "Simple", OnIdleActions = { "CanNotBeDestoyed" } } } },
  { Name = "Flashy", Behavior = { { Name = "Simple", MultipleColors = 1,
      OnDestroyDrawables = { { "ParticleFX", "hint_fx", "", 7 } } } } },
  { Name = "FallingLevelGoal",
    Behavior = { { Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1, score = 100 } } },
}
)";

FieldFixture::Options clickOptions()
{
    FieldFixture::Options options;
    options.prototypes = kClickPrototypes;
    // The two sounds that the tests count through voices().
    options.sounds = {"wrong_click_sound", "tile_destroy_sound"};
    return options;
}

// A 6 x 5 level whose every playable cell holds the chip `chipAt` names (none
// for ""), by default green and blue in a checkerboard, so no two touching
// chips share a colour. `cells` sets solidities {x, y, solidity}. The refill
// offers yellow chips.
std::string levelText(const std::function<std::string(int, int)>& chipAt,
                      const std::vector<std::tuple<int, int, int>>& cells = {})
{
    // The level is built as Lua text. Cells that `cells` does not list get no entry here, so they
    // keep whatever solidity the loader gives by default.
    std::string text = "GameField = { Grid = { Cells = {";
    for (const auto& [x, y, solidity] : cells)
        text += "{PosX=" + std::to_string(x) + ",PosY=" + std::to_string(y) + ",Solidity=" + std::to_string(solidity) +
                "},";
    text += "} }, AvailableChips = { 'Simple_Y' }, Chips = {";
    // Rows start at 1: row 0 is the spawn row above the playable cells, so it gets no chip.
    for (int y = 1; y <= 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const std::string type = chipAt(x, y);
            if (!type.empty())
                text += "{Type='" + type + "',PosX=" + std::to_string(x) + ",PosY=" + std::to_string(y) + "},";
        }
    }
    return text + "} }\n";
}

std::string checker(int x, int y)
{
    // A step to any of the four neighbours changes x + y by one and so flips the colour: (0, 1)
    // sums to 1 and is green, (1, 1) sums to 2 and is blue.
    return (x + y) % 2 != 0 ? "Simple_G" : "Simple_B";
}

// The checkerboard with some cells replaced.
std::function<std::string(int, int)> with(std::vector<std::tuple<int, int, std::string>> chips)
{
    // The list is captured by value because the returned function outlives the parameter. The
    // first entry for a cell wins, and an entry of "" leaves that cell without a chip.
    return [chips](int x, int y) {
        for (const auto& [cx, cy, type] : chips)
            if (cx == x && cy == y)
                return type;
        return checker(x, y);
    };
}

// The voices the sound manager started with the named sound.
int voices(const std::string& name)
{
    ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
    // The name is turned into a resource id by retaining it, so the release at the end has to
    // match, or each count would leave one more reference behind.
    const unsigned id = sounds->retainResource(SoundDescription(name, 0, 1.0f, false, 0));
    // A sound that cannot be found gives -1, so a test that expects one voice more than before
    // cannot pass by accident: -1 again is not -1 + 1.
    if (id == 0)
        return -1;
    const ZK::SoundResourceOal* resource = sounds->findResource(id);
    int count = 0;
    // A voice belongs to the sound when it plays the same resource object. The total includes
    // voices from earlier clicks, which is why callers compare it with a count taken just before
    // the action.
    for (unsigned handle : sounds->getSoundHandles())
        if (const ZK::SoundOal* sound = sounds->findSound(handle); sound != nullptr && sound->getResource() == resource)
            ++count;
    sounds->releaseResource(id);
    return count;
}

// A recording mode that keeps what the field handed it.
class KeepingMode : public RecordingMode
{
public:
    bool onGroupClicked(const Point& cell, const std::vector<Chip*>& group) override
    {
        // The group arrives by reference, so it is copied before the base class records the call
        // and gives the answer.
        groups.push_back(group);
        return RecordingMode::onGroupClicked(cell, group);
    }
    void onMoveMade(const std::vector<ChipInfo>& group, const Point& cell) override
    {
        moves.push_back(group);
        RecordingMode::onMoveMade(group, cell);
    }
    void onChipDestroyed(const ChipInfo& info) override
    {
        destroyed.push_back(info);
        RecordingMode::onChipDestroyed(info);
    }
    void addChipScore(const BehaviorInfo& info, Chip* chip) override
    {
        scores.push_back(info);
        RecordingMode::addChipScore(info, chip);
    }
    bool isChipBlocked(Chip* chip, Chip* neighbour) override
    {
        // The base class is asked first even when `onBlocked` will decide, so that the call is
        // still recorded. Without a callback the base's answer stands.
        const bool blocked = RecordingMode::isChipBlocked(chip, neighbour);
        if (onBlocked)
            return onBlocked(chip, neighbour);
        return blocked;
    }

    // settle() clears `calls` but not these lists. A test that loads several levels, or that
    // counts entries after a load, has to clear them itself.
    std::vector<std::vector<Chip*>> groups;
    std::vector<std::vector<ChipInfo>> moves;
    std::vector<ChipInfo> destroyed;
    std::vector<BehaviorInfo> scores;
    std::function<bool(Chip*, Chip*)> onBlocked;
};

// A field fixture on the test's prototypes, its level driven by a keeping mode.
class ClickTest : public testing::Test
{
protected:
    ClickTest() : f(clickOptions()) { f.level().setMode(&mode); }
    // The mode is declared after the fixture and is therefore destroyed before it. Detaching it
    // here keeps the level from holding a pointer to a dead mode while the fixture is torn down.
    ~ClickTest() override { f.level().setMode(nullptr); }

    // Loads the level and lets it settle; the mode forgets the load.
    void settle(const std::string& level)
    {
        ASSERT_TRUE(f.loadLevel(level));
        ASSERT_TRUE(f.settle());
        mode.calls.clear();
    }
    GameField& field() { return f.field(); }
    // The cell is not checked, so the coordinates must lie inside the grid. The result is null for
    // a cell without a chip.
    Chip* chipAt(int x, int y) { return field().getCell(x, y)->mChip; }
    int chipIndex(const Chip* chip)
    {
        // The index is the chip's place in the pool. A chip that is not in the pool gets the
        // pool's size.
        const std::vector<Chip*>& chips = field().getChips();
        return static_cast<int>(std::find(chips.begin(), chips.end(), chip) - chips.begin());
    }

    FieldFixture f;
    KeepingMode mode;
};

// A group ----------------------------------------------------------------------

TEST_F(ClickTest, ARedThreeIsDestroyedReportedAndHoldsTheFieldHalfASecond)
{
    // The three reds touch edge to edge, (1, 5) with (2, 5) and (2, 5) with (2, 4). The
    // checkerboard around them has no red, so the group is exactly these three.
    settle(levelText(with({{1, 5, "Simple_R"}, {2, 5, "Simple_R"}, {2, 4, "Simple_R"}})));
    const std::set<Chip*> reds = {chipAt(1, 5), chipAt(2, 5), chipAt(2, 4)};

    field().onClick(Point(2, 5));
    ASSERT_EQ(mode.groups.size(), 1u);
    const std::vector<Chip*>& group = mode.groups[0];
    EXPECT_EQ(std::set<Chip*>(group.begin(), group.end()), reds);
    // The group is handed over sorted by pool position, not in the order in which a search outward
    // from the clicked cell would meet the chips.
    EXPECT_TRUE(std::is_sorted(group.begin(), group.end(),
                               [&](const Chip* a, const Chip* b) { return chipIndex(a) < chipIndex(b); }))
        << "in pool order";
    for (const Chip* red : reds)
        EXPECT_TRUE(red->mDead);
    ASSERT_EQ(mode.moves.size(), 1u);
    ASSERT_EQ(mode.moves[0].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(mode.moves[0][i].mChip, group[i]);
    // The move is reported last, after the scores and destructions of its chips.
    EXPECT_EQ(mode.calls.back(), "onMoveMade 3 2,5");
    EXPECT_EQ(mode.count("onChipDestroyed"), 3);
    EXPECT_EQ(mode.count("addChipScore"), 3);
    // The waiting task is what holds the field: while one is queued, clicks are refused.
    EXPECT_TRUE(field().getTaskManager()->hasTasks());

    // 0.1 s later a click is refused without a word.
    f.step(6);
    const std::size_t calls = mode.calls.size();
    const int misses = voices("wrong_click_sound");
    field().onClick(Point(0, 1));
    field().onClick(Point(1, 4));
    EXPECT_EQ(mode.calls.size(), calls);
    EXPECT_EQ(voices("wrong_click_sound"), misses);

    // Nothing falls until the half second is over, then the chips above do.
    int firstFall = -1;
    // Six frames have already run, so the count goes on from 6. The limit of 40 ends the loop if
    // nothing falls, and the -1 left in `firstFall` then fails the check below.
    for (int frame = 6; frame < 40 && firstFall < 0; ++frame) {
        f.step();
        if (field().isFalling())
            firstFall = frame;
    }
    // At 60 frames a second half a second is 30 frames. `frame` is one less than the steps made,
    // so 28 to 31 means a fall first seen after 29 to 32 steps, which leaves room for rounding.
    EXPECT_GE(firstFall, 28);
    EXPECT_LE(firstFall, 31);
}

TEST_F(ClickTest, AGroupTheModeTakesOverStaysWhole)
{
    settle(levelText(with({{1, 5, "Simple_R"}, {2, 5, "Simple_R"}, {2, 4, "Simple_R"}})));
    mode.groupClickedAnswer = true;
    field().onClick(Point(2, 5));
    // Comparing the whole list shows that the field stops once the mode answers true: no score, no
    // destruction and no move follow the question.
    EXPECT_EQ(mode.calls, std::vector<std::string>{"onGroupClicked 2,5 3"});
    for (const Point& at : {Point(1, 5), Point(2, 5), Point(2, 4)})
        EXPECT_FALSE(chipAt(at.x, at.y)->mDead);
    EXPECT_FALSE(field().getTaskManager()->hasTasks());
}

// No group ----------------------------------------------------------------------

TEST_F(ClickTest, ALoneChipWobblesWithTheMissSoundAndAnEmptyMove)
{
    // Cell (5, 1) gets solidity 0 and no chip, which makes it a gap inside the grid. A click there
    // still counts as a miss, unlike a click outside the grid.
    settle(levelText(with({{3, 3, "Wall"}, {5, 1, ""}}), {{5, 1, 0}}));
    struct Case
    {
        Point cell;
        bool wobbles;
    } cases[] = {{{0, 1}, true}, {{3, 3}, false} /* a wall */, {{5, 1}, false} /* a gap, empty */};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
        mode.calls.clear();
        const int misses = voices("wrong_click_sound");
        field().onClick(c.cell);
        EXPECT_EQ(voices("wrong_click_sound"), misses + 1);
        EXPECT_EQ(mode.calls, std::vector<std::string>{"onMoveMade 0 " + std::to_string(c.cell.x) + "," +
                                                       std::to_string(c.cell.y)});
        EXPECT_FALSE(field().getTaskManager()->hasTasks());
        // The gap has no chip to look at. The times are compared exactly because no frame runs
        // between the click and the check.
        if (const Chip* chip = chipAt(c.cell.x, c.cell.y)) {
            EXPECT_EQ(chip->mWobbleTime, c.wobbles ? 0.23f : 0.0f);
            if (c.wobbles) {
                EXPECT_EQ(chip->mWobbleDuration, 0.23f);
                EXPECT_EQ(chip->mWobbleAmplitude, ZK::Vector2(0.3f, 0.1f));
            }
        }
    }
}

// A lesson that forbids clicks on one cell.
class ForbiddingLesson : public TutorialLesson
{
public:
    ForbiddingLesson(TutorialLessonListener* listener, Point cell) : TutorialLesson(listener), mCell(cell) {}
    void onGameEvent(GameEvent&) override {}
    // Every other cell stays clickable, so a refusal can only come from the cell the test chose.
    bool isClickAllowed(int column, int row) override { return Point(column, row) != mCell; }

private:
    Point mCell;
};

TEST_F(ClickTest, RefusedClicksAreSilent)
{
    settle(levelText(checker));
    auto* sequence = new TutorialSequence("forbidding_lua");
    // The sequence is both the owner of the lesson list and the listener its lesson is built with,
    // so it has to exist first.
    sequence->appendLesson(new ForbiddingLesson(sequence, Point(3, 3)));
    TutorialManager::getInstance()->addSequence(sequence);
    const int misses = voices("wrong_click_sound");

    field().onClick(Point(3, 3));
    EXPECT_EQ(field().getLastClickedCell(), Point(3, 3));
    // One point beyond each side: column 6 is past the last column 5, row 6 is past the last row
    // 5, and the other two are negative.
    for (const Point& outside : {Point(6, 1), Point(-1, 2), Point(0, 6), Point(2, -1)}) {
        field().onClick(outside);
        EXPECT_EQ(field().getLastClickedCell(), outside) << "a refused click is still the last one";
    }
    // Any queued task closes the field to clicks. This refusal comes before the clicked cell is
    // stored, so the last cell stays (2, -1) from the loop, whereas the lesson and the grid bounds
    // refuse after it is stored.
    field().getTaskManager()->add(new DelayTask(0.5f));
    field().onClick(Point(0, 1));
    EXPECT_EQ(field().getLastClickedCell(), Point(2, -1)) << "a click while a task waits goes nowhere";

    EXPECT_TRUE(mode.calls.empty());
    EXPECT_EQ(voices("wrong_click_sound"), misses);
    EXPECT_EQ(chipAt(0, 1)->mWobbleTime, 0.0f);
    // The manager is reached through a shared instance. Destroying it keeps this lesson from
    // forbidding (3, 3) in the tests that run later.
    TutorialManager::destroyInstance();
}

TEST_F(ClickTest, AClickAtAPointGoesToTheCellUnderIt)
{
    // Cells are 43 units wide and high, so (91, 129) gives 91 / 43 = 2.1 and 129 / 43 = 3, which
    // is cell (2, 3). The point (257.9, 214.9) lies just inside the right and lower edges of (5,
    // 4). The small negative values would land in column or row 0 if they were cut toward zero,
    // and 1e30 does not fit an int.
    settle(levelText(checker));
    struct Case
    {
        ZK::Vector2 point;
        bool taken;
        Point cell;
    } cases[] = {
        {{-1.0f, 5.0f}, false, {}},          {{5.0f, -0.5f}, false, {}}, {{91.0f, 129.0f}, true, {2, 3}},
        {{0.0f, 43.0f}, true, {0, 1}},       {{257.9f, 214.9f}, true, {5, 4}},
        {{1.0e30f, 50.0f}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        mode.calls.clear();
        // No case expects (-7, -7), so finding it afterwards proves that the click never reached a
        // cell.
        field().setLastClickedCell(Point(-7, -7));
        field().onClickAt(c.point, true);
        if (c.taken) {
            EXPECT_EQ(field().getLastClickedCell(), c.cell);
            // On the checkerboard each chip is alone, so a click that gets through makes one empty
            // move.
            EXPECT_EQ(mode.count("onMoveMade"), 1);
        } else {
            EXPECT_EQ(field().getLastClickedCell(), Point(-7, -7));
            EXPECT_TRUE(mode.calls.empty());
        }
    }
}

TEST_F(ClickTest, TheScriptedMouseClicksWhereItIsReleased)
{
    settle(levelText(with({{1, 5, "Simple_R"}, {2, 5, "Simple_R"}, {2, 4, "Simple_R"}})));
    ScriptedMouse mouse(f);
    // Down over one cell, released over another: the release decides.
    mouse.add({0, mouse.cellCentre(0, 1), true, true});
    // The entries give the frame, the point, whether the button is down and whether it is the left
    // one. The four frames run next cover the press at 0 and the release at 2.
    mouse.add({2, mouse.cellCentre(2, 5), false, true});
    mouse.run(4);
    EXPECT_EQ(mouse.clicks(), 1);
    EXPECT_EQ(mode.count("onGroupClicked 2,5 3"), 1);

    // In the release build a right release is a plain click; a locked level takes none.
    ASSERT_TRUE(f.settle());
    // The field was settled first because the group's half-second task would otherwise refuse the
    // next click, and the lock would not be what is tested.
    mode.calls.clear();
    f.level().lock();
    mouse.click(mouse.frame(), mouse.cellCentre(0, 1), false);
    mouse.run(3);
    EXPECT_TRUE(mode.calls.empty());
    f.level().unlock();
    mouse.click(mouse.frame(), mouse.cellCentre(0, 1), false);
    mouse.run(3);
    EXPECT_EQ(mode.count("onMoveMade 0 0,1"), 1);
    // Frames have run since the click, so the wobble is only checked to be still going, not to
    // equal its starting time.
    EXPECT_GT(chipAt(0, 1)->mWobbleTime, 0.0f);
}

// Layers, bombs, tiles -------------------------------------------------------------

TEST_F(ClickTest, ATwoLayerChipInAGroupLosesOneLayerAndIsOnlyScored)
{
    // The two-layer chip takes part in the group through its red colour although it has a second
    // layer on top.
    settle(levelText(with({{1, 5, "Simple_R"}, {2, 5, "Simple_R"}, {2, 4, "Iced_R"}})));
    Chip* iced = chipAt(2, 4);
    field().onClick(Point(1, 5));
    EXPECT_FALSE(iced->mDead);
    ASSERT_EQ(iced->mBehaviors.getCount(), 1);
    EXPECT_TRUE(iced->hasBehavior(1));
    EXPECT_EQ(chipAt(2, 4), iced);
    // Three scores but two destructions: the chip that loses a layer is scored like the others,
    // yet it is not reported as destroyed.
    EXPECT_EQ(mode.count("addChipScore"), 3);
    ASSERT_EQ(mode.destroyed.size(), 2u);
    for (const ChipInfo& info : mode.destroyed)
        EXPECT_NE(info.mChip, iced);
    ASSERT_EQ(mode.moves.size(), 1u);
    EXPECT_EQ(mode.moves[0].size(), 3u) << "the move lists every chip of the group";
}

TEST_F(ClickTest, OnlyALoneBombTypeAddsADistortion)
{
    struct Case
    {
        const char* bomb;
        size_t distortions;
    } cases[] = {{"Bomb_R", 1}, {"IcedBomb_R", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bomb);
        // Two touching chips of one colour are already a group, and the bomb joins a simple chip
        // of its colour.
        settle(levelText(with({{1, 5, "Simple_R"}, {2, 5, c.bomb}})));
        field().onClick(Point(1, 5));
        const std::vector<DistortionItem>& items = f.renderer().getDistortions();
        ASSERT_EQ(items.size(), c.distortions);
        if (c.distortions == 0)
            continue;
        // The distortion is centred on the bomb's cell (2, 5): 2.5 * 43 = 107.5 across and 5.5 *
        // 43 = 236.5 down.
        EXPECT_EQ(items[0].position, ZK::Vector2(2.5f * 43.0f, 5.5f * 43.0f));
        EXPECT_EQ(items[0].scale, ZK::Vector2(0.1f, 0.1f));
        EXPECT_EQ(items[0].duration, 0.5f);
        EXPECT_EQ(items[0].kind, 0);
    }
}

TEST_F(ClickTest, TilesLoseALayerUnderDestroyedChipsButNotUnderWalls)
{
    // The walls stand away from the group, so the click does not touch them and they can be
    // destroyed on their own afterwards.
    settle(levelText(with({{1, 5, "Simple_R"}, {2, 5, "Simple_R"}, {2, 4, "Simple_R"}, {4, 2, "Wall"},
                           {5, 2, "StrongWall"}}),
                     {{1, 5, 3}, {2, 5, 2}, {2, 4, 3}, {4, 2, 3}, {5, 2, 2}}));
    const int tileSounds = voices("tile_destroy_sound");
    field().onClick(Point(2, 4));
    EXPECT_EQ(field().getSolidity(1, 5), 2);
    EXPECT_EQ(field().getSolidity(2, 5), 1);
    EXPECT_EQ(field().getSolidity(2, 4), 2);
    EXPECT_EQ(mode.count("onTileDestroyed"), 3);
    EXPECT_EQ(voices("tile_destroy_sound"), tileSounds + 1) << "three tiles, one sound";

    for (const Point& wall : {Point(4, 2), Point(5, 2)}) {
        Chip* chip = chipAt(wall.x, wall.y);
        field().destroyChip(chip, false, false);
        EXPECT_TRUE(chip->mDead);
    }
    // The walls die but their tiles keep 3 and 2 layers, and the count of tile reports stays at
    // the three from the click.
    EXPECT_EQ(field().getSolidity(4, 2), 3);
    EXPECT_EQ(field().getSolidity(5, 2), 2);
    EXPECT_EQ(mode.count("onTileDestroyed"), 3);
}

TEST_F(ClickTest, TheFirstTileAClickBreaksSoundsAfterAnUpdateThatBrokeOne)
{
    settle(levelText(with({{1, 5, "Simple_R"}, {2, 5, "Simple_R"}}), {{0, 2, 3}, {1, 5, 3}}));
    // A tile broken inside the last update, as a blast's task breaks it; the
    // click comes in the next frame, before that frame's update.
    field().getTaskManager()->add(new DestroyChipInCellTask(&field(), 0, 2, 0.0f));
    f.step();
    ASSERT_EQ(field().getSolidity(0, 2), 2);
    // The task must be gone, or the click would be refused. The voices are counted only now, so
    // the sound of the first tile is not mistaken for that of the second.
    ASSERT_FALSE(field().getTaskManager()->hasTasks());
    const int tileSounds = voices("tile_destroy_sound");
    field().onClick(Point(1, 5));
    EXPECT_EQ(field().getSolidity(1, 5), 2);
    EXPECT_EQ(voices("tile_destroy_sound"), tileSounds + 1);
}

// Walls beside a group -----------------------------------------------------------

TEST_F(ClickTest, AColouredWallIsHitOnlyByItsOwnColour)
{
    struct Case
    {
        const char* color;
        bool blocked;
        bool hit;
    } cases[] = {{"R", false, false}, {"G", false, true}, {"G", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.color) + (c.blocked ? " blocked" : ""));
        const std::string chip = std::string("Simple_") + c.color;
        // The rest of the board is yellow and blue, so no other chip can join the red or green
        // pair or match the green wall. The lambda may capture by reference because levelText()
        // has finished with it before it returns.
        settle(levelText([&](int x, int y) -> std::string {
            if (y == 5 && x <= 1)
                return chip;
            if (y == 5 && x == 2)
                return "CWall_G";
            return (x + y) % 2 != 0 ? "Simple_Y" : "Simple_B";
        }));
        mode.chipBlockedAnswer = c.blocked;
        // The loads of earlier cases leave their entries in these lists, and the counts below must
        // cover this click alone.
        mode.destroyed.clear();
        mode.scores.clear();
        Chip* wall = chipAt(2, 5);
        field().onClick(Point(0, 5));
        EXPECT_EQ(wall->mBehaviors.getCount(), c.hit ? 0 : 1);
        EXPECT_FALSE(wall->mDead) << "a stripped wall goes at the next relink";
        const bool reported = std::any_of(mode.destroyed.begin(), mode.destroyed.end(),
                                          [&](const ChipInfo& info) { return info.mChip == wall; });
        EXPECT_EQ(reported, c.hit);
        // The two clicked chips give two scores, and a wall that is hit adds the third.
        EXPECT_EQ(mode.scores.size(), c.hit ? 3u : 2u);
        if (!c.hit)
            continue;
        // The relink destroys it with an empty score and no second report.
        mode.calls.clear();
        // The hold lasts 30 frames, and one more lets the field relink and remove the wall that
        // has no behaviours left.
        f.step(31);
        EXPECT_TRUE(wall->mDead);
        EXPECT_EQ(mode.count("onChipDestroyed"), 0);
        ASSERT_EQ(mode.count("addChipScore"), 1);
        EXPECT_EQ(mode.scores.back().type, 0);
        EXPECT_EQ(mode.scores.back().score, 0);
    }
    mode.chipBlockedAnswer = false;
}

TEST_F(ClickTest, AModeThatDestroysTheBlockedNeighbourItselfReportsItOnce)
{
    settle(levelText(with({{0, 5, "Simple_G"}, {1, 5, "Simple_G"}, {2, 5, "CWall_G"}})));
    Chip* wall = chipAt(2, 5);
    // The callback destroys the wall while the field is still working through the group's
    // neighbours, then answers that the wall is blocked. The field must leave it alone after that,
    // or it would be reported twice.
    mode.onBlocked = [&](Chip*, Chip* neighbour) {
        if (neighbour == wall)
            field().destroyChip(neighbour, false, true);
        return neighbour == wall;
    };
    field().onClick(Point(0, 5));
    EXPECT_TRUE(wall->mDead);
    EXPECT_EQ(std::count_if(mode.destroyed.begin(), mode.destroyed.end(),
                            [&](const ChipInfo& info) { return info.mChip == wall; }),
              1);
}

TEST_F(ClickTest, AChipDyingInColumnZeroHitsNoWallItPassesThrough)
{
    settle(levelText(with({{0, 3, "Wall"}, {2, 3, "Wall"}, {1, 1, "Wall"}})));
    struct Case
    {
        int column;
    } cases[] = {{0}, {2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        Chip* wall = chipAt(c.column, 3);
        // A chip falling through the wall's cell, lying in it, loses its last layer.
        Chip* falling = chipAt(c.column, 2);
        // A y of 3.3 lies in row 3, the wall's own cell, while the target 4.5 is the middle of row
        // 4. The chip dies in transit, and the wall it overlaps must keep its only behaviour.
        // Column 0 is tried beside column 2 because it has no left neighbour.
        falling->mPosition.set(static_cast<float>(c.column) + 0.5f, 3.3f);
        falling->mMoving = 1;
        falling->mTarget.set(static_cast<float>(c.column) + 0.5f, 4.5f);
        field().destroyChip(falling, true, false);
        EXPECT_TRUE(falling->mDead);
        EXPECT_EQ(wall->mBehaviors.getCount(), 1);
    }
    // Beside column 0 at rest the right neighbour is hit as everywhere.
    Chip* lone = chipAt(0, 1);
    field().destroyChip(lone, true, false);
    EXPECT_EQ(chipAt(1, 1)->mBehaviors.getCount(), 0);
}

TEST_F(ClickTest, AnEndedHitterOrNeighbourBreaksNoWall)
{
    // An ended chip is the pool's (poisoned under the sanitizer but for its
    // dead flag): the hit neither breaks, scores nor reports, nor asks the mode.
    struct Case
    {
        bool hitterEnded;
        bool force;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hitterEnded ? "hitter" : "neighbour") + (c.force ? " forced" : ""));
        settle(levelText(with({{1, 5, "Simple_G"}, {2, 5, "Wall"}})));
        Chip* hitter = chipAt(1, 5);
        Chip* wall = chipAt(2, 5);
        // Both pointers were taken before one chip is ended, as a caller holding a stale pointer
        // would have them. The calls are cleared after this, so only the hit itself is judged.
        field().endChip(c.hitterEnded ? hitter : wall);
        mode.calls.clear();
        field().hitNeighbour(hitter, wall, c.force);
        EXPECT_TRUE(mode.calls.empty());
        // An ended wall must not be read, so its fields are checked only when the hitter was the
        // one ended.
        if (!c.hitterEnded)
            continue;
        EXPECT_EQ(wall->mBehaviors.getCount(), 1);
        EXPECT_FALSE(wall->mHitThisUpdate);
    }
}

// Operations the actions and helpers use --------------------------------------------

TEST_F(ClickTest, DelayedDestructionLooksTheChipUpWhenDue)
{
    settle(levelText(with({{3, 2, "FallingLevelGoal"}})));
    field().destroyChipInCellDelayed(0.2f, 3, 2);
    field().destroyChipInCellDelayed(0.2f, 0, 0);
    field().destroyChipInCellDelayed(0.2f, 6, 1);
    EXPECT_FALSE(field().getTaskManager()->hasTasks()) << "a falling level goal, the spawn row, outside";

    Chip* neighbour = chipAt(1, 2);
    // The serial tells a chip from a later one in the same pool slot, so an equal serial proves
    // the neighbour is still the same chip and not a replacement.
    const uint64_t neighbourSerial = neighbour->getSerial();
    field().destroyChipInCellDelayed(0.2f, 1, 1);
    ASSERT_TRUE(field().getTaskManager()->hasTasks());
    // A delay of 0.2 s is 12 frames. After 11 nothing has happened, and after 13 the task has run.
    f.step(11);
    EXPECT_EQ(mode.count("onChipDestroyed"), 0);
    f.step(2);
    // (The refill may have handed the dead chip's slot out again by now.) The
    // hint meanwhile tells the mode that this field of walls has no move left.
    std::erase(mode.calls, std::string("checkLevelEnd"));
    EXPECT_EQ(mode.calls, std::vector<std::string>({"addChipScore", "onChipDestroyed 1,1"}));
    EXPECT_EQ(neighbour->getSerial(), neighbourSerial);
    EXPECT_FALSE(neighbour->mDead);

    // A chip passing through the cell is not the cell's.
    ASSERT_TRUE(f.settle());
    Chip* passing = chipAt(4, 4);
    // At y 3.9 the chip is still in row 3 although cell (4, 4) already links to it, so destroying
    // that cell spares it. At 4.5 it lies in row 4 and dies. No frame runs in between, so the
    // position stays as set.
    passing->mPosition.y = 3.9f;
    field().destroyChipInCell(4, 4, false);
    EXPECT_FALSE(passing->mDead);
    passing->mPosition.y = 4.5f;
    field().destroyChipInCell(4, 4, false);
    EXPECT_TRUE(passing->mDead);
}

TEST_F(ClickTest, APoppedBehaviourTellsNobody)
{
    // The chip has two behaviours and stands on a tile of solidity 3. The first pop leaves one
    // behaviour and a live chip, the second ends it, and the tile keeps its 3 because a pop is not
    // a destruction.
    settle(levelText(with({{1, 1, "Iced_R"}}), {{1, 1, 3}}));
    Chip* chip = chipAt(1, 1);
    field().popChipBehavior(chip, false, true);
    EXPECT_EQ(chip->mBehaviors.getCount(), 1);
    EXPECT_FALSE(chip->mDead);
    field().popChipBehavior(chip, false, false);
    EXPECT_TRUE(chip->mDead);
    EXPECT_EQ(chipAt(1, 1), nullptr) << "an ended chip leaves its cell at once, not at the next relink";
    EXPECT_EQ(field().getSolidity(1, 1), 3);
    EXPECT_TRUE(mode.calls.empty());
}

TEST_F(ClickTest, AChipWhoseIdleActionFailsIsDestroyed)
{
    settle(levelText(checker));
    mode.destroyed.clear();
    Chip* doomed = f.chips().createChipByName("Doomed", 2, 3, 0, {});
    Chip* old = chipAt(2, 3);
    // The chip being replaced is marked dead by hand, so that two live chips do not claim the same
    // cell. This reports nothing, which leaves the doomed chip as the single entry in `destroyed`.
    old->mDead = true;
    field().getCell(2, 3)->mChip = doomed;
    f.step();
    EXPECT_TRUE(doomed->mDead);
    ASSERT_EQ(mode.destroyed.size(), 1u);
    EXPECT_EQ(mode.destroyed[0].mChip, doomed);
}

TEST_F(ClickTest, WobblesAndEffectsArePlacedWhereTheRulesSay)
{
    settle(levelText(with({{1, 5, "Flashy_R"}, {2, 5, "Flashy_R"}})));
    // The spawn row and a column outside the grid are accepted quietly, and just the playable cell
    // starts a wobble.
    field().startWobble(0, 0, ZK::Vector2(1.0f, 1.0f), 1.0f);
    field().startWobble(6, 1, ZK::Vector2(1.0f, 1.0f), 1.0f);
    field().startWobble(3, 3, ZK::Vector2(0.5f, 0.25f), 0.4f);
    EXPECT_EQ(chipAt(3, 3)->mWobbleTime, 0.4f);
    EXPECT_EQ(chipAt(3, 3)->mWobbleAmplitude, ZK::Vector2(0.5f, 0.25f));

    const std::size_t before = field().getFieldEffects().size();
    field().onClick(Point(1, 5));
    // This is a reference to the field's own list, so it also shows the wave effects added further
    // down.
    const std::vector<PlacedDrawable>& effects = field().getFieldEffects();
    ASSERT_EQ(effects.size(), before + 2);
    std::set<float> xs;
    for (std::size_t i = before; i < before + 2; ++i) {
        xs.insert(effects[i].x);
        EXPECT_EQ(effects[i].y, 43.0f * 5.5f - 21.0f);
        EXPECT_EQ(effects[i].layer, 7);
    }
    // Each effect sits 21 units up and left of its chip's centre: 64.5 - 21 = 43.5 and 107.5 - 21
    // = 86.5. A set is used because the order in which the two appear is not part of the rule.
    EXPECT_EQ(xs, (std::set<float>{43.0f * 1.5f - 21.0f, 43.0f * 2.5f - 21.0f}));

    // Only the first of these three calls adds an effect: the second has no cell and the third an
    // index that is refused.
    field().spawnWaveEffect(field().getCell(2, 3), 4);
    field().spawnWaveEffect(nullptr, 4);
    field().spawnWaveEffect(field().getCell(2, 3), 8);
    ASSERT_EQ(effects.size(), before + 3);
    // A wave is placed from the far corner of its cell, not from the centre: cell (2, 3) gives 3 *
    // 43 - 21 = 108 and 4 * 43 - 21 = 151.
    EXPECT_EQ(effects.back().x, 3.0f * 43.0f - 21.0f);
    EXPECT_EQ(effects.back().y, 4.0f * 43.0f - 21.0f);
    EXPECT_EQ(effects.back().layer, field().getWaveEffect(4)->getLayer());
}

TEST_F(ClickTest, TheShuffleNeedsTwoSimpleChipsOfAColour)
{
    struct Case
    {
        // In the first set the second red is a two-layer chip, which does not count as simple, so
        // no colour has a pair. In the second the two `Simple_M` chips are enough. Walls fill the
        // remaining cells.
        std::vector<std::tuple<int, int, std::string>> simples;
        bool possible;
    } cases[] = {
        {{{0, 1, "Simple_R"}, {2, 3, "Simple_G"}, {4, 5, "Simple_B"}, {5, 5, "Iced_R"}}, false},
        {{{0, 1, "Simple_M"}, {2, 3, "Simple_R"}, {4, 5, "Simple_M"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.possible);
        const auto simples = c.simples;
        settle(levelText([&](int x, int y) -> std::string {
            for (const auto& [cx, cy, type] : simples)
                if (cx == x && cy == y)
                    return type;
            return "Wall";
        }));
        field().setIdleTime(3.0f);
        EXPECT_EQ(field().mixChips(), c.possible);
        // The idle time goes back to zero only when a shuffle starts. A refusal leaves the 3
        // seconds standing.
        EXPECT_EQ(field().getIdleTime(), c.possible ? 0.0f : 3.0f);
    }
    // The shuffle plays out and the field settles again. While chips move the
    // shuffle waits, and the answer is still yes.
    for (int i = 0; i < 600 && !field().isAppearanceFinished(); ++i)
        f.step();
    ASSERT_TRUE(field().isAppearanceFinished());
    ASSERT_TRUE(f.settle());
    // Row 1 is the top playable row, so what moves after this is a chip dropping in from above.
    // The unchanged idle time below shows that the shuffle did not start while it was moving.
    field().destroyChip(chipAt(1, 1), false, false);
    f.step(2);
    ASSERT_TRUE(field().isFalling());
    field().setIdleTime(3.0f);
    EXPECT_TRUE(field().mixChips());
    EXPECT_EQ(field().getIdleTime(), 3.0f);
}

// Many clicks ------------------------------------------------------------------------

TEST(GameFieldClickSoakTest, FiveThousandScriptedClicksKeepThePoolAndTheEffectsBounded)
{
    FieldFixture f(clickOptions());
    ASSERT_TRUE(f.loadLevel("GameField = { Grid = { Cells = { {PosX=1,PosY=5,Solidity=3}, {PosX=4,PosY=2,Solidity=3} "
                            "} }, AvailableChips = { 'Simple_R', 'Simple_G', 'Simple_B' } }\n"));
    ASSERT_TRUE(f.settle());
    ZK::ParticleSystem* particles = ZK::ParticleSystem::getInstance();
    // Released effects are counted with the active ones, so handing out a released copy again
    // leaves the sum alone and only a newly made copy raises it.
    auto effectCount = [&] { return particles->getActiveCount() + particles->getReleasedCount(); };
    const std::size_t effectsBefore = effectCount();
    ScriptedMouse mouse(f);
    const int playable = f.field().getWidth() * f.field().getHeight();
    std::size_t largestPool = 0;
    std::size_t mostEffects = 0;
    int frame = 0;
    for (int i = 0; i < 5000; ++i) {
        // Steps of 7 spread the clicks over the grid: i = 0, 1, 2 gives the cells (0, 1), (1, 2)
        // and (2, 3). Every fifth click uses the right button.
        const int cell = (i * 7) % playable;
        mouse.click(frame, mouse.cellCentre(cell % 6, 1 + cell / 6), i % 5 != 0);
        frame += 3;
    }
    // 5000 clicks three frames apart take 15000 frames, and the extra 60 let the last one play
    // out.
    for (int i = 0; i < frame + 60; ++i) {
        mouse.run(1);
        particles->updateLayers(FieldFixture::kStep);
        // The peaks are taken on each frame, since a pool or effect list that grows for a moment
        // and shrinks again would not show at the end.
        largestPool = std::max(largestPool, f.field().getChips().size());
        mostEffects = std::max(mostEffects, effectCount());
    }
    // This counts clicks made by the mouse, including those the field refuses while it is busy.
    // The number of groups below shows that enough of them took effect.
    EXPECT_EQ(mouse.clicks(), 5000);
    EXPECT_LE(largestPool, static_cast<std::size_t>(playable));
    EXPECT_GT(f.mode().count("onGroupClicked"), 100) << "clicks got through";
    // The tile started with 3 layers and stops at 1, however often chips are destroyed above it.
    EXPECT_EQ(f.field().getSolidity(1, 5), 1);
    // Tile-break copies are handed out again and again: no more are made
    // than the two tile cells ever broke at once.
    EXPECT_LE(mostEffects, effectsBefore + 2);
    ASSERT_TRUE(f.settle());
    particles->updateLayers(FieldFixture::kStep);
    EXPECT_LE(effectCount(), effectsBefore + 2);
}

} // namespace

namespace {

TEST(GameFieldClickNoGridTest, AFieldWithoutRowsTakesEveryOperationQuietly)
{
    FieldFixture f(clickOptions());
    // The load fails for want of a grid, and the field is then used as it was left, without cells.
    EXPECT_FALSE(f.loadLevel("GameField = { AvailableChips = { 'Simple_R' } }\n"));
    GameField& field = f.field();
    f.mode().calls.clear();
    field.onClick(Point(1, 1));
    field.onClickAt(ZK::Vector2(50.0f, 50.0f), true);
    field.startWobble(1, 1, ZK::Vector2(0.3f, 0.1f), 0.23f);
    field.destroyChipInCell(1, 1, true);
    field.destroyChipInCellDelayed(0.1f, 1, 1);
    // Whatever getCell() returns for a cell that does not exist is passed straight on, so both
    // calls have to cope with it.
    field.reduceCell(field.getCell(1, 1));
    field.spawnWaveEffect(field.getCell(1, 1), 0);
    EXPECT_FALSE(field.mixChips());
    // This chip belongs to no cell, and destroying it must still mark it dead without looking for
    // neighbours or a tile that are not there.
    Chip* loose = f.chips().createChip(1.5f, 1.5f);
    ASSERT_NE(loose, nullptr);
    field.destroyChip(loose, true, false);
    EXPECT_TRUE(loose->mDead);
    EXPECT_FALSE(field.getTaskManager()->hasTasks());
    // A click on a field without a grid is not a miss, so it makes no empty move as a click on a
    // gap does.
    EXPECT_EQ(f.mode().count("onMoveMade"), 0);
}

} // namespace
