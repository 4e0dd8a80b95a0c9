#include "chip_appearence.h"

#include "random.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

int sAlive = 0;

// Flies each given position through the given keys when applied, and
// counts its applies and its instances.
class ScriptedAppearence : public ChipAppearence
{
public:
    struct Flight
    {
        ZK::Vector2* position;
        std::vector<Key> keys;
    };

    explicit ScriptedAppearence(std::vector<Flight> flights = {}) : mFlights(std::move(flights)) { ++sAlive; }
    ~ScriptedAppearence() override { --sAlive; }

    void apply(GameField* field) override
    {
        ++applied;
        appliedTo = field;
        clearFlights();
        for (const Flight& flight : mFlights)
            addFlight(flight.position, flight.keys);
    }

    int applied = 0;
    GameField* appliedTo = nullptr;

private:
    std::vector<Flight> mFlights;
};

void expectAt(const ZK::Vector2& actual, const ZK::Vector2& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

TEST(ChipAppearenceTest, FlightsPassTheirKeysEndOnTheLastAndAreDroppedOneByOne)
{
    ZK::Vector2 first(9.0f, 9.0f);
    ZK::Vector2 second(9.0f, 9.0f);
    ScriptedAppearence appearance({
        {&first, {{0.5f, ZK::Vector2(-6.0f, -6.0f)}, {1.0f, ZK::Vector2(0.0f, 0.0f)}, {0.25f, ZK::Vector2(1.5f, 2.5f)}}},
        {&second, {{0.25f, ZK::Vector2(3.0f, -3.0f)}, {0.0f, ZK::Vector2(3.5f, 4.5f)}}},
    });
    EXPECT_TRUE(appearance.isFinished());
    appearance.apply(nullptr);
    EXPECT_EQ(appearance.getFlightCount(), 2u);
    EXPECT_FALSE(appearance.isFinished());

    appearance.update(0.0f);
    expectAt(first, ZK::Vector2(-6.0f, -6.0f), "first at its start");
    expectAt(second, ZK::Vector2(3.0f, -3.0f), "second at its start");

    appearance.update(0.25f);
    expectAt(second, ZK::Vector2(3.5f, 4.5f), "second landed");
    EXPECT_EQ(appearance.getFlightCount(), 1u);
    EXPECT_FALSE(appearance.isFinished());

    // On the way, smoothed: the corners are cut, so the middle key is passed near, not through.
    appearance.update(0.75f);
    EXPECT_GT(first.x, -6.0f);
    EXPECT_LT(first.x, 1.5f);
    appearance.update(1.0f);
    expectAt(first, ZK::Vector2(1.5f, 2.5f), "first landed");
    EXPECT_TRUE(appearance.isFinished());

    // Landed chips are the field's again: nothing moves them any more.
    first = ZK::Vector2(4.0f, 4.0f);
    appearance.update(1.0f);
    expectAt(first, ZK::Vector2(4.0f, 4.0f), "first left alone");

    // Applying again starts over from the first keys.
    appearance.apply(nullptr);
    appearance.update(0.0f);
    EXPECT_EQ(appearance.getFlightCount(), 2u);
    expectAt(first, ZK::Vector2(-6.0f, -6.0f), "first again");
}

// A chip that ends while it flies in: its flight ends with it, so nothing
// writes into its slot any more (the next chip made there), and the others
// fly on.
TEST(ChipAppearenceTest, ADroppedFlightNoLongerMovesItsPosition)
{
    ZK::Vector2 ended(9.0f, 9.0f);
    ZK::Vector2 flying(9.0f, 9.0f);
    ScriptedAppearence appearance({
        {&ended, {{1.0f, ZK::Vector2(-6.0f, -6.0f)}, {0.0f, ZK::Vector2(1.0f, 1.0f)}}},
        {&flying, {{1.0f, ZK::Vector2(-6.0f, -6.0f)}, {0.0f, ZK::Vector2(2.0f, 2.0f)}}},
    });
    appearance.apply(nullptr);
    appearance.update(0.0f);
    appearance.dropFlight(&ended);
    EXPECT_EQ(appearance.getFlightCount(), 1u);
    EXPECT_EQ(appearance.findFlight(&ended), nullptr);
    ended = ZK::Vector2(4.0f, 4.0f);
    appearance.update(1.0f);
    expectAt(ended, ZK::Vector2(4.0f, 4.0f), "the ended chip's slot left alone");
    expectAt(flying, ZK::Vector2(2.0f, 2.0f), "the other landed");
    EXPECT_TRUE(appearance.isFinished());
}

TEST(ChipAppearenceTest, AnAppearanceWithNothingToMoveHasFinishedAtOnce)
{
    ScriptedAppearence appearance;
    appearance.apply(nullptr);
    appearance.update(0.0f);
    EXPECT_TRUE(appearance.isFinished());

    ZK::Vector2 still(1.0f, 1.0f);
    ScriptedAppearence instant({{&still, {{0.0f, ZK::Vector2(2.5f, 3.5f)}}}});
    instant.apply(nullptr);
    instant.update(0.0f);
    EXPECT_TRUE(instant.isFinished());
    expectAt(still, ZK::Vector2(2.5f, 3.5f), "placed at once");
}

TEST(ChipAppearenceSetTest, OnlyTheCurrentAppearanceIsAppliedAndSteppedAndAnEmptySetHasFinished)
{
    auto* field = reinterpret_cast<GameField*>(0x1000);
    sAlive = 0;
    {
        ChipAppearenceSet set(field);
        EXPECT_TRUE(set.isFinished());
        EXPECT_EQ(set.getCurrent(), nullptr);
        set.applyCurrent();
        set.update(1.0f);
        set.pickRandom();
        EXPECT_EQ(set.getCurrentIndex(), 0u);
        EXPECT_TRUE(set.isFinished());

        ZK::Vector2 a, b;
        auto* cross = new ScriptedAppearence({{&a, {{1.0f, ZK::Vector2(0, 0)}, {0.0f, ZK::Vector2(1, 1)}}}});
        auto* line = new ScriptedAppearence({{&b, {{2.0f, ZK::Vector2(5, 5)}, {0.0f, ZK::Vector2(2, 2)}}}});
        set.add(cross);
        set.add(line);
        set.add(nullptr);
        EXPECT_EQ(set.getCount(), 2u);
        EXPECT_EQ(set.getCurrent(), cross);

        set.applyCurrent();
        EXPECT_EQ(cross->applied, 1);
        EXPECT_EQ(cross->appliedTo, field);
        EXPECT_EQ(line->applied, 0);
        EXPECT_FALSE(set.isFinished());
        set.update(1.0f);
        expectAt(a, ZK::Vector2(1, 1), "the current one landed");
        EXPECT_TRUE(set.isFinished());

        // Clearing deletes them all but keeps the index: nothing is current.
        EXPECT_EQ(sAlive, 2);
        set.clear();
        EXPECT_EQ(sAlive, 0);
        EXPECT_EQ(set.getCurrentIndex(), 0u);
        EXPECT_TRUE(set.isFinished());
        set.applyCurrent();

        set.add(new ScriptedAppearence);
        set.add(new ScriptedAppearence);
    }
    EXPECT_EQ(sAlive, 0);
}

TEST(ChipAppearenceSetTest, PickRandomStaysInsideTheSetEvenForTheLargestDraw)
{
    // A seed whose first draw is the largest value the generator gives.
    unsigned topSeed = 0;
    for (unsigned seed = 1; seed < 5000000u && topSeed == 0; ++seed) {
        ZK::srand(seed);
        if (ZK::rand() == ZK::RANDOM_MAX)
            topSeed = seed;
    }
    ASSERT_NE(topSeed, 0u);

    for (unsigned size : {1u, 2u, 3u}) {
        ChipAppearenceSet set(nullptr);
        for (unsigned i = 0; i < size; ++i)
            set.add(new ScriptedAppearence);
        ZK::srand(topSeed);
        set.pickRandom();
        EXPECT_EQ(set.getCurrentIndex(), size - 1) << size;

        std::set<unsigned> picked;
        ZK::srand(12345);
        for (int draw = 0; draw < 200; ++draw) {
            set.pickRandom();
            picked.insert(set.getCurrentIndex());
        }
        EXPECT_EQ(picked.size(), size) << size;
        EXPECT_EQ(*picked.rbegin(), size - 1) << size;
    }
}

} // namespace

