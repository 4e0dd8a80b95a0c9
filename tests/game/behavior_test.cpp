/*
 * Checks how a chip's behaviours are read from Lua text, detonated, timed, copied and registered
 * as prototypes, and which drawable group they show for a given chip state. The logic tests build
 * a behaviour from a table text, hand it to a chip or group, drive it with a null field and
 * compare the result and the recorded runs. Recording actions append to one shared list, and
 * loading a behaviour also fills a global prototype registry, so the fixture empties the first
 * before a test and the second after it. The looks tests load prototypes into a drawing fixture,
 * set the chip's flags and the hotspot timer, and compare the names of the textures that reach the
 * device.
 */
#include "behavior.h"
#include "action.h"
#include "chip.h"
#include "support/chip_content.h"
#include "support/fatal_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the recording actions ran, in order, across every action.
std::vector<std::string> sRuns;

// An action that notes its runs under its name and answers as told.
class RecordingAction : public Action
{
public:
    // The default delay of -1 makes an action that runs on every pass, even when no timer is
    // given; a positive delay makes it wait for the timer.
    RecordingAction(std::string name, bool result, float delay = -1.0f)
        : Action(delay), mName(std::move(name)), mResult(result)
    {
    }
    // Field and chip are ignored, which lets the tests run these actions with null for both.
    bool execute(GameField*, Chip*) override
    {
        sRuns.push_back(mName);
        return mResult;
    }
    // Copying a behaviour must give actions of the same kind: the clone takes the name and the
    // answer along, so its runs are recorded just like those of its source.
    Action* clone() const override { return new RecordingAction(*this); }

private:
    std::string mName;
    bool mResult;
};

// A behaviour read from one Lua table text (suffix "" unless told).
Behavior* behaviorFrom(const std::string& table, const std::string& suffix = std::string())
{
    // The table text becomes the global B, which is opened, read and closed again. The caller gets
    // the behaviour and must either delete it or pass it to a chip. The open is checked with
    // EXPECT because gtest's ASSERT macros work only in functions returning void.
    ZK::LuaScript script;
    EXPECT_TRUE(ZKTest::openLuaTable(script, "B = " + table, "B")) << table;
    Behavior* behavior = loadBehavior(script, suffix);
    script.closeTable();
    return behavior;
}

class BehaviorTest : public testing::Test
{
protected:
    void SetUp() override { sRuns.clear(); }
    // Each load through behaviorFrom leaves a prototype in the registry. As the first one
    // registered wins for a type and colour, a leftover would decide what createBehavior returns
    // in a later test.
    void TearDown() override { clearBehaviorPrototypes(); }
};

TEST_F(BehaviorTest, NamesGiveTheirTypeIds)
{
    // Several names may share an id, as "Cell" and "CellX" do with 23. Case matters: "cellX" gets
    // 1. An unknown, empty, missing or numeric name also gets 1, the id of "Simple", so a misspelt
    // name loads as a simple behaviour instead of failing.
    struct Case
    {
        const char* table;
        int type;
    } cases[] = {
        {"{ Name = \"Simple\" }", 1},        {"{ Name = \"WaveHor\" }", 13},     {"{ Name = \"WaveVer\" }", 12},
        {"{ Name = \"SuperWaveHor\" }", 18}, {"{ Name = \"SuperWaveVer\" }", 17}, {"{ Name = \"SuperWaveVerF\" }", 17},
        {"{ Name = \"Storm\" }", 22},        {"{ Name = \"AnyBonus\" }", 31},    {"{ Name = \"Wall\" }", 4},
        {"{ Name = \"Chain\" }", 2},         {"{ Name = \"IceChip1\" }", 25},    {"{ Name = \"CellX\" }", 23},
        {"{ Name = \"Cell\" }", 23},         {"{ Name = \"cellX\" }", 1},        {"{ Name = \"\" }", 1},
        {"{ Name = \"Nope\" }", 1},          {"{}", 1},                          {"{ Name = 12 }", 1},
    };
    for (const Case& c : cases) {
        Behavior* behavior = behaviorFrom(c.table);
        EXPECT_EQ(behavior->getType(), c.type) << c.table;
        delete behavior;
    }
}

