/*
 * Drives the chip manager from prototype text to finished chips and checks what comes out at both
 * ends. A typical test loads a Lua table through ChipContent, offers some of the resulting
 * prototypes as a level would, then asks for a random prototype or a chip and compares names,
 * colours and behaviours. Order matters: the offered set and its total must be in place before the
 * first choice, and the drop-rate progress kept from one choice to the next decides which kind
 * follows. Later tests cover reuse of dead chips in the pool, agreement with a real Lua
 * interpreter on the shipped file, and process exit on malformed scripts.
 */
#include "chip.h"
#include "support/command_output.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "config_manager.h"
#include "object_factory.h"
#include "particle_system.h"
#include "pool_poison.h"
#include "sprite_manager.h"
#include "support/chip_content.h"
#include "support/fatal_answer.h"
#include "support/temp_dir.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads as seven prototypes: the numeric MultipleColors splits Simple into Simple_R, _G, _B, _M,
// _Y and _O, each with rate 1, while FallingLevelGoal stays single. The tests below do not offer
// FallingLevelGoal, so it can be reached through the queue or by name but not by a random choice.
const char* const kSixSimples = R"(ChipPrototypes = {
    { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
    { Name = "FallingLevelGoal", Behavior = { { Name = "FallingLevelGoal", LevelGoal = 1 } } },
})";

// Offers the named prototypes in the level, as the level loader does: the
// total is the sum of their rates (unless given), then the simple list is built.
void offer(ChipManager& manager, const std::vector<std::string>& names, float total = -1.0f)
{
    // A negative total, the default, means "use the sum"; 0 is a real total and is passed on as
    // given. Offering three kinds of rate 1 thus sets 3, while an explicit 6 replaces that sum.
    float sum = 0.0f;
    manager.getAvailablePrototypes().clear();
    for (const std::string& name : names) {
        ChipPrototype* prototype = manager.findPrototype(name);
        // A failed ASSERT leaves this helper but not the calling test, which would then go on with
        // a cleared or half-filled set and the previous total and simple list.
        ASSERT_NE(prototype, nullptr) << name;
        manager.getAvailablePrototypes()[name] = prototype;
        sum += prototype->mDropRate;
    }
    manager.setTotalDropRate(total >= 0.0f ? total : sum);
    manager.buildSimpleList();
}

// Turns a missing choice into a comparable string, and keeps it apart from a prototype whose own
// name is empty, which the loader accepts.
std::string nameOf(const ChipPrototype* prototype)
{
    return prototype != nullptr ? prototype->mName : "(none)";
}

// The split needs a non-zero number: 1 and 2 give six coloured prototypes, whereas a missing
// value, 0 or the boolean true gives one prototype with the plain name and colour 0. An entry
// without a Name is kept under the empty name.
TEST(ChipManagerTest, AMultipleColourKindComesInSixColours)
{
    struct Case
    {
        const char* entry;
        // Expected pairs stand in name order, not colour order, because they are compared with a
        // walk over the manager's prototypes: _B (2) comes before _G (1), and _R (0) is fifth.
        std::vector<std::pair<std::string, int>> prototypes;
    } cases[] = {
        {R"({ Name = "Simple", Behavior = { { Name = "Simple", MultipleColors = 1 } } })",
         {{"Simple_B", 2}, {"Simple_G", 1}, {"Simple_M", 3}, {"Simple_O", 5}, {"Simple_R", 0}, {"Simple_Y", 4}}},
        {R"({ Name = "Simple", Behavior = { { Name = "Simple" } } })", {{"Simple", 0}}},
        {R"({ Name = "Simple", Behavior = { { Name = "Simple", MultipleColors = true } } })", {{"Simple", 0}}},
        {R"({ Name = "Simple", Behavior = { { Name = "Simple", MultipleColors = 0 } } })", {{"Simple", 0}}},
        {R"({ Name = "Bomb", Behavior = { "Bomb", { Name = "Bomb", MultipleColors = 2 } } })",
         {{"Bomb_B", 2}, {"Bomb_G", 1}, {"Bomb_M", 3}, {"Bomb_O", 5}, {"Bomb_R", 0}, {"Bomb_Y", 4}}},
        {R"({ Behavior = { { Name = "Simple" } } })", {{"", 0}}},
    };
    for (const Case& c : cases) {
        // Fresh content per case, so prototypes from one entry cannot show up in the next
        // comparison.
        ZKTest::ChipContent content;
        ChipManager& manager = content.load(std::string("ChipPrototypes = { ") + c.entry + " }");
        std::vector<std::pair<std::string, int>> prototypes;
        for (const auto& entry : manager.getPrototypes()) {
            EXPECT_EQ(entry.first, entry.second->mName);
            prototypes.emplace_back(entry.first, entry.second->mColor);
            // Holds for the Bomb case too: its Behavior list has two items, but the bare string
            // "Bomb" makes no behaviour, and MultipleColors is taken from the table that follows
            // it.
            EXPECT_EQ(entry.second->mBehaviors.getCount(), 1) << c.entry;
        }
        EXPECT_EQ(prototypes, c.prototypes) << c.entry;
    }
}