// The fly-ins and the shuffle on a field of 6 x 5 cells (six rows with the
// spawn row) with chips placed by a level.

#include "animation.h"
#include "chip.h"
#include "game_field.h"
#include "support/field_fixture.h"
#include "task_manager.h"

#include <cmath>
#include <map>

namespace {

using ZKTest::FieldFixture;

struct Key
{
    float duration;
    ZK::Vector2 at;
};

// The frames of the flight that drives the chip's position.
std::vector<Key> flightOf(const ChipAppearence& appearance, Chip* chip)
{
    std::vector<Key> keys;
    ZK::Animation* flight = appearance.findFlight(&chip->mPosition);
    if (flight == nullptr)
        return keys;
    for (int i = 0; i < flight->getFramesCount(); ++i)
        keys.push_back({flight->getFrameDuration(i), flight->getKeyValue<ZK::Vector2>("position", i)});
    return keys;
}

void expectFlight(const std::vector<Key>& actual, const std::vector<Key>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].duration, expected[i].duration, 1e-5f) << what << " frame " << i;
        EXPECT_NEAR(actual[i].at.x, expected[i].at.x, 1e-5f) << what << " key " << i;
        EXPECT_NEAR(actual[i].at.y, expected[i].at.y, 1e-5f) << what << " key " << i;
    }
}