TEST_F(BehaviorTest, FlagsAreNumbersAndOtherValuesLeaveTheDefault)
{
    // Only a number changes a flag, so CanFalling = false still leaves the chip falling while
    // CanFalling = 0 stops it. Fractions are cut to whole numbers: a score of 7.9 gives 7, and
    // LevelGoal = 0.5 becomes 0, which is false.
    struct Case
    {
        const char* table;
        bool canFall, canGroup, goal;
        int score;
    } cases[] = {
        {"{}", true, true, false, 0},
        {"{ CanFalling = 0 }", false, true, false, 0},
        {"{ CanFalling = false }", true, true, false, 0},
        {"{ CanFalling = \"no\" }", true, true, false, 0},
        {"{ CanIterateWithGroup = 0, LevelGoal = 1, score = 25 }", true, false, true, 25},
        {"{ LevelGoal = true, score = 7.9 }", true, true, false, 7},
        {"{ LevelGoal = 0.5 }", true, true, false, 0},
    };
    for (const Case& c : cases) {
        Behavior* behavior = behaviorFrom(c.table);
        EXPECT_EQ(behavior->canFalling(), c.canFall) << c.table;
        EXPECT_EQ(behavior->canIterateWithGroup(), c.canGroup) << c.table;
        EXPECT_EQ(behavior->isLevelGoal(), c.goal) << c.table;
        EXPECT_EQ(behavior->getScore(), c.score) << c.table;
        delete behavior;
    }
}

TEST_F(BehaviorTest, ActionKeywordsBuildTheirActionsAndUnknownOnesNone)
{
    // Of the four list entries, "Nope" and 3 build nothing and do not stop the reading, so two
    // actions remain in list order. The text after the colon names the behaviour to add and
    // resolves to the same id as a behaviour Name: IceChip1 gives 25.
    Behavior* behavior = behaviorFrom("{ Name = \"Wall\", OnDestroyActions = { \"CanNotBeDestoyed\", \"Nope\", 3, "
                                      "\"AddBehavior:IceChip1\" }, OnIdleActions = \"CanNotBeDestoyed\" }");
    EXPECT_EQ(behavior->getOnDestroyActions().getCount(), 2);
    EXPECT_EQ(behavior->getOnIdleActions().getCount(), 0) << "a keyword outside a list is no list";
    // Stops the test here on a wrong count, since front() and back() below must not be called on
    // an empty list.
    ASSERT_EQ(behavior->getOnDestroyActions().getCount(), 2);
    EXPECT_NE(dynamic_cast<CanNotBeDestoyed*>(behavior->getOnDestroyActions().getObjects().front()), nullptr);
    auto* add = dynamic_cast<AddBehavior*>(behavior->getOnDestroyActions().getObjects().back());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->getBehaviorType(), 25);
    delete behavior;
}

TEST_F(BehaviorTest, DestroySoundsAreFoundOnlyAmongLoadedSounds)
{
    // Of the three behaviours, one names a sound that was added, one names a sound that was not,
    // and one names none. The last two both read 0, so a caller cannot tell a missing sound from
    // an unset one.
    ZKTest::ChipContent content;
    content.addSound("boom_sound");
    content.load("ChipPrototypes = { { Name = \"Bomb\", Behavior = { { Name = \"Bomb\", onDestroySound = "
                 "\"boom_sound\" }, { Name = \"Wall\", onDestroySound = \"missing_sound\" }, { Name = \"Chain\" } } } }");
    const BehaviorsGroup& group = content.manager().findPrototype("Bomb")->mBehaviors;
    // Guards the indexing of sounds[0] to sounds[2] below.
    ASSERT_EQ(group.getCount(), 3);
    std::vector<unsigned> sounds;
    for (const Behavior* behavior : group)
        sounds.push_back(behavior->getDestroySound());
    EXPECT_NE(sounds[0], 0u);
    EXPECT_EQ(sounds[1], 0u);
    EXPECT_EQ(sounds[2], 0u);
}

// A chip whose behaviours are, front to back, those of `tables`, each with
// recording destroy and idle actions named after its position.
void fillChip(Chip& chip, const std::vector<std::string>& tables)
{
    for (std::size_t i = 0; i < tables.size(); ++i) {
        Behavior* behavior = behaviorFrom(tables[i]);
        // Answering true lets the detonation go ahead; a destroy action answering false would keep
        // the behaviour on the chip.
        behavior->getOnDestroyActions().add(new RecordingAction("destroy " + std::to_string(i), true));
        behavior->getOnIdleActions().add(new RecordingAction("idle " + std::to_string(i), true));
        // The chip takes the behaviour over, so it is not deleted here. New behaviours go to the
        // back, which makes the last table the outermost layer.
        chip.mBehaviors.addBehavior(behavior);
    }
}

