/*
 * Checks what the text keywords of a chip layer's action lists turn into, and what the resulting
 * actions do to a game field. The first tests need no field: they pass keywords to createAction
 * and compare the class, parameters, delay and clone of the result. The field tests go through
 * ActionField, which turns a character map into a loaded level, runs an action on a chip and reads
 * back the queued tasks as text with delays. Most then either inspect that queue or step the
 * fixture until the tasks have fired, so a test that runs an action twice has to empty the queue
 * in between. The last test runs the shipped chip definitions through the same keyword parser and
 * plays the scenes they name.
 */
#include "action.h"
#include "support/command_output.h"
#include "animationeditor/scenenode.h"
#include "behavior.h"
#include "chip.h"
#include "config_manager.h"
#include "file_system.h"
#include "game_field.h"
#include "game_level/game_field_effect.h"
#include "log_system.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sprite_manager.h"
#include "support/chip_content.h"
#include "support/field_fixture.h"
#include "support/media_root.h"
#include "support/temp_dir.h"
#include "task_manager.h"
#include "texture_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The table fixes two ways of matching. CanNotBeDestoyed must match whole and in exact case, while
// AddBehavior matches as a prefix and takes its name from after the first colon, so
// "AddBehaviorX:IceChip1" still works and "AddBehaviorIceChip1" does not.
TEST(ActionTest, KeywordsBuildTheirActions)
{
    struct Case
    {
        const char* keyword;
        const char* kind;  // "none", "keep" (CanNotBeDestoyed) or "add"
        // A name that is unknown or empty does not fail: it gives type 1, the simple layer, as
        // with "Nope" and "Ice:Chip".
        int type;          // of an added behaviour
    } cases[] = {
        {"CanNotBeDestoyed", "keep", 0},
        {"CanNotBeDestoyedX", "none", 0},
        {"canNotBeDestoyed", "none", 0},
        {"AddBehavior:IceChip1", "add", 25},
        {"AddBehaviorX:IceChip1", "add", 25},
        {"AddBehavior:Ice:Chip", "add", 1},
        {"AddBehavior:CellBlue", "add", 23},
        {"AddBehavior:Nope", "add", 1},
        {"AddBehavior:", "add", 1},
        {"AddBehavior", "none", 0},
        {"AddBehaviorIceChip1", "none", 0},
        {"XAddBehavior:IceChip1", "none", 0},
        {"", "none", 0},
        {"Nope", "none", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Action> action(createAction(c.keyword));
        const std::string kind = c.kind;
        if (kind == "none") {
            EXPECT_EQ(action, nullptr) << c.keyword;
            continue;
        }
        ASSERT_NE(action, nullptr) << c.keyword;
        // A negative delay marks an action without a delay of its own; the larger keyword table
        // below pins the value at -1.
        EXPECT_LT(action->getDelay(), 0.0f) << c.keyword;
        if (kind == "keep") {
            EXPECT_NE(dynamic_cast<CanNotBeDestoyed*>(action.get()), nullptr) << c.keyword;
            // This action reads neither the field nor the chip, so nulls will do. Its answer is
            // always false, and that is what lets an armoured layer refuse to go.
            EXPECT_FALSE(action->execute(nullptr, nullptr));
        } else {
            auto* add = dynamic_cast<AddBehavior*>(action.get());
            ASSERT_NE(add, nullptr) << c.keyword;
            EXPECT_EQ(add->getBehaviorType(), c.type) << c.keyword;
        }
        std::unique_ptr<Action> copy(action->clone());
        // The typeid of a dereferenced pointer gives the dynamic class, so a clone() inherited
        // from a base class and returning the base would fail here.
        EXPECT_EQ(typeid(*copy), typeid(*action)) << c.keyword;
        EXPECT_EQ(copy->getDelay(), action->getDelay());
    }
}

TEST(ActionTest, AddBehaviorAppendsAnOutermostBehaviourOfColourZero)
{
    // The manager and its chips belong to this object, so it has to stay alive for the whole test.
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(R"(ChipPrototypes = {
        { Name = "Simple", Behavior = { { Name = "Simple", MultipleColors = 1 } } },
        { Name = "IceChip1", Behavior = { { Name = "Simple", MultipleColors = 1 },
                                          { Name = "IceChip1", MultipleColors = 1, score = 30,
                                            OnDestroyActions = { "AddBehavior:Simple" } } } },
    })");
    manager.getAvailablePrototypes()["Simple_B"] = manager.findPrototype("Simple_B");
    manager.buildSimpleList();
    // The "_B" in the name comes from MultipleColors: a kind with that flag is registered once per
    // colour with a letter added, while a kind without it keeps its plain name, such as "Wall"
    // further down.
    Chip* chip = manager.createChipByName("Simple_B", 1, 1, 0, {});
    ASSERT_NE(chip, nullptr);
    std::unique_ptr<Action> action(createAction("AddBehavior:IceChip1"));
    EXPECT_TRUE(action->execute(nullptr, chip));
    ASSERT_EQ(chip->mBehaviors.getCount(), 2);
    // The last object of the list is the outermost layer, the one the next hit takes. Type 25 is
    // IceChip1, and the score of 30 comes from the loaded prototype, which shows that the new
    // layer is built from the content and not from defaults.
    EXPECT_EQ(chip->mBehaviors.getObjects().back()->getType(), 25);
    EXPECT_EQ(chip->mBehaviors.getObjects().back()->getScore(), 30);
    EXPECT_EQ(chip->mBehaviors.getTimer(chip->mBehaviors.getObjects().back()), 0.0f);

    // The added ice, hit, adds a simple layer of its own in turn.
    const BehaviorInfo info = chip->mBehaviors.detonate(nullptr, chip, false);
    // The returned info describes the layer that went. The count stays at 2 because one layer is
    // taken off and the layer's own "AddBehavior:Simple" puts one back, now of type 1.
    EXPECT_EQ(info.type, 25);
    ASSERT_EQ(chip->mBehaviors.getCount(), 2);
    EXPECT_EQ(chip->mBehaviors.getObjects().back()->getType(), 1);
}

} // namespace