// A level of the whole grid with simple chips of the given colours placed
// at (column, row).
struct Placed
{
    int x, y;
    char colour;
};

std::string levelWith(const std::vector<Placed>& chips, const std::string& grid = "{}")
{
    std::string list;
    for (const Placed& p : chips)
        list += std::string("{Type = 'Simple_") + p.colour + "', PosX = " + std::to_string(p.x) +
                ", PosY = " + std::to_string(p.y) + "},";
    return "GameField = { Grid = " + grid + ", Chips = {" + list + "} }\n";
}

// The live chips by their cell, once the load's own fly-in has landed.
std::map<std::pair<int, int>, Chip*> landed(FieldFixture& f)
{
    f.field().getAppearanceSet()->update(60.0f);
    std::map<std::pair<int, int>, Chip*> byCell;
    for (Chip* chip : f.field().getChips())
        if (!chip->mDead)
            byCell[{static_cast<int>(chip->mPosition.x), static_cast<int>(chip->mPosition.y)}] = chip;
    return byCell;
}

// Every chip rests on a cell centre, each cell holding one.
void expectOnCellCentres(FieldFixture& f, size_t count)
{
    std::set<std::pair<int, int>> cells;
    for (Chip* chip : f.field().getChips()) {
        if (chip->mDead)
            continue;
        const ZK::Vector2 p = chip->mPosition;
        EXPECT_NEAR(p.x - std::floor(p.x), 0.5f, 1e-4f);
        EXPECT_NEAR(p.y - std::floor(p.y), 0.5f, 1e-4f);
        cells.insert({static_cast<int>(p.x), static_cast<int>(p.y)});
    }
    EXPECT_EQ(cells.size(), count);
}

