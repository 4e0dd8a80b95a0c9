#pragma once
// A game field as a level builds it, headless: a temporary media root with
// the field's configuration, the chip prototypes and the effect files, the
// engine services in the application's order, a test level driven by a
// recording mode, and the field made for that level. Levels are Lua text of
// the test's own. The clock is pinned (the field seeds its random choices
// from it), so equal steps give equal fields.
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_level.h"
#include "object_factory.h"
#include "particle_system.h"
#include "support/chip_content.h"
#include "support/recording_mode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

// A 6 x 5 field of the default cell size.
inline const char* const kSmallFieldConfig = "Parameters = { gridWidth = 6, gridHeight = 5 }\n";

// Simple chips in six colours (rate 1), a wall, a chain bomb, a chip
// generator and a falling level goal.
extern const char* const kFieldPrototypes;

// A level of the whole grid offering the six simple chips.
extern const char* const kOpenLevel;

class GameLevelForTests : public GameLevel
{
public:
    void load() override {}
    void unload() override {}
    void update(float) override {}
    void render() override {}
    std::string getName() const override { return "GameLevel"; }

    // The fixture's field, which the level does not own.
    GameField* getField() const override { return mFixtureField; }
    void setField(GameField* field) { mFixtureField = field; }

private:
    GameField* mFixtureField = nullptr;
};

class FieldFixture
{
public:
    struct Options
    {
        std::string config = kSmallFieldConfig;
        std::string prototypes = kFieldPrototypes;
        // Sounds listed in "sound_resources_lua" (short tones), loaded with the chips.
        std::vector<std::string> sounds;
        // False leaves the field to the test (the services are there).
        bool buildField = true;
    };

    FieldFixture();
    explicit FieldFixture(const Options& options);
    ~FieldFixture();
    FieldFixture(const FieldFixture&) = delete;
    FieldFixture& operator=(const FieldFixture&) = delete;

    // The seconds of one fixed step.
    static constexpr float kStep = 1.0f / 60.0f;

    // Builds the field and its renderer for the test level, as the level does.
    void buildField();
    // Writes `text` as the level `resourceId` and loads it into the field.
    bool loadLevel(const std::string& text, const std::string& resourceId = "test_level_lua");
    // Writes a file of the media root and lists it under `resourceId` in package "default".
    void addFile(const std::string& resourceId, const std::string& relative, const std::string& bytes);

    // `frames` field updates of `dt` seconds.
    void step(int frames = 1, float dt = kStep);
    // Steps until the cells and chips have flown in and the mode was told;
    // false when that takes more than `maxFrames`.
    bool finishAppearance(int maxFrames = 600);
    // Steps until no playable cell is empty, nothing moved in the last step
    // and no task waits; false when that takes more than `maxFrames`.
    bool settle(int maxFrames = 3000);

    // One line per playable row, top first, one character per cell: '#' a gap,
    // '.' an empty cell, a simple chip by colour (R G B M Y O), 'F' a falling
    // level goal, 'W' another chip that cannot fall, '*' any other chip; a
    // moving chip in lower case.
    std::string dump();

    // The pinned clock's ticks (1000 a second).
    static void setTicks(int64_t ticks);

    GameField& field() { return *mField; }
    GameFieldRenderer& renderer() { return *mRenderer; }
    GameLevelForTests& level() { return mLevel; }
    RecordingMode& mode() { return mMode; }
    ChipContent& content() { return mContent; }
    ChipManager& chips() { return mContent.manager(); }

private:
    // Pins the clock while the fixture lives.
    struct PinnedClock
    {
        PinnedClock();
        ~PinnedClock();
    };

    PinnedClock mClock;
    std::unique_ptr<ZK::ObjectFactory> mFactory = std::make_unique<ZK::ObjectFactory>();
    ChipContent mContent;
    std::unique_ptr<ZK::ParticleSystem> mParticles;
    RecordingMode mMode;
    GameLevelForTests mLevel;
    std::unique_ptr<GameField> mField;
    std::unique_ptr<GameFieldRenderer> mRenderer;
};

} // namespace ZKTest