namespace {

// What an action keyword built, in words: "boom 0", "wave 31 1", "storm 3 12",
// "effect sc 500 0", "shake m", "floor 0.25", "none" ...
std::string describe(const Action* action)
{
    // Null has to be tested first: every cast below would fail on it and it would come out as "?"
    // instead of "none".
    if (action == nullptr)
        return "none";
    std::ostringstream text;
    // The casts are tried in turn and the first that fits names the action. A class with no branch
    // here gives "?", which matches no expected text, so a new keyword needs a branch as well as a
    // table row. The floor action prints no number; its delay is checked by the caller.
    if (auto* boom = dynamic_cast<const BoomAction*>(action))
        text << "boom " << boom->isSuper();
    else if (auto* wave = dynamic_cast<const WaveAction*>(action))
        text << "wave " << wave->getDirections() << " " << wave->isSuper();
    else if (auto* storm = dynamic_cast<const Storm*>(action))
        text << "storm " << storm->getTileCount() << " " << storm->getChipCount();
    else if (auto* effect = dynamic_cast<const ShowEffectAction*>(action))
        text << "effect " << effect->getScene() << " " << effect->getLayer() << " " << effect->getStartDelay();
    else if (auto* shake = dynamic_cast<const ShakeBackField*>(action))
        text << "shake " << shake->getMarker();
    else if (dynamic_cast<const DestroyIfFloorIsReached*>(action) != nullptr)
        text << "floor";
    else if (dynamic_cast<const CanNotBeDestoyed*>(action) != nullptr)
        text << "keep";
    else if (auto* add = dynamic_cast<const AddBehavior*>(action))
        text << "add " << add->getBehaviorType();
    else
        text << "?";
    return text.str();
}

TEST(ActionTest, KeywordTableBuildsEveryActionWithItsParameters)
{
    // One character too long: a ShowEffect field may hold 127 characters, and a longer one makes
    // createAction refuse the whole keyword, even in a trailing field that would otherwise be
    // ignored.
    const std::string longField(128, 's');
    // The wave numbers are bit masks: horizontal 10 and vertical 5 join to 15 for a cross, and the
    // diagonals add 16 to make 31, so "Star" and "WaveFull" build the same wave.
    struct Case
    {
        std::string keyword;
        // For Storm, any character after the first digits separates the counts, so "12;3" gives 12
        // and 3 and "2x" gives 2 and 0, but a text with no separator is refused. A count of up to
        // 31 characters is read and clamped to 2147483647; 32 characters are refused. For
        // ShowEffect, a layer left out or missing at the end of the text is 500, yet an empty one
        // followed by another comma reads as 0.
        std::string built;
    } cases[] = {
        {"Boom", "boom 0"},
        {"Boomx", "none"},
        {"boom", "none"},
        {"SuperBoom", "boom 1"},
        {"WaveHor", "wave 10 0"},
        {"WaveVer", "wave 5 0"},
        {"Cross", "wave 15 0"},
        {"SuperWaveHor", "wave 10 1"},
        {"SuperWaveVer", "wave 5 1"},
        {"SuperCross", "wave 15 1"},
        {"Star", "wave 31 0"},
        {"SuperStar", "wave 31 1"},
        {"WaveDiagonal", "wave 16 0"},
        {"WaveFull", "wave 31 0"},
        {"WaveFull ", "none"},
        {"DestroyIfFloorIsReached", "floor"},
        {"ShakeField:shake", "shake shake"},
        {"ShakeField:", "shake "},
        {"ShakeFieldHard:a:b", "shake a:b"},
        {"ShakeField", "none"},
        {"Storm:3,12", "storm 3 12"},
        {"Storm:12;3", "storm 12 3"},
        {"Storm:3", "none"},
        {"Storm:", "none"},
        {"Storm", "none"},
        {"Storm:,5", "storm 0 5"},
        {"Storm:4,", "storm 4 0"},
        {"Storm:2,3,9", "storm 2 3"},
        {"Storm:2x", "storm 2 0"},
        {"Storm:99999999999,1", "storm 2147483647 1"},
        {"Storm:" + std::string(31, '9') + ",1", "storm 2147483647 1"},
        {"Storm:" + std::string(32, '1') + ",1", "none"},
        {"Storm:1," + std::string(31, '0') + "7", "none"},
        {"Storm:1," + std::string(30, '0') + "7", "storm 1 7"},
        {"StormFront:1,2", "storm 1 2"},
        {"ShowEffect:sc", "effect sc 500 0"},
        {"ShowEffect:sc,,2", "effect sc 0 2"},
        {"ShowEffect:sc,7,1.5,", "effect sc 7 1.5"},
        {"ShowEffect:sc,7,1.5,x,y", "effect sc 7 1.5"},
        {"ShowEffect:sc,", "effect sc 500 0"},
        {"ShowEffect:sc,-3x,0.25s", "effect sc -3 0.25"},
        {"ShowEffect:sc,x,y", "effect sc 0 0"},
        {"ShowEffect:,4", "effect  4 0"},
        {"ShowEffect:", "effect  500 0"},
        {"ShowEffect:sc,99999999999,inf", "effect sc 2147483647 0"},
        {"ShowEffect:" + std::string(127, 's') + ",1", "effect " + std::string(127, 's') + " 1 0"},
        {"ShowEffect:" + longField, "none"},
        {"ShowEffect:sc,1,2," + longField, "none"},
        {"ShowEffect", "none"},
        {"AddBehavior:IceChip1", "add 25"},
        {"CanNotBeDestoyed", "keep"},
        {"", "none"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Action> action(createAction(c.keyword));
        EXPECT_EQ(describe(action.get()), c.built) << c.keyword;
        if (action == nullptr)
            continue;
        // Only the floor action carries a delay, a quarter second; the others report -1. Both
        // values are exact in a float, so plain equality is enough.
        EXPECT_EQ(action->getDelay(), c.built == "floor" ? 0.25f : -1.0f) << c.keyword;
        std::unique_ptr<Action> copy(action->clone());
        // The clone goes through describe() too, so a parameter forgotten in clone() shows up as a
        // different text.
        EXPECT_EQ(describe(copy.get()), c.built) << c.keyword;
        EXPECT_EQ(copy->getDelay(), action->getDelay()) << c.keyword;
    }
}

// A field of the test's own size, its chips placed from a map of one
// character per cell (top row first), and what the actions queue on it.
class ActionField
{
public:
    // The fixture takes its options when it is constructed, so a lambda assembles them inside the
    // initializer list. The height counts only the rows a map can fill; the grid has the spawn row
    // 0 on top of that.
    ActionField(int width, int height)
        : mFixture([&] {
              ZKTest::FieldFixture::Options options;
              options.config = "Parameters = { gridWidth = " + std::to_string(width) +
                               ", gridHeight = " + std::to_string(height) + " }\n";
              options.prototypes = kPrototypes;
              return options;
          }())
    {
    }

    // The chip kinds the map names: R G B simple chips, b a bomb, s a super
    // bomb, t a star, 2 a simple chip under a bomb, w a wall, f a falling
    // level goal, g a chip generator, u a rising chip, S the storm, a an
    // armoured chip whose outer layer refuses to go unforced; '.' leaves the
    // cell empty. `cells` is Lua text of the "Cells" list (solidities).
    static constexpr const char* kPrototypes = R"(ChipPrototypes = {
      { Name = "Simple", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
      { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1, OnDestroyActions = { "Boom" } } } },
      { Name = "SuperBomb", Behavior = { { Name = "SuperBomb", MultipleColors = 1, OnDestroyActions = { "SuperBoom" } } } },
      { Name = "Star", Behavior = { { Name = "Star", MultipleColors = 1, OnDestroyActions = { "Star" } } } },
      { Name = "SimpleBomb", Behavior = { { Name = "Simple", MultipleColors = 1 },
                                          { Name = "Bomb", OnDestroyActions = { "Boom" } } } },
      { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1 } } },
      { Name = "FallingLevelGoal", Behavior = { { Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1,
                                                  OnIdleActions = { "DestroyIfFloorIsReached" } } } },
      { Name = "ChipGenerator", Behavior = { { Name = "ChipGenerator", CanFalling = 0, CanIterateWithGroup = 0,
                                               LevelGoal = 1 } } },
      { Name = "ChipUp", Behavior = { { Name = "ChipUp", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1 } } },
      { Name = "Storm", Behavior = { { Name = "Storm", OnDestroyActions = { "Storm:2,3" } } } },
      { Name = "Armored", Behavior = { { Name = "Simple", MultipleColors = 1 },
                                       { Name = "StuffChip", CanIterateWithGroup = 0,
                                         OnDestroyActions = { "CanNotBeDestoyed" } } } },
      { Name = "BlueCell", Behavior = { { Name = "CellBlue", CanIterateWithGroup = 0, LevelGoal = 1, score = 20 } } },
      { Name = "OrangeCell", Behavior = { { Name = "CellOrange", CanIterateWithGroup = 0, LevelGoal = 1,
                                            score = 40 } } },
    })";

    // Loads the map and lets the cells fly in.
    void load(const std::vector<std::string>& rows, const std::string& cells = "")
    {
        static const std::map<char, const char*> kinds = {
            {'R', "Simple_R"}, {'G', "Simple_G"}, {'B', "Simple_B"}, {'b', "Bomb_R"},
            {'s', "SuperBomb_R"}, {'t', "Star_R"}, {'2', "SimpleBomb_R"}, {'w', "Wall"},
            {'f', "FallingLevelGoal"}, {'g', "ChipGenerator"}, {'u', "ChipUp"}, {'S', "Storm"},
            {'a', "Armored_R"}};
        std::string chips;
        for (std::size_t y = 0; y < rows.size(); ++y) {
            for (std::size_t x = 0; x < rows[y].size(); ++x) {
                // Any character not in the table leaves its cell empty, not just '.'. The storm
                // test uses '#' this way to make its gaps easier to see, but the gap itself comes
                // from a Solidity of 0 in the cell list.
                const auto kind = kinds.find(rows[y][x]);
                if (kind == kinds.end())
                    continue;
                // A generator needs its numbers.
                const char* data = rows[y][x] == 'g' ? ", data = { limit = 3, radius = 1 }" : "";
                // Map row 0 lands on grid row 1, because row 0 is the spawn row: rows[4][5]
                // becomes PosX 5, PosY 5. Tests therefore write rows with y - 1 and read cells
                // with y.
                chips += "{ Type = '" + std::string(kind->second) + "', PosX = " + std::to_string(x) +
                         ", PosY = " + std::to_string(y + 1) + data + " },\n";
            }
        }
        // A failed ASSERT leaves only this function and not the test that called it. That is why
        // callers check the chip they fetch for null before they use it.
        ASSERT_TRUE(mFixture.loadLevel("GameField = { Grid = { Cells = { " + cells + " } }, Chips = {\n" + chips +
                                       "} }\n"));
        ASSERT_TRUE(mFixture.finishAppearance());
    }

    GameField& field() { return mFixture.field(); }
    ZKTest::FieldFixture& fixture() { return mFixture; }
    // Takes grid coordinates, with y starting at 1 for the first map row. The result is null for a
    // cell without a chip, but the cell itself must exist, as it is dereferenced unchecked.
    Chip* chipAt(int x, int y) { return field().getCell(x, y)->mChip; }

    // One queued task, in words: "chip x,y", "cell x,y", "effect x,y k" or "storm".
    struct Queued
    {
        std::string what;
        float delay;
    };
    // Takes a snapshot of the queue in its present order. A chip task is named after where its
    // chip is now, not the cell it was aimed at, so the text is only dependable before the chips
    // start to move.
    std::vector<Queued> queued()
    {
        std::vector<Queued> list;
        for (Task* task : field().getTaskManager()->getTasks()) {
            std::string what = "?";
            if (auto* destroy = dynamic_cast<DestroyChipTask*>(task)) {
                // A chip's position is its centre, so the cell is the floor of it: (5.5, 5.5) is
                // "5,5". Without floor, the cast would round -0.5 up to column 0.
                const ZK::Vector2 at = destroy->getChip()->mPosition;
                what = "chip " + cellText(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)));
            } else if (auto* reduce = dynamic_cast<ReduceCellTask*>(task)) {
                what = "cell " + cellText(reduce->getCell()->mX, reduce->getCell()->mY);
            } else if (auto* effect = dynamic_cast<SpawnEffectTask*>(task)) {
                what = "effect " + cellText(effect->getCell()->mX, effect->getCell()->mY) + " " +
                       std::to_string(effect->getKind());
            } else if (dynamic_cast<StormTask*>(task) != nullptr) {
                what = "storm";
            }
            // A task of any other class stays in the list as "?", so an unexpected task still
            // changes the size and order that tests compare.
            list.push_back({what, task->mDelay});
        }
        return list;
    }
    // The delays of the queued tasks described as `what`, in queue order.
    std::vector<float> delaysOf(const std::string& what)
    {
        // An empty result means no such task, and two entries mean the cell was hit twice. Callers
        // that use front(), back() or an index must know there is at least one.
        std::vector<float> delays;
        for (const Queued& q : queued())
            if (q.what == what)
                delays.push_back(q.delay);
        return delays;
    }
    // Steps until the task queue is empty; false when that takes more than `maxFrames`.
    bool runTasks(int maxFrames = 600)
    {
        // The frame limit keeps a task that never ends from hanging the test. The queue is asked
        // again after the loop, so a queue that empties on the very last step still counts as
        // success.
        for (int i = 0; i < maxFrames && field().getTaskManager()->hasTasks(); ++i)
            mFixture.step();
        return !field().getTaskManager()->hasTasks();
    }

    static std::string cellText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

