/*
 * Drives the main mode through a real level state and checks what it builds and does there: the
 * helpers and their places, the effect of moves, broken tiles and replays, the marketing reports,
 * and activation. ModeInLevel writes a one-level tree and a scene of anchors into a LevelFixture;
 * play() then makes the mode, selects the level and waits for its loading jobs. Tests that make
 * moves call appear() and finishIntro() after that, in this order. ActivationEnv puts a second
 * tree over the same fixture, and the rotate wave tests run the helper without the mode, on a
 * FieldFixture.
 */
#include "animationeditor/scenenode.h"
#include "behavior.h"
#include "chip.h"
#include "chip_info.h"
#include "file_system.h"
#include "game_field.h"
#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "game_helpers/chain_bomb_helper.h"
#include "game_helpers/chip_generator_helper.h"
#include "game_helpers/chip_up_helper.h"
#include "game_helpers/goals_helper.h"
#include "game_helpers/ice_helper.h"
#include "game_helpers/limit_helper.h"
#include "game_helpers/passive_bonuses/passive_bonus.h"
#include "game_helpers/progress_helper.h"
#include "game_helpers/score_text_helper.h"
#include "game_level/move_warning.h"
#include "game/game_state_fixture.h"
#include "game_properties.h"
#include "mesh_anim/marketing_tools.h"
#include "modes/main_mode.h"
#include "support/bonus_panel_content.h"
#include "support/field_fixture.h"
#include "task_manager.h"
#include "support/level_fixture.h"
#include "support/main_mode_level.h"
#include "ui/text_manager.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ZKTest::SceneObject;

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string and no failure here, so a wrong path shows up later, in whatever needs the content.
std::string shippedForSetup(const std::string& relative)
{
    std::ifstream in(std::string(ZK_MEDIA_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds the depth as a "Z" attribute on top of a visible node's parameters. std::to_string writes
// six decimals, so 4.9f goes into the scene as "4.900000".
SceneObject setupAnchor(const std::string& name, float x, float y, float z)
{
    SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = ZKTest::withAttribute(ZKTest::visibleParameters(x, y), "Z", std::to_string(z));
    return o;
}

struct Anchor
{
    const char* name;
    float x, y, z;
};
// Every placement the mode asks for, the same in both orientations.
const Anchor kAnchors[] = {{"score", 11, 12, 4.9f}, {"moves", 21, 22, -2.6f}, {"passiveBonusPanel", 31, 32, 3.5f}};
// The boosters panel's anchor: x, y, depth.
constexpr float kBonusPanel[3] = {600.0f, 100.0f, 2.2f};

// The limit text is pasted in as further fields of the GameField table, after a trailing comma. An
// empty string therefore still gives valid Lua, and several fields can be passed when commas
// separate them.
std::string setupLevelText(const std::string& limit)
{
    return "GameField = {\n  Grid = {},\n  AvailableChips = { \"Simple_R\", \"Simple_G\", \"Simple_B\" },\n" + limit +
           "\n}\n";
}

// A level state driven by the main mode over a one-level tree, with the
// shipped panels of the goals, the score bar, the score texts and the limit.
class ModeInLevel
{
public:
    // Writes everything except the level file, which play() adds because its text differs from
    // test to test. No mode exists yet: it reads its tree when it is constructed, so the tree has
    // to be in place first.
    ModeInLevel()
    {
        std::vector<SceneObject> extra;
        // Each anchor is written under both prefixes with the same values, so the expected
        // positions do not depend on which orientation the level picks.
        for (const Anchor& a : kAnchors)
            for (const char* side : {"@h:", "@v:"})
                extra.push_back(setupAnchor(side + std::string(a.name), a.x, a.y, a.z));
        // The boosters panel's anchor is turned in landscape.
        for (const char* side : {"@h:", "@v:"}) {
            // side[1] is the letter after the '@', so the "@h:" anchor gets an angle of 90 and the
            // "@v:" one 0. The placement test relies on this difference.
            SceneObject panel = setupAnchor(side + std::string("bonusPanel"), kBonusPanel[0], kBonusPanel[1], kBonusPanel[2]);
            panel.parameters = ZKTest::withAttribute(panel.parameters, "angle", side[1] == 'h' ? "90" : "0");
            extra.push_back(panel);
        }
        // The boosters panel, its buttons and its buy window as shipped.
        ZKTest::addBonusPanelContent(f);
        // The resource id is the one that back2 names in the tree below; a change to one must be
        // made in the other, or the anchors are not found.
        f.addFile("setup_level_scene_xml", "scenes/setup_level_scene.xml", ZKTest::levelSceneXml(extra));
        f.addFile("main_mode_lua", "main_mode.lua",
                  R"(episodes = { { mapScene = "map", parts = { { levels = {
                         { file = "lv", back1 = "test_background_xml", back2 = "setup_level_scene_xml" } } } } } })");
        for (const char* scene : {"goals_dial_scene", "score_scene", "score_text_scene", "limit_helper_scene",
                                  "limit_preview", "move_warning"})
            f.addFile(std::string(scene) + "_xml", std::string("scenes/") + scene + ".xml",
                      shippedForSetup(std::string("scenes/") + scene + ".xml"));
        f.addFile("limit_helper_ui", "ui/limit_helper.lua", shippedForSetup("ui/limit_helper.lua"));
    }

    // The members are destroyed after this body, the mode before the fixture. Taking the mode out
    // of the level first keeps the level from holding a pointer to a deleted mode while the
    // fixture shuts down.
    ~ModeInLevel() { f.level().setMode(nullptr); }

    // Loads the level file into the level state through the mode.
    void play(const std::string& limit, int extraMoves = 0)
    {
        // The level file must exist before the level is selected, because selecting it starts the
        // load.
        f.addFile("lv_lua", "levels/lv.lua", setupLevelText(limit));
        mode = std::make_unique<MainMode>("");
        // Set before the level is selected: the limit helper is built during the load and takes
        // the extra moves then.
        mode->setExtraMoves(extraMoves);
        mode->selectLevel(0, 0, 0);
        // A fatal failure here leaves play() alone, not the calling test, which is why callers
        // wrap play() in ASSERT_NO_FATAL_FAILURE as well.
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
        f.frames();
    }

    // Runs frames until the field's appearance has ended and the mode has
    // begun the attempt.
    void appear()
    {
        // The bound of 600 rounds turns an appearance that never ends into a failed assertion
        // instead of a test that hangs.
        for (int i = 0; i < 600 && !mode->isLevelStarted(); ++i)
            f.frames();
        ASSERT_TRUE(mode->isLevelStarted());
    }
    // Runs frames until the limit's intro has ended.
    void finishIntro()
    {
        // On a level without a limit the begin event has already been sent when appear() returns,
        // so this loop would run no frames there.
        for (int i = 0; i < 600 && !mode->isBeginEventSent(); ++i)
            f.frames();
        ASSERT_TRUE(mode->isBeginEventSent());
    }

    // Declared before the mode, so it is destroyed after it.
    ZKTest::LevelFixture f;
    std::unique_ptr<MainMode> mode;
};

