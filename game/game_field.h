#pragma once
#include "color.h"
#include "drawable.h"
#include "vector2.h"

#include <cstdint>
#include <string>
#include <vector>

class Chip;
class ChipAppearenceSet;
class ChipManager;
class GameFieldRenderer;
class GameLevel;
class HintFinder;
class Mode;
class ParticleFXDrawable;
class TaskManager;

namespace ZK {
class Animation;
class LuaState;
}

// One grid cell: the chip linked to it (not owned), its solidity and its
// appearance animation, which drives the drawn position, angle and colour
// while the cell flies in. Rows own arrays of cells.
struct Cell
{
    Cell() = default;
    // Deletes the appearance animation.
    ~Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    // Null when empty.
    Chip* mChip = nullptr;
    // A falling chip has this cell as its target.
    bool mReserved = false;
    uint8_t mX = 0;
    uint8_t mY = 0;
    // 0 a gap chips fall through (not drawn), 1 a plain cell, n >= 2 a tile of
    // n - 1 layers on the cell.
    int mSolidity = 1;
    // Owned; null when the cell has none.
    ZK::Animation* mAnimation = nullptr;
    // Drawn position in field pixels while the appearance runs.
    ZK::Vector2 mPosition;
    // Drawn rotation in degrees.
    float mAngle = 0.0f;
    // Drawn colour; its alpha is not used.
    ZK::Color mColor;
};

// The board of one level: the grid of cells (row 0 a hidden spawn row above
// the playable rows 1..height), the links from cells to the chip manager's
// pooled chips, the field's tuning from "gamefield_lua", and its owned
// helpers (task queue, chip appearance set, hint finder, the eight wave
// effect templates) and sounds. The level constructs it with itself, hands it
// a renderer, loads levels into it, updates it every frame and deletes it.
// What happens on the field is told to the level's current mode.
//
// Threads: a level's loading job constructs the field and loads its first
// level while the main thread shows the loading scene; from then on only the
// main thread uses it. The field takes no lock: the chip pool is the job's
// while it loads and the main thread's afterwards, and the engine services it
// calls lock themselves.
class GameField
{
public:
    // An inactive field with no rows, its helpers made and "gamefield_lua"
    // read (missing file or table, grid size outside 1..255 or a cell size
    // below 1 are fatal errors).
    explicit GameField(GameLevel* level);
    // Clears the field, deletes its helpers and releases its sounds.
    virtual ~GameField();
    GameField(const GameField&) = delete;
    GameField& operator=(const GameField&) = delete;

    // Reads the level's Lua file (package "default") into the field: the
    // mode's keys first, then the table "GameField". Every load starts from a
    // cleared field (the chip pool included) and switches the field on. True
    // when the file gave a grid; without one the field has no rows and stays
    // idle (logged).
    bool loadLevel(const std::string& resourceId);
    // Deletes the rows and the queued tasks, empties the level's available
    // prototypes and deletes every chip of the pool.
    void clear();

    // The field's step, once a frame: appearance, tasks, falling, refill,
    // idle actions and behaviour updates.
    void update(float dt);
    // Links every cell to the chip that lies in it or falls into it.
    void rebuildCellLinks();

    // Marks the group of the cell's chip through its selector (every earlier
    // mark is cleared); the number of live chips marked. 0 without rows.
    int markGroup(Cell* cell, bool forClick);
    // Marks `chip` as a member of the group being selected: what the
    // selectors call, so that the field knows which marks the selection set.
    void markChip(Chip* chip);
    // mGroupSize = markGroup of the cell last clicked.
    void markClickedGroup(bool forClick);

    // Where the pointer lies, as the level sees it each frame: over the
    // cell (column, row), or, with `over` false, nowhere on the field (it
    // left the field or the window, or something lies over the field).
    void setPointer(bool over, const Point& cell = Point(0, 0));
    // The marked group shows its light: the pointer lies over a live marked
    // chip of a playable cell. The marks themselves do not depend on it.
    bool isGroupLit();