TEST_F(BehaviorTest, AHitDetonatesTheOutermostBehaviourAndIdleActionsRunOutsideIn)
{
    Chip chip;
    // Position 1, the ice, lies over position 0, the simple chip, so the idle runs come out as
    // "idle 1", "idle 0".
    fillChip(chip, {"{ Name = \"Simple\", score = 10 }", "{ Name = \"IceChip1\", score = 30 }"});
    chip.mBehaviors.runIdleActions(nullptr, &chip, 0.1f);
    EXPECT_EQ(sRuns, (std::vector<std::string>{"idle 1", "idle 0"}));
    sRuns.clear();

    // One hit takes off one layer. The result describes the removed ice (type 25, score 30), only
    // its destroy action runs, and the simple behaviour below is left for the next hit.
    const BehaviorInfo info = chip.mBehaviors.detonate(nullptr, &chip, false);
    EXPECT_EQ(info.type, 25);
    EXPECT_EQ(info.score, 30);
    EXPECT_EQ(sRuns, (std::vector<std::string>{"destroy 1"}));
    ASSERT_EQ(chip.mBehaviors.getCount(), 1);
    EXPECT_EQ(chip.mBehaviors.getObjects().front()->getType(), 1);
    EXPECT_TRUE(chip.hasBehavior(1));
    EXPECT_FALSE(chip.hasBehavior(25));

    chip.mBehaviors.detonate(nullptr, &chip, false);
    EXPECT_EQ(chip.mBehaviors.getCount(), 0);
    // Detonating a chip with no behaviours left is allowed, even when forced, and reports type 0
    // with score 0.
    const BehaviorInfo none = chip.mBehaviors.detonate(nullptr, &chip, true);
    EXPECT_EQ(none.type, 0);
    EXPECT_EQ(none.score, 0);
}

TEST_F(BehaviorTest, ABehaviourRefusingItsDetonationGoesOnlyWhenForced)
{
    Chip chip;
    fillChip(chip, {"{ Name = \"Simple\" }"});
    // The keyword's action answers false when the behaviour is destroyed, which is the refusal
    // this test relies on.
    Behavior* wall = behaviorFrom("{ Name = \"StrongWall\", score = 40, OnDestroyActions = { \"CanNotBeDestoyed\" } }");
    chip.mBehaviors.addBehavior(wall);

    // A refusal reports type 0 and score 0, the same as an empty group. The unchanged count of 2
    // is what tells them apart.
    const BehaviorInfo refused = chip.mBehaviors.detonate(nullptr, &chip, false);
    EXPECT_EQ(refused.type, 0);
    EXPECT_EQ(refused.score, 0);
    ASSERT_EQ(chip.mBehaviors.getCount(), 2);
    EXPECT_EQ(chip.mBehaviors.getObjects().back(), wall) << "it stays outermost";

    // Forcing removes the wall although its action still refuses, and its real type and score are
    // reported. The wall pointer is not used after this.
    const BehaviorInfo forced = chip.mBehaviors.detonate(nullptr, &chip, true);
    EXPECT_EQ(forced.type, 7);
    EXPECT_EQ(forced.score, 40);
    ASSERT_EQ(chip.mBehaviors.getCount(), 1);
    EXPECT_EQ(chip.mBehaviors.getObjects().back()->getType(), 1);
}