TEST(ChipFlyInTest, CrossFliesEachChipFromBeyondTheCornerOfItsQuarterThroughThatCorner)
{
    FieldFixture f;
    f.loadLevel(levelWith({{1, 1, 'R'}, {3, 4, 'G'}, {0, 5, 'B'}, {5, 1, 'Y'}}));
    auto chips = landed(f);
    ChipAppearenceCross cross(0.85f);
    cross.apply(&f.field());
    EXPECT_EQ(cross.getFlightCount(), 4u);
    const float s = 0.85f;
    // r: the distance from the centre (3, 3) over the centre's distance from (0, 0).
    auto first = [&](float px, float py) {
        const float r = std::hypot(3.0f - px, 3.0f - py) / std::hypot(3.0f, 3.0f);
        return r * r * 0.25f / s;
    };
    struct Case
    {
        std::pair<int, int> cell;
        ZK::Vector2 place, far, corner;
    } cases[] = {
        {{1, 1}, ZK::Vector2(1.5f, 1.5f), ZK::Vector2(-6, -6), ZK::Vector2(0, 0)},
        {{3, 4}, ZK::Vector2(3.5f, 4.5f), ZK::Vector2(12, 12), ZK::Vector2(6, 6)},
        {{0, 5}, ZK::Vector2(0.5f, 5.5f), ZK::Vector2(-6, 12), ZK::Vector2(0, 6)},
        {{5, 1}, ZK::Vector2(5.5f, 1.5f), ZK::Vector2(12, -6), ZK::Vector2(6, 0)},
    };
    for (const Case& c : cases)
        expectFlight(flightOf(cross, chips[c.cell]),
                     {{first(c.place.x, c.place.y), c.far}, {0.5f / s, c.corner}, {0.25f / s, c.place}},
                     std::to_string(c.cell.first) + "," + std::to_string(c.cell.second));
    EXPECT_NEAR(first(1.5f, 1.5f), 0.25f * 0.25f / 0.85f, 1e-6f);

    // The first frame starts on the far key; the chips land on their places.
    cross.update(0.0f);
    EXPECT_EQ(chips[std::make_pair(1, 1)]->mPosition, ZK::Vector2(-6, -6));
    EXPECT_EQ(chips[std::make_pair(3, 4)]->mPosition, ZK::Vector2(12, 12));
    for (int frame = 0; frame < 120 && !cross.isFinished(); ++frame)
        cross.update(1.0f / 60.0f);
    EXPECT_TRUE(cross.isFinished());
    for (const Case& c : cases)
        EXPECT_EQ(chips[c.cell]->mPosition, c.place);
}

TEST(ChipFlyInTest, LineStartsTheChipsOneAfterAnotherInReadingOrderAndLandsThemAll)
{
    FieldFixture f;
    f.loadLevel(levelWith({{4, 3, 'R'}, {1, 1, 'G'}, {5, 1, 'B'}, {0, 5, 'Y'}}));
    auto chips = landed(f);
    ChipAppearenceLine line(0.85f);
    line.apply(&f.field());
    const float a = 0.25f / 0.85f;
    const float b = a / (6.0f * 6.0f);
    const float gap = (2.0f * a + b) / 100.0f;
    const ZK::Vector2 above(3.0f, -3.0f);
    const ZK::Vector2 top(3.0f, 0.0f);
    // Reading order: (1, 1), (5, 1), (4, 3), (0, 5).
    const std::pair<int, int> order[] = {{1, 1}, {5, 1}, {4, 3}, {0, 5}};
    for (int i = 0; i < 4; ++i) {
        Chip* chip = chips[order[i]];
        const ZK::Vector2 place = chip->mPosition;
        expectFlight(flightOf(line, chip),
                     {{gap * static_cast<float>(i), above}, {b, above}, {a, top}, {0.0f, place}},
                     "chip " + std::to_string(i));
    }
    for (int frame = 0; frame < 120 && !line.isFinished(); ++frame)
        line.update(1.0f / 60.0f);
    EXPECT_TRUE(line.isFinished());
    EXPECT_EQ(chips[std::make_pair(1, 1)]->mPosition, ZK::Vector2(1.5f, 1.5f));
    EXPECT_EQ(chips[std::make_pair(4, 3)]->mPosition, ZK::Vector2(4.5f, 3.5f));
    EXPECT_EQ(chips[std::make_pair(0, 5)]->mPosition, ZK::Vector2(0.5f, 5.5f));
}

TEST(ChipFlyInTest, ALevelFliesInOneOfBothAndWithoutPlacedChipsHasFinishedAtOnce)
{
    FieldFixture f;
    f.loadLevel(levelWith({{2, 2, 'R'}}));
    ChipAppearenceSet* set = f.field().getAppearanceSet();
    ASSERT_EQ(set->getCount(), 2u);
    EXPECT_NE(dynamic_cast<ChipAppearenceCross*>(set->getCurrent()) != nullptr,
              dynamic_cast<ChipAppearenceLine*>(set->getCurrent()) != nullptr);
    EXPECT_FALSE(f.field().isAppearanceFinished());

    f.loadLevel("GameField = { Grid = {}, AvailableChips = { 'Simple_R' } }\n");
    EXPECT_EQ(set->getCount(), 2u);
    EXPECT_TRUE(f.field().isAppearanceFinished());
    EXPECT_EQ(set->getCurrent()->getFlightCount(), 0u);
}