    // Clicks and destruction. Main thread; the actions, tasks and level
    // helpers call the destruction operations from inside the update.

    // A click on the cell (column, row). Refused without a word while the
    // chip appearance runs, while any task is queued, outside the grid (rows
    // 0..height) or where the tutorial forbids it. Otherwise the clicked
    // chip's group is marked: no group wobbles a chip that groups and plays
    // the miss sound; a group is offered to the mode, which may take it over,
    // or else destroyed, with half a second's delay task queued. Unless the
    // mode took the group, it then hears of the move with what was destroyed.
    // The cheats build destroys the chip alone when the right button was the
    // one released; the release build takes that as a plain click.
    void onClick(const Point& cell);
    // A click at a point in field pixels (the screen point less the origin):
    // nothing left of or above the field, else onClick of the cell under it.
    // `left` says which button was released; onClick reads the mouse itself.
    void onClickAt(const ZK::Vector2& point, bool left);

    // Detonates the chip's outermost behaviour (destroy effects, the mode's
    // score, the hits on its neighbours when asked) and destroys the chip
    // when none is left: its tile loses a layer unless it was a wall, its
    // cell lets it go and the mode is told. A dead chip and one hit in this
    // update are left alone, so a chip loses at most one layer an update.
    void destroyChip(Chip* chip, bool hitNeighbours, bool forced);
    // Detonates the outermost behaviour and ends a chip left without any
    // (endChip), without telling the mode or hitting neighbours or tiles.
    void popChipBehavior(Chip* chip, bool forced, bool withEffects);
    // Ends a chip: no cell links to it any more (a chip in flight may be
    // linked where it passes as well as where it lands), then the chip
    // manager releases it. Whoever ends a chip ends it here, so that no cell
    // is left pointing at a slot the pool may poison or hand out again.
    void endChip(Chip* chip);
    // destroyChip of the chip of a playable cell when it lies in that cell
    // (one passing through is not hit).
    void destroyChipInCell(int x, int y, bool hitNeighbours);
    // Queues the destruction of whatever chip the playable cell holds when
    // the delay has passed; nothing for an empty cell or a falling level goal.
    void destroyChipInCellDelayed(float delay, int x, int y);
    // Takes one tile layer off a cell of solidity 2 or more (never below 1):
    // the mode is told, the renderer plays the break, and the first break of
    // an update (or of a click) plays the tile sound.
    void reduceCell(Cell* cell);
    // hitNeighbour on the chips above, left, right and below the chip's cell,
    // in that order, inside the playable rows.
    void hitNeighbours(Chip* chip);
    // The hit of a destroyed chip on a neighbour, unless the mode blocks it:
    // when `force` is set or the chip has nothing left, the neighbour's first
    // wall layer (a coloured wall only of the chip's colour) makes it lose its
    // outermost behaviour, forced. The mode hears of the neighbour's end only
    // when this very hit took its last behaviour. Nothing when either chip
    // has ended.
    void hitNeighbour(Chip* chip, Chip* other, bool force);
    // Wobbles the chip of a playable cell; nothing for an empty cell.
    void startWobble(int x, int y, const ZK::Vector2& amplitude, float duration);
    // Places clones of the outermost behaviour's destroy drawables as field
    // effects over the chip.
    void spawnDestroyEffects(Chip* chip);
    // Places a clone of wave effect `index` (0..7) at the cell's centre;
    // nothing for a null cell or another index.
    void spawnWaveEffect(Cell* cell, int index);
    // The no-moves shuffle: false when no colour has two simple chips on the
    // playable cells; otherwise true, and the shuffle of the first such
    // colour starts when the field is calm (no appearance running, nothing
    // moved in the last update).
    bool mixChips();