private:
    ZKTest::FieldFixture mFixture;
};

// A map of `width` x `height` cells all holding the chip `fill`.
std::vector<std::string> filled(int width, int height, char fill = 'R')
{
    return std::vector<std::string>(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), fill));
}

TEST(ActionFieldTest, SuperBoomHitsTheRingThenTheNeighbours)
{
    ActionField f(11, 11);
    auto rows = filled(11, 11);
    rows[4][5] = 's';  // cell (5, 5)
    f.load(rows);
    Chip* bomb = f.chipAt(5, 5);
    ASSERT_NE(bomb, nullptr);
    ASSERT_EQ(bomb->mPosition, ZK::Vector2(5.5f, 5.5f));

    // The action is run directly and the bomb is left standing, so the queue holds this action's
    // tasks and nothing from a destroyed chip.
    std::unique_ptr<Action> action(createAction("SuperBoom"));
    EXPECT_TRUE(action->execute(&f.field(), bomb));
    EXPECT_FLOAT_EQ(f.field().getSuspendTime(), 0.7f);

    std::vector<std::string> ring;
    std::vector<std::string> neighbours;
    for (const auto& q : f.queued()) {
        // The delays are compared exactly and every other value is a failure, so the two lists
        // together account for the whole queue.
        if (q.delay == 0.4f)
            ring.push_back(q.what);
        else if (q.delay == 0.2f)
            neighbours.push_back(q.what);
        else
            ADD_FAILURE() << q.what << " at " << q.delay;
    }
    // The ring is the border of a 5 x 5 square without its corners, 16 - 4 = 12 cells. The order
    // is part of the check: for each offset -1, 0 and 1 come the cells two above, two below, two
    // left and two right.
    EXPECT_THAT(ring, ::testing::ElementsAre("chip 4,3", "chip 4,7", "chip 3,4", "chip 7,4", "chip 5,3", "chip 5,7",
                                             "chip 3,5", "chip 7,5", "chip 6,3", "chip 6,7", "chip 3,6", "chip 7,6"));
    EXPECT_THAT(neighbours, ::testing::ElementsAre("chip 4,4", "chip 5,4", "chip 6,4", "chip 4,5", "chip 6,5",
                                                   "chip 4,6", "chip 5,6", "chip 6,6"));
    // The ring comes first in the queue.
    ASSERT_EQ(f.queued().size(), 20u);
    EXPECT_EQ(f.queued()[11].delay, 0.4f);
    EXPECT_EQ(f.queued()[12].delay, 0.2f);
}