// Matching is exact and case-sensitive, and anything unknown falls back to 0, the same value as
// "_R". A result of 0 therefore does not prove that the suffix was recognised. "_C" maps to 6
// although the loader's split makes no such variant.
TEST(ChipManagerTest, ColoursOfSuffixes)
{
    struct Case
    {
        const char* suffix;
        int color;
    } cases[] = {{"_R", 0}, {"_G", 1}, {"_B", 2}, {"_M", 3}, {"_Y", 4}, {"_O", 5},
                 {"_C", 6}, {"_X", 0}, {"", 0},   {"R", 0},  {"_r", 0}, {"_RR", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(colorFromSuffix(c.suffix), c.color) << c.suffix;
}

// Follows values from the script to the prototype and on to a chip. The Bomb entry is split
// because its first behaviour has MultipleColors, so Bomb_Y carries the entry's full rate of 2.5,
// not a sixth of it. Text where a number belongs, as in Wall, reads as 0.
TEST(ChipManagerTest, APrototypeReadsItsRateAndPointsAndCopiesToItsChips)
{
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(R"(ChipPrototypes = {
        { Name = "Bomb", DropRate = 2.5, GamePoints = 40, Behavior = {
            { Name = "Simple", MultipleColors = 1, score = 10 }, { Name = "Bomb", score = 50 } } },
        { Name = "Wall", DropRate = "many", GamePoints = "x", Behavior = { { Name = "Wall", CanFalling = 0 } } },
    })");
    const ChipPrototype* bomb = manager.findPrototype("Bomb_Y");
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->mDropRate, 2.5f);
    // The counter starts at the rate itself rather than at 0, which influences which kind is the
    // first to reach the total.
    EXPECT_EQ(bomb->mDropRateCounter, 2.5f);
    EXPECT_EQ(bomb->mGamePoints, 40u);
    const ChipPrototype* wall = manager.findPrototype("Wall");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->mDropRate, 0.0f);
    EXPECT_EQ(wall->mGamePoints, 0u);

    std::map<std::string, DataHolder> data;
    data["limit"] = DataHolder(3);
    // The integer cell (4, 6) becomes the cell's centre, (4.5, 6.5); the next argument, 2, is the
    // radius. createChip, by contrast, takes the position as it is.
    Chip* chip = manager.createChipByName("Bomb_Y", 4, 6, 2, data);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->mColor, 4);
    EXPECT_EQ(chip->mPosition, ZK::Vector2(4.5f, 6.5f));
    EXPECT_EQ(chip->mRadius, 2);
    EXPECT_EQ(chip->mDestroyScheduled, 0);
    EXPECT_TRUE(chip->hasData("limit"));
    EXPECT_EQ(chip->getData("limit").getInt(), 3);
    EXPECT_FALSE(chip->hasData("chains"));
    // Asking for an absent key gives an empty holder, so callers that must tell "absent" from
    // "empty" need hasData.
    EXPECT_TRUE(chip->getData("chains").isEmpty());
    data["limit"] = DataHolder(9);
    EXPECT_EQ(chip->getData("limit").getInt(), 3) << "the chip holds its own copy";
    chip->setData("limit", DataHolder(5));
    EXPECT_EQ(chip->getData("limit").getInt(), 5);

    // The chip's behaviours are its own copies, in the prototype's order.
    ASSERT_EQ(chip->mBehaviors.getCount(), 2);
    // Type 1 is Simple and 10 is Bomb, in the order the script lists them.
    EXPECT_EQ(chip->mBehaviors.getObjects().front()->getType(), 1);
    EXPECT_EQ(chip->mBehaviors.getObjects().back()->getType(), 10);
    EXPECT_NE(chip->mBehaviors.getObjects().back(), bomb->mBehaviors.getObjects().back());
    // Detonating through the chip works on the chip's own list; the prototype must still hold both
    // behaviours afterwards, or chips made from it later would lack them.
    chip->mBehaviors.detonate(nullptr, chip, true);
    EXPECT_EQ(bomb->mBehaviors.getCount(), 2);
}

