/*
 * Exercises what a mode does with no level or game around it. A bare subclass supplies just the
 * overrides it must, so the answers checked are those of the base class. Activation is observed
 * from outside, through the current mode that the properties report. The factory is asked for
 * names it must refuse. The last test covers the recording double itself, whose call list and
 * shared log have to be exact for tests that compare against them.
 */
#include "game_properties.h"
#include "modes/mode.h"

#include "support/recording_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A mode that gives only what a mode must: the base answers the rest.
class PlainMode : public Mode
{
public:
    void save(AE::DataStream&) override {}
    void load(AE::DataStream&) override {}
    bool isLevelStarted() override { return false; }
};

TEST(ModeTest, TheBaseTakesNothingOverAndHasNoHelpers)
{
    PlainMode mode;
    // An empty group and null chips are passed on purpose: the base has to answer without looking
    // at its arguments.
    EXPECT_FALSE(mode.onGroupClicked(Point(1, 2), {}));
    EXPECT_FALSE(mode.isChipBlocked(nullptr, nullptr));
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(mode.getHelper(kind), nullptr);
    // The reports do nothing, whatever they are told.
    mode.createStates();
    mode.update(0.5f);
    mode.onMoveMade({}, Point(0, 0));
    mode.onStateLeft("GameLevel");
    mode.layoutInterface(1);
    mode.reset(true);
}

TEST(ModeTest, ActivationSetsAndClearsTheCurrentMode)
{
    // The mode is never handed the properties, so they have to exist before activate() is called;
    // being declared first, they also outlive the mode.
    GameProperties properties;
    PlainMode mode;
    mode.activate();
    EXPECT_EQ(properties.getCurrentMode(), &mode);
    mode.deactivate();
    EXPECT_EQ(properties.getCurrentMode(), nullptr);
}

TEST(ModeTest, TheFactoryKnowsNoOtherClass)
{
    // The match must be exact: the last two names differ from "MainMode" by case alone and by one
    // trailing space.
    for (const char* name : {"Unknown", "", "mainmode", "MainMode "}) {
        std::map<std::string, std::string> params{{"suffix", "_hd"}};
        EXPECT_EQ(createMode(name, params), nullptr) << name;
    }
}

TEST(RecordingModeTest, RecordsEveryCallWithItsArguments)
{
    std::vector<std::string> log;
    {
        ZKTest::RecordingMode mode("m", &log);
        mode.groupClickedAnswer = true;
        mode.levelStarted = true;
        mode.callBase = false;
        // Two null chips are enough, since the record keeps the cell and the size of the group:
        // "onGroupClicked 2,3 2".
        Chip* group[2] = {};
        EXPECT_TRUE(mode.onGroupClicked(Point(2, 3), {group[0], group[1]}));
        mode.update(0.5f);
        mode.onStateLeft("GameLevel");
        mode.layoutInterface(1);
        mode.reset(false);
        EXPECT_TRUE(mode.isLevelStarted());
        EXPECT_EQ(mode.getHelper(4), nullptr);
        mode.activate();
        EXPECT_EQ(mode.calls, (std::vector<std::string>{"onGroupClicked 2,3 2", "update 0.5", "onStateLeft GameLevel",
                                                        "layoutInterface 1", "reset 0", "isLevelStarted",
                                                        "getHelper 4", "activate"}));
        EXPECT_EQ(mode.count("update"), 1);
        EXPECT_EQ(mode.count("reset"), 1);

        // Save and load run over the same bytes. The value is set to 0 in between, so the -3 found
        // afterwards can come from the stream alone.
        std::vector<char> bytes;
        AE::VectorStream out(bytes);
        mode.blobValue = -3;
        mode.save(out);
        mode.blobValue = 0;
        AE::VectorStream in(bytes);
        mode.load(in);
        EXPECT_EQ(mode.blobValue, -3);
        EXPECT_EQ(mode.calls.back(), "load -3");
    }
    // The inner scope has destroyed the mode, so the shared log, which outlives it, ends with the
    // destructor's entry. The assertion comes first because front() and back() need a non-empty
    // vector.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "m: onGroupClicked 2,3 2");
    EXPECT_EQ(log.back(), "m: ~");
}

} // namespace