// Near the left edge a bomb's cells are its whole cell plus the offset: the
// column left of 0 is outside the grid, so nothing is hit twice and the
// bomb's own cell is not hit at all.
TEST(ActionFieldTest, BoomInColumnZeroHitsEachCellOnceAndSparesItsOwn)
{
    ActionField f(4, 4);
    // The bomb is at (0, 2) and the empty tile above it has three layers. Of its eight neighbours,
    // the three in column -1 do not exist, which leaves five.
    f.load({".RRR", "2RRR", "RRRR", "RRRR"}, "{PosX = 0, PosY = 1, Solidity = 3}");
    Chip* bomb = f.chipAt(0, 2);
    ASSERT_NE(bomb, nullptr);
    ASSERT_EQ(bomb->mBehaviors.getCount(), 2);

    std::unique_ptr<Action> action(createAction("Boom"));
    EXPECT_TRUE(action->execute(&f.field(), bomb));
    std::vector<std::string> hit;
    for (const auto& q : f.queued())
        hit.push_back(q.what);
    // Adding the offset to the centre instead would go wrong here: 0.5 - 1 = -0.5 is cut to 0 when
    // turned into an int, so column 0 would be hit a second time and the bomb with it. A cell
    // without a chip gets a tile task instead of a chip task.
    EXPECT_THAT(hit, ::testing::ElementsAre("cell 0,1", "chip 1,1", "chip 1,2", "chip 0,3", "chip 1,3"));

    // The bomb going off by a hit: the empty tile above loses one layer, and
    // the chip keeps the simple layer under its bomb.
    f.field().getTaskManager()->clear();
    // The queue was cleared just before, since the tasks of the direct call would otherwise run
    // along with those of this hit and take two layers from the tile, 3 to 1 instead of 3 to 2.
    f.field().destroyChip(bomb, false, false);
    ASSERT_EQ(bomb->mBehaviors.getCount(), 1);
    ASSERT_TRUE(f.runTasks());
    EXPECT_EQ(f.field().getCell(0, 1)->mSolidity, 2);
    EXPECT_FALSE(bomb->mDead);
    EXPECT_EQ(bomb->mBehaviors.getCount(), 1);
    EXPECT_TRUE(f.chipAt(1, 1) == nullptr || f.chipAt(1, 1) != bomb);
}

TEST(ActionFieldTest, WaveDelaysGrowWithTheDistanceAndGapsGetNoEffect)
{
    ActionField f(21, 15);
    auto rows = filled(21, 15);
    rows[6][10] = 't';  // the star at cell (10, 7)
    rows[6][13] = '.';  // a gap at (13, 7)
    f.load(rows, "{PosX = 13, PosY = 7, Solidity = 0}");
    Chip* star = f.chipAt(10, 7);
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(f.chipAt(13, 7), nullptr);

    std::unique_ptr<Action> action(createAction("Star"));
    EXPECT_TRUE(action->execute(&f.field(), star));
    EXPECT_FLOAT_EQ(f.field().getSuspendTime(), 0.2f);

    // The 0.2 seconds of the wave are divided by the field's width alone, here 21, whatever
    // direction an arm takes.
    const float step = 0.2f / 21.0f;
    // On the straight arms the expected delays are (i - 0.5) * sqrt(2) steps: 0.707, 2.121 and
    // 3.536 for i = 1, 2 and 3. With a step of 0.2 / 21 = 0.00952 the second is 0.0202. The
    // diagonals start alike but reach only sqrt(2.5) = 1.581 steps at i = 2, which is 0.01506. The
    // last number of an effect is its kind: each axis has an even and an odd one, and an odd i
    // picks the odd one.
    struct Case
    {
        const char* what;
        float delay;
    } cases[] = {
        {"chip 11,7", 0.70710678f * step},  // right, i = 1
        {"effect 11,7 1", 0.70710678f * step},
        {"chip 10,6", 0.70710678f * step},  // up, i = 1
        {"effect 10,6 3", 0.70710678f * step},
        {"chip 11,8", 0.70710678f * step},  // a diagonal, i = 1
        {"effect 11,8 5", 0.70710678f * step},
        {"effect 9,8 7", 0.70710678f * step},
        {"chip 12,7", 0.0202030f},  // right, i = 2
        {"effect 12,7 0", 0.0202030f},
        {"effect 10,9 2", 0.0202030f},  // down, i = 2
        {"chip 12,9", 0.0150585f},  // a diagonal, i = 2
        {"effect 8,5 4", 0.0150585f},
        {"effect 12,5 6", 0.0150585f},
        {"cell 13,7", 3.5355339f * step},  // the gap, i = 3: a tile task only
    };
    for (const Case& c : cases) {
        const std::vector<float> delays = f.delaysOf(c.what);
        // Exactly one task per text: a second would mean that two arms overlap, none that an arm
        // stopped short.
        ASSERT_EQ(delays.size(), 1u) << c.what;
        EXPECT_NEAR(delays[0], c.delay, 2e-5f) << c.what;
    }
    // At i = 3 the horizontal arm would use the odd kind, 1, so this is the text the effect would
    // have had.
    EXPECT_TRUE(f.delaysOf("effect 13,7 1").empty()) << "no wave effect over a gap";
    // Lines and diagonals reach the edges and stop there.
    EXPECT_EQ(f.delaysOf("chip 20,7").size(), 1u);
    EXPECT_EQ(f.delaysOf("chip 0,7").size(), 1u);
    EXPECT_EQ(f.delaysOf("chip 10,1").size(), 1u);
    EXPECT_EQ(f.delaysOf("chip 10,15").size(), 1u);
    EXPECT_EQ(f.delaysOf("chip 18,15").size(), 1u);
    // Seven steps up and to the left of (10, 7) is (3, 0). The diagonal goes on into row 0, where
    // there is no chip, so a tile task is queued.
    EXPECT_EQ(f.delaysOf("cell 3,0").size(), 1u) << "the empty spawn row";
    EXPECT_EQ(f.delaysOf("chip 10,7").size(), 0u) << "the star's own cell";
}

