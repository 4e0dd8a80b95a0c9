// The main mode's calls to the chain bomb, generator and rising-chip helpers
// within a level it drives.
#include "chip.h"
#include "chip_info.h"
#include "chip_manager.h"
#include "game_field.h"
#include "game_helpers/chain_bomb_helper.h"
#include "game_helpers/chip_generator_helper.h"
#include "game_helpers/chip_up_helper.h"
#include "game_helpers/limit_helper.h"
#include "game_helpers/passive_bonuses/passive_bonus.h"
#include "modes/main_mode.h"
#include "support/main_mode_level.h"
#include "task_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::MainModeLevel;

const char* const kPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Chain", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                                 { Name = "Chain", CanFalling = 0, CanIterateWithGroup = 0, score = 20 } } },
  { Name = "ChainBomb", Behavior = { { Name = "ChainBomb", MultipleColors = 1, score = 50 } } },
  { Name = "ChipGenerator", Behavior = { { Name = "ChipGenerator", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "StuffChip", Behavior = { { Name = "StuffChip", CanIterateWithGroup = 0, score = 10 } } },
  { Name = "ChipUp", Behavior = { { Name = "ChipUp", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "WaveVer", Behavior = { { Name = "WaveVer", MultipleColors = 1, score = 30 } } },
  { Name = "WaveHor", Behavior = { { Name = "WaveHor", MultipleColors = 1, score = 30 } } },
  { Name = "Ice", Behavior = { { Name = "Ice", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "IceChip1", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                                    { Name = "IceChip1", CanIterateWithGroup = 0, score = 20 } } },
}
)";

// A chain bomb counting 5, a generator counting 3, a rising chip with a full
// column below it and a plain chip above, a wave chip and a freezer.
const char* const kChips = "Chips = { { Type = 'ChainBomb_R', PosX = 0, PosY = 5, data = { limit = 5, chains = 1 } },"
                           " { Type = 'ChipGenerator', PosX = 5, PosY = 5, data = { limit = 3, radius = 1 } },"
                           " { Type = 'ChipUp', PosX = 3, PosY = 4 }, { Type = 'WaveVer_G', PosX = 1, PosY = 5 },"
                           " { Type = 'Ice', PosX = 0, PosY = 1 } }";

// What the helpers have done so far in a move, read off the level.
struct Seen
{
    bool waves = false;      // the wave chip has turned (or is about to)
    bool chainBombs = false; // the bomb has counted down
    bool generators = false; // the generator has counted down
    bool ice = false;        // a plain chip has frozen
    bool rising = false;     // the rising chip's swap is queued or waiting
};

// Notes, at the limit's call in the middle of a move, which helpers have run.
class Recorder : public LimitHelperListener
{
public:
    Recorder(MainMode& mode, std::vector<std::string>& log) : mMode(mode), mLog(log) {}

    Seen look() const
    {
        Seen seen;
        seen.waves = mMode.getRotateWaveHelper()->isPending() || mWave->hasBehavior(13);
        seen.chainBombs = mBomb->getData("left").getInt() != 5;
        seen.generators = mGenerator->hasData("limitLeft");
        seen.rising = mMode.getChipUpHelper()->isPending() || SwapChipsTask::getRunningCount() > 0;
        for (Chip* chip : ChipManager::getInstance()->getChips())
            seen.ice = seen.ice || (!chip->mDead && chip->hasBehavior(25));
        return seen;
    }

    // Logs the helpers seen to have run since `before`, in the Overview's order.
    void logNew(const Seen& before, const Seen& now)
    {
        if (now.waves && !before.waves)
            mLog.push_back("waves");
        if (now.chainBombs && !before.chainBombs)
            mLog.push_back("chain bombs");
        if (now.generators && !before.generators)
            mLog.push_back("generators");
        if (now.ice && !before.ice)
            mLog.push_back("ice");
        if (now.rising && !before.rising)
            mLog.push_back("rising");
    }

    void onLimitChanged(int, int) override { mark("limit"); }
    void onCountdownStarted() override { mark("timer"); }

    // Logs the helpers that have run since the last mark, then `what`.
    void mark(const char* what)
    {
        const Seen now = look();
        logNew(mStart, now);
        mLog.push_back(what);
        mStart = now;
    }

    void begin(Chip* bomb, Chip* generator, Chip* wave)
    {
        mBomb = bomb;
        mGenerator = generator;
        mWave = wave;
        mStart = look();
    }
    void end() { logNew(mStart, look()); }

private:
    MainMode& mMode;
    std::vector<std::string>& mLog;
    Chip* mBomb = nullptr;
    Chip* mGenerator = nullptr;
    Chip* mWave = nullptr;
    Seen mStart;
};

// A passive bonus that only marks when the passive bonuses hear of a move.
class MarkingBonus : public PassiveBonus
{
public:
    explicit MarkingBonus(Recorder& recorder) : mRecorder(recorder) {}
    int getType() const override { return 99; }
    void onLevelEvent() override { mRecorder.mark("passive"); }

private:
    void start() override {}
    Recorder& mRecorder;
};

class MainModeChipHelpersTest : public ::testing::Test
{
protected:
    MainModeChipHelpersTest() : env(kPrototypes)
    {
        // The freezer's ring.
        env.f.addFile("freezing_ring_sprites", "art/freezing_ring_sprites.lua",
                      MainModeLevel::shippedText("art/freezing_ring_sprites.lua"));
        env.f.addFile("freezing_ring_image", "art/freezing_ring.png",
                      MainModeLevel::shippedText("art/freezing_ring.png"));
    }

    void play(const std::string& limit)
    {
        ASSERT_NO_FATAL_FAILURE(env.play(limit + ", " + kChips));
        MainMode& mode = *env.mode;
        ASSERT_NE(mode.getChainBombHelper(), nullptr);
        ASSERT_EQ(mode.getChainBombHelper()->getBombs().size(), 1u);
        ASSERT_EQ(mode.getChipGeneratorHelper()->getGenerators().size(), 1u);
        ASSERT_EQ(mode.getChipUpHelper()->getChips().size(), 1u);
        bomb = mode.getChainBombHelper()->getBombs()[0];
        generator = mode.getChipGeneratorHelper()->getGenerators()[0];
        field = env.f.level().getField();
        // The chips have flown in and the field has filled.
        ASSERT_TRUE(env.runUntil([&] { return !field->hasEmptyOrFallingCells() && !field->isFalling(); }));
        wave = field->getCell(1, 5)->mChip;
        ASSERT_TRUE(wave != nullptr && wave->hasBehavior(12));
    }

    // One move as the field reports it: a group of three plain chips.
    std::vector<std::string> move()
    {
        log.clear();
        // The limit keeps its listeners for the level's life: the recorder
        // stays as long.
        if (recorder == nullptr) {
            recorder = std::make_unique<Recorder>(*env.mode, log);
            env.mode->getLimitHelper()->addListener(recorder.get());
            env.mode->getPassiveBonusHelper()->addBonus(new MarkingBonus(*recorder));
        }
        recorder->begin(bomb, generator, wave);
        env.mode->onMoveMade(std::vector<ChipInfo>(3), Point{2, 2});
        recorder->end();
        return log;
    }

    // Before the level: it goes after the limit that calls it.
    std::vector<std::string> log;
    std::unique_ptr<Recorder> recorder;
    MainModeLevel env;
    GameField* field = nullptr;
    Chip* bomb = nullptr;
    Chip* generator = nullptr;
    Chip* wave = nullptr;
};

TEST_F(MainModeChipHelpersTest, AMoveOnAMoveLevelCallsTheHelpersInTheirOrder)
{
    ASSERT_NO_FATAL_FAILURE(play("LevelLimit = 20"));
    EXPECT_EQ(move(),
              (std::vector<std::string>{"waves", "chain bombs", "generators", "limit", "passive", "ice", "rising"}));
    EXPECT_EQ(bomb->getData("left").getInt(), 4);
    EXPECT_EQ(generator->getData("limitLeft").getInt(), 2);
}

TEST_F(MainModeChipHelpersTest, AMoveOnATimedLevelStartsTheClockInPlaceOfTheCounts)
{
    ASSERT_NO_FATAL_FAILURE(play("LevelTime = 60, LevelLimitType = 1"));
    EXPECT_EQ(move(), (std::vector<std::string>{"waves", "timer", "passive", "rising"}));
    EXPECT_EQ(bomb->getData("left").getInt(), 5);
    EXPECT_FALSE(generator->hasData("limitLeft"));

    // The bombs count whole seconds: one step each.
    auto* timer = static_cast<TimerHelper*>(env.mode->getHelper(2));
    ASSERT_TRUE(timer->isCounting());
    const float start = timer->getTimeLeft();
    log.clear();
    ASSERT_TRUE(env.runUntil([&] { return timer->getTimeLeft() <= start - 2.5f; }, 600));
    const auto seconds = std::count(log.begin(), log.end(), std::string("limit"));
    EXPECT_GE(seconds, 2);
    EXPECT_EQ(bomb->getData("left").getInt(), 5 - seconds);
}

TEST_F(MainModeChipHelpersTest, AStuffChipBesideADestroyedChipBreaksAndTheGeneratorsSkipAMove)
{
    ASSERT_NO_FATAL_FAILURE(play("LevelLimit = 20"));
    Chip* plain = field->getCell(4, 5)->mChip;
    ASSERT_NE(plain, nullptr);
    // A hit generator is left to the field, and the next move does not count.
    EXPECT_FALSE(env.mode->isChipBlocked(plain, generator));
    move();
    EXPECT_FALSE(generator->hasData("limitLeft")) << "the hit generator skipped this move";
    Chip* stuff = ChipManager::getInstance()->createChipByName("StuffChip", 4, 4, 1, {});
    field->getCell(4, 4)->mChip = stuff;
    EXPECT_TRUE(env.mode->isChipBlocked(plain, stuff));
    EXPECT_TRUE(stuff->mDead);
}

TEST_F(MainModeChipHelpersTest, ADestroyedChainBombAndRisingChipLeaveTheirHelpers)
{
    ASSERT_NO_FATAL_FAILURE(play("LevelLimit = 20"));
    Chip* up = env.mode->getChipUpHelper()->getChips().begin()->first;
    env.mode->onChipDestroyed(ChipInfo(bomb));
    env.mode->onChipDestroyed(ChipInfo(up));
    EXPECT_TRUE(env.mode->getChainBombHelper()->getBombs().empty());
    EXPECT_TRUE(env.mode->getChipUpHelper()->getChips().empty());
}

TEST_F(MainModeChipHelpersTest, LeavingTheLevelDeletesTheHelpers)
{
    ASSERT_NO_FATAL_FAILURE(play("LevelLimit = 20"));
    env.mode->onStateLeft("GameLevel");
    EXPECT_EQ(env.mode->getChainBombHelper(), nullptr);
    EXPECT_EQ(env.mode->getChipGeneratorHelper(), nullptr);
    EXPECT_EQ(env.mode->getChipUpHelper(), nullptr);
}

} // namespace