// The first Bomb entry already produces Bomb_G with score 1, so the explicit Bomb_G with score 2
// loses even though its full name appears in the text for the first time. Six bombs plus the first
// Wall make seven.
TEST(ChipManagerTest, ADuplicateNameKeepsTheFirstPrototype)
{
    // Run under LeakSanitizer: the later prototype is deleted, not leaked.
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(R"(ChipPrototypes = {
        { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1, score = 1 } } },
        { Name = "Bomb_G", Behavior = { { Name = "Bomb", score = 2 } } },
        { Name = "Wall", Behavior = { { Name = "Wall", score = 3 } } },
        { Name = "Wall", Behavior = { { Name = "Wall", score = 4 }, { Name = "Chain" } } },
    })");
    EXPECT_EQ(manager.getPrototypes().size(), 7u);
    EXPECT_EQ(manager.findPrototype("Bomb_G")->mBehaviors.getObjects().front()->getScore(), 1);
    EXPECT_EQ(manager.findPrototype("Wall")->mBehaviors.getCount(), 1);
    EXPECT_EQ(manager.findPrototype("Wall")->mBehaviors.getObjects().front()->getScore(), 3);
}

TEST(ChipManagerTest, ScriptsAreOpenedOncePerIdUntilCleared)
{
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(kSixSimples);
    // The file is rewritten after the load and before the first getScript. Reading Count = 1 below
    // thus also requires that loading the prototypes left no script cached under this id.
    content.writePrototypes("Count = 1");
    ZK::LuaScript* first = manager.getScript("chip_prototypes_lua");
    content.writePrototypes("Count = 2");
    EXPECT_EQ(manager.getScript("chip_prototypes_lua"), first);
    int count = 0;
    first->getInt("Count", &count);
    EXPECT_EQ(count, 1) << "the cached script is not read again";
    manager.clearScripts();
    // Checked by value and not by pointer, since a newly opened script could be placed at the
    // address of the old one.
    ZK::LuaScript* second = manager.getScript("chip_prototypes_lua");
    second->getInt("Count", &count);
    EXPECT_EQ(count, 2);
}

// With six equal rates a full round gives each kind once, and the seventh choice starts the round
// again at Simple_G. The names are offered in a shuffled order to show that the sequence comes
// from the simple list's own order: G, R, B, Y, M, O.
TEST(ChipManagerTest, EqualRatesComeInListOrder)
{
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(kSixSimples);
    offer(manager, {"Simple_R", "Simple_O", "Simple_M", "Simple_B", "Simple_Y", "Simple_G"});
    EXPECT_EQ(manager.getSimplePrototypesCount(), 6);
    std::vector<std::string> names;
    for (int i = 0; i < 7; ++i)
        names.push_back(nameOf(manager.chooseRandomPrototype()));
    EXPECT_EQ(names, (std::vector<std::string>{"Simple_G", "Simple_R", "Simple_B", "Simple_Y", "Simple_M", "Simple_O",
                                               "Simple_G"}));
}