TEST(MainModeSetUpTest, TheLevelsLimitMakesItsHelperWithTheExtraMovesOnMoveLimitsOnly)
{
    // Extra moves are added to a move limit and used up: 20 and 3 give 23, with 0 left. Fractions
    // are cut, so 20.9 gives 20, and large limits are held at 2147483647 even when extra moves
    // come on top. A timed level leaves the extra moves untouched. LevelTime without a limit type
    // counts as moves, so 60 gives 60 moves, while an explicit LevelLimit of 0 means no limit even
    // beside LevelTime = 30.
    struct Case
    {
        const char* limit;
        int extra;
        int kind;          // 0 none, 1 moves, 2 time
        double amount;     // moves or seconds granted
        int extraAfter;
    } cases[] = {
        {"LevelLimit = 20", 3, 1, 23, 0},
        {"LevelLimit = 20.9", 0, 1, 20, 0},
        {"LevelLimit = 1e12", 5, 1, 2147483647, 0},
        {"LevelLimit = 2147483647", 5, 1, 2147483647, 0},
        {"LevelTime = 60, LevelLimitType = 1", 3, 2, 60, 3},
        {"LevelTime = 60", 0, 1, 60, 0},
        {"LevelLimit = 45, LevelLimitType = 2", 2, 2, 45, 2},
        {"LevelLimit = 0, LevelTime = 30", 4, 0, 0, 4},
        {"", 4, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // Each row gets an environment of its own, since the limit is read while the level loads.
        ModeInLevel env;
        ASSERT_NO_FATAL_FAILURE(env.play(c.limit, c.extra));
        MainMode* mode = env.mode.get();
        ASSERT_NE(env.f.level().getField(), nullptr);
        ASSERT_NE(mode->getGoalsHelper(), nullptr);
        EXPECT_EQ(mode->getExtraMoves(), c.extraAfter);
        EXPECT_EQ(mode->getHelper(1) != nullptr, c.kind == 1);
        EXPECT_EQ(mode->getHelper(2) != nullptr, c.kind == 2);
        EXPECT_EQ(mode->getHelper(0), nullptr);
        // The move limit accessor must agree with helper kind 1: the same object on a move level,
        // null on a timed or unlimited one.
        EXPECT_EQ(mode->getMoveLimitHelper(), c.kind == 1 ? mode->getHelper(1) : nullptr);
        if (c.kind == 1) {
            // The amount is still pending because no frames of the intro have been waited for;
            // getMovesLeft() is what the tests read after finishIntro().
            EXPECT_EQ(mode->getMoveLimitHelper()->getPendingMoves(), static_cast<int>(c.amount));
        } else if (c.kind == 2) {
            // getHelper() returns the common base type. The cast relies on kind 2 being the timer.
            EXPECT_FLOAT_EQ(static_cast<TimerHelper*>(mode->getHelper(2))->getPendingTime(), static_cast<float>(c.amount));
        }
    }
}

TEST(MainModeSetUpTest, HelpersStandAtTheLevelScenesAnchorsAndAReplayBuildsThemAnew)
{
    ModeInLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20"));
    MainMode& mode = *env.mode;
    // Shared by both attempts so that the replay is held to exactly the same expectations. An
    // ASSERT that fails in here leaves the lambda, not the test.
    auto check = [&] {
        ASSERT_NE(mode.getProgressHelper(), nullptr);
        ASSERT_NE(mode.getLimitHelper(), nullptr);
        EXPECT_EQ(mode.getProgressHelper()->getScene()->getPosition(), ZK::Vector2(11, 12));
        EXPECT_EQ(mode.getProgressHelper()->getPriority(), 4);
        EXPECT_EQ(mode.getGoalsHelper()->getScene()->getPosition(),
                  ZK::Vector2(ZKTest::kGoalsLandscape[0], ZKTest::kGoalsLandscape[1]));
        // The cut goes toward zero. For a negative depth this differs from rounding down: -2.6
        // becomes -2, not -3.
        EXPECT_EQ(mode.getGoalsHelper()->getPriority(), static_cast<int>(std::trunc(ZKTest::kGoalsLandscape[2])));
        // Every expected helper has to be listed once, and the sizes have to match. Together these
        // leave no room for a duplicate or for a helper left over from the attempt before.
        const std::vector<GameHelper*>& helpers = env.f.level().getHelpers();
        const std::vector<GameHelper*> listed{mode.getGoalsHelper(),         mode.getProgressHelper(),
                                              mode.getScoreTextHelper(),      mode.getLimitHelper(),
                                              mode.getRotateWaveHelper(),     mode.getBonusPanel(),
                                              mode.getPassiveBonusHelper(),   mode.getIceHelper(),
                                              mode.getChainBombHelper(),      mode.getChipGeneratorHelper(),
                                              mode.getChipUpHelper()};
        for (GameHelper* helper : listed)
            EXPECT_EQ(std::count(helpers.begin(), helpers.end(), helper), 1);
        EXPECT_EQ(helpers.size(), listed.size());
        // The boosters panel: helper kind 4, at its anchor with its depth and
        // turn, its buttons upright.
        ASSERT_NE(mode.getBonusPanel(), nullptr);
        EXPECT_EQ(mode.getHelper(4), mode.getBonusPanel());
        EXPECT_EQ(mode.getBonusPanel()->getScene()->getPosition(), ZK::Vector2(kBonusPanel[0], kBonusPanel[1]));
        // 90 is the angle of the "@h:" anchor, so this also shows that the landscape anchor was
        // chosen.
        EXPECT_FLOAT_EQ(mode.getBonusPanel()->getScene()->getRotation(), 90.0f);
        EXPECT_FLOAT_EQ(mode.getBonusPanel()->getSlot(0)->getWorldRotation(), 0.0f);
        EXPECT_EQ(mode.getBonusPanel()->getPriority(), 2);
        ASSERT_NE(mode.getPassiveBonusHelper(), nullptr);
        EXPECT_EQ(mode.getPassiveBonusHelper()->getPosition(), ZK::Vector2(31, 32));
        EXPECT_EQ(mode.getPassiveBonusHelper()->getPriority(), 3);
    };
    check();
    // The replay leaves the level state and enters it again: the old helpers
    // are gone from the level's list and new ones stand in their places.
    mode.getMoveLimitHelper()->consume();
    // One move has just been used, so the full count checked after the reload has to come from a
    // new helper and not from the old one.
    mode.playLevel();
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    env.f.frames();
    check();
    EXPECT_EQ(mode.getMoveLimitHelper()->getPendingMoves(), 20);
    // The helpers were built on the level's loading job: their textures still
    // reached the device on the main thread only.
    EXPECT_EQ(env.f.device().offThreadCalls.load(), 0);
}

TEST(MainModeSetUpTest, TheTutorialHearsOfTheBeginAtOnceWithoutALimitAndAfterTheIntroWithOne)
{
    {
        // The two cases stand in scopes of their own so that the first level state and mode are
        // gone before the second are built.
        ModeInLevel env;
        ASSERT_NO_FATAL_FAILURE(env.play(""));
        EXPECT_FALSE(env.mode->isLevelStarted());
        env.appear();
        EXPECT_TRUE(env.mode->isBeginEventSent());
    }
    {
        ModeInLevel env;
        ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20"));
        env.appear();
        // With a limit, the start of the level and the begin event are separate moments: the
        // attempt has started, but the event waits for the limit's intro. The 20 moves stay
        // pending until then and are read as moves left afterwards.
        EXPECT_FALSE(env.mode->isBeginEventSent());
        EXPECT_EQ(env.mode->getMoveLimitHelper()->getPendingMoves(), 20);
        env.finishIntro();
        EXPECT_EQ(env.mode->getMoveLimitHelper()->getMovesLeft(), 20);
        // isStarted() is a different flag from isLevelStarted(). It is still false after the
        // intro; the tile layer test sees it turn true with the first scored chip.
        EXPECT_FALSE(env.mode->isStarted());
    }
}

TEST(MainModeSetUpTest, AMoveUsesOneMoveAndAnEmptyGroupNone)
{
    ModeInLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20"));
    env.appear();
    env.finishIntro();
    MainMode& mode = *env.mode;
    // An empty group means that nothing was removed, so it must not cost the player a move.
    mode.onMoveMade({}, Point{1, 1});
    EXPECT_EQ(mode.getMoveLimitHelper()->getMovesLeft(), 20);
    // The size of the group does not matter beyond not being empty: three chips cost one move, and
    // 20 becomes 19.
    mode.onMoveMade(std::vector<ChipInfo>(3), Point{1, 1});
    EXPECT_EQ(mode.getMoveLimitHelper()->getMovesLeft(), 19);
}

TEST(MainModeSetUpTest, OnATimedLevelTheFirstMoveStartsTheClock)
{
    ModeInLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelTime = 60, LevelLimitType = 1"));
    env.appear();
    env.finishIntro();
    auto* timer = static_cast<TimerHelper*>(env.mode->getHelper(2));
    EXPECT_FALSE(timer->isCounting());
    env.mode->onMoveMade({}, Point{1, 1});
    // The clock has to ignore an empty group just as the move count does; the two chips that
    // follow are the first real move.
    EXPECT_FALSE(timer->isCounting());
    env.mode->onMoveMade(std::vector<ChipInfo>(2), Point{1, 1});
    EXPECT_TRUE(timer->isCounting());
}

// What the helpers have done when the limit hears of a move: the wave turn
// before it, the score texts' cell after it.
class MoveOrderProbe : public LimitHelperListener
{
public:
    // Both events go through note(), so the log also shows which kind of limit heard the move.
    void onLimitChanged(int, int) override { note("limit"); }
    void onCountdownStarted() override { note("countdown"); }

    // Must be set before the probe is added as a listener, since note() reads the helpers through
    // it.
    MainMode* mode = nullptr;
    std::vector<std::string> log;

private:
    // Writes an entry such as "limit after waves cell 0,0". A pending wave helper has already been
    // told of the move, and a cell still at its old value shows that the score texts have not been
    // placed yet.
    void note(const char* what)
    {
        const ScoreTextHelper* texts = mode->getScoreTextHelper();
        log.push_back(std::string(what) + (mode->getRotateWaveHelper()->isPending() ? " after waves" : " before waves") +
                      " cell " + std::to_string(texts->getColumn()) + "," + std::to_string(texts->getRow()));
    }
};

TEST(MainModeSetUpTest, AMoveTurnsTheWavesThenStartsTheClockUsesAMoveAndPlacesTheScoreTexts)
{
    // One entry is expected per move. "after waves" together with the old cell 0,0 pins the limit
    // between the two other steps.
    struct Case
    {
        const char* limit;
        std::vector<std::string> heard;
    } cases[] = {
        {"LevelLimit = 20", {"limit after waves cell 0,0"}},
        {"LevelTime = 60, LevelLimitType = 1", {"countdown after waves cell 0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // Made first: the limit helper keeps it to the end.
        MoveOrderProbe probe;
        ModeInLevel env;
        ASSERT_NO_FATAL_FAILURE(env.play(c.limit));
        env.appear();
        env.finishIntro();
        MainMode& mode = *env.mode;
        probe.mode = &mode;
        // Added after the intro, so that the log holds what the move causes and nothing from the
        // granting of the limit.
        mode.getLimitHelper()->addListener(&probe);
        // A known cell that differs from the move's 4,5, so that the log can tell before from
        // after.
        mode.getScoreTextHelper()->setCell(0, 0);
        // The field is still busy with the move: the waves turn once it is idle.
        env.f.level().getField()->getTaskManager()->add(new DelayTask(0.5f));
        // The delay task just added keeps the field busy. On an idle field the turn is finished
        // within the call, and isPending() could no longer show that the waves came first.
        mode.onMoveMade(std::vector<ChipInfo>(3), Point{4, 5});
        EXPECT_EQ(probe.log, c.heard);
        EXPECT_EQ(mode.getScoreTextHelper()->getColumn(), 4);
        EXPECT_EQ(mode.getScoreTextHelper()->getRow(), 5);
        // The level stays locked while the turn is waiting. The frames that follow let the
        // half-second delay run out, and the turn then ends.
        EXPECT_TRUE(env.f.level().isLocked());
        env.f.frames(60);
        EXPECT_FALSE(mode.getRotateWaveHelper()->isPending());
    }
}

TEST(MainModeSetUpTest, ABrokenTileLayerScoresOnlyWhenTwoOrOneLayersRemain)
{
    // The points add up over the rows: the expected score is 500, then 1000, and stays there for
    // solidities 3 and 5.
    struct Case
    {
        int solidity;
        int points;
    } cases[] = {{1, 500}, {2, 500}, {3, 0}, {5, 0}};
    ModeInLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play(""));
    env.appear();
    MainMode& mode = *env.mode;
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solidity);
        Cell cell;
        cell.mX = 1;
        cell.mY = 1;
        cell.mSolidity = c.solidity;
        mode.onTileDestroyed(cell);
        expected += c.points;
        EXPECT_EQ(mode.getProgressHelper()->getScore(), expected);
        // Goal 2 follows the score, so its progress must equal the total after every tile.
        EXPECT_EQ(mode.getGoalsHelper()->getGoal(2).done, expected);
    }
    BehaviorInfo none;
    // The type is left at its default, so the 70 points must not count and the attempt must not be
    // marked as started, even though the tiles have already scored 1000.
    none.score = 70;
    mode.addChipScore(none, nullptr);
    EXPECT_EQ(mode.getProgressHelper()->getScore(), expected);
    EXPECT_FALSE(mode.isStarted());
    BehaviorInfo scored;
    // With type 1 the same 70 points count, making 1070, and the mode becomes started.
    scored.type = 1;
    scored.score = 70;
    mode.addChipScore(scored, nullptr);
    EXPECT_EQ(mode.getProgressHelper()->getScore(), expected + 70);
    EXPECT_TRUE(mode.isStarted());
}

