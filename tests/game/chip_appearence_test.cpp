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