TEST(ChipManagerTest, RatesGiveTheirExactShares)
{
    const char* const rates = R"(ChipPrototypes = {
        { Name = "Simple_G", DropRate = 1, Behavior = { { Name = "Simple" } } },
        { Name = "Simple_R", DropRate = 1, Behavior = { { Name = "Simple" } } },
        { Name = "Simple_B", DropRate = 2, Behavior = { { Name = "Simple" } } },
        { Name = "Bomb", DropRate = 2, Behavior = { { Name = "Bomb" } } },
    })";
    // Three ways to reach the same shares. The first total is the sum, 1 + 1 + 2 = 4. The second
    // is set to 6 by hand. The third is also 6, because Bomb's rate of 2 counts towards the total
    // although Bomb is not in the simple list and cannot be chosen.
    struct Case
    {
        std::vector<std::string> offered;
        float total;
    } cases[] = {
        {{"Simple_G", "Simple_R", "Simple_B"}, -1.0f},
        {{"Simple_G", "Simple_R", "Simple_B"}, 6.0f},
        {{"Simple_G", "Simple_R", "Simple_B", "Bomb"}, -1.0f},
    };
    for (const Case& c : cases) {
        ZKTest::ChipContent content;
        ChipManager& manager = content.load(rates);
        offer(manager, c.offered, c.total);
        std::vector<std::string> first;
        std::map<std::string, int> counts;
        // Rates 1 : 1 : 2 over 4000 choices must give exactly 1000, 1000 and 2000. The choice is
        // deterministic, so the counts are compared for equality with no tolerance.
        for (int i = 0; i < 4000; ++i) {
            const std::string name = nameOf(manager.chooseRandomPrototype());
            if (i < 8)
                first.push_back(name);
            ++counts[name];
        }
        // The exact sequence is checked just for the case whose total equals the sum of its simple
        // rates. There the pattern B, G, R, B repeats every four choices, and eight names cover
        // two rounds.
        if (c.total < 0.0f && c.offered.size() == 3) {
            EXPECT_EQ(first, (std::vector<std::string>{"Simple_B", "Simple_G", "Simple_R", "Simple_B", "Simple_B",
                                                       "Simple_G", "Simple_R", "Simple_B"}));
        }
        // Comparing whole maps also catches a stray key: one "Bomb" or "(none)" among the 4000
        // would fail it.
        EXPECT_EQ(counts, (std::map<std::string, int>{{"Simple_B", 2000}, {"Simple_G", 1000}, {"Simple_R", 1000}}))
            << "total " << manager.getTotalDropRate();
    }
}

// Progress is kept in the prototypes, which outlive a level, so neither deleting the chips nor
// rebuilding the simple list resets it. A reset would give Simple_G again in place of Simple_R.
TEST(ChipManagerTest, CountersCarryIntoTheNextLevel)
{
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(kSixSimples);
    offer(manager, {"Simple_G", "Simple_R", "Simple_B"});
    EXPECT_EQ(nameOf(manager.chooseRandomPrototype()), "Simple_G");
    // The next level offers the same kinds: the choice goes on where it stopped.
    manager.deleteChips();
    offer(manager, {"Simple_B", "Simple_R", "Simple_G"});
    EXPECT_EQ(nameOf(manager.chooseRandomPrototype()), "Simple_R");
    EXPECT_EQ(nameOf(manager.chooseRandomPrototype()), "Simple_B");
}

// Guards against a search that waits for a counter to reach a total it cannot reach. With an empty
// simple list the answer is null; with rates of 0 the first kind in list order is taken, Simple_G
// here even though Simple_Y is offered first.
TEST(ChipManagerTest, AChoiceWithNothingToReachEndsAtOnce)
{
    const char* const rates = R"(ChipPrototypes = {
        { Name = "Simple", DropRate = 0, Behavior = { { Name = "Simple", MultipleColors = 1 } } },
        { Name = "Bomb", DropRate = 3, Behavior = { { Name = "Bomb" } } },
    })";
    struct Case
    {
        const char* what;
        std::vector<std::string> offered;
        // In the third case the default total becomes 0 + 0 + 3 = 3 through Bomb, while both
        // simple counters stay at 0.
        float total;
        const char* chosen;
    } cases[] = {
        {"no simple kind", {"Bomb"}, -1.0f, "(none)"},
        {"nothing offered", {}, 0.0f, "(none)"},
        {"rates all 0, total above 0", {"Simple_Y", "Simple_G", "Bomb"}, -1.0f, "Simple_G"},
        {"rates all 0, total 0", {"Simple_Y", "Simple_G"}, -1.0f, "Simple_G"},
    };
    for (const Case& c : cases) {
        ZKTest::ChipContent content;
        ChipManager& manager = content.load(rates);
        offer(manager, c.offered, c.total);
        // Repeated, because a fallback choice must not alter the counters in a way that changes
        // the next answer.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(nameOf(manager.chooseRandomPrototype()), c.chosen) << c.what;
        // A null choice has to come through as a null chip, both here and for the name "Random",
        // so callers must be ready for either to return null.
        Chip* chip = manager.createChip(1.5f, 0.5f);
        EXPECT_EQ(chip == nullptr, std::string(c.chosen) == "(none)") << c.what;
        EXPECT_EQ(manager.createChipByName("Random", 1, 1, 0, {}) == nullptr, std::string(c.chosen) == "(none)")
            << c.what;
    }
}