TEST(MainModeSetUpTest, TheLevelsMoveWarningWatchesTheMoveLimitOnly)
{
    {
        ModeInLevel env;
        ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 6"));
        MoveWarning* warning = env.f.level().getMoveWarning();
        ASSERT_NE(warning, nullptr);
        // Attached with the granted moves: nothing plays for them.
        EXPECT_EQ(warning->getCount(), 6);
        env.appear();
        env.finishIntro();
        env.mode->onMoveMade(std::vector<ChipInfo>(2), Point{1, 1});
        env.f.frames();
        // One move takes the count from 6 to 5. The frames before this are needed because the
        // warning picks up the change when the level updates.
        EXPECT_EQ(warning->getCount(), 5) << "the level updates its warning";
    }
    {
        ModeInLevel env;
        // A short timed level: the clock is started by a move and given 300 frames, yet the
        // warning's count must still be -1.
        ASSERT_NO_FATAL_FAILURE(env.play("LevelTime = 3, LevelLimitType = 1"));
        MoveWarning* warning = env.f.level().getMoveWarning();
        ASSERT_NE(warning, nullptr);
        env.appear();
        env.finishIntro();
        env.mode->onMoveMade(std::vector<ChipInfo>(2), Point{1, 1});
        env.f.frames(300);
        EXPECT_EQ(warning->getCount(), -1);
    }
}