TEST_F(BehaviorTest, ExecuteRunsEveryDueActionAndDelayedOnesOnTheirTimer)
{
    ActionsGroup group;
    group.add(new RecordingAction("a", false));
    group.add(new RecordingAction("b", true));
    group.add(new RecordingAction("late", true, 0.25f));
    group.add(new RecordingAction("later", true, 0.25f));

    // One false answer makes the whole result false but does not end the pass: "b" still runs
    // after "a".
    EXPECT_FALSE(group.execute(nullptr, nullptr, nullptr));
    EXPECT_EQ(sRuns, (std::vector<std::string>{"a", "b"})) << "without a timer a delayed action never runs";

    float timer = 0.0f;
    std::vector<std::vector<std::string>> runs;
    for (int step = 0; step < 3; ++step) {
        sRuns.clear();
        // The caller advances the timer and the group compares it with the delays. It reads 0.1,
        // 0.2 and then 0.3, the first value past 0.25. "late" runs there and resets it to 0, so
        // "later", with the same delay but further back in the list, finds nothing due.
        timer += 0.1f;
        group.execute(nullptr, nullptr, &timer);
        runs.push_back(sRuns);
    }
    EXPECT_EQ(runs[0], (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(runs[1], (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(runs[2], (std::vector<std::string>{"a", "b", "late"})) << "the zeroed timer holds the later one back";
    EXPECT_EQ(timer, 0.0f);
}

TEST_F(BehaviorTest, AnIdleActionRunsOnceItsBehavioursTimerPassesTheDelay)
{
    Chip chip;
    Behavior* behavior = behaviorFrom("{ Name = \"FallingLevelGoal\" }");
    // Answers false so that the steps on which it runs can be told from those on which nothing is
    // due.
    behavior->getOnIdleActions().add(new RecordingAction("floor", false, 0.25f));
    chip.mBehaviors.addBehavior(behavior);
    std::vector<bool> results;
    std::vector<std::size_t> runs;
    for (int step = 0; step < 6; ++step) {
        results.push_back(chip.mBehaviors.runIdleActions(nullptr, &chip, 0.1f));
        runs.push_back(sRuns.size());
    }
    // With steps of 0.1 the timer passes 0.25 at the third step, restarts from 0, and passes it
    // again at the sixth.
    EXPECT_EQ(runs, (std::vector<std::size_t>{0, 0, 1, 1, 1, 2}));
    // A step on which no action is due counts as true; the false of the action shows at steps
    // three and six only.
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, true, false}));
    EXPECT_FLOAT_EQ(chip.mBehaviors.getTimer(behavior), 0.0f);
}

TEST_F(BehaviorTest, ATimerLeavesWithItsBehaviour)
{
    struct Case
    {
        const char* how;
        // Lambdas without captures convert to this plain function pointer, so each way of leaving
        // can sit in the table.
        void (*leave)(Chip& chip, Behavior* behavior);
    } cases[] = {
        {"remove", [](Chip& chip, Behavior* behavior) { chip.mBehaviors.remove(behavior); }},
        {"detonate", [](Chip& chip, Behavior*) { chip.mBehaviors.detonate(nullptr, &chip, true); }},
        {"clear", [](Chip& chip, Behavior*) { chip.mBehaviors.clear(); }},
    };
    for (const Case& c : cases) {
        Chip chip;
        Behavior* behavior = behaviorFrom("{ Name = \"Ice\" }");
        chip.mBehaviors.addBehavior(behavior);
        chip.mBehaviors.runIdleActions(nullptr, &chip, 0.4f);
        // Without a timer known to be running, the check for 0 after leaving would pass without
        // proving anything.
        ASSERT_FLOAT_EQ(chip.mBehaviors.getTimer(behavior), 0.4f) << c.how;
        c.leave(chip, behavior);
        // A behaviour later added at this address must start at 0.
        EXPECT_EQ(chip.mBehaviors.getTimer(behavior), 0.0f) << c.how;
        // After remove the behaviour is still alive and is handed back to the chip. The other two
        // cases only look up its timer and must not use the object again.
        if (std::string(c.how) == "remove") {
            chip.mBehaviors.addBehavior(behavior);
            EXPECT_EQ(chip.mBehaviors.getTimer(behavior), 0.0f) << "added again, it starts at 0";
        }
    }
}

TEST_F(BehaviorTest, CopiesAreDeep)
{
    Behavior* original = behaviorFrom("{ Name = \"Bomb\", CanFalling = 0, LevelGoal = 1, score = 50, "
                                      "OnDestroyActions = { \"CanNotBeDestoyed\" } }");
    original->getOnIdleActions().add(new RecordingAction("idle", true));
    Behavior* copy = new Behavior(*original);
    EXPECT_EQ(copy->getType(), 10);
    EXPECT_EQ(copy->getScore(), 50);
    EXPECT_FALSE(copy->canFalling());
    EXPECT_TRUE(copy->isLevelGoal());
    ASSERT_EQ(copy->getOnDestroyActions().getCount(), 1);
    ASSERT_EQ(copy->getOnIdleActions().getCount(), 1);
    EXPECT_NE(copy->getOnDestroyActions().getObjects().front(), original->getOnDestroyActions().getObjects().front());
    EXPECT_NE(copy->getOnIdleActions().getObjects().front(), original->getOnIdleActions().getObjects().front());
    // Deleted before the copy is run, so an action shared between the two would already be gone
    // when the copy calls it.
    delete original;
    // The copy's actions outlive the original's.
    EXPECT_FALSE(copy->onDestroy(nullptr, nullptr));
    // The idle action has no delay, so it runs although the timer is null.
    EXPECT_TRUE(copy->runIdleActions(nullptr, nullptr, nullptr));
    EXPECT_EQ(sRuns, (std::vector<std::string>{"idle"}));
    delete copy;
}

TEST_F(BehaviorTest, GroupQueries)
{
    Chip chip;
    // A chip without behaviours may fall and be grouped; only a behaviour that says no takes that
    // away.
    EXPECT_TRUE(chip.mBehaviors.canFall());
    EXPECT_TRUE(chip.mBehaviors.canIterateWithGroup());
    EXPECT_FALSE(chip.mBehaviors.hasInGroupDrawables());
    EXPECT_FALSE(chip.mBehaviors.hasSimpleOrBombBehavior());
    EXPECT_EQ(chip.mBehaviors.findBehavior(1), nullptr);

    // A single Chain with both flags at 0 is enough to hold the whole chip, whatever the other two
    // say. Level goals are counted per behaviour: the WaveVer and the first Chain give 2.
    fillChip(chip, {"{ Name = \"WaveVer\", LevelGoal = 1 }", "{ Name = \"Chain\", CanFalling = 0, "
                                                             "CanIterateWithGroup = 0, LevelGoal = 1 }",
                    "{ Name = \"Chain\" }"});
    EXPECT_FALSE(chip.mBehaviors.canFall());
    EXPECT_FALSE(chip.mBehaviors.canIterateWithGroup());
    EXPECT_EQ(chip.mBehaviors.countLevelGoals(), 2);
    // The query is wider than its name: it is true here for a chip holding only a WaveVer and two
    // Chains.
    EXPECT_TRUE(chip.mBehaviors.hasSimpleOrBombBehavior());
    // Two behaviours have type 2, and the one nearer the front is returned.
    EXPECT_EQ(chip.mBehaviors.findBehavior(2), *std::next(chip.mBehaviors.begin()));

    const ChipInfo info(&chip);
    EXPECT_EQ(info.mTypes, (std::vector<int32_t>{12, 2, 2}));
    EXPECT_EQ(info.mLevelGoalCount, 2);
    // The type list must end with 0. Here 2 is found before the end; in the next call the 0 comes
    // first and the 2 behind it is not looked at; a lone 0 is an empty list and matches nothing.
    EXPECT_TRUE(info.hasAnyBehavior(8, 2, 0));
    EXPECT_FALSE(info.hasAnyBehavior(8, 0, 2)) << "a 0 ends the list";
    EXPECT_FALSE(info.hasAnyBehavior(0));
}

TEST_F(BehaviorTest, CreateBehaviorPrefersTheColourElseTheFirstRegistered)
{
    Behavior* red = behaviorFrom("{ Name = \"Ice\", score = 1 }");
    Behavior* blue = behaviorFrom("{ Name = \"Ice\", score = 2 }");
    Behavior* yellow = behaviorFrom("{ Name = \"Ice\", score = 4 }");
    // Loading the three has already registered them, red first. Without this the explicit
    // registrations below would not decide which prototype comes first.
    clearBehaviorPrototypes();
    registerBehaviorPrototype(blue, 2);
    registerBehaviorPrototype(yellow, 4);
    registerBehaviorPrototype(red, 2); // the pair is taken: nothing
    struct Case
    {
        // Blue holds colour 2 and yellow colour 4. Colours 0 and 5 have no entry and fall back to
        // blue, the first registered, with score 2.
        int color;
        int score;
    } cases[] = {{0, 2}, {2, 2}, {4, 4}, {5, 2}};
    for (const Case& c : cases) {
        Behavior* made = createBehavior(24, c.color);
        EXPECT_EQ(made->getScore(), c.score) << c.color;
        EXPECT_NE(made, blue);
        delete made;
    }
    // Once colour 0 has an entry of its own, the exact match beats the earlier registered blue,
    // and the score changes from 2 to 1.
    registerBehaviorPrototype(red, 0);
    Behavior* made = createBehavior(24, 0);
    EXPECT_EQ(made->getScore(), 1);
    delete made;
    delete red;
    delete blue;
    delete yellow;
}

TEST_F(BehaviorTest, LoadingRegistersACopyUnderTheSuffixColour)
{
    // The suffix "_G" registers under colour 1 and an empty suffix under colour 0.
    Behavior* green = behaviorFrom("{ Name = \"Bomb\", score = 5 }", "_G");
    Behavior* plain = behaviorFrom("{ Name = \"Bomb\", score = 6 }");
    delete green;
    delete plain;
    Behavior* made = createBehavior(10, 1);
    EXPECT_EQ(made->getScore(), 5) << "the registry keeps its own copy";
    delete made;
    // The fallback goes by order of registration and not to colour 0: the green score 5 is
    // returned although the plain one with 6 exists.
    made = createBehavior(10, 3);
    EXPECT_EQ(made->getScore(), 5) << "no colour 3: the first registered";
    delete made;
    made = createBehavior(10, 0);
    EXPECT_EQ(made->getScore(), 6);
    delete made;
}

TEST(BehaviorDeathTest, AnUnregisteredTypeCannotBeCreated)
{
    // The statement runs in a child process, so the emptied registry and the changed answer to
    // fatal errors do not reach the other tests. Clearing the registry first makes sure type 22
    // has no prototype.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            clearBehaviorPrototypes();
            createBehavior(22, 0);
        },
        testing::ExitedWithCode(255), "Failed to create behavior");
}

} // namespace