TEST(ChipManagerTest, RatesTooSmallForTheirTotalStillGiveAChoice)
{
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(R"(ChipPrototypes = {
        { Name = "Simple", DropRate = 1e-6, Behavior = { { Name = "Simple", MultipleColors = 1 } } },
    })");
    // A float that grows by 1e-6 sticks at 32, where neighbouring floats lie about 3.8e-6 apart
    // and the step is rounded away. The total of 1e9 is out of reach, so the search needs another
    // way to end.
    offer(manager, {"Simple_R", "Simple_B"}, 1e9f);
    // In floating point the counters stop growing long before the total.
    EXPECT_NE(manager.chooseRandomPrototype(), nullptr);
    // Comparisons such as >= with NaN are false, so no counter value can count as having reached
    // this total. The simple list built by offer stays in use.
    manager.setTotalDropRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE(manager.chooseRandomPrototype(), nullptr);
}

// Queued names are looked up among the loaded prototypes, not the offered ones: FallingLevelGoal
// is not offered here and is still made.
TEST(ChipManagerTest, TheQueueComesFirstThenTheDropRateChoice)
{
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(kSixSimples);
    offer(manager, {"Simple_G", "Simple_R"});
    manager.queueChip("FallingLevelGoal");
    manager.queueChip("Nope");
    manager.queueChip("FallingLevelGoal");
    // Call by call: goal, then "Nope" fails and Simple_G (colour 1) takes its turn, goal again,
    // then Simple_R (0) and Simple_G (1) from the empty queue. The queued goals do not advance the
    // drop-rate choice, or R would not directly follow G.
    std::vector<std::pair<int, int>> made;  // {first type, colour}
    for (int i = 0; i < 5; ++i) {
        Chip* chip = manager.createChip(2.5f, 0.5f);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->mPosition, ZK::Vector2(2.5f, 0.5f));
        made.emplace_back(chip->mBehaviors.getObjects().front()->getType(), chip->mColor);
    }
    // The unknown queued name is dropped and the drop-rate choice stands in.
    EXPECT_EQ(made, (std::vector<std::pair<int, int>>{{8, 0}, {1, 1}, {8, 0}, {1, 0}, {1, 1}}));
    EXPECT_TRUE(manager.getChipQueue().empty());
}

// "Random" and the empty name both mean the drop-rate choice, which is Simple_Y (4) as the sole
// offered kind. Other names must match a loaded prototype exactly, offered or not: Simple_M works,
// "random" does not, and "Simple" fails because the split left no prototype under the plain name.
TEST(ChipManagerTest, ChipsByName)
{
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(kSixSimples);
    offer(manager, {"Simple_Y"});
    struct Case
    {
        const char* name;
        bool made;
        int color;
    } cases[] = {{"Random", true, 4}, {"", true, 4}, {"Simple_M", true, 3}, {"FallingLevelGoal", true, 0},
                 {"Simple", false, 0}, {"Nope", false, 0}, {"random", false, 0}};
    for (const Case& c : cases) {
        Chip* chip = manager.createChipByName(c.name, 2, 3, 0, {});
        ASSERT_EQ(chip != nullptr, c.made) << c.name;
        if (chip == nullptr)
            continue;
        EXPECT_EQ(chip->mPosition, ZK::Vector2(2.5f, 3.5f)) << c.name;
        EXPECT_EQ(chip->mColor, c.color) << c.name;
        EXPECT_EQ(chip->mRadius, 0) << c.name;
    }
}