TEST(ActionFieldTest, SuperWaveHitsTheCellsBesideTheChipOncePerDirection)
{
    ActionField f(7, 5);
    auto rows = filled(7, 5);
    rows[2][3] = 'b';
    f.load(rows);
    Chip* chip = f.chipAt(3, 3);
    ASSERT_NE(chip, nullptr);
    std::unique_ptr<Action> action(createAction("SuperWaveHor"));
    EXPECT_TRUE(action->execute(&f.field(), chip));
    // Above and below the chip: once for each direction at i = 0.
    EXPECT_EQ(f.delaysOf("chip 3,2").size(), 2u);
    EXPECT_EQ(f.delaysOf("chip 3,4").size(), 2u);
    EXPECT_EQ(f.delaysOf("effect 3,2 0").size(), 2u);
    EXPECT_EQ(f.delaysOf("chip 3,3").size(), 0u);
    EXPECT_EQ(f.delaysOf("chip 0,2").size(), 1u);
    EXPECT_EQ(f.delaysOf("chip 6,4").size(), 1u);
    EXPECT_EQ(f.delaysOf("chip 3,1").size(), 0u) << "three rows wide, no more";

    // Run: a chip hit twice in one update loses one layer.
    f.field().getTaskManager()->clear();
    Chip* above = f.chipAt(3, 2);
    ASSERT_NE(above, nullptr);
    // With a single layer the chip would die from one hit or two alike. The second layer tells
    // them apart: 2 down to 1 is one hit, and a dead chip would be two.
    above->mBehaviors.addBehavior(createBehavior(1, 0));
    ASSERT_EQ(above->mBehaviors.getCount(), 2);
    EXPECT_TRUE(action->execute(&f.field(), chip));
    const float delay = f.delaysOf("chip 3,2").front();
    // One long update carries both tasks past their delay together. Small steps would not be sure
    // to test two hits within the same update.
    f.fixture().step(1, delay + 0.001f);
    EXPECT_FALSE(above->mDead);
    EXPECT_EQ(above->mBehaviors.getCount(), 1);
}

TEST(ActionFieldTest, BlastsSetOffLoneBonusesLaterAndPassTheGoalsTheyMustNotTouch)
{
    ActionField f(9, 3);
    // Row 2, left of the star: a lone bomb, a simple chip, a falling goal, a
    // generator, a rising chip, a wall and a bomb under a simple layer.
    f.load({"RRRRRRRRR", "wu2gfRbtR", "RRRRRRRRR"},
           "{PosX = 2, PosY = 2, Solidity = 2}, {PosX = 3, PosY = 2, Solidity = 2},"
           "{PosX = 4, PosY = 2, Solidity = 2}, {PosX = 1, PosY = 2, Solidity = 2}");
    Chip* star = f.chipAt(7, 2);
    ASSERT_NE(star, nullptr);
    std::unique_ptr<Action> action(createAction("WaveHor"));
    EXPECT_TRUE(action->execute(&f.field(), star));

    const float step = 0.2f / 9.0f;
    // With a step of 0.2 / 9 = 0.0222, the wave reaches the neighbouring cell after 0.0157
    // seconds, so the bomb's task is due at 1.0157.
    const float d1 = std::sqrt(0.5f) * step;
    Chip* bomb = f.chipAt(6, 2);
    ASSERT_EQ(f.delaysOf("chip 6,2").size(), 1u);
    EXPECT_NEAR(f.delaysOf("chip 6,2")[0], d1 + 1.0f, 1e-6f) << "a lone bomb waits a second more";
    // The flag marks a chip that is waiting out the extra second. Chips hit at the wave's own
    // delay keep it at 0.
    EXPECT_EQ(bomb->mDestroyScheduled, 1);
    ASSERT_EQ(f.delaysOf("chip 5,2").size(), 1u);
    EXPECT_NEAR(f.delaysOf("chip 5,2")[0], std::sqrt(4.5f) * step, 1e-6f) << "a simple chip at the wave's delay";
    EXPECT_EQ(f.chipAt(5, 2)->mDestroyScheduled, 0);
    EXPECT_EQ(f.chipAt(8, 2)->mDestroyScheduled, 0);
    // The falling goal, the generator and the rising chip get neither a chip task nor a tile task,
    // so the tiles under them are spared as well; their solidity is checked again after the run.
    for (const char* untouched : {"4,2", "3,2", "1,2"}) {
        EXPECT_TRUE(f.delaysOf(std::string("chip ") + untouched).empty()) << untouched;
        EXPECT_TRUE(f.delaysOf(std::string("cell ") + untouched).empty()) << untouched;
    }
    // Two layers or a level goal: no second of grace.
    EXPECT_EQ(f.chipAt(2, 2)->mDestroyScheduled, 0);
    EXPECT_EQ(f.chipAt(0, 2)->mDestroyScheduled, 0);
    EXPECT_EQ(f.delaysOf("chip 2,2").size(), 1u);
    EXPECT_EQ(f.delaysOf("chip 0,2").size(), 1u);

    // The bomb goes a second after the wave passed its cell, not before.
    const int before = static_cast<int>((d1 + 1.0f) / ZKTest::FieldFixture::kStep) - 2;
    f.fixture().step(before);
    EXPECT_FALSE(bomb->mDead);
    f.fixture().step(4);
    EXPECT_TRUE(bomb->mDead);
    ASSERT_TRUE(f.runTasks());
    EXPECT_EQ(f.field().getCell(3, 2)->mSolidity, 2);
    EXPECT_EQ(f.field().getCell(4, 2)->mSolidity, 2);
    EXPECT_EQ(f.field().getCell(1, 2)->mSolidity, 2);
    EXPECT_FALSE(f.chipAt(4, 2)->mDead);
    EXPECT_FALSE(f.chipAt(3, 2)->mDead);
    EXPECT_FALSE(f.chipAt(1, 2)->mDead);
}

TEST(ActionFieldTest, CellHitsByKindOfCell)
{
    ActionField f(4, 2);
    f.load({"R.bw", "RRRR"}, "{PosX = 1, PosY = 1, Solidity = 3}");
    // A null cell, a cell with no chip, a lone bomb that is falling.
    destroyCellAfterDelay(&f.field(), nullptr, 0.3f, 0.0f);
    EXPECT_TRUE(f.queued().empty());
    destroyCellAfterDelay(&f.field(), f.field().getCell(1, 1), 0.3f, 0.1f);
    // A cell without a chip uses the first of the two times, 0.3, and not the second.
    EXPECT_EQ(f.delaysOf("cell 1,1"), std::vector<float>{0.3f});
    Chip* bomb = f.chipAt(2, 1);
    bomb->mMoving = 1;
    destroyCellAfterDelay(&f.field(), f.field().getCell(2, 1), 0.3f, 0.1f);
    // Being in motion cancels the grace period, so the first time applies and the flag stays 0.
    EXPECT_EQ(f.delaysOf("chip 2,1"), std::vector<float>{0.3f}) << "a moving bomb is not held back";
    EXPECT_EQ(bomb->mDestroyScheduled, 0);
    bomb->mMoving = 0;
    destroyCellAfterDelay(&f.field(), f.field().getCell(2, 1), 0.3f, 0.1f);
    // For a resting lone bomb the second time counts, plus the extra second: 0.1 + 1.0 = 1.1.
    // back() is needed because the task from the moving case is still in the queue.
    EXPECT_EQ(f.delaysOf("chip 2,1").back(), 1.1f);
    // A dead chip's cell loses a tile layer instead.
    f.chipAt(0, 1)->mDead = true;
    // The cell still links to its chip here. The dead flag alone turns the hit into a tile task.
    destroyCellAfterDelay(&f.field(), f.field().getCell(0, 1), 0.5f, 0.0f);
    EXPECT_EQ(f.delaysOf("cell 0,1"), std::vector<float>{0.5f});
}