// How a chip looks: the drawable groups its state shows, drawn over the
// recording device (each look has a texture of its own).

#include "drawable_fixture.h"

namespace {

// Each word serves as sprite name, texture name and expected result, so a look can be read
// straight from the list of drawn textures.
const char* const kLooks[] = {"idle", "select", "ingroup", "hotspot", "detonate"};

class BehaviorLooksTest : public ZKTest::DrawableFixture
{
protected:
    void SetUp() override
    {
        // Must come first: the content and the helpers used below belong to the base fixture.
        DrawableFixture::SetUp();
        std::string sprites;
        for (const char* look : kLooks) {
            texture(look);
            sprites += std::string(look) + " = { Image0 = \"" + look + "\", SrcRect0 = { 0, 0, 8, 8 } }\n";
        }
        addFile("looks_sprites", "looks_sprites.lua", sprites);
        // The scenes add no texture name to the results; they are there for the animation test. In
        // each list that has one, the scene comes second, and that test depends on this position.
        addScene("dots", {"wake", "sleep"});
        // The detonate look lies on a lower layer than the others: the sorted
        // pass still draws it first.
        content->load(R"lua(ChipPrototypes = {
  { Name = "Look", Behavior = { { Name = "Simple",
      OnIdleDrawables = { { "Sprite", "looks_sprites", "idle", 2 }, { "Scene", "dots", "sleep(9)", 2 } },
      OnSelectDrawables = { { "Sprite", "looks_sprites", "select", 2 } },
      InGroupDrawables = { { "Sprite", "looks_sprites", "ingroup", 2 } },
      HotspotDrawables = { { "Sprite", "looks_sprites", "hotspot", 2 }, { "Scene", "dots", "", 2 } },
      OnDetonateDrawables = { { "Sprite", "looks_sprites", "detonate", 1 } } } } },
  { Name = "Plain", Behavior = { { Name = "Simple",
      OnIdleDrawables = { { "Sprite", "looks_sprites", "idle", 2 } },
      OnDetonateDrawables = { { "Sprite", "looks_sprites", "detonate", 1 } } } } },
})lua");
    }