// The pool is searched from the front for a dead chip and is extended at the back when there is
// none. With slots 1 and 3 dead, the next two chips go to 1 and then 3, and a third makes the pool
// five long.
TEST(ChipManagerTest, ADeadChipIsReusedBeforeThePoolGrows)
{
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(kSixSimples);
    offer(manager, {"Simple_G"});
    std::vector<Chip*> chips;
    for (int i = 0; i < 4; ++i)
        chips.push_back(manager.createChip(static_cast<float>(i), 1.0f));
    ASSERT_EQ(manager.getChips(), chips);

    Chip* middle = chips[1];
    // Dead is set by hand and not through releaseChip, so the slot can still be written to. The
    // fields that follow get values a new chip must not have, which makes any field skipped on
    // reuse show up below.
    middle->mDead = true;
    middle->mMarked = true;
    middle->mMoving = 1;
    middle->mDestroyScheduled = 1;
    middle->mRadius = 4;
    middle->mSpeed = 20.0f;
    middle->mWobbleTime = 0.3f;
    middle->mHitThisUpdate = true;
    middle->mInGroup = true;
    // A chain bomb's data, which the chip made next in the slot must not inherit.
    chips[3]->setData("limit", DataHolder(3));
    chips[3]->setData("left", DataHolder(1));
    chips[3]->mDead = true;
    // Taken before any reuse. Addresses repeat when a slot is reused, so a holder of an old
    // pointer has to compare serials to notice that its chip is gone.
    std::vector<uint64_t> serials;
    for (const Chip* chip : chips)
        serials.push_back(chip->getSerial());

    Chip* reused = manager.createChipByName("FallingLevelGoal", 5, 6, 2, {});
    EXPECT_EQ(reused, middle);
    // The slot holds another chip now: one who kept the pointer can tell.
    EXPECT_EQ(std::count(serials.begin(), serials.end(), reused->getSerial()), 0);
    EXPECT_EQ(manager.getChips().size(), 4u);
    EXPECT_FALSE(reused->mDead);
    EXPECT_FALSE(reused->mMarked);
    EXPECT_EQ(reused->mMoving, 0);
    EXPECT_EQ(reused->mDestroyScheduled, 0);
    EXPECT_EQ(reused->mRadius, 2);
    EXPECT_EQ(reused->mSpeed, 7.5f);
    EXPECT_EQ(reused->mWobbleTime, 0.0f);
    EXPECT_FALSE(reused->mHitThisUpdate);
    EXPECT_FALSE(reused->mInGroup);
    ASSERT_EQ(reused->mBehaviors.getCount(), 1);
    EXPECT_TRUE(reused->hasBehavior(8));

    Chip* next = manager.createChip(0.5f, 0.5f);
    EXPECT_EQ(next, chips[3]);
    EXPECT_NE(next->getSerial(), serials[3]);
    EXPECT_NE(next->getSerial(), reused->getSerial());
    // Reuse elsewhere in the pool must leave the serial of a living chip alone.
    EXPECT_EQ(chips[0]->getSerial(), serials[0]);
    EXPECT_EQ(next->mPosition, ZK::Vector2(0.5f, 0.5f));
    EXPECT_TRUE(next->mData.empty()) << "fresh data, as a chip made by name has";
    Chip* grown = manager.createChip(0.5f, 0.5f);
    EXPECT_EQ(manager.getChips().size(), 5u);
    EXPECT_EQ(manager.getChips().back(), grown);

    manager.deleteChips();
    EXPECT_TRUE(manager.getChips().empty());
}

// Each field gets a value other than its default first, so the checks show that reset itself wrote
// the default. The position goes to the centre of cell (0, 0), not to the origin.
TEST(ChipManagerTest, ResetLeavesAFreshChip)
{
    Chip chip;
    chip.mPosition.set(3.0f, 4.0f);
    chip.mTarget.set(1.0f, 1.0f);
    chip.mWobbleOffset.set(0.1f, 0.1f);
    chip.mWobbleAmplitude.set(0.2f, 0.2f);
    chip.mWobbleDuration = 1.0f;
    chip.mColor = 3;
    // Just a non-null marker: no selector lives at this address, so reset may clear the pointer
    // but must not follow it.
    chip.mSelector = reinterpret_cast<ChipSelector*>(&chip);
    chip.reset();
    EXPECT_EQ(chip.mPosition, ZK::Vector2(0.5f, 0.5f));
    EXPECT_EQ(chip.mTarget, ZK::Vector2(0.0f, 0.0f));
    EXPECT_EQ(chip.mWobbleOffset, ZK::Vector2(0.0f, 0.0f));
    EXPECT_EQ(chip.mWobbleAmplitude, ZK::Vector2(0.0f, 0.0f));
    EXPECT_EQ(chip.mWobbleDuration, 0.0f);
    EXPECT_EQ(chip.mSelector, nullptr);
    EXPECT_EQ(chip.mRadius, 1);
    chip.setPrototype(nullptr);
    // The 3 was set before reset, so this also shows that reset leaves the colour as it was; a
    // chip gets its colour from a prototype.
    EXPECT_EQ(chip.mColor, 3) << "null is ignored";
}

