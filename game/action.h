#pragma once
#include "task_manager.h"
#include "vector2.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Chip;
class GameField;
struct Cell;

// One effect of a behaviour on the field, built from a keyword of the chip
// prototype file by createAction. Destroy actions run when their behaviour is
// detonated; idle actions run while the field lets chips move. An action with
// a delay above 0 runs only as an idle action, once its behaviour's idle timer
// has passed the delay (ActionsGroup::execute). Actions are owned by an
// ActionsGroup and copied with their behaviour through clone. Main thread only.
class Action
{
public:
    Action() = default;
    explicit Action(float delay) : mDelay(delay) {}
    virtual ~Action() = default;

    // Runs the action for the chip carrying its behaviour. False means that
    // the behaviour must not be removed (destroy actions) or that the chip
    // must be destroyed (idle actions).
    virtual bool execute(GameField* field, Chip* chip) = 0;
    // A new action of the same class with the same fields, delay included;
    // owned by the caller.
    virtual Action* clone() const = 0;

    float getDelay() const { return mDelay; }
    // Whether the action works on the field around its chip (bombs, waves,
    // shakes, effects); a chip's own actions (keeping or adding behaviours)
    // need none.
    virtual bool actsOnField() const { return false; }

protected:
    // Seconds of idle time before the action runs; -1 (run at once) by default.
    float mDelay = -1.0f;
};

// Does nothing and fails, so its behaviour survives an ordinary detonation and
// goes only when it is forced. (The keyword keeps the content's spelling.)
class CanNotBeDestoyed : public Action
{
public:
    bool execute(GameField* field, Chip* chip) override;
    Action* clone() const override;
};

// Adds a new behaviour of its type (colour 0, from the behaviour prototype
// registry) to the chip, where it becomes the outermost one.
class AddBehavior : public Action
{
public:
    explicit AddBehavior(int behaviorType) : mBehaviorType(behaviorType) {}

    bool execute(GameField* field, Chip* chip) override;
    Action* clone() const override;

    int getBehaviorType() const { return mBehaviorType; }

private:
    int mBehaviorType;
};

// A blast around the chip: the eight neighbours are hit after 0.2 s; the
// super form first hits the twelve cells of the ring two cells out (corners
// left out) after 0.4 s. Holds the field for 0.7 s.
class BoomAction : public Action
{
public:
    explicit BoomAction(bool super) : mSuper(super ? 1 : 0) {}

    bool execute(GameField* field, Chip* chip) override;
    bool actsOnField() const override { return true; }
    Action* clone() const override;

    bool isSuper() const { return mSuper != 0; }

private:
    int mSuper;
};

// Lines of hits from the chip to the field's edges, each cell a little later
// than the one before so the wave is seen to travel, with a wave effect on
// every real cell. Holds the field for 0.2 s.
class WaveAction : public Action
{
public:
    // Direction bits.
    static constexpr int kUp = 1;
    static constexpr int kRight = 2;
    static constexpr int kDown = 4;
    static constexpr int kLeft = 8;
    static constexpr int kDiagonals = 16;

    // `super` makes the straight lines three cells wide.
    WaveAction(int directions, bool super) : mDirections(directions), mSuper(super ? 1 : 0) {}

    bool execute(GameField* field, Chip* chip) override;
    bool actsOnField() const override { return true; }
    Action* clone() const override;

    int getDirections() const { return mDirections; }
    bool isSuper() const { return mSuper != 0; }

private:
    int mDirections;
    int mSuper;
};

// An idle test, every quarter second: fails (the chip is then destroyed,
// forced, with hits on its neighbours) once no real cell lies below the chip,
// and holds the field for a second.
class DestroyIfFloorIsReached : public Action
{
public:
    DestroyIfFloorIsReached() : Action(0.25f) {}

    bool execute(GameField* field, Chip* chip) override;
    bool actsOnField() const override { return true; }
    Action* clone() const override;
};

// Plays its marker (a shake) on the scene of the field's level.
class ShakeBackField : public Action
{
public:
    explicit ShakeBackField(std::string marker) : mMarker(std::move(marker)) {}

    bool execute(GameField* field, Chip* chip) override;
    bool actsOnField() const override { return true; }
    Action* clone() const override;

    const std::string& getMarker() const { return mMarker; }

private:
    std::string mMarker;
};