TEST(ActionFieldTest, FloorTestFailsOverGapsOnlyAndHoldsTheField)
{
    ActionField f(3, 4);
    f.load({"RfR", "RRR", "R.R", "R.R"}, "{PosX = 1, PosY = 3, Solidity = 0}, {PosX = 1, PosY = 4, Solidity = 0}");
    Chip* goal = f.chipAt(1, 1);
    ASSERT_NE(goal, nullptr);
    std::unique_ptr<Action> floor(createAction("DestroyIfFloorIsReached"));
    EXPECT_TRUE(floor->execute(&f.field(), goal)) << "a real cell below";
    // This has to be asked before the first failing call, because a failure holds the field for a
    // second.
    EXPECT_FALSE(f.field().isSuspended());
    // Only the position is moved and the cell links stay as they were, so the answer depends on
    // where the chip is, not on which cell holds it. From (1, 2) the column below has only the two
    // gaps in rows 3 and 4.
    goal->mPosition.set(1.5f, 2.5f);
    EXPECT_FALSE(floor->execute(&f.field(), goal)) << "gaps only below";
    EXPECT_FLOAT_EQ(f.field().getSuspendTime(), 1.0f);
    goal->mPosition.set(1.5f, 4.5f);
    EXPECT_FALSE(floor->execute(&f.field(), goal)) << "the last row";
    goal->mPosition.set(0.5f, 4.5f);
    EXPECT_FALSE(floor->execute(&f.field(), goal));
    goal->mPosition.set(0.5f, 3.5f);
    // One row higher in column 0, the cell (0, 4) below is real, so the goal still has somewhere
    // to fall. True means the floor has not been reached.
    EXPECT_TRUE(floor->execute(&f.field(), goal));
}

// On the floor, the falling goal's idle test fails once its timer passes a
// quarter second: the goal is destroyed, forced, with hits on its neighbours,
// and the field holds for a second.
TEST(ActionFieldTest, FallingGoalOnTheFloorGoesAfterAQuarterSecond)
{
    ActionField f(3, 3);
    f.load({"RRR", "RRR", "wfR"});
    Chip* goal = f.chipAt(1, 3);
    Chip* wall = f.chipAt(0, 3);
    ASSERT_NE(goal, nullptr);
    ASSERT_TRUE(goal->hasBehavior(8));
    // The update that began the level ran the idle actions once.
    f.fixture().step(13);
    EXPECT_FALSE(goal->mDead);
    // The count starts at 14 for the 13 steps just made and the update that began the level. The
    // limit of 20 only ends the loop if the goal never dies.
    int frames = 14;
    while (!goal->mDead && frames < 20) {
        f.fixture().step();
        ++frames;
    }
    EXPECT_TRUE(goal->mDead);
    // Two frame counts are accepted because the timer is a sum of floats and may land just below
    // or just above a quarter second on the fifteenth update.
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 16);
    EXPECT_FLOAT_EQ(f.field().getSuspendTime(), 1.0f);
    EXPECT_EQ(wall->mBehaviors.getCount(), 0) << "the wall beside it was hit";
    // Only two destructions are reported, although simple chips also stand above and to the right
    // of the goal.
    EXPECT_EQ(f.fixture().mode().count("onChipDestroyed"), 2);
}

TEST(ActionFieldTest, ShakeWithoutALevelSceneSucceedsAndPlaysNothing)
{
    ActionField f(3, 2);
    f.load(filled(3, 2));
    std::unique_ptr<Action> shake(createAction("ShakeField:shake"));
    // With no scene to play the shake, the action still reports success, so it does not stop the
    // chip's destruction. Nothing may lock the level either, as no animation would come to an end
    // and unlock it.
    EXPECT_TRUE(shake->execute(&f.field(), f.chipAt(1, 1)));
    EXPECT_FALSE(f.fixture().level().isLocked());
    EXPECT_TRUE(f.queued().empty());
}

TEST(ActionFieldTest, ShowEffectPutsASceneAtTheChipCentreWithItsLayerAndDelay)
{
    ActionField f(4, 4);
    f.fixture().addFile("puff_scene_xml", "scenes/puff.xml", R"(<Scene>
  <Object type="Node" name="#puff" filename="" tablename="">
    <Parameters X="0" Y="0" Z="0" angle="0" scaleX="1" scaleY="1" A="1" R="1" G="1" B="1" Enable="1"/>
    <frames loop="0"/>
  </Object>
  <markers><m name="init"><playList name="#puff" from="0" to="12"/></m></markers>
</Scene>)");
    f.load(filled(4, 4));
    Chip* chip = f.chipAt(2, 3);
    GameFieldEffectList* effects = f.fixture().renderer().getEffectList();
    ASSERT_NE(effects, nullptr);
    // Drops whatever loading the level left in the list, so that the size and the indexes below
    // refer to the two new effects only.
    effects->clear();

    std::unique_ptr<Action> show(createAction("ShowEffect:puff_scene_xml,7,1.5"));
    EXPECT_TRUE(show->execute(&f.field(), chip));
    std::unique_ptr<Action> plain(createAction("ShowEffect:missing_scene_xml"));
    EXPECT_TRUE(plain->execute(&f.field(), chip));
    ASSERT_EQ(effects->getEffects().size(), 2u);
    // Greater orders first.
    auto* missing = dynamic_cast<SceneEffect*>(effects->getEffects()[0]);
    auto* puff = dynamic_cast<SceneEffect*>(effects->getEffects()[1]);
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(missing->getOrder(), 500);
    // A scene that cannot be found still makes an effect, only with a null scene, so users of
    // getScene() must check it.
    EXPECT_EQ(missing->getScene(), nullptr);
    EXPECT_EQ(missing->getDelay(), 0.0f);
    EXPECT_EQ(puff->getOrder(), 7);
    EXPECT_EQ(puff->getDelay(), 1.5f);
    ASSERT_NE(puff->getScene(), nullptr);
    // A cell is 43 units wide, and the effect sits at the chip's centre: cell (2, 3) gives (2.5 *
    // 43, 3.5 * 43) = (107.5, 150.5).
    EXPECT_EQ(puff->getScene()->getPosition(), ZK::Vector2(2.5f * 43.0f, 3.5f * 43.0f));
    EXPECT_TRUE(f.queued().empty());
}