// The shipped prototype file: every entry loads, and the game reads the names,
// colours and behaviours that Lua itself reads from it.
TEST(ChipManagerTest, ShippedPrototypesReadAsLuaReadsThem)
{
    // The media root has to be switched before loadLocations and the prototype load below read
    // from it.
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::LogSystem log;
    ZK::FileSystem files;
    ZK::ConfigManager configuration;
    files.loadLocations();
    ZK::SoundManager sound;
    ASSERT_TRUE(sound.isEnabled());
    // The prototypes' drawables make their sprites, scenes and effects as they load.
    ZK::ObjectFactory factory;
    ZK::ParticleSystem particles;
    ZK::TextureManager textures;
    ZK::SpriteManager<ZK::Sprite> sprites;
    ChipManager::createInstance();
    ChipManager& manager = *ChipManager::getInstance();

    // Lua lists: "<full name> <colour> <type name>:<has sound> ..." per prototype.
    ZKTest::TempDir temp;
    // The reference reading, independent of the C++ loader. Colours are printed as colour - 1
    // because ipairs counts from 1 while the game's colours start at 0. The split is decided from
    // Behavior[1] alone, so the script presumes that an entry's first behaviour is a table.
    const std::string script = temp.write("list.lua", R"(
        dofile(arg[1])
        local suffixes = { "_R", "_G", "_B", "_M", "_Y", "_O" }
        for _, entry in ipairs(ChipPrototypes) do
          local first = entry.Behavior[1]
          local multiple = type(first.MultipleColors) == "number" and first.MultipleColors ~= 0
          local line = ""
          for _, b in ipairs(entry.Behavior) do
            line = line .. " " .. (b.Name or "") .. ":" .. (b.onDestroySound and "1" or "0")
          end
          if multiple then
            for colour, suffix in ipairs(suffixes) do print(entry.Name .. suffix .. " " .. (colour - 1) .. line) end
          else
            print(entry.Name .. " 0" .. line)
          end
        end)").string();
    // Needs a lua5.1 program on the search path; without one the command fails and the ASSERT
    // below ends the test. The shipped file is passed as arg[1], and the quotes keep paths with
    // spaces whole.
    const std::string command = "lua5.1 '" + script + "' '" + std::string(ZK_MEDIA_DIR) + "/chips/chip_prototypes.lua'";
    std::string listed;
    ASSERT_EQ(ZKTest::runCommand(command, &listed), 0) << listed;

    std::istringstream lines(listed);
    std::string line;
    std::size_t count = 0;
    // A line such as "Wall 0 Wall:1" splits at spaces into name, colour and one word per
    // behaviour, so prototype and behaviour names must not contain spaces. The colour starts at -1
    // so that the variable holds a defined, invalid value.
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        int colour = -1;
        words >> name >> colour;
        ++count;
        const ChipPrototype* prototype = manager.findPrototype(name);
        ASSERT_NE(prototype, nullptr) << line;
        EXPECT_EQ(prototype->mColor, colour) << line;
        auto behavior = prototype->mBehaviors.begin();
        std::string word;
        while (words >> word) {
            // Must stop the test before the iterator is dereferenced: Lua may list more behaviours
            // than the prototype holds. The check after the loop covers the opposite case, so both
            // lists must have the same length and order.
            ASSERT_NE(behavior, prototype->mBehaviors.end()) << line;
            const std::string type = word.substr(0, word.find(':'));
            EXPECT_EQ((*behavior)->getType(), getBehaviorType(type)) << line;
            EXPECT_EQ((*behavior)->getDestroySound() != 0, word.back() == '1') << line << ": " << type;
            ++behavior;
        }
        EXPECT_EQ(behavior, prototype->mBehaviors.end()) << line;
    }
    // Every printed name was found above, but two entries with the same full name would both find
    // the one prototype kept. Comparing the sizes exposes that, as the count would then exceed the
    // map.
    EXPECT_EQ(manager.getPrototypes().size(), count) << "no entry is dropped";

    // The names the game relies on, and one kind per behaviour type.
    for (const char* name : {"Simple_G", "Simple_R", "Simple_B", "Simple_Y", "Simple_M", "Simple_O", "BlueCell",
                             "OrangeCell", "FallingLevelGoal", "Storm", "Bomb_R", "StuffChip"})
        EXPECT_NE(manager.findPrototype(name), nullptr) << name;
    for (int type = 1; type <= 31; ++type) {
        // The caller owns the created behaviour and has to delete it.
        Behavior* behavior = createBehavior(type, 0);
        EXPECT_EQ(behavior->getType(), type);
        delete behavior;
    }
    // The manager goes while the sprite, texture, particle and sound systems above are still
    // alive; those are locals and are destroyed after this, in reverse order of construction.
    ChipManager::destroyInstance();
    clearBehaviorPrototypes();
    ChipSelector::clearRegistry();
}