TEST(ChipFlyInTest, PickRandomOfTwoNeverLeavesTheSet)
{
    ChipAppearenceSet set(nullptr);
    set.add(new ChipAppearenceCross(0.85f));
    set.add(new ChipAppearenceLine(0.85f));
    std::set<unsigned> picked;
    for (unsigned seed = 0; seed < 2000; ++seed) {
        ZK::srand(seed * 2654435761u);
        set.pickRandom();
        ASSERT_LE(set.getCurrentIndex(), 1u) << seed;
        picked.insert(set.getCurrentIndex());
    }
    EXPECT_EQ(picked.size(), 2u);
}

TEST(ChipMixingTest, FlightsLoopOutBelowRoundASideAndOverTheTop)
{
    FieldFixture f;
    f.loadLevel(levelWith({{1, 2, 'R'}, {4, 4, 'G'}}));
    auto chips = landed(f);
    ChipMixing mixing(0, 0.85f);
    mixing.apply(&f.field());
    // No neighbouring simple chips: both chips are shuffled, with each other.
    Chip* left = chips[std::make_pair(1, 2)];
    Chip* right = chips[std::make_pair(4, 4)];
    const float s = 0.85f;
    auto expectedFlight = [&](ZK::Vector2 p, ZK::Vector2 q) {
        const float rx = std::fabs(p.x - 6.0f) / 6.0f;
        const float ry = std::fabs(p.y - 6.0f) / 6.0f;
        const float side = p.x < 3.0f ? -1.0f : 7.0f;
        return std::vector<Key>{{rx * ry * s * 0.95f + 0.025f, p},
                                {0.25f * s, ZK::Vector2(p.x, 11.0f)},
                                {0.175f * s, ZK::Vector2(side, 3.0f)},
                                {0.125f * s, ZK::Vector2(side, -1.0f)},
                                {0.25f, ZK::Vector2(3.0f, -1.0f)},
                                {0.25f, q},
                                {0.0f, q}};
    };
    expectFlight(flightOf(mixing, left), expectedFlight(ZK::Vector2(1.5f, 2.5f), ZK::Vector2(4.5f, 4.5f)), "left");
    expectFlight(flightOf(mixing, right), expectedFlight(ZK::Vector2(4.5f, 4.5f), ZK::Vector2(1.5f, 2.5f)), "right");
}

TEST(ChipMixingTest, WithoutAnAnchorPairEveryChipIsShuffledOntoACellCentre)
{
    // A chequer of lone chips: no simple chip has a simple neighbour below
    // or to the right.
    std::vector<Placed> placed;
    for (int y = 1; y <= 5; ++y)
        for (int x = 0; x < 6; ++x)
            if ((x + y) % 2 == 0)
                placed.push_back({x, y, "RGB"[(x / 2 + y) % 3]});
    for (int64_t ticks : {1, 77, 4242}) {
        FieldFixture f;
        f.loadLevel(levelWith(placed));
        landed(f);
        FieldFixture::setTicks(ticks);
        ChipMixing mixing(0, 0.85f);
        mixing.apply(&f.field());
        EXPECT_EQ(mixing.getFlightCount(), placed.size());
        for (int frame = 0; frame < 600 && !mixing.isFinished(); ++frame)
            mixing.update(1.0f / 60.0f);
        EXPECT_TRUE(mixing.isFinished());
        expectOnCellCentres(f, placed.size());
        // The links stay as they were: the field rebuilds them once the shuffle ends.
        EXPECT_NE(f.field().getCell(1, 1)->mChip, nullptr);
    }
}

