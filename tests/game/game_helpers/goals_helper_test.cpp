// The goals helper over a field of the field fixture: what it counts, how
// its counters run, the falling targets it feeds into the refill and when
// it calls the goals met.
#include "game_helpers/goals_helper.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "chip.h"
#include "chip_info.h"
#include "lua_script.h"
#include "support/fatal_answer.h"
#include "support/field_fixture.h"
#include "support/scene_writer.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::FieldFixture;
using ZKTest::SceneObject;

// Plain chips, and every kind of goal chip.
const char* const kPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1 } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1 } } },
  { Name = "StrongWall", Behavior = { { Name = "StrongWall", CanFalling = 0, CanIterateWithGroup = 0,
                                        LevelGoal = 1 } } },
  { Name = "ChipUp", Behavior = { { Name = "ChipUp", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1 } } },
  { Name = "FallingLevelGoal", Behavior = { { Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1 } } },
  { Name = "PlainWall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0 } } },
}
)";

SceneObject textNode(const std::string& name)
{
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = "no_fnt";
    o.parameters = ZKTest::visibleParameters();
    o.frames = {{0, o.parameters}};
    return o;
}

SceneObject plainNode(const std::string& name, std::vector<SceneObject> children = {})
{
    SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = ZKTest::visibleParameters();
    o.frames = {{0, o.parameters}};
    o.children = std::move(children);
    return o;
}