// The marketing reports as they arrive: the number, then each parameter as
// name=value.
class RecordingSetupMarketing : public MarketingTools
{
public:
    void reportEvent(int number, const Params& params) override
    {
        // The line is built before the lock is taken, so the mutex covers nothing but the shared
        // list. A report with one parameter reads "7 id=0".
        std::string line = std::to_string(number);
        for (const auto& [name, value] : params)
            line += " " + name + "=" + value.getValue()->toString();
        // The first report comes from the level's loading job.
        std::lock_guard<std::mutex> lock(mMutex);
        mReports.push_back(line);
    }
    std::vector<std::string> reports()
    {
        // Returns a copy made under the lock, so the caller can compare it while the loading job
        // may still be reporting.
        std::lock_guard<std::mutex> lock(mMutex);
        return mReports;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mReports;
};

TEST(MainModeSetUpTest, TheLevelsLoadAndItsBeginReachTheMarketingHook)
{
    // Nothing hands this object to the mode: constructing it is enough to receive the reports. It
    // has to exist before play(), because the first report comes during the load.
    RecordingSetupMarketing marketing;
    ModeInLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20"));
    // Report 3 belongs to the load and carries no parameters. Report 7 follows once the attempt
    // begins and carries the level's id, 0 here.
    EXPECT_EQ(marketing.reports(), std::vector<std::string>{"3"});
    env.appear();
    EXPECT_EQ(marketing.reports(), (std::vector<std::string>{"3", "7 id=0"}));
    // A replay loads and begins again.
    env.mode->playLevel();
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    env.f.frames();
    env.appear();
    EXPECT_EQ(marketing.reports(), (std::vector<std::string>{"3", "7 id=0", "3", "7 id=0"}));
}

// The main mode over a tree of two levels, in the level set-up above whose
// state manager also has the states an activation asks for (when told to).
class ActivationEnv
{
public:
    // The mode is made last, after its files, dialog content and states are in place. Passing
    // false leaves out the target states, to test an activation that has nowhere to go.
    explicit ActivationEnv(bool withTargetStates = true)
    {
        // Replaces the one-level tree that ModeInLevel stored under the same resource id. Both
        // levels use the same file, so a single level text is enough.
        f.addFile("main_mode_lua", "main_mode.lua",
                  R"(episodes = { { mapScene = "map", parts = { { levels = {
                         { file = "lv", back1 = "test_background_xml", back2 = "setup_level_scene_xml" },
                         { file = "lv" } } } } } })");
        f.addFile("lv_lua", "levels/lv.lua", setupLevelText(""));
        // The activation builds the level dialogs.
        ZKTest::shipDialogContent(f);
        if (withTargetStates) {
            // These are the names that activation asks the state manager for. The check is an
            // EXPECT because gtest's fatal assertions cannot be used in a constructor.
            for (const char* name : {"MovieState", "MainModeMap"}) {
                EXPECT_TRUE(f.manager().addState(new ZKTest::RecordingState(name, &log)));
            }
        }
        mode = std::make_unique<MainMode>("");
    }
    // The order matters: the level lets go of the mode, the mode is deleted, and then the dialogs
    // are settled while the fixture is still alive.
    ~ActivationEnv()
    {
        f.level().setMode(nullptr);
        mode.reset();
        ZKTest::settleDialogs(f);
    }

    std::string currentState() { return f.manager().getCurrentState()->getName(); }

    ModeInLevel setUp;
    // Bound to the fixture inside setUp, so it must stay declared after it. setUp's own mode
    // remains empty, as play() is not called here.
    ZKTest::LevelFixture& f = setUp.f;
    ZK::TextManager texts;
    GameProperties properties;
    std::vector<std::string> log;
    std::unique_ptr<MainMode> mode;
};