// Each load runs in a child process that must exit with 255, so the fatal path does not end the
// test run. Entries are numbered from 1 in the messages: in the fifth case the first entry, with
// an empty Behavior table, is accepted and the string after it is reported as entry 2.
TEST(ChipManagerDeathTest, AMalformedPrototypeFileStopsTheGame)
{
    struct Case
    {
        const char* text;  // null: no file
        // A regular expression searched for in the child's error output, which is why the dot and
        // the parentheses are escaped. Most cases begin at the line break and check the detail
        // after the general heading.
        const char* message;
    } cases[] = {
        {nullptr, "Failed to load chip prototypes file\nchip_prototypes_lua: the file was not found"},
        {"ChipPrototypes = {", "Failed to load chip prototypes file\nchip_prototypes_lua: .*chip_prototypes\\.lua:1:"},
        {"Prototypes = {}", "\nchip_prototypes_lua: it sets no global table 'ChipPrototypes'"},
        {"ChipPrototypes = \"Simple\"", "\nchip_prototypes_lua: it sets no global table 'ChipPrototypes'"},
        {"ChipPrototypes = { { Name = \"A\", Behavior = {} }, \"Simple\" }",
         "\nchip_prototypes_lua: entry 2 of ChipPrototypes is not a table"},
        {"ChipPrototypes = { { Name = \"Wall\" } }",
         "\nchip_prototypes_lua: entry 1 \\('Wall'\\) of ChipPrototypes has no table 'Behavior'"},
        {"ChipPrototypes = { { Name = \"Wall\", Behavior = \"Wall\" } }",
         "\nchip_prototypes_lua: entry 1 \\('Wall'\\) of ChipPrototypes has no table 'Behavior'"},
    };
    // The answer to the fatal error is set up before any content is loaded, because the load
    // itself raises it. The case with null text writes no file and creates the manager directly.
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                ZKTest::ChipContent content;
                if (c.text != nullptr)
                    content.load(c.text);
                else
                    ChipManager::createInstance();
            },
            testing::ExitedWithCode(255), c.message)
            << (c.text != nullptr ? c.text : "(no file)");
    }
}

// The prototypes load without error here, so the exit comes from getScript: a missing script asked
// for later is as fatal as a missing prototype file and does not return null.
TEST(ChipManagerDeathTest, AScriptThatDoesNotLoadStopsTheGame)
{
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZKTest::ChipContent content;
            content.load(kSixSimples).getScript("nope_sprites");
        },
        testing::ExitedWithCode(255), "\nnope_sprites: the file was not found");
}

#ifdef ZK_POOL_POISON
// An ended chip is poisoned whole but for the granule of its dead flag,
// which every walk of the pool reads: a write through a stale pointer is
// reported, and the chip made next in its place is usable.
TEST(ChipManagerDeathTest, AWriteToAnEndedChipIsReported)
{
    // In this style the child runs the test again from its start up to the death statement, so the
    // chip and its poisoning are built anew there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(kSixSimples);
    offer(manager, {"Simple_G"});
    Chip* chip = manager.createChip(1.5f, 2.5f);
    ASSERT_NE(chip, nullptr);
    manager.releaseChip(chip);
    EXPECT_TRUE(chip->mDead);
    auto* const bytes = reinterpret_cast<unsigned char*>(chip);
    // AddressSanitizer tracks memory in granules of 8 bytes, and this call returns null if no byte
    // of the range is poisoned. The dead flag must therefore stay within the first 8 bytes of
    // Chip; moved further back, it would be poisoned and walks of the pool would be reported.
    EXPECT_EQ(__asan_region_is_poisoned(bytes, 8), nullptr) << "the dead flag's granule stays open";
    for (std::size_t i = 8; i < sizeof(Chip); ++i)
        ASSERT_TRUE(__asan_address_is_poisoned(bytes + i)) << "byte " << i << " of " << sizeof(Chip);
    // The write happens in the child, so the chip in this process stays unchanged and poisoned for
    // the next check and for the reuse below.
    EXPECT_DEATH(chip->mInGroup = true, "use-after-poison");
    EXPECT_DEATH(chip->mPosition.x = 3.0f, "use-after-poison");

    // Reuse has to lift the poison from the whole slot before the chip is set up; the two writes
    // that died above must now succeed at the same address.
    Chip* next = manager.createChip(0.5f, 0.5f);
    ASSERT_EQ(next, chip);
    EXPECT_FALSE(next->mDead);
    next->mInGroup = true;
    next->mPosition.x = 3.0f;
    // Ends the chip again so that the pool holds a poisoned one when deleteChips runs.
    manager.releaseChip(next);
    // The pool's end reads every chip, ended ones too.
    manager.deleteChips();
}
#endif

} // namespace