// The storm of "Storm:2,3" on a field of two empty tiles and five other chips.
TEST(ActionFieldTest, StormLiftsTilesAndChipsSwirlsThemAndDestroysThemAfterThreeSeconds)
{
    ActionField f(4, 2);
    f.load({".RG.", "RSGB"}, "{PosX = 0, PosY = 1, Solidity = 2}, {PosX = 3, PosY = 1, Solidity = 3}");
    Chip* storm = f.chipAt(1, 2);
    ASSERT_NE(storm, nullptr);
    const std::size_t poolBefore = f.fixture().chips().getChips().size();
    // Forgets the calls made while loading, so that the tile count below covers the storm alone.
    f.fixture().mode().calls.clear();

    f.field().destroyChip(storm, false, false);
    EXPECT_TRUE(storm->mDead);
    EXPECT_TRUE(f.fixture().level().isLocked());
    EXPECT_FALSE(f.field().isFallingEnabled());
    EXPECT_FALSE(f.field().isRefillEnabled());
    EXPECT_FLOAT_EQ(f.field().getSuspendTime(), 2.2f);
    // Both tiles are lifted as chips of their kind, a layer each.
    EXPECT_EQ(f.field().getCell(0, 1)->mSolidity, 1);
    EXPECT_EQ(f.field().getCell(3, 1)->mSolidity, 2);
    EXPECT_EQ(f.fixture().mode().count("onTileDestroyed"), 2);
    ASSERT_EQ(f.field().getTaskManager()->getTasks().size(), 1u);
    auto* task = dynamic_cast<StormTask*>(f.field().getTaskManager()->getTasks()[0]);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->getCentre(), ZK::Vector2(1.5f, 2.5f));
    // The list is copied because it is still needed after the storm has ended and its task has
    // left the queue. The chips it points to stay in the pool.
    const std::vector<StormTask::Lifted> lifted = task->getLifted();
    ASSERT_EQ(lifted.size(), 5u);
    int tiles = 0;
    for (const StormTask::Lifted& entry : lifted) {
        EXPECT_NE(entry.chip, storm);
        // The tile chips are level goals and the simple chips are not, which is enough to tell the
        // two sorts apart.
        if (entry.chip->mBehaviors.countLevelGoals() == 0) {
            EXPECT_TRUE(entry.chip->hasBehavior(1));
            continue;
        }
        // A tile of one layer is blue, of two orange; it starts at its cell's corner.
        ++tiles;
        const int score = entry.chip->mBehaviors.getObjects().back()->getScore();
        // The score gives the kind away: 20 is BlueCell and 40 is OrangeCell. The tile at (0, 1),
        // left with one layer, gives the blue one, and the tile at (3, 1), left with two, the
        // orange one.
        EXPECT_EQ(entry.start, score == 20 ? ZK::Vector2(0.0f, 1.0f) : ZK::Vector2(3.0f, 1.0f)) << score;
    }
    EXPECT_EQ(tiles, 2);
    EXPECT_EQ(f.fixture().chips().getChips().size(), poolBefore + 2) << "the tiles are chips of the pool";
    int linked = 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 1; y <= 2; ++y)
            linked += f.chipAt(x, y) != nullptr ? 1 : 0;
    // Five chips less the three lifted leaves two. The storm chip has left its cell as well, and
    // the lifted tiles are not linked to one.
    EXPECT_EQ(linked, 2) << "three of the five chips are off their cells";

    // Halfway, every chip is drawn in to sin(0.5) of its distance.
    f.fixture().step(90);
    for (const StormTask::Lifted& entry : lifted) {
        const float start = (entry.start - task->getCentre()).length();
        // For the tile from (0, 1) the centre (1.5, 2.5) is sqrt(4.5) = 2.121 away, so halfway it
        // should be 2.121 * 0.479 = 1.017 from it.
        EXPECT_NEAR((entry.chip->mPosition - task->getCentre()).length(), start * std::sin(0.5f), 0.01f);
        EXPECT_FALSE(entry.chip->mDead);
    }
    EXPECT_TRUE(f.fixture().level().isLocked());
    f.fixture().step(88);
    EXPECT_EQ(f.field().getTaskManager()->getTasks().size(), 1u) << "still swirling before 3 s";
    ASSERT_TRUE(f.runTasks(5));
    for (const StormTask::Lifted& entry : lifted)
        EXPECT_TRUE(entry.chip->mDead);
    EXPECT_FALSE(f.fixture().level().isLocked());
    EXPECT_TRUE(f.field().isFallingEnabled());
    EXPECT_TRUE(f.field().isRefillEnabled());
    // Still the two from the start: the tile chips that die at the end are not counted as tiles
    // again.
    EXPECT_EQ(f.fixture().mode().count("onTileDestroyed"), 2);
}

// Fewer usable chips than the storm's count: the storm chip's own cell is
// never one, and the draws still end.
TEST(ActionFieldTest, StormWithFewerChipsThanItsCountLiftsThemAllAndEnds)
{
    ActionField f(4, 2);
    f.load({".R..", "#GS#"},
           "{PosX = 0, PosY = 1, Solidity = 2}, {PosX = 3, PosY = 1, Solidity = 2},"
           "{PosX = 0, PosY = 2, Solidity = 0}, {PosX = 3, PosY = 2, Solidity = 0}");
    Chip* storm = f.chipAt(2, 2);
    ASSERT_NE(storm, nullptr);
    f.field().destroyChip(storm, false, false);
    ASSERT_EQ(f.field().getTaskManager()->getTasks().size(), 1u);
    auto* task = dynamic_cast<StormTask*>(f.field().getTaskManager()->getTasks()[0]);
    ASSERT_NE(task, nullptr);
    // The storm asks for three chips, but only R and G are there beside itself. The search has to
    // stop when the field runs out instead of drawing on for a third.
    EXPECT_EQ(task->getLifted().size(), 4u) << "two tiles and both other chips";
    ASSERT_TRUE(f.runTasks(200));
    EXPECT_FALSE(f.fixture().level().isLocked());
}