TEST(MainModeActivationTest, AFreshPlayerGetsTheIntroAndAProgressedOneTheMap)
{
    struct Case
    {
        bool progressed;
        const char* state;
    } cases[] = {{false, "MovieState"}, {true, "MainModeMap"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ActivationEnv env;
        if (c.progressed) {
            // Passing the first level and recomputing the position moves the player on to the
            // second level, which makes the mode count as progressed.
            env.mode->findLevelById(0)->setPassed(600);
            env.mode->updatePosition();
        }
        ASSERT_EQ(env.mode->isProgressed(), c.progressed);
        env.mode->activate();
        EXPECT_EQ(env.properties.getCurrentMode(), env.mode.get());
        EXPECT_EQ(env.currentState(), c.state);
        EXPECT_NE(env.f.commands().findFunction("newGame"), nullptr);
    }
    // Without those states the request switches nothing.
    ActivationEnv bare(false);
    // The state is remembered as a pointer, so the check shows that the very same state is still
    // current. The mode becomes the current one all the same.
    IGameState* before = bare.f.manager().getCurrentState();
    bare.mode->activate();
    EXPECT_EQ(bare.f.manager().getCurrentState(), before);
    EXPECT_EQ(bare.properties.getCurrentMode(), bare.mode.get());
}

TEST(MainModeActivationTest, NewGameIsRegisteredOnceAndAlwaysPlaysThisMode)
{
    ActivationEnv env;
    // The level is brought to a running attempt first. Only then does isLevelStarted() turning
    // false at the end prove that the command began a new one.
    env.mode->selectLevel(0, 0, 0);
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    for (int i = 0; i < 600 && !env.mode->isLevelStarted(); ++i)
        env.f.frames();
    ASSERT_TRUE(env.mode->isLevelStarted());

    env.mode->activate();
    // The registration number tells one registration from another under the same name; looking the
    // function up would not show that it had been replaced. 0 stands for none.
    const uint64_t registration = env.f.commands().getRegistration("newGame");
    ASSERT_NE(registration, 0u);
    env.mode->deactivate();
    // Deactivating clears the current mode but leaves the command in place, as the checks below
    // show.
    EXPECT_EQ(env.properties.getCurrentMode(), nullptr);
    // A second activation, and another main mode's: the first registration
    // stays.
    env.mode->activate();
    EXPECT_EQ(env.properties.getCurrentMode(), env.mode.get());
    EXPECT_EQ(env.f.commands().getRegistration("newGame"), registration);
    {
        // The other mode becomes current when activated, so this test's mode is activated again
        // before the other one is destroyed at the end of the scope. Neither step may touch the
        // registration.
        MainMode other("");
        other.activate();
        EXPECT_EQ(env.f.commands().getRegistration("newGame"), registration);
        env.mode->activate();
    }
    EXPECT_EQ(env.f.commands().getRegistration("newGame"), registration);

    // The command starts a new attempt of this mode.
    ASSERT_EQ(env.currentState(), "MovieState");
    env.f.commands().findFunction("newGame")->call();
    EXPECT_FALSE(env.mode->isLevelStarted());
    EXPECT_EQ(env.currentState(), "GameLevel");
    // The command has started another load. Its jobs are waited for before the mode is deleted.
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());

    // Once the mode has gone the name is free: nothing calls into it.
    env.mode.reset();
    EXPECT_EQ(env.f.commands().findFunction("newGame"), nullptr);
}

} // namespace