    // The textures drawn for the chip (its position in cell units).
    std::vector<std::string> looks(Chip* chip, const FieldDrawContext& context)
    {
        // Rendering only places drawables in the queue; drawAll then sends them to the device. The
        // alpha is checked in between, while the placed entries can still be read, and both steps
        // must get the same context.
        return drawnTextures([&] {
            chip->mBehaviors.render(&queue, context, chip, 0, 0);
            for (const auto& placed : queue.placed)
                EXPECT_EQ(placed.drawable->getAlpha(), context.alpha);
            queue.drawAll(context);
        });
    }

    Chip* chip(const char* name, float x, float y)
    {
        // The name must be one of the two prototypes loaded in SetUp, as the result is used
        // unchecked.
        Chip* made = content->manager().createChipByName(name, 0, 0, 0, {});
        made->mPosition.set(x, y);
        return made;
    }

    ZKTest::RecordingDrawQueue queue;
};

using Looks = std::vector<std::string>;

TEST_F(BehaviorLooksTest, TheChipsStateChoosesItsLook)
{
    struct Case
    {
        const char* prototype;
        float x, y;
        bool marked, inGroup;
        int destroyScheduled;
        // The hotspot rows sit on both sides of each limit: 2.5 is already lit and 3.5 no longer
        // is, so the start belongs to the wave and the end does not. The rows at (5.5, 4.5) with
        // timer 0 lie outside the wave.
        float timer;
        Looks drawn;
    } cases[] = {
        // Marked: the select look, or the idle one when there is none.
        {"Look", 5.5f, 4.5f, true, false, 0, 0.0f, {"select"}},
        {"Look", 5.5f, 4.5f, true, true, 0, 0.0f, {"select"}},
        {"Plain", 5.5f, 4.5f, true, false, 0, 0.0f, {"idle"}},
        // In a group of three or more.
        {"Look", 5.5f, 4.5f, false, true, 0, 0.0f, {"ingroup"}},
        {"Plain", 5.5f, 4.5f, false, true, 0, 0.0f, {"idle"}},
        // The hotspot wave (speed 1, coefficient 1) reaches (3.5, 2.5) at 2.5 s
        // and leaves it a second later; (0.5, 0.5) is lit first.
        {"Look", 3.5f, 2.5f, false, false, 0, 2.49f, {"idle"}},
        {"Look", 3.5f, 2.5f, false, false, 0, 2.5f, {"hotspot"}},
        {"Look", 3.5f, 2.5f, false, false, 0, 3.49f, {"hotspot"}},
        {"Look", 3.5f, 2.5f, false, false, 0, 3.5f, {"idle"}},
        {"Look", 0.5f, 0.5f, false, false, 0, 0.0f, {"hotspot"}},
        {"Look", 0.5f, 0.5f, false, false, 0, 0.99f, {"hotspot"}},
        {"Look", 0.5f, 0.5f, false, false, 0, 1.0f, {"idle"}},
        {"Plain", 0.5f, 0.5f, false, false, 0, 0.5f, {"idle"}},
        // A scheduled destruction adds the detonate look.
        {"Look", 5.5f, 4.5f, false, false, 1, 0.0f, {"detonate", "idle"}},
        {"Look", 5.5f, 4.5f, true, false, 1, 0.0f, {"detonate", "select"}},
        {"Plain", 0.5f, 0.5f, false, true, 1, 0.0f, {"detonate", "idle"}},
    };
    FieldDrawContext context;
    // A value other than full opacity, so that the alpha check in looks() shows the context's
    // value was really passed on.
    context.alpha = 0.5f;
    context.cellSize = 16;
    context.hotspotSpeed = 1.0f;
    context.hotspotDelayCoeff = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prototype << " at (" << c.x << ", " << c.y << ") marked " << c.marked
                                        << " in group " << c.inGroup << " scheduled " << c.destroyScheduled
                                        << " timer " << c.timer);
        Chip* made = chip(c.prototype, c.x, c.y);
        made->mMarked = c.marked;
        made->mInGroup = c.inGroup;
        made->mDestroyScheduled = c.destroyScheduled;
        context.hotspotTimer = c.timer;
        EXPECT_EQ(looks(made, context), c.drawn);
        made->mDead = true;
    }
}