TEST(ChipMixingTest, TwoChipsOfTheColourAreBroughtToTheAnchors)
{
    // The anchors: the first simple chip with a simple neighbour below, (0, 1)
    // over (0, 2). Colour 3 ('M') has two simple chips away from them; the
    // other colours fewer.
    FieldFixture f;
    f.loadLevel(levelWith({{0, 1, 'R'}, {0, 2, 'G'}, {3, 3, 'M'}, {5, 5, 'M'}, {2, 5, 'B'}}));
    auto chips = landed(f);
    Chip* anchorA = chips[std::make_pair(0, 1)];
    Chip* anchorB = chips[std::make_pair(0, 2)];
    for (int64_t ticks : {1, 99, 31337}) {
        FieldFixture::setTicks(ticks);
        ChipMixing mixing(3, 0.85f);
        mixing.apply(&f.field());
        // The anchors' cells give up their links; the field relinks after the shuffle.
        EXPECT_EQ(f.field().getCell(0, 1)->mChip, nullptr);
        EXPECT_EQ(f.field().getCell(0, 2)->mChip, nullptr);
        for (int frame = 0; frame < 600 && !mixing.isFinished(); ++frame)
            mixing.update(1.0f / 60.0f);
        // The chips of colour 3 take the anchors' places, and the anchors theirs.
        EXPECT_EQ(chips[std::make_pair(3, 3)]->mPosition, ZK::Vector2(0.5f, 1.5f)) << ticks;
        EXPECT_EQ(chips[std::make_pair(5, 5)]->mPosition, ZK::Vector2(0.5f, 2.5f)) << ticks;
        EXPECT_EQ(anchorA->mPosition, ZK::Vector2(3.5f, 3.5f)) << ticks;
        EXPECT_EQ(anchorB->mPosition, ZK::Vector2(5.5f, 5.5f)) << ticks;
        // The lone blue had no free simple chip after it: it flies back to its place.
        EXPECT_EQ(chips[std::make_pair(2, 5)]->mPosition, ZK::Vector2(2.5f, 5.5f)) << ticks;
        // Put everything back for the next seed.
        for (auto& [cell, chip] : chips) {
            chip->mPosition.set(cell.first + 0.5f, cell.second + 0.5f);
            f.field().getCell(cell.first, cell.second)->mChip = chip;
        }
    }
}

} // namespace

// The shuffle and the fly-in as the field runs them.

namespace {

TEST(FieldShuffleTest, MixChipsShufflesTheChosenColourToTheAnchorsThroughTheFieldsUpdate)
{
    // No two equal neighbours; red (colour 0) is the lowest colour with two.
    const char* const rows[5] = {"BRGBRG", "GBRGBR", "RGBRGB", "BRGBRG", "GBRGBR"};
    std::vector<Placed> placed;
    for (int y = 1; y <= 5; ++y)
        for (int x = 0; x < 6; ++x)
            placed.push_back({x, y, rows[y - 1][x]});
    FieldFixture f;
    ASSERT_TRUE(f.loadLevel(levelWith(placed)));
    ASSERT_TRUE(f.finishAppearance());
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.field().markGroup(f.field().getCell(0, 1), false), 0);

    ASSERT_TRUE(f.field().mixChips());
    ChipAppearenceSet* set = f.field().getAppearanceSet();
    ASSERT_EQ(set->getCount(), 1u);
    ASSERT_NE(dynamic_cast<ChipMixing*>(set->getCurrent()), nullptr);
    EXPECT_FALSE(f.field().isAppearanceFinished());
    for (int i = 0; i < 600 && !f.field().isAppearanceFinished(); ++i)
        f.step();
    ASSERT_TRUE(f.field().isAppearanceFinished());
    ASSERT_TRUE(f.settle());
    expectOnCellCentres(f, placed.size());
    // The anchors (0, 1) over (0, 2) now hold two reds, linked again.
    for (int y : {1, 2}) {
        const Chip* chip = f.field().getCell(0, y)->mChip;
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->mColor, 0) << y;
    }
    EXPECT_GE(f.field().markGroup(f.field().getCell(0, 1), false), 2);
}

TEST(FieldShuffleTest, AClickDuringTheFlyInIsRefused)
{
    FieldFixture f;
    ASSERT_TRUE(f.loadLevel(levelWith({{1, 5, 'R'}, {2, 5, 'R'}, {3, 5, 'R'}})));
    f.step(2);
    ASSERT_FALSE(f.field().isAppearanceFinished());
    Chip* red = f.field().getCell(2, 5)->mChip;
    ASSERT_NE(red, nullptr);
    f.field().onClick(Point(2, 5));
    EXPECT_EQ(f.mode().count("onMoveMade"), 0);
    EXPECT_FALSE(f.field().getTaskManager()->hasTasks());
    f.step();
    EXPECT_FALSE(red->mDead);

    // Once everything has landed the same click takes the group.
    ASSERT_TRUE(f.finishAppearance());
    f.field().onClick(Point(2, 5));
    EXPECT_EQ(f.mode().count("onMoveMade"), 1);
}

} // namespace