// A goals panel with every node the helper looks up, less those named in
// `without`; its markers "goals0".."goals2" play the node "flash".
std::string panelScene(const std::vector<std::string>& without = {})
{
    auto keep = [&](SceneObject o) {
        std::vector<SceneObject> children;
        for (SceneObject& child : o.children)
            if (std::find(without.begin(), without.end(), child.name) == without.end())
                children.push_back(child);
        o.children = children;
        return o;
    };
    std::vector<SceneObject> all = {
        keep(plainNode("goal1", {plainNode("#icon0"), textNode("#text0")})),
        keep(plainNode("goal2", {plainNode("#icon1"), textNode("#text1")})),
        keep(plainNode("#score", {textNode("#score_text")})),
        plainNode("flash"),
    };
    std::vector<SceneObject> objects;
    for (const SceneObject& o : all)
        if (std::find(without.begin(), without.end(), o.name) == without.end())
            objects.push_back(o);
    std::string markers;
    for (const char* name : {"goals0", "goals1", "goals2"})
        markers += std::string(R"(<m name=")") + name + R"("><playList name="flash" from="0" to="0"/></m>)";
    return ZKTest::writeScene(objects, markers);
}

std::string text(AE::ISceneNode* scene, const char* name)
{
    auto* node = dynamic_cast<AE::TextSceneNode*>(scene->findChild(name));
    if (node == nullptr)
        return "(no node)";
    std::string out;
    for (char16_t c : node->getText())
        out += static_cast<char>(c);
    return out;
}

class GoalsHelperTest : public ::testing::Test
{
protected:
    GoalsHelperTest() : fixture(options()) { fixture.addFile("test_goals_scene", "scenes/goals.xml", panelScene()); }

    static FieldFixture::Options options()
    {
        FieldFixture::Options o;
        o.prototypes = kPrototypes;
        return o;
    }

    // Loads a level of the given "GameField" entries besides the grid and
    // lets it fly in, then makes the helper, reads the level and resets it
    // as the mode does with a score target of 500.
    void start(const std::string& entries, const std::string& chips = "", const std::string& cells = "")
    {
        const std::string level = "GameField = { Grid = { Cells = {" + cells + "} }, Chips = {" + chips + "}, " +
                                  entries + " }\n";
        ASSERT_TRUE(fixture.loadLevel(level));
        ASSERT_TRUE(fixture.finishAppearance());
        if (!goals)
            goals = std::make_unique<GoalsHelper>("test_goals_scene");
        ZK::LuaState state;
        ASSERT_TRUE(state.load("test_level_lua"));
        goals->startLevel(500);
        goals->readLevel(state);
        goals->reset(&fixture.field());
    }

    // Lets the field's first fill settle and the player make a first move:
    // the falling targets held back until then go to the refill's queue.
    void fill()
    {
        ASSERT_TRUE(fixture.settle());
        goals->update(0.0f);
        goals->onMoveMade();
    }

    std::string counter(int i)
    {
        return text(goals->getScene(), i == 2 ? "#score_text" : i == 0 ? "#text0" : "#text1");
    }
    bool shown(const char* name) { return goals->getScene()->findChild(name)->isVisible(); }

    static ChipInfo destroyed(std::vector<int32_t> types)
    {
        ChipInfo info;
        info.mTypes = std::move(types);
        info.mLevelGoalCount = 1;
        return info;
    }

    FieldFixture fixture;
    // The icons the helper puts in the panel are sprites (of a table this
    // media root does not hold: they stay empty).
    ZK::TextureManager textures;
    ZK::SpriteManager<ZK::Sprite> sprites;
    std::unique_ptr<GoalsHelper> goals;
};

// The plain chips of a falling-target level's first fill.
const std::string kFill = "AvailableChips = { 'Simple_R', 'Simple_G' }, ";

std::string at(int x, int y, const char* type)
{
    return "{ Type = '" + std::string(type) + "', PosX = " + std::to_string(x) + ", PosY = " + std::to_string(y) +
           " },";
}

// A level naming no chip goal plays for the score: the score group shows,
// the goal groups do not, and the level is won at the first threshold.
TEST_F(GoalsHelperTest, LevelWithoutGoalsIsScoreOnlyUntilTheFirstThreshold)
{
    start("", at(0, 1, "Wall"));
    EXPECT_TRUE(goals->isScoreOnly());
    EXPECT_TRUE(shown("#score"));
    EXPECT_FALSE(shown("goal1"));
    EXPECT_FALSE(shown("goal2"));
    EXPECT_EQ(counter(2), "0/500");
    EXPECT_FALSE(goals->isComplete());
    goals->addScore(499);
    EXPECT_FALSE(goals->isComplete());
    goals->addScore(1);
    EXPECT_TRUE(goals->isComplete());
    goals->update(0.5f);
    EXPECT_EQ(counter(2), "500/500");
    goals->addScore(700);
    goals->update(0.5f);
    EXPECT_EQ(counter(2), "500/500") << "the counter reads no more than its target";
    EXPECT_TRUE(goals->isComplete());
}

// The goal list ends at a 0 or a 4; a kind the game does not know counts
// as none; a kind named twice is one goal.
TEST_F(GoalsHelperTest, GoalListReadsKnownKindsOnceUpToItsEnd)
{
    struct Case
    {
        const char* goals;
        int first;
        int second;
    } cases[] = {
        {"LevelGoals = { 0, 2 }", 0, 0},  {"LevelGoals = { 4, 2 }", 0, 0},  {"LevelGoals = { 2, 4 }", 2, 0},
        {"LevelGoals = { 7, 2 }", 0, 0},  {"LevelGoals = { -1, 2 }", 0, 0}, {"LevelGoals = { 1, 9 }", 1, 0},
        {"LevelGoals = { 1, 1 }", 1, 0},  {"LevelGoals = { 5, 6 }", 5, 6},  {"LevelGoals = { 'x', 2 }", 0, 0},
        {"LevelGoals = 3", 0, 0},         {"LevelGoals = { 2.9, 1.2 }", 2, 1}, {"LevelGoals = { 4294967297, 2 }", 0, 0},
    };
    for (const Case& c : cases) {
        start(c.goals, at(0, 1, "Wall"));
        EXPECT_EQ(goals->getGoal(0).kind, c.first) << c.goals;
        EXPECT_EQ(goals->getGoal(1).kind, c.second) << c.goals;
        EXPECT_EQ(goals->isScoreOnly(), c.first == 0) << c.goals;
        EXPECT_EQ(shown("goal1"), c.first != 0) << c.goals;
        EXPECT_EQ(shown("goal2"), c.second != 0) << c.goals;
        EXPECT_EQ(shown("#score"), c.first == 0) << c.goals;
    }
}

// Walls and tiles count what the level starts with; each wall destroyed and
// each tile broken to a plain cell advances its goal, and the counter
// reaches the new value within half a second.
TEST_F(GoalsHelperTest, WallsAndTilesCountDownToCompletion)
{
    start("LevelGoals = { 1, 2 }", at(0, 1, "Wall") + at(1, 1, "Wall") + at(2, 1, "Wall") + at(3, 1, "PlainWall"),
          "{PosX = 0, PosY = 2, Solidity = 2}, {PosX = 1, PosY = 2, Solidity = 3},"
          "{PosX = 2, PosY = 2, Solidity = 2}, {PosX = 3, PosY = 2, Solidity = 2}");
    EXPECT_EQ(counter(0), "0/3");
    EXPECT_EQ(counter(1), "0/4");
    EXPECT_FALSE(goals->isScoreOnly());
    EXPECT_FALSE(shown("#score"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(goals->isComplete());
        goals->onChipDestroyed(destroyed({4}));
        goals->update(0.2f);
    }
    goals->update(0.3f);
    EXPECT_EQ(counter(0), "3/3");
    EXPECT_EQ(goals->getGoal(0).done, 3);

    ChipInfo plain;
    plain.mTypes = {4};
    goals->onChipDestroyed(plain);
    EXPECT_EQ(goals->getGoal(0).done, 3) << "a chip without a goal behaviour does not count";

    Cell cell;
    cell.mSolidity = 2;
    goals->onTileHit(cell);
    EXPECT_EQ(goals->getGoal(1).done, 0) << "a tile left with a layer still stands";
    cell.mSolidity = 1;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(goals->isComplete());
        goals->onTileHit(cell);
    }
    EXPECT_TRUE(goals->isComplete());
    goals->onTileHit(cell);
    goals->update(0.5f);
    EXPECT_EQ(goals->getGoal(1).done, 5);
    EXPECT_EQ(counter(1), "4/4") << "the counter reads no more than the count it asks for";
    EXPECT_TRUE(goals->isComplete()) << "a goal past its count stays met";
}

// Each kind counts its own chips (a chip with several goal behaviours is
// taken by the first of falling, rising, strong), and a goal of a kind the
// field does not hold is met from the start.
TEST_F(GoalsHelperTest, EachKindCountsItsChipsAndAnAbsentKindIsMet)
{
    start("LevelGoals = { 5, 6 }", at(0, 1, "StrongWall") + at(1, 1, "StrongWall") + at(2, 1, "ChipUp"));
    EXPECT_EQ(goals->getGoal(0).required, 2);
    EXPECT_EQ(goals->getGoal(1).required, 1);
    goals->onChipDestroyed(destroyed({7, 9}));
    EXPECT_EQ(goals->getGoal(1).done, 1) << "rising before strong";
    EXPECT_EQ(goals->getGoal(0).done, 0);
    goals->onChipDestroyed(destroyed({7}));
    goals->onChipDestroyed(destroyed({4}));
    EXPECT_EQ(goals->getGoal(0).done, 1) << "a wall advances no strong-wall goal";
    goals->onChipDestroyed(destroyed({7}));
    EXPECT_TRUE(goals->isComplete());

    start("LevelGoals = { 5 }", at(0, 1, "Wall"));
    EXPECT_EQ(goals->getGoal(0).required, 0);
    EXPECT_EQ(counter(0), "0/0");
    EXPECT_TRUE(goals->isComplete());
}

// Falling targets are fed into the refill's queue a few at a time: as many
// as may be in the field at reset, one more for each destroyed, until all
// have been queued.
TEST_F(GoalsHelperTest, FallingTargetsQueueOneForEachDestroyed)
{
    start(kFill + "LevelGoals = { 3 }, TargetChips = 5, TargetsInField = 2");
    auto queued = [&] {
        int n = 0;
        for (const std::string& name : fixture.chips().getChipQueue())
            n += name == "FallingLevelGoal";
        return n;
    };
    EXPECT_EQ(goals->getGoal(0).required, 5);
    fill();
    EXPECT_EQ(queued(), 2);
    int total = 2;
    for (int i = 0; i < 5; ++i) {
        goals->onChipDestroyed(destroyed({8}));
        total = std::min(total + 1, 5);
        int inQueue = queued();
        EXPECT_EQ(inQueue, total) << i;
    }
    EXPECT_EQ(goals->getTargetsToCome(), 0);
    EXPECT_TRUE(goals->isComplete());
}

// The falling targets wait for the player's first move: queued before it,
// the field's first fill (or the refill after a passive bonus) would make
// them, and they would land on the bottom row and be taken before it.
TEST_F(GoalsHelperTest, FallingTargetsWaitForThePlayersFirstMove)
{
    auto queued = [&] {
        return std::count(fixture.chips().getChipQueue().begin(), fixture.chips().getChipQueue().end(),
                          std::string("FallingLevelGoal"));
    };
    start(kFill + "LevelGoals = { 3 }, TargetChips = 5, TargetsInField = 2");
    EXPECT_TRUE(goals->areTargetsHeld());
    EXPECT_EQ(queued(), 0) << "at reset, before the first fill";
    fixture.step();
    goals->update(0.0f);
    EXPECT_EQ(queued(), 0) << "the first fill runs";
    ASSERT_TRUE(fixture.settle());
    goals->update(0.0f);
    EXPECT_EQ(queued(), 0) << "the field has settled";
    for (Chip* chip : fixture.chips().getChips())
        EXPECT_TRUE(chip == nullptr || chip->mDead || !chip->hasBehavior(8)) << "a target made by the first fill";
    goals->onMoveMade();
    EXPECT_FALSE(goals->areTargetsHeld());
    EXPECT_EQ(queued(), 2) << "at the player's first move";
    goals->onMoveMade();
    EXPECT_EQ(queued(), 2) << "a later move queues no more";
}

// A level left with targets still waiting in the refill's queue hands none
// of them to the next level: neither into its first fill nor into its count.
TEST_F(GoalsHelperTest, TheNextLevelStartsWithItsOwnFallingTargetsOnly)
{
    auto queued = [&] {
        return std::count(fixture.chips().getChipQueue().begin(), fixture.chips().getChipQueue().end(),
                          std::string("FallingLevelGoal"));
    };
    auto inField = [&] {
        int n = 0;
        for (Chip* chip : fixture.chips().getChips())
            n += chip != nullptr && !chip->mDead && chip->hasBehavior(8);
        return n;
    };
    start(kFill + "LevelGoals = { 3 }, TargetChips = 5, TargetsInField = 2");
    fill();
    ASSERT_EQ(queued(), 2);
    start(kFill + "LevelGoals = { 3 }, TargetChips = 1, TargetsInField = 2");
    EXPECT_EQ(inField(), 0);
    EXPECT_EQ(goals->getGoal(0).required, 1);
    fill();
    EXPECT_EQ(queued(), 1);
    start("LevelGoals = { 1 }");
    EXPECT_EQ(inField(), 0);
    EXPECT_TRUE(fixture.chips().getChipQueue().empty());
}

// A level giving targets to come but not how many at once keeps the number
// the helper holds; the targets placed in the level count as in the field.
TEST_F(GoalsHelperTest, FallingTargetsAtOnceKeepTheirNumberWhenNotGiven)
{
    start(kFill + "LevelGoals = { 3 }, TargetChips = 0, TargetsInField = 2");
    start(kFill + "LevelGoals = { 3 }, TargetChips = 1", at(0, 1, "FallingLevelGoal"));
    fill();
    EXPECT_EQ(goals->getTargetsAllowed(), 2);
    EXPECT_EQ(goals->getGoal(0).required, 2);
    EXPECT_EQ(goals->getTargetsInField(), 2) << "the placed one and the queued one";
}

// Counts of falling targets far beyond a field's size queue a bounded
// number of names and keep the goal's count from overflowing.
TEST_F(GoalsHelperTest, HugeFallingTargetCountsQueueABoundedNumber)
{
    start(kFill + "LevelGoals = { 3 }, TargetChips = 3e9, TargetsInField = 2e9");
    fill();
    EXPECT_LE(fixture.chips().getChipQueue().size(), 1000u);
    EXPECT_GT(goals->getGoal(0).required, 0);
    EXPECT_FALSE(goals->isComplete());
}

// Several events within the counter time: the counter keeps running from
// where it started towards the newest count, without starting its time
// over.
TEST_F(GoalsHelperTest, CounterRunsTowardsTheNewestCountWithoutRestarting)
{
    std::string walls;
    for (int x = 0; x < 6; ++x)
        walls += at(x, 1, "Wall") + at(x, 2, "Wall");
    start("LevelGoals = { 1 }", walls);
    EXPECT_EQ(counter(0), "0/12");
    goals->onChipDestroyed(destroyed({4}));
    goals->update(0.25f);
    EXPECT_EQ(goals->getGoal(0).countdown, 0.25f);
    for (int i = 0; i < 3; ++i)
        goals->onChipDestroyed(destroyed({4}));
    EXPECT_EQ(goals->getGoal(0).countdown, 0.25f) << "a running count is not restarted";
    goals->update(0.125f);
    // A quarter of the time is left: 4 - trunc(4 * 0.125 / 0.5 + 0.5).
    EXPECT_EQ(counter(0), "3/12");
    goals->update(0.125f);
    EXPECT_EQ(counter(0), "4/12");
    EXPECT_EQ(goals->getGoal(0).countdown, 0.0f);
    goals->onChipDestroyed(destroyed({4}));
    EXPECT_EQ(goals->getGoal(0).countdown, GoalsHelper::kCounterTime) << "idle: a new run";
}

// A panel lacking a node the helper shows its counts in stops the game with
// a text naming every missing node.
TEST(GoalsHelperDeathTest, PanelWithoutItsNodesIsFatalNamingThem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        std::vector<std::string> without;
        const char* message;
    } cases[] = {
        {{"#text1"}, "lacks the nodes #text1"},
        {{"#score_text", "#icon0"}, "lacks the nodes #score_text, #icon0"},
        {{"goal2"}, "lacks the nodes #text1, #icon1, goal2"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                ZKTest::answerFatalWithCancel();
                FieldFixture f;
                f.addFile("broken_goals_scene", "scenes/broken.xml", panelScene(c.without));
                GoalsHelper goals("broken_goals_scene");
            },
            c.message);
    }
    EXPECT_DEATH(
        {
            ZKTest::answerFatalWithCancel();
            FieldFixture f;
            GoalsHelper goals("no_such_scene");
        },
        "Goals panel scene no_such_scene not found");
}

} // namespace