namespace {

// Simple is the one prototype with a drop rate; the wave chips get onto the field through the
// level's Chips list.
const char* const kWavePrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "WaveDSide", Behavior = { { Name = "WaveDSide", MultipleColors = 1, score = 60 } } },
  { Name = "WaveVer", Behavior = { { Name = "WaveVer", MultipleColors = 1, score = 60 } } },
  { Name = "WaveHor", Behavior = { { Name = "WaveHor", MultipleColors = 1, score = 60 } } },
  { Name = "SuperWaveDSide", Behavior = { { Name = "SuperWaveDSide", MultipleColors = 1, score = 90 } } },
  { Name = "SuperWaveVer", Behavior = { { Name = "SuperWaveVer", MultipleColors = 1, score = 90 } } },
  { Name = "SuperWaveHor", Behavior = { { Name = "SuperWaveHor", MultipleColors = 1, score = 90 } } },
}
)";

TEST(RotateWaveHelperTest, AfterAMoveEveryWaveChipTurnsAndTheLevelIsFreeAgain)
{
    // The numbers are behavior ids. Vertical and horizontal waves swap, 12 with 13, and a DSide
    // wave, 11, becomes vertical. The super waves do the same with ids five higher: 17 with 18,
    // and 16 to 17.
    struct Case
    {
        const char* chip;
        int before;
        int after;
    } cases[] = {
        {"WaveVer_G", 12, 13},      {"WaveHor_G", 13, 12},      {"WaveDSide_G", 11, 12},
        {"SuperWaveVer_G", 17, 18}, {"SuperWaveHor_G", 18, 17}, {"SuperWaveDSide_G", 16, 17},
    };
    ZKTest::FieldFixture::Options options;
    options.prototypes = kWavePrototypes;
    ZKTest::FieldFixture f(options);
    std::string chips;
    // Places the six chips side by side in row 1, one per column, so the index of a case is also
    // its chip's column.
    for (int i = 0; i < 6; ++i)
        chips += std::string("{Type = '") + cases[i].chip + "', PosX = " + std::to_string(i) + ", PosY = 1},";
    ASSERT_TRUE(f.loadLevel("GameField = { Grid = {}, AvailableChips = { 'Simple_R' }, Chips = {" + chips + "} }\n"));
    ASSERT_TRUE(f.finishAppearance());
    ASSERT_TRUE(f.settle());
    // The wave chips have fallen to the bottom row.
    const int bottom = f.field().getHeight();
    RotateWaveHelper helper;
    f.level().addHelper(&helper);
    helper.onMove({}, Point{0, 1});
    EXPECT_FALSE(helper.isPending());
    // Runs after the call with an empty group, so it shows both that the chips landed as expected
    // and that such a call turns nothing.
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(f.field().getCell(i, bottom)->mChip->mBehaviors.findBehavior(cases[i].before), nullptr);

    // The field has settled, so the turn is complete when the call returns: nothing is pending and
    // the lock is released without running a frame.
    helper.onMove(std::vector<ChipInfo>(2), Point{0, 1});
    EXPECT_FALSE(helper.isPending());
    EXPECT_FALSE(f.level().isLocked());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].chip);
        Chip* chip = f.field().getCell(i, bottom)->mChip;
        EXPECT_EQ(chip->mBehaviors.findBehavior(cases[i].before), nullptr);
        Behavior* turned = chip->mBehaviors.findBehavior(cases[i].after);
        ASSERT_NE(turned, nullptr);
        // All six chips were made with the same colour suffix, so comparing with the first column
        // shows that the turn has changed the behavior and kept the colour.
        EXPECT_EQ(chip->mColor, f.field().getCell(0, bottom)->mChip->mColor);
    }
}

} // namespace

