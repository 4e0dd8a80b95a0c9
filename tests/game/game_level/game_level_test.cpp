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
    EXPECT_TRUE(mode.calls.empty()) << "setting the mode tells it nothing";
}

TEST(GameLevelTest, AFadeInClimbsFromZeroToOneOverTwoSecondsAndStops)
{
    TestLevel level;
    EXPECT_FALSE(level.updateFadeIn(0.5f)) << "no fade has started";
    EXPECT_EQ(level.getAlpha(), 1.0f);

    level.startFadeIn();
    EXPECT_EQ(level.getAlpha(), 0.0f);
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f}) {
        EXPECT_TRUE(level.updateFadeIn(0.5f));
        EXPECT_EQ(level.getAlpha(), expected);
    }
    EXPECT_FALSE(level.updateFadeIn(0.5f)) << "the fade ended on reaching 1";
    EXPECT_EQ(level.getAlpha(), 1.0f);

    // A long step ends it at 1, not above; a new start begins again at 0.
    level.startFadeIn();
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
    foreign.addListener(&level);
    foreign.play(true);
    foreign.update(0.1f);
    EXPECT_FALSE(level.isLocked());
    EXPECT_EQ(level.getAlpha(), 1.0f);
}

} // namespace