// Lifts tiles and goal chips, then other chips, off the field and lets a
// StormTask swirl them around the storm chip for three seconds before they
// are destroyed. The level stays locked and the field neither falls nor
// refills meanwhile. The counts are spent by the first run: a second run of
// the same action lifts nothing.
class Storm : public Action
{
public:
    Storm(int tileCount, int chipCount) : mTileCount(tileCount), mChipCount(chipCount) {}

    bool execute(GameField* field, Chip* chip) override;
    bool actsOnField() const override { return true; }
    Action* clone() const override;

    int getTileCount() const { return mTileCount; }
    int getChipCount() const { return mChipCount; }

private:
    int mTileCount;
    int mChipCount;
};

// Puts a scene effect (its marker "init") at the chip's centre, on the field
// renderer's effect list.
class ShowEffectAction : public Action
{
public:
    ShowEffectAction(std::string scene, int layer, float startDelay)
        : mScene(std::move(scene)), mLayer(layer), mStartDelay(startDelay)
    {
    }

    bool execute(GameField* field, Chip* chip) override;
    bool actsOnField() const override { return true; }
    Action* clone() const override;

    const std::string& getScene() const { return mScene; }
    int getLayer() const { return mLayer; }
    float getStartDelay() const { return mStartDelay; }

private:
    std::string mScene;
    int mLayer;
    float mStartDelay;
};

// The hit of a blast or wave on one cell, after `delay` seconds: an empty
// cell (or one whose chip is dead) loses a tile layer; a falling level goal,
// a chip generator or a rising chip is left alone, tile and all; any other
// chip is destroyed. A lone special chip (one behaviour, not simple, not a
// goal, at rest) shows its detonate look and goes `extra` + 1 s later
// instead, so it is seen to be set off. A null cell is ignored.
void destroyCellAfterDelay(GameField* field, Cell* cell, float delay, float extra);

// Destroys one chip (no neighbour hits, not forced) when due. A chip whose
// pool slot went to another chip meanwhile is left alone.
class DestroyChipTask : public Task
{
public:
    DestroyChipTask(GameField* field, Chip* chip, float delay = 0.0f);
    bool run(float dt) override;

    Chip* getChip() const { return mChip; }

private:
    GameField* mField;
    Chip* mChip;
    uint64_t mSerial;
};

// Takes a tile layer off one cell when due.
class ReduceCellTask : public Task
{
public:
    ReduceCellTask(GameField* field, Cell* cell, float delay);
    bool run(float dt) override;

    Cell* getCell() const { return mCell; }

private:
    GameField* mField;
    Cell* mCell;
};

// Places the field's wave effect of one kind (0..7) on one cell when due.
class SpawnEffectTask : public Task
{
public:
    SpawnEffectTask(GameField* field, Cell* cell, int kind, float delay);
    bool run(float dt) override;

    Cell* getCell() const { return mCell; }
    int getKind() const { return mKind; }

private:
    GameField* mField;
    Cell* mCell;
    int mKind;
};

// The swirl of a storm: the lifted chips turn about the storm's centre at
// 900 degrees a second, drawn in as the time runs out, and are then destroyed
// one layer after another until dead. Falling and refill come back on and the
// level is unlocked at the end. A chip whose pool slot went to another chip
// meanwhile is left alone. A storm cut off by a level load leaves the lock
// to the level, which clears it whenever a level starts.
class StormTask : public Task
{
public:
    struct Lifted
    {
        Chip* chip;
        ZK::Vector2 start;
        uint64_t serial;
    };

    StormTask(GameField* field, const ZK::Vector2& centre, std::vector<Lifted> lifted, float duration);
    bool run(float dt) override;

    const ZK::Vector2& getCentre() const { return mCentre; }
    const std::vector<Lifted>& getLifted() const { return mLifted; }
    float getTimeLeft() const { return mTimeLeft; }

private:
    GameField* mField;
    ZK::Vector2 mCentre;
    std::vector<Lifted> mLifted;
    float mTimeLeft;
    float mDuration;
};

// The action a keyword names, owned by the caller, or null for a keyword that
// names none. The keywords are tried in table order; an exact keyword must be
// the whole text, a prefix keyword only has to begin it, and its parameter is
// the text after the first ":" of the whole text. A prefix keyword without
// ":" builds nothing (logged), nor does a storm or effect parameter that
// breaks its bounds (logged).
Action* createAction(const std::string& keyword);