// A lifted chip whose outer layer refuses an ordinary hit still dies at the
// end of the storm, and the update that ends it returns.
TEST(ActionFieldTest, StormForcesALayerThatRefusesToGo)
{
    ActionField f(3, 2);
    f.load({"aaa", "aSa"});
    Chip* storm = f.chipAt(1, 2);
    // Asks for no tiles and nine chips on a field with five others. The chips are armoured, so an
    // ordinary hit would be refused by the CanNotBeDestoyed of their outer layer.
    std::unique_ptr<Action> action(createAction("Storm:0,9"));
    EXPECT_TRUE(action->execute(&f.field(), storm));
    ASSERT_EQ(f.field().getTaskManager()->getTasks().size(), 1u);
    auto* task = dynamic_cast<StormTask*>(f.field().getTaskManager()->getTasks()[0]);
    ASSERT_EQ(task->getLifted().size(), 5u);
    const std::vector<StormTask::Lifted> lifted = task->getLifted();
    ASSERT_TRUE(f.runTasks(200));
    // (An ended chip is the pool's: nothing of it but the flag is read.)
    for (const StormTask::Lifted& entry : lifted)
        EXPECT_TRUE(entry.chip->mDead);
    EXPECT_FALSE(storm->mDead) << "the action alone does not destroy its chip";

    // The counts are spent: the same action again lifts nothing.
    auto* spent = dynamic_cast<Storm*>(action.get());
    // execute() uses up the counts kept in the action itself, so one Storm object serves for one
    // storm.
    EXPECT_EQ(spent->getTileCount(), 0);
    EXPECT_EQ(spent->getChipCount(), 0);
    EXPECT_TRUE(action->execute(&f.field(), storm));
    ASSERT_EQ(f.field().getTaskManager()->getTasks().size(), 1u);
    EXPECT_TRUE(dynamic_cast<StormTask*>(f.field().getTaskManager()->getTasks()[0])->getLifted().empty());
    // An empty storm still locks the level for its whole length, and it is its task that unlocks
    // it again, so the task has to be run to its end even with nothing lifted.
    EXPECT_TRUE(f.fixture().level().isLocked());
    ASSERT_TRUE(f.runTasks(200));
    EXPECT_FALSE(f.fixture().level().isLocked());
}

// A task that holds a chip leaves it alone once its pool slot went to
// another chip.
TEST(ActionFieldTest, DestroyChipTaskSkipsAChipWhoseSlotWasReused)
{
    ActionField f(3, 2);
    f.load(filled(3, 2));
    Chip* chip = f.chipAt(0, 2);
    ASSERT_NE(chip, nullptr);
    DestroyChipTask* task = new DestroyChipTask(&f.field(), chip, 0.3f);
    f.field().getTaskManager()->add(task);
    EXPECT_EQ(task->mDelay, 0.3f);
    f.field().destroyChip(chip, false, false);
    ASSERT_TRUE(chip->mDead);
    Chip* reused = f.fixture().chips().createChipByName("Simple_G", 0, 2, 0, {});
    // The new chip has the same address as the dead one, so comparing pointers cannot tell the
    // task that its chip is gone. This assertion makes sure the test really sets up that case.
    ASSERT_EQ(reused, chip) << "the pool hands out the dead chip's slot";
    // One update of 0.5 seconds passes the task's delay of 0.3, so the task does come due and
    // leaves the queue without touching the new chip.
    f.fixture().step(1, 0.5f);
    EXPECT_FALSE(f.field().getTaskManager()->hasTasks());
    EXPECT_FALSE(reused->mDead);
    EXPECT_EQ(reused->mBehaviors.getCount(), 1);

    // A chip still in its slot is destroyed.
    Chip* other = f.chipAt(2, 2);
    f.field().getTaskManager()->add(new DestroyChipTask(&f.field(), other));
    f.fixture().step(1, 0.5f);
    EXPECT_TRUE(other->mDead);
}

// Every action keyword of the shipped chip kinds builds its action, every
// scene their effects name is listed, holds "init" and ends, and the level
// scenes hold the markers their shakes play.
TEST(ActionTest, ShippedKeywordsBuildAndTheirScenesPlayToTheirEnd)
{
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::LogSystem log;
    ZK::FileSystem files;
    ZK::ConfigManager configuration;
    files.loadLocations();
    ZK::ObjectFactory factory;
    ZK::ParticleSystem particles;
    particles.setUpdateEnabled(false);
    ZK::TextureManager textures;
    ZK::SpriteManager<ZK::Sprite> sprites;

    ZKTest::TempDir temp;
    // The script loads the prototype file given as its argument and prints every destroy and idle
    // keyword on a line of its own. A layer without one of the lists counts as having an empty
    // one.
    const std::string script = temp.write("list.lua", R"(
        dofile(arg[1])
        for _, entry in ipairs(ChipPrototypes) do
          for _, b in ipairs(entry.Behavior) do
            for _, list in ipairs({ b.OnDestroyActions or {}, b.OnIdleActions or {} }) do
              for _, keyword in ipairs(list) do print(keyword) end
            end
          end
        end)").string();
    // The script is run by an external interpreter, so lua5.1 has to be on the path. The quotes
    // keep paths with spaces together.
    const std::string command = "lua5.1 '" + script + "' '" + std::string(ZK_MEDIA_DIR) + "/chips/chip_prototypes.lua'";
    std::string listed;
    ASSERT_EQ(ZKTest::runCommand(command, &listed), 0) << listed;

    std::istringstream lines(listed);
    std::string keyword;
    std::set<std::string> scenes;
    std::set<std::string> markers;
    int count = 0;
    while (std::getline(lines, keyword)) {
        ++count;
        std::unique_ptr<Action> action(createAction(keyword));
        ASSERT_NE(action, nullptr) << keyword;
        if (auto* effect = dynamic_cast<ShowEffectAction*>(action.get()))
            scenes.insert(effect->getScene());
        if (auto* shake = dynamic_cast<ShakeBackField*>(action.get()))
            markers.insert(shake->getMarker());
        if (auto* add = dynamic_cast<AddBehavior*>(action.get())) {
            // Type 1 is what an unknown name falls back to, so a misspelled layer name in the
            // shipped file would show up here and not as a null action.
            EXPECT_NE(add->getBehaviorType(), 1) << keyword << " names a layer of its own";
        }
    }
    // Guards against a listing that is empty or cut short, with which the loop above would have
    // checked little or nothing.
    EXPECT_GT(count, 20);
    // The sets are compared whole, so a scene or marker added to the shipped chips has to be added
    // here too.
    EXPECT_EQ(scenes, (std::set<std::string>{"blast_scene_xml", "storm_scene_xml"}));
    EXPECT_EQ(markers, (std::set<std::string>{"shake"}));
    // The level scenes carry the shakes.
    for (const char* levelScene : {"level_field_1_scene_xml"}) {
        std::unique_ptr<AE::ISceneNode> scene(AE::ISceneNode::loadScene(levelScene));
        ASSERT_NE(scene, nullptr) << levelScene;
        for (const std::string& marker : markers)
            EXPECT_NE(scene->findMarker(marker), nullptr) << levelScene << ": " << marker;
    }

    for (const std::string& scene : scenes) {
        ASSERT_TRUE(files.hasFile("default", scene)) << scene;
        SceneEffect effect(500, scene, ZK::Vector2(100.0f, 100.0f), 0.0f, "init");
        // The effect would be built even without its scene, so this has to be checked before the
        // scene is used.
        ASSERT_NE(effect.getScene(), nullptr) << scene;
        ASSERT_NE(effect.getScene()->findMarker("init"), nullptr) << scene;
        int frames = 0;
        // The limit is ten seconds at 60 updates a second. A scene that loops for ever runs into
        // it and fails the check after the loop.
        while (!effect.isFinished() && frames < 600) {
            effect.update(1.0f / 60.0f);
            ++frames;
        }
        EXPECT_TRUE(effect.isFinished()) << scene;
        // An effect that ends at once would pass the check above without having shown anything, so
        // it must last more than half a second.
        EXPECT_GT(frames, 30) << scene;
    }
}

} // namespace