// Out of the pointer's light (the field says the marks are not lit) a marked
// chip takes the look it would have unmarked.
TEST_F(BehaviorLooksTest, AMarkedChipOutOfThePointersLightLooksUnmarked)
{
    struct Case
    {
        const char* prototype;
        float x, y;
        bool inGroup;
        float timer;
        Looks drawn;
    } cases[] = {
        {"Look", 5.5f, 4.5f, false, 0.0f, {"idle"}},
        {"Look", 5.5f, 4.5f, true, 0.0f, {"ingroup"}},
        {"Look", 0.5f, 0.5f, false, 0.5f, {"hotspot"}},
        {"Plain", 5.5f, 4.5f, false, 0.0f, {"idle"}},
    };
    FieldDrawContext context;
    context.hotspotSpeed = 1.0f;
    context.hotspotDelayCoeff = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prototype << " in group " << c.inGroup << " timer " << c.timer);
        // The same chip is drawn twice with only marksLit changed, which shows that the look is
        // chosen anew at each draw and is not kept from the last one.
        Chip* made = chip(c.prototype, c.x, c.y);
        made->mMarked = true;
        made->mInGroup = c.inGroup;
        context.hotspotTimer = c.timer;
        context.marksLit = false;
        EXPECT_EQ(looks(made, context), c.drawn);
        context.marksLit = true;
        // "Plain" has no select look and would show the idle one either way.
        if (std::string(c.prototype) == "Look") {
            EXPECT_EQ(looks(made, context), Looks{"select"}) << "lit again";
        }
        made->mDead = true;
    }
}

