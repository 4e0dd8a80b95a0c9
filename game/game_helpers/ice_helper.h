#pragma once
#include "game_helpers/limit_helper.h"
#include "game_level/game_helper.h"
#include "vector2.h"

#include <cstdint>
#include <vector>

class Behavior;
class Chip;
class GameField;
struct ChipInfo;

namespace ZK {
class LuaState;
}

// The level helper of the freezers (behaviour Ice, 24). At each of its steps
// every freezer shows a freezing ring and freezes the plain chips next to it
// one layer deeper (IceChip1, 25, then IceChip2, 26, then IceChip3, 27); a
// chip under the third layer passes the freeze on to its own neighbours, as
// far as the level's radius reaches. A chip destroyed beside an iced chip or
// a freezer breaks it. On a move level it steps after every destroyed group,
// on a timed level every three seconds of the countdown, as the listener of
// the level's timer.
//
// The main mode owns it (one for the whole stay in the level state), reads
// its level keys, calls it after every destroyed group and before every
// neighbour hit of the field, and deletes it when the level state is left.
// It reaches the field through the level it was added to; outside one it
// does nothing. Main thread only.
class IceHelper : public GameHelper, public LimitHelperListener
{
public:
    static constexpr int kFreezer = 24;
    static constexpr int kIceLayer1 = 25;
    static constexpr int kIceLayer2 = 26;
    static constexpr int kIceLayer3 = 27;
    // The seconds between two freezes of a timed level.
    static constexpr int kTimedStep = 3;

    // Copies the three ice layers (colour 0) from the chip prototypes; a
    // layer the prototypes lack is left out, and no chip freezes to it.
    IceHelper();
    // Deletes the copies.
    ~IceHelper() override;

    int getType() const override { return 5; }

    // Reads the level's table "GameField": the limit as the mode reads it
    // ("LevelLimit", else "LevelTime"), its kind ("LevelLimitType": a limit
    // of any kind but 0 runs on a timer) and "radius" (5 when missing, at
    // least 1).
    void readLevel(ZK::LuaState& level);
    // After a destroyed group on a move level: freezes one step. Nothing for
    // an empty group or on a timed level.
    void spreadIfReady(const std::vector<ChipInfo>& group, const Point& cell);
    // The timer's whole seconds: a freeze each time the time left reaches
    // the threshold; added time moves the threshold up.
    void onLimitChanged(int oldValue, int newValue) override;
    // Before the field hits `neighbour` for the destroyed `chip`: a hitter
    // that is neither ice nor a wall breaks an iced or freezer neighbour
    // (destroyed, with the mode told) and the hit is handled (true).
    bool onNeighbourHit(Chip* chip, Chip* neighbour);

    // One freeze step of every freezer on the field, whatever the level's kind.
    void spread();

    bool isTimed() const { return mTimed; }
    int getThreshold() const { return mThreshold; }
    int getRadius() const { return mRadius; }

private:
    GameField* getField() const;
    // Adds the live chips the freeze reaches from (x, y) with `depth` steps
    // still to go after this one.
    void visit(GameField& field, int x, int y, int depth);
    // Puts the chip one ice layer deeper.
    void deepen(Chip* chip);

    bool mTimed = false;
    int mThreshold = 0;
    int mRadius = 5;
    Behavior* mLayers[3] = {nullptr, nullptr, nullptr};

    // The walk of one spread: the chips to freeze (each once) and, per cell,
    // the most steps a visit of it had left (a cell reached again with no
    // more steps than before reaches nothing new).
    std::vector<Chip*> mToFreeze;
    std::vector<int> mBestDepth;
};