namespace {

TEST(MainModeSetUpTest, TheBoostersPanelFillsItsSlotsFromTheProfileAtEveryAttempt)
{
    ModeInLevel env;
    GameProperties properties;
    // Unlocked before the level is played, because the panel fills its slots when the attempt is
    // set up.
    properties.getProfile()->addUnlockedBonus(3);
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20"));
    ASSERT_NE(env.mode->getBonusPanel(), nullptr);
    EXPECT_EQ(env.mode->getBonusPanel()->getFilledCount(), 1);
    EXPECT_EQ(env.mode->getBonusPanel()->getBonus(0)->getId(), 3);
    // A bonus unlocked since is there at the next attempt.
    properties.getProfile()->addUnlockedBonus(0);
    env.mode->playLevel();
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    env.f.frames();
    ASSERT_NE(env.mode->getBonusPanel(), nullptr);
    EXPECT_EQ(env.mode->getBonusPanel()->getFilledCount(), 2);
    // Slots follow the order of unlocking, not the ids: bonus 3 stays in slot 0 and bonus 0 comes
    // after it.
    EXPECT_EQ(env.mode->getBonusPanel()->getBonus(1)->getId(), 0);
    // Leaving the level state deletes it.
    env.mode->onStateLeft("GameLevel");
    EXPECT_EQ(env.mode->getBonusPanel(), nullptr);
    // Both ways to reach the panel must give null after the deletion, so that no caller is left
    // with a dangling pointer.
    EXPECT_EQ(env.mode->getHelper(4), nullptr);
}

// Row 0 is where the refill makes its chips, above the field: a wave chip
// there keeps its direction.
TEST(RotateWaveHelperTest, AChipInRowZeroKeepsItsWave)
{
    ZKTest::FieldFixture::Options options;
    options.prototypes = kWavePrototypes;
    ZKTest::FieldFixture f(options);
    ASSERT_TRUE(f.loadLevel("GameField = { Grid = {}, AvailableChips = { 'Simple_R' }, Chips = {"
                            "{Type = 'WaveVer_G', PosX = 0, PosY = 1}, {Type = 'WaveHor_G', PosX = 1, PosY = 1} } }\n"));
    ASSERT_TRUE(f.finishAppearance());
    ASSERT_TRUE(f.settle());
    const int bottom = f.field().getHeight();
    Cell* top = f.field().getCell(0, 0);
    Cell* fallen = f.field().getCell(0, bottom);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(fallen->mChip, nullptr);
    // The vertical wave is lifted into row 0, a cell that is no hole.
    const int topSolidity = top->mSolidity;
    Chip* const topChip = top->mChip;
    top->mSolidity = 1;
    // The pointer is moved, not the chip copied: the old cell is cleared at once so that one chip
    // never sits in two cells.
    top->mChip = fallen->mChip;
    fallen->mChip = nullptr;

    RotateWaveHelper helper;
    f.level().addHelper(&helper);
    helper.onMove(std::vector<ChipInfo>(2), Point{1, 1});
    EXPECT_FALSE(helper.isPending());
    // The lifted chip must still be vertical, id 12, while the horizontal one in the bottom row
    // turns from 13 to 12 in the same call.
    EXPECT_NE(top->mChip->mBehaviors.findBehavior(12), nullptr);
    EXPECT_EQ(top->mChip->mBehaviors.findBehavior(13), nullptr);
    EXPECT_NE(f.field().getCell(1, bottom)->mChip->mBehaviors.findBehavior(12), nullptr) << "row 1 on turns";

    // Puts the chip back into its field cell before the fixture is torn down, so that the field
    // again holds what it had before the swap.
    fallen->mChip = top->mChip;
    top->mChip = topChip;
    top->mSolidity = topSolidity;
}

} // namespace