TEST_F(BehaviorLooksTest, TheHiddenGroupsKnowTheyAreHidden)
{
    Chip* made = chip("Look", 5.5f, 4.5f);
    Behavior* behavior = made->mBehaviors.getObjects().front();
    FieldDrawContext context;
    // Two draws are needed: the first shows the group look, the second replaces it with the select
    // look. The group's drawable then is hidden but still remembers that it was visible before.
    made->mInGroup = true;
    looks(made, context);
    made->mInGroup = false;
    made->mMarked = true;
    looks(made, context);
    // Looks at the first drawable only, so the group must not be empty; "Look" fills all five.
    auto visible = [](DrawablesGroup& group) { return (*group.begin())->isVisible(); };
    EXPECT_TRUE(visible(behavior->getOnSelectDrawables()));
    EXPECT_FALSE(visible(behavior->getOnIdleDrawables()));
    EXPECT_FALSE(visible(behavior->getInGroupDrawables()));
    EXPECT_TRUE((*behavior->getInGroupDrawables().begin())->wasVisible());
    EXPECT_FALSE(visible(behavior->getHotspotDrawables()));
    EXPECT_FALSE(visible(behavior->getOnDetonateDrawables()));
}

TEST_F(BehaviorLooksTest, SceneAnimationsPlayOnTheIdleScenesOnly)
{
    Chip* made = chip("Look", 0.5f, 0.5f);
    Behavior* behavior = made->mBehaviors.getObjects().front();
    // Skips the sprite to reach the scene. The cast is unchecked and holds only while SetUp lists
    // the scene second.
    auto* idle = static_cast<SceneDrawable*>(*std::next(behavior->getOnIdleDrawables().begin()));
    auto* hotspot = static_cast<SceneDrawable*>(*std::next(behavior->getHotspotDrawables().begin()));
    made->playSceneAnimation("wake");
    // An unknown animation name is ignored and leaves "wake" playing.
    made->playSceneAnimation("missing");
    EXPECT_TRUE(isPlaying(idle->getScene(), "wake"));
    EXPECT_FALSE(isPlaying(hotspot->getScene(), "wake"));
}

} // namespace

// A chip detonated on its own, outside a field: the actions that act on the
// field around it are passed over, its own (keeping, adding behaviours) run.
TEST(ActionsGroupTest, WithoutAFieldOnlyTheChipsOwnActionsRun)
{
    // The first two actions need a field and are skipped when it is null, so the false result
    // comes from the third alone.
    ActionsGroup group;
    group.add(createAction("Boom"));
    group.add(createAction("Storm:2,3"));
    group.add(createAction("CanNotBeDestoyed"));
    EXPECT_FALSE(group.execute(nullptr, nullptr, nullptr)) << "the refusal still counts";

    // A skipped action does not count as a refusal: a group of nothing but field actions answers
    // true.
    ActionsGroup fieldOnly;
    fieldOnly.add(createAction("WaveFull"));
    fieldOnly.add(createAction("ShakeField:shake"));
    EXPECT_TRUE(fieldOnly.execute(nullptr, nullptr, nullptr));
}