    // The running flag: until it is set update does nothing.
    void setActive(bool active) { mActive = active; }
    void activate() { setActive(true); }
    bool isActive() const { return mActive; }
    // Some chip moved in the last update.
    bool isFalling() const { return mChipsMoved; }

    void setRenderer(GameFieldRenderer* renderer) { mRenderer = renderer; }
    GameFieldRenderer* getRenderer() const { return mRenderer; }
    GameLevel* getLevel() const { return mLevel; }
    TaskManager* getTaskManager() const { return mTaskManager; }
    HintFinder* getHintFinder() const { return mHintFinder; }
    ChipAppearenceSet* getAppearanceSet() const { return mAppearanceSet; }
    // Every chip of the pool, dead ones included, in pool order.
    std::vector<Chip*>& getChips();

    // The cell for 0 <= x < width and 0 <= y <= height, else null.
    Cell* getCell(int x, int y);
    // The same after truncating both coordinates toward zero.
    Cell* getCell(float x, float y);
    // 0 <= x < width and 1 <= y <= height (the spawn row is outside).
    bool isInside(int x, int y) const;
    // 0 outside the grid and in row 0, else the cell's solidity.
    int getSolidity(int x, int y);
    // height + 1: the spawn row and the playable rows.
    int getRowCount() const { return mHeight + 1; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    int getCellSize() const { return mCellSize; }
    bool hasRows() const { return !mRows.empty(); }

    void setRefillEnabled(bool enabled) { mRefillEnabled = enabled; }
    void setFallingEnabled(bool enabled) { mFallingEnabled = enabled; }
    bool isRefillEnabled() const { return mRefillEnabled; }
    bool isFallingEnabled() const { return mFallingEnabled; }

    // Holds the field for at least that many seconds.
    void suspend(float seconds) { mSuspendTime = seconds > mSuspendTime ? seconds : mSuspendTime; }
    bool isSuspended() const { return mSuspendTime > 0.0f; }
    float getSuspendTime() const { return mSuspendTime; }

    // Some playable real cell is empty or holds a falling chip.
    bool hasEmptyOrFallingCells();
    // The current chip appearance (fly-in or shuffle) has finished.
    bool isAppearanceFinished() const;
    // The mode has been told that the loaded level began.
    bool hasBegun() const { return mBegun; }

    // Field pixels of a position in cell units plus the renderer's origin.
    ZK::Vector2 cellToScreen(const ZK::Vector2& cellPosition) const;
    // A screen position less the renderer's origin (field pixels).
    ZK::Vector2 screenToLocal(const ZK::Vector2& screenPosition) const;
    // The cell (column, row) under a screen position, rounding down; it may
    // lie outside the grid (the developer keys look it up).
    Point screenToCell(const ZK::Vector2& screenPosition) const;

    // Seconds since the last accepted click, hint reset or destruction,
    // suspended time not counted.
    float getIdleTime() const { return mIdleTime; }
    void setIdleTime(float seconds) { mIdleTime = seconds; }

    const std::string& getLevelName() const { return mLevelName; }
    int getGroupSize() const { return mGroupSize; }
    const Point& getLastClickedCell() const { return mLastClickedCell; }
    void setLastClickedCell(const Point& cell) { mLastClickedCell = cell; }

    float getChipAcceleration() const { return mChipAcceleration; }
    bool isDrawBehaviors() const { return mDrawBehaviors; }
    float getChipHotspotPeriod() const { return mChipHotspotPeriod; }
    float getChipHotspotAnimationSpeed() const { return mChipHotspotAnimationSpeed; }
    float getChipHotspotTimer() const { return mChipHotspotTimer; }
    float getCellHotspotPeriod() const { return mCellHotspotPeriod; }
    float getHintPeriod() const { return mHintPeriod; }
    float getChipHotspotDelayCoeff() const { return mChipHotspotDelayCoeff; }

    // Field effects: drawables (owned) that live until they report dead.
    std::vector<PlacedDrawable>& getFieldEffects() { return mFieldEffects; }
    // The template of wave effect `index` (0..7), owned by the field.
    ParticleFXDrawable* getWaveEffect(int index) const;

    // The speed every fall starts with, in cells per second.
    static constexpr float kFallStartSpeed = 7.5f;

protected:
    // The chip starts falling when it rests and can fall, and then moves.
    void startFall(Chip* chip, float dt);
    // The lowest free cell below (x, y) the chip can reach in its column, or null.
    Cell* findFallTarget(Chip* chip, int x, int y);
    // One step of a falling chip toward its target.
    void stepFall(Chip* chip, float dt);

private:
    void initialize();
    void loadConfig();
    // The level's "GameField" table; true when it built a grid.
    bool readFieldTable(ZK::LuaState& state, const std::string& resourceId);
    void buildCellAnimations();
    void updateWobble(float dt);
    void refill();
    // Seeds this thread's generator from the clock, as every random choice of
    // the field does first: while its level loads on a job, from the clock
    // as it stood when the load was asked for.
    void seedRandom() const;
    // The cell a position in cell units lies in, rounding down (a position
    // left of or above the grid is outside it); null outside the grid.
    Cell* getCellUnder(const ZK::Vector2& position);
    // The cell when (x, y) lies in the playable rows, else null.
    Cell* getPlayableCell(int x, int y);
    void playSound(unsigned id);
    // The level's mode, or null.
    Mode* getMode() const;
    // The cell's row array, its cells and their animations go.
    void deleteRows();
    // markGroup(cell, false) for the next chip of a walk over the field that
    // began with a markGroup and deletes no chip: the only marks then are the
    // last selection's, and only they are cleared and counted, not the whole
    // pool's.
    int markNextGroup(Cell* cell);

    bool mDrawBehaviors = true;
    ChipManager* mChipManager = nullptr;
    std::vector<Cell*> mRows;
    int mWidth = 21;
    int mHeight = 15;
    int mCellSize = 43;
    int mGroupSize = 0;
    // The chips the selectors marked since markGroup last cleared the marks
    // (a chip unmarked again meanwhile may be among them). Emptied with the
    // pool; read only by markNextGroup.
    std::vector<Chip*> mSelected;
    float mSuspendTime = 0.0f;
    TaskManager* mTaskManager = nullptr;
    float mChipAcceleration = 20.0f;
    bool mActive = false;
    bool mRefillEnabled = false;
    bool mFallingEnabled = false;
    GameLevel* mLevel = nullptr;
    float mChipHotspotPeriod = 5.0f;
    float mChipHotspotAnimationSpeed = 1.0f;
    float mChipHotspotTimer = 0.0f;
    float mCellHotspotPeriod = 5.0f;
    std::string mLevelName;
    std::vector<PlacedDrawable> mFieldEffects;
    ChipAppearenceSet* mAppearanceSet = nullptr;
    float mIdleTime = 0.0f;
    HintFinder* mHintFinder = nullptr;
    float mHintPeriod = 5.0f;
    float mChipHotspotDelayCoeff = 1.0f;
    bool mChipsMoved = false;
    Point mLastClickedCell;
    bool mPointerOver = false;
    Point mPointedCell;
    GameFieldRenderer* mRenderer = nullptr;
    ParticleFXDrawable* mWaveEffects[8] = {};
    unsigned mComboSounds[9] = {};
    unsigned mTileDestroySound = 0;
    unsigned mClickMissSound = 0;
    unsigned mWrongClickSound = 0;
    bool mBegun = false;
    bool mTileSoundPlayed = false;

    // Kept from "gamefield_lua"; nothing depends on them.
    float mChipInitialMovingSpeed = 7.5f;
    float mMaxChipOffset = 0.5f;
    float mProgressbarFlaskHeight = 440.0f;
    float mComboTimerAttenuation = 1.0f;
    float mComboTimerInitialValue = 1.0f;
};
