#pragma once
#include "behavior.h"
#include "game_level/game_helper.h"
#include "vector2.h"

#include <array>
#include <string>

namespace AE {
class ISceneNode;
class TextSceneNode;
}
namespace ZK {
class LuaState;
class LuaValue;
}
struct Cell;
struct ChipInfo;
class GameField;

// What a goal counts. A level names its chip goals by these numbers in
// "LevelGoals"; the score is the goal of a level that names none.
enum GoalKind
{
    kGoalNone = 0,
    // Every other chip carrying a level-goal behaviour.
    kGoalWalls = 1,
    // Cells whose solidity is above 1.
    kGoalTiles = 2,
    // Chips with the falling-goal behaviour (8).
    kGoalFalling = 3,
    // The score record only; in "LevelGoals" it ends the list.
    kGoalScore = 4,
    // Chips with the strong-wall behaviour (7).
    kGoalStrongWalls = 5,
    // Chips with the rising behaviour (9).
    kGoalChipUp = 6,
};

// The chip goals a level's table "GameField" names in "LevelGoals", in the
// order the level gives them: at most two, the list ending at its first
// none or score, a kind the game does not know counting as none and a kind
// named twice kept once; kGoalNone fills the rest. The goals panel and the
// level's start dialog both read a level's goals here, so both show them in
// one order. The Lua stack is left as it was.
std::array<int, 2> readLevelGoals(const ZK::LuaValue& gameField);

// The goal a chip with these behaviours counts toward: falling, strong
// walls, rising chips, or walls for any other level-goal chip; kGoalNone
// when no behaviour is a level goal. The goals panel and the level's start
// dialog count a level's pieces by it.
int chipGoalKind(const BehaviorsGroup& behaviors);

// One goal and its counter in the panel.
struct GoalRecord
{
    int kind = kGoalNone;
    // The count that completes the goal (the score target for the score).
    int required = 0;
    // The count reached so far (the level score for the score).
    int done = 0;
    // Where the counter's run starts from.
    int shown = 0;
    // Seconds of counter run left; -1 redraws at the next update without a
    // run, 0 is idle.
    float countdown = 0.0f;
    // The panel's text node that shows "done/required"; not owned.
    AE::TextSceneNode* text = nullptr;
};

// The goals of the level being played and the goals panel showing them: up
// to two chip goals (walls, tiles, falling targets, strong walls, rising
// chips of the field) or, for a level naming none, the score target. It
// counts what the field starts with, advances a goal for each matching chip
// destroyed or tile broken, runs the counters, feeds falling targets into
// the refill and answers whether the level is score-only and whether the
// goals are met. The mode owns it, adds it to the level and forwards the
// field's events to it. Main thread only (and the level's loading job while
// it is made).
class GoalsHelper : public GameHelper
{
public:
    static constexpr float kCounterTime = 0.5f;

    // Loads the panel scene. A missing scene, or one without any of the
    // nodes "#text0", "#text1", "#score_text" (texts), "#icon0", "#icon1",
    // "goal1", "goal2" and "#score", is a fatal error naming what is missing.
    explicit GoalsHelper(const std::string& sceneId);
    // Deletes the panel scene.
    ~GoalsHelper() override;

    // Reads the goal kinds ("LevelGoals"), the falling targets to come
    // ("TargetChips") and how many may be in the field at once
    // ("TargetsInField", read only beside "TargetChips") from the level's
    // table "GameField".
    void readLevel(ZK::LuaState& level);
    // The score record: the target, a score of 0, shown at the next update.
    void startLevel(int scoreTarget);
    // Counts the level's field (the field of the level holding the helper)
    // and sets the chip goals and the panel up for a new attempt.
    void reset() override;
    // The same over a given field (none: nothing on it counts).
    void reset(GameField* field);
    // Runs the counters and updates the panel.
    void update(float dt) override;
    void drawOverField() override;
    // Places the panel's root.
    void setPosition(const ZK::Vector2& position);

    void onChipDestroyed(const ChipInfo& info);
    // The player's move: falling targets still held back go to the refill
    // that follows it.
    void onMoveMade();
    // A tile of the cell took a hit.
    void onTileHit(const Cell& cell);
    void addScore(int points);

    // Neither chip record has a goal.
    bool isScoreOnly() const;
    // Score-only: the score reached the target; otherwise every chip goal met.
    bool isComplete() const;
    // Record 0 or 1; the score record for 2.
    const GoalRecord& getGoal(int index) const;

    // The chip goals as readLevelGoals read them.
    int getLevelGoal(int index) const { return mLevelGoals[index]; }
    int getTargetsToCome() const { return mTargetsToCome; }
    int getTargetsAllowed() const { return mTargetsAllowed; }
    int getTargetsInField() const { return mTargetsInField; }
    // Falling targets wait for the player's first move.
    bool areTargetsHeld() const { return mTargetsHeld; }
    AE::ISceneNode* getScene() const { return mScene; }
    // The design-space box round the icons and counts the panel shows (the
    // score's count on a score-only level) where the panel stands, laid out
    // as they rest once it has popped in; false when it shows none.
    bool getShownBox(ZK::Vector2& topLeft, ZK::Vector2& bottomRight) const;

private:
    void queueFallingTargets();
    // Ends the hold on the falling targets and queues them.
    void releaseTargets();
    void advance(int index);
    // Puts the kind's icon where the placeholder "#icon<index>" stands.
    void placeIcon(int index, int kind);

    std::array<int, 2> mLevelGoals = {kGoalNone, kGoalNone};
    AE::ISceneNode* mScene = nullptr;
    std::string mSceneId;
    GoalRecord mRecords[3];
    int mTargetsToCome = 0;
    int mTargetsAllowed = 1;
    int mTargetsInField = 0;
    // The field counted at the last reset (not owned).
    GameField* mField = nullptr;
    bool mTargetsHeld = false;
};
