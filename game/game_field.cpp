/*
 * Runs the match board: reads a level's grid and chips from Lua, lets chips fall and refills the
 * gaps, and turns clicks into destroyed groups. The chip pool holds the chips and the cells only
 * link to them; rebuildCellLinks derives the links anew from chip positions, and falling, refill,
 * group marking and clicks read them. update does nothing before loadLevel has built rows, and
 * then lets the cell animations, the chips' fly-in and the queued tasks finish before chips move.
 * Row 0 lies above the playable rows 1 to mHeight. endChip unlinks a chip everywhere before the
 * pool gets its slot back.
 */
#include "game_field.h"

#include "alloc_operators.h"
#include "animation.h"
#include "chip.h"
#include "chip_appearence.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "drawable.h"
#include "file_system.h"
#include "game_field_renderer.h"
#include "game_level/game_level.h"
#include "hint_finder.h"
#include "log_system.h"
#include "lua_script.h"
#include "lua_script_2.h"
#include "modes/mode.h"
#include "particle_fx_drawable.h"
#include "random.h"
#include "report_assert.h"
#include "sound_system/sound_manager.h"
#include "string_utils.h"
#include "task_manager.h"
#include "timer_manager.h"
#include "tutorial/tutorial_manager.h"

#ifdef ZK_CHEATS
#include "input_manager_sdl.h"
#endif

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Speed of the chips' fly-in and of the shuffle.
constexpr float kAppearanceSpeed = 0.85f;

// Where a content file was looked for, for the fatal texts.
std::string describeSearch(const std::string& resourceId)
{
    if (!ZK::FileSystem::hasInstance())
        return std::string();
    return "\n" + ZK::FileSystem::getInstance()->describeSearch(resourceId, "default");
}

// Pushes the field of the table at `index` as it is stored: content may set
// metatables, and the field's reading runs none of their code.
void pushRawField(lua_State* L, int index, const char* key)
{
    // `index` has to be absolute: the key pushed here would shift a relative index such as -1 by
    // one slot. The value at `index` must be a table, as a raw read of anything else is a Lua
    // error.
    lua_pushstring(L, key);
    lua_rawget(L, index);
}

// A number field of the table at `index`, truncated; `fallback` when the
// field is missing or not a number.
int intField(lua_State* L, int index, const char* key, int fallback)
{
    // The guard takes the pushed field off again on both returns, so callers can use this in the
    // middle of a table walk.
    ZK::LuaStackGuard guard(L);
    pushRawField(L, index, key);
    if (lua_type(L, -1) != LUA_TNUMBER)
        return fallback;
    return ZK::luaNumberToInt(lua_tonumber(L, -1));
}

// One entry of the level's "Chips" list, checked.
struct Placement
{
    std::string type;
    int x = 0;
    int y = 0;
    int radius = 0;
    // Filled for two kinds only: "limit" and "chains" for types beginning with "ChainBomb",
    // "limit" and "radius" for "ChipGenerator". Empty for the others.
    std::map<std::string, DataHolder> data;
};

// Reads the "Chips" entry at `entry` into `placement`. Content that names no
// chip, or lacks the numbers its chip needs, has nothing sound to make: it is
// reported and false returned.
bool readPlacement(lua_State* L, int entry, const std::string& resourceId, int entryNumber, Placement* placement)
{
    if (!lua_istable(L, entry))
        return false;
    ZK::LuaStackGuard guard(L);
    // entryNumber counts the entries in the order the table walk meets them, from 1; in a list
    // with gaps or named keys it need not be the entry's key.
    const std::string where = ZK::formatString("Level '%s', chip entry %i", resourceId.c_str(), entryNumber);
    pushRawField(L, entry, "Type");
    // The type itself is tested because lua_isstring would let a number through as well.
    if (lua_type(L, -1) != LUA_TSTRING) {
        ZK::logMessage(where + " has no Type; it is left out");
        return false;
    }
    placement->type = lua_tostring(L, -1);
    lua_pop(L, 1);
    // A missing coordinate becomes 0. Column 0 is a real column, but row 0 is not playable, so an
    // entry without PosY passes here and is then dropped by the caller's isInside test.
    placement->x = intField(L, entry, "PosX", 0);
    placement->y = intField(L, entry, "PosY", 0);
    placement->radius = intField(L, entry, "Radius", 0);
    // An empty type or "Random" is no prototype's name: the lookup is skipped and the name goes on
    // to createChipByName as it stands.
    const bool random = placement->type.empty() || placement->type == "Random";
    if (!random && !ChipManager::getInstance()->findPrototype(placement->type)) {
        ZK::logMessage(where + ": '" + placement->type + "' names no chip; it is left out");
        return false;
    }
    const char* keys[2] = {nullptr, nullptr};
    // A prefix test: whatever follows the nine letters of "ChainBomb" is accepted, and all such
    // types need the same two numbers.
    if (placement->type.compare(0, 9, "ChainBomb") == 0) {
        keys[0] = "limit";
        keys[1] = "chains";
    } else if (placement->type == "ChipGenerator") {
        keys[0] = "limit";
        keys[1] = "radius";
    }
    if (keys[0] == nullptr)
        return true;
    pushRawField(L, entry, "data");
    const int data = lua_gettop(L);
    for (const char* key : keys) {
        // A raw read needs a table, so a missing "data" is replaced by nil; the type test below
        // then reports a missing table and a missing field in the same way.
        if (lua_istable(L, data))
            pushRawField(L, data, key);
        else
            lua_pushnil(L);
        if (lua_type(L, -1) != LUA_TNUMBER) {
            ZK::logMessage(where + ": '" + placement->type + "' needs data." + keys[0] + " and data." + keys[1] +
                           "; it is left out");
            return false;
        }
        placement->data[key] = DataHolder(ZK::luaNumberToInt(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    return true;
}

// The live chips among `chips` that carry a mark.
int countLiveMarked(const std::vector<Chip*>& chips)
{
    int marked = 0;
    for (const Chip* chip : chips)
        if (!chip->mDead && chip->mMarked)
            ++marked;
    return marked;
}

} // namespace

Cell::~Cell()
{
    // The animation writes through pointers into this very cell (see buildCellAnimations), so the
    // two have to go together.
    delete mAnimation;
}

GameField::GameField(GameLevel* level) : mLevel(level)
{
    initialize();
}

void GameField::initialize()
{
    // 1.
    mChipManager = ChipManager::getInstance();
    // 2.
    mTaskManager = ZK_NEW TaskManager();
    mAppearanceSet = ZK_NEW ChipAppearenceSet(this);
    mHintFinder = ZK_NEW HintFinder(this, &mIdleTime);
    // 3.
    mFieldEffects.reserve(100);
    // 4.
    static const char* const kWaveEffects[8] = {"wave_hor_fx", "wave_hor_fx", "wave_ver_fx", "wave_ver_fx",
                                                "wave_tl_fx",  "wave_tl_fx",  "wave_tr_fx",  "wave_tr_fx"};
    // These eight are templates: spawnWaveEffect clones them, so each wave on the field is a
    // drawable with a life of its own.
    for (int i = 0; i < 8; ++i)
        mWaveEffects[i] = ZK_NEW ParticleFXDrawable(kWaveEffects[i], 20);
    // 5.
    if (ZK::SoundManager::hasInstance()) {
        ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
        // Slot i holds the sound for i + 3, so the nine slots run from combo3_sound to
        // combo11_sound.
        for (int i = 0; i < 9; ++i)
            mComboSounds[i] = sounds->retainResource(SoundDescription(ZK::formatString("combo%i_sound", i + 3), 0, 1.0f,
                                                                      false, 0));
        mClickMissSound = sounds->retainResource(SoundDescription("click_miss_sound", 0, 1.0f, false, 0));
        const SoundDescription tile("tile_destroy_sound", 0, 1.0f, false, 11);
        mTileDestroySound = sounds->retainResource(tile);
        // An id of 0 stands for no sound: loading is tried only when retaining gave none, and
        // playSound and the destructor both pass over a 0 that remains.
        if (mTileDestroySound == 0)
            mTileDestroySound = sounds->loadResource(tile);
    }
    // 6.
    loadConfig();
    // 7.
    if (ZK::SoundManager::hasInstance()) {
        ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
        const SoundDescription wrong("wrong_click_sound", 0, 1.0f, false, 0);
        mWrongClickSound = sounds->retainResource(wrong);
        if (mWrongClickSound == 0)
            mWrongClickSound = sounds->loadResource(wrong);
    }
}

// Reads the board's size and tuning from the global table "Parameters". The script and the table
// are required, but each value is optional: a member is written only when its key was read, so a
// missing key leaves what the member already held. The bounds are therefore checked at the end, on
// the members, whichever source they came from.
void GameField::loadConfig()
{
    ZK::LuaScript script;
    if (!script.load("gamefield_lua", "default"))
        ZK_FATAL("Failed to load config file\ngamefield_lua: " + script.getLoadError() + describeSearch("gamefield_lua"));
    if (!script.openTable("Parameters"))
        ZK_FATAL("\ngamefield_lua: it sets no global table 'Parameters'");
    const struct
    {
        const char* key;
        int* value;
    } ints[] = {{"gridWidth", &mWidth}, {"gridHeight", &mHeight}, {"cellSize", &mCellSize}};
    for (const auto& entry : ints) {
        int value = 0;
        if (script.getInt(entry.key, &value))
            *entry.value = value;
    }
    const struct
    {
        const char* key;
        float* value;
    } floats[] = {
        {"chipInitialMovingSpeed", &mChipInitialMovingSpeed},
        {"estimateSuspendTime", &mSuspendTime},
        {"chipAcceleration", &mChipAcceleration},
        {"maxChipOffset", &mMaxChipOffset},
        {"chipHotspotPeriod", &mChipHotspotPeriod},
        {"chipHotspotAnimationSpeed", &mChipHotspotAnimationSpeed},
        {"cellHotspotPeriod", &mCellHotspotPeriod},
        {"progressbarFlaskHeight", &mProgressbarFlaskHeight},
        {"hintPeriod", &mHintPeriod},
        {"chipHotspotDelayCoeff", &mChipHotspotDelayCoeff},
        {"comboTimerAttenuation", &mComboTimerAttenuation},
        {"comboTimerInitialValue", &mComboTimerInitialValue},
    };
    for (const auto& entry : floats) {
        float value = 0.0f;
        if (script.getFloat(entry.key, &value))
            *entry.value = value;
    }
    bool drawBehaviors = false;
    if (script.getBool("drawBehaviors", &drawBehaviors))
        mDrawBehaviors = drawBehaviors;
    script.closeTable();
    // Cells keep their column and row in a byte, and clicks divide by the
    // cell size: a grid or cell size outside those bounds would corrupt both.
    const struct
    {
        const char* key;
        int value;
        int low;
        int high;
    } bounds[] = {{"gridWidth", mWidth, 1, 255}, {"gridHeight", mHeight, 1, 255}, {"cellSize", mCellSize, 1, 1 << 20}};
    // A height of 255 still fits a byte: rows run from 0 to mHeight, so the last one is row 255. A
    // width of 255 gives columns 0 to 254.
    for (const auto& entry : bounds)
        if (entry.value < entry.low || entry.value > entry.high)
            ZK_FATAL(ZK::formatString("Bad field parameter\ngamefield_lua: %s = %i is outside %i..%i", entry.key,
                                      entry.value, entry.low, entry.high));
}

// clear comes first because it still calls the task manager, which is deleted further down. It
// leaves the field effects alone, so these are deleted here.
GameField::~GameField()
{
    // Rows, tasks and chips; the effects are the field's own.
    clear();
    for (PlacedDrawable& effect : mFieldEffects)
        delete effect.drawable;
    mFieldEffects.clear();
    delete mHintFinder;
    mHintFinder = nullptr;
    delete mTaskManager;
    mTaskManager = nullptr;
    delete mAppearanceSet;
    mAppearanceSet = nullptr;
    for (ParticleFXDrawable*& wave : mWaveEffects) {
        delete wave;
        wave = nullptr;
    }
    // Every sound the field took a reference on gives it back, not only the
    // last one: a field is made for every level, and the counts would climb.
    if (ZK::SoundManager::hasInstance()) {
        ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
        for (unsigned id : mComboSounds)
            if (id != 0)
                sounds->releaseResource(id);
        for (unsigned id : {mClickMissSound, mTileDestroySound, mWrongClickSound})
            if (id != 0)
                sounds->releaseResource(id);
    }
}

void GameField::deleteRows()
{
    // delete[] runs each cell's destructor, which frees its animation. The linked chips belong to
    // the pool and are not freed here.
    for (Cell* row : mRows)
        delete[] row;
    mRows.clear();
}

// Empties the board but not the effects: loadLevel and the destructor delete those themselves.
void GameField::clear()
{
    // 1.
    deleteRows();
    // 2.
    mTaskManager->clear();
    // 3.
    mChipManager->getAvailablePrototypes().clear();
    // These are pointers into the pool, so they are dropped before the chips go.
    mSelected.clear();
    mChipManager->deleteChips();
    // Names a level left unused would otherwise become the next level's
    // first chips and add to its falling-target goal.
    mChipManager->clearChipQueue();
}

Mode* GameField::getMode() const
{
    // A field may have no level, and then it has no mode; callers here test the result before
    // using it.
    return mLevel != nullptr ? mLevel->getMode() : nullptr;
}

std::vector<Chip*>& GameField::getChips()
{
    return mChipManager->getChips();
}

// Replaces the board with the named level and starts its fly-in. The result tells whether the
// level had a grid. A script that fails to load is logged and the remaining steps still run: the
// old level is gone, the rows stay empty, and update then returns at once.
bool GameField::loadLevel(const std::string& resourceId)
{
    // 1.
    clear();
    // The renderer is optional. Without one the field still loads and plays, only with no
    // distortions or tile breaks, and cellToScreen adds no origin.
    if (mRenderer != nullptr)
        mRenderer->clearDrawQueue();
    for (PlacedDrawable& effect : mFieldEffects)
        delete effect.drawable;
    mFieldEffects.clear();
    // 2.
    ZK::LuaState state;
    std::string error;
    if (!ZK::loadLuaChunk(state.getState(), resourceId, "default", false, &error))
        ZK::logMessage("Level '" + resourceId + "' did not load: " + error);
    // Whatever the chunk left on the stack is thrown away, so the readers below start from an
    // empty one.
    lua_settop(state.getState(), 0);
    // 3.
    if (Mode* mode = getMode())
        mode->loadLevel(state);
    // 4.
    const bool gridBuilt = readFieldTable(state, resourceId);
    // 5.
    mLevelName = resourceId;
    // 6. Each thread's generator starts from the same seed: unseeded, every
    // level loaded on a fresh loading job would pick the same appearance.
    seedRandom();
    // The set may still hold the last level's fly-ins or a shuffle from mixChips. It is emptied
    // first, so that pickRandom chooses between these two alone.
    mAppearanceSet->clear();
    mAppearanceSet->add(ZK_NEW ChipAppearenceCross(kAppearanceSpeed));
    mAppearanceSet->add(ZK_NEW ChipAppearenceLine(kAppearanceSpeed));
    mAppearanceSet->pickRandom();
    mAppearanceSet->applyCurrent();
    // 7.
    mChipHotspotTimer = mChipHotspotPeriod;
    mIdleTime = 0.0f;
    // 8.
    buildCellAnimations();
    mAppearanceSet->update(0.0f);
    // 9.
    mHintFinder->reset();
    if (mRenderer != nullptr)
        mRenderer->reset();
    // 10.
    mActive = true;
    mRefillEnabled = true;
    mFallingEnabled = true;
    // update turns this on when the fly-in has ended and then calls the mode's beginLevel. A later
    // shuffle leaves it on, so beginLevel comes once for each load.
    mBegun = false;
    // 11. (The state closes when it goes.)
    return gridBuilt;
}

// Reads "Grid", "AvailableChips" and "Chips" in that order: the placements come last because their
// cells must exist before a chip can be linked. The result speaks of the grid alone; a level
// without one still gets its list of available chips, while its placements fail to find a cell.
bool GameField::readFieldTable(ZK::LuaState& state, const std::string& resourceId)
{
    lua_State* L = state.getState();
    ZK::LuaStackGuard guard(L);
    const ZK::LuaValue field = state.getGlobal("GameField");
    const int fieldIndex = field.getIndex();
    bool gridBuilt = false;

    // "Grid"
    {
        ZK::LuaStackGuard gridGuard(L);
        if (field.isTable())
            pushRawField(L, fieldIndex, "Grid");
        // isTable is asked again because nothing was pushed for a field that is no table, and the
        // top of the stack would then be some other value.
        if (field.isTable() && lua_istable(L, -1)) {
            const int gridIndex = lua_gettop(L);
            // One row more than the height: a gridHeight of 8 makes rows 0 to 8, of which 1 to 8
            // are playable.
            for (int y = 0; y <= mHeight; ++y) {
                // Each row is an array of its own and mRows keeps only its address. Growing mRows
                // therefore moves no cell, which matters because the animations hold pointers into
                // the cells.
                Cell* row = ZK_NEW Cell[static_cast<std::size_t>(mWidth)];
                for (int x = 0; x < mWidth; ++x) {
                    row[x].mX = static_cast<uint8_t>(x);
                    row[x].mY = static_cast<uint8_t>(y);
                }
                mRows.push_back(row);
            }
            gridBuilt = true;
            pushRawField(L, gridIndex, "Cells");
            if (lua_istable(L, -1)) {
                const int cellsIndex = lua_gettop(L);
                lua_pushnil(L);
                // lua_next needs the last key on top of the stack. The guard in intField restores
                // the stack, and the lua_pop at the end takes the value only.
                while (lua_next(L, cellsIndex) != 0) {
                    if (lua_istable(L, -1)) {
                        const int entry = lua_gettop(L);
                        const int x = intField(L, entry, "PosX", 0);
                        const int y = intField(L, entry, "PosY", 0);
                        // A listed cell without a number gets 1, a plain cell. With 0 or less it
                        // is a hole that chips fall past, and from 2 up it carries layers that
                        // reduceCell wears down to 1.
                        const int solidity = intField(L, entry, "Solidity", 1);
                        if (isInside(x, y))
                            getCell(x, y)->mSolidity = solidity;
                    }
                    lua_pop(L, 1);
                }
            }
            rebuildCellLinks();
        }
    }
    if (!gridBuilt)
        ZK::logMessage("Level '" + resourceId + "' has no table GameField.Grid; the field stays empty");

    // "AvailableChips"
    {
        ZK::LuaStackGuard chipsGuard(L);
        if (field.isTable()) {
            pushRawField(L, fieldIndex, "AvailableChips");
            if (lua_istable(L, -1)) {
                const int listIndex = lua_gettop(L);
                float total = 0.0f;
                std::map<std::string, ChipPrototype*>& available = mChipManager->getAvailablePrototypes();
                lua_pushnil(L);
                while (lua_next(L, listIndex) != 0) {
                    if (lua_type(L, -1) == LUA_TSTRING) {
                        const std::string name = lua_tostring(L, -1);
                        // A name no prototype has would add the rate of nothing.
                        if (ChipPrototype* prototype = mChipManager->findPrototype(name)) {
                            available[name] = prototype;
                            total += prototype->mDropRate;
                        } else {
                            ZK::logMessage("Level '" + resourceId + "' offers the unknown chip '" + name +
                                           "'; it is left out");
                        }
                    }
                    lua_pop(L, 1);
                }
                mChipManager->setTotalDropRate(total);
            }
        }
        mChipManager->buildSimpleList();
    }

    // "Chips"
    if (field.isTable()) {
        ZK::LuaStackGuard placementsGuard(L);
        pushRawField(L, fieldIndex, "Chips");
        if (lua_istable(L, -1)) {
            const int listIndex = lua_gettop(L);
            std::vector<Placement> placements;
            int entryNumber = 0;
            lua_pushnil(L);
            while (lua_next(L, listIndex) != 0) {
                ++entryNumber;
                Placement placement;
                if (readPlacement(L, lua_gettop(L), resourceId, entryNumber, &placement) &&
                    isInside(placement.x, placement.y))
                    placements.push_back(std::move(placement));
                lua_pop(L, 1);
            }
            seedRandom();
            std::size_t remaining = placements.size();
            while (remaining > 0) {
                // Chips are made in random order: one of the remaining entries is drawn and the
                // last of them fills its place. With 5 left and a draw of 12, i is 2; entry 4
                // moves to slot 2 and 4 remain. Every placement is used once, and of two on one
                // cell the one drawn later is linked.
                const std::size_t i = static_cast<std::size_t>(ZK::rand()) % remaining;
                Placement& placement = placements[i];
                Chip* chip = mChipManager->createChipByName(placement.type, placement.x, placement.y, placement.radius,
                                                            placement.data);
                Cell* cell = getCell(placement.x, placement.y);
                if (chip != nullptr && cell != nullptr) {
                    // The later placement is linked; the earlier chip stays in the pool.
                    if (cell->mChip != nullptr)
                        ZK::logMessage(ZK::formatString("Level '%s' places two chips on cell (%i, %i); the later one "
                                                        "is linked",
                                                        resourceId.c_str(), placement.x, placement.y));
                    cell->mChip = chip;
                }
                if (i != remaining - 1)
                    placements[i] = std::move(placements[remaining - 1]);
                --remaining;
            }
        }
    }
    return gridBuilt;
}

// Gives each playable cell its own fly-in, which ends at the cell's place in pixels from the
// field's corner. Row 0 gets none. The animation is handed the addresses of the cell's position,
// angle and colour and drives them directly.
void GameField::buildCellAnimations()
{
    const float span = static_cast<float>(mWidth + mHeight);
    const ZK::Color white(255, 255, 255, 255);
    // Without rows getCell gives null, and the body would dereference it.
    for (int y = 1; y <= mHeight && !mRows.empty(); ++y) {
        for (int x = 0; x < mWidth; ++x) {
            Cell* cell = getCell(x, y);
            delete cell->mAnimation;
            const ZK::Vector2 position(static_cast<float>(x * mCellSize), static_cast<float>(y * mCellSize));
            cell->mPosition = position;
            ZK::Animation* animation = ZK_NEW ZK::Animation();
            animation->setLoop(false);
            animation->setSmooth(true);
            animation->addParameter("pos", &cell->mPosition, true);
            animation->addParameter("angle", &cell->mAngle, true);
            animation->addParameter("color", &cell->mColor, true);
            // The first two poses are the same, so the first duration is a pure wait. On an 8 by 8
            // grid span is 16: cell (7, 8) waits 1 - 15/16 = 0.0625 and cell (0, 1) waits 1 - 1/16
            // = 0.9375. Then come two moves of 0.25 each, so the board fills from the bottom right
            // corner to the top left.
            const struct
            {
                float duration;
                ZK::Vector2 offset;
                float angle;
            } frames[] = {
                {1.0f - static_cast<float>(x + y) / span, {-256.0f, -128.0f}, 180.0f},
                {0.25f, {-256.0f, -128.0f}, 180.0f},
                {0.25f, {0.0f, -128.0f}, 90.0f},
                {0.0f, {0.0f, 0.0f}, 0.0f},
            };
            for (int frame = 0; frame < 4; ++frame) {
                animation->insertFrame(frames[frame].duration, -1);
                animation->getKeyValue<ZK::Vector2>("pos", frame) = position + frames[frame].offset;
                animation->getKeyValue<float>("angle", frame) = frames[frame].angle;
                animation->getKeyValue<ZK::Color>("color", frame) = white;
            }
            animation->play();
            cell->mAnimation = animation;
        }
    }
}

// Accepts row 0 as well, unlike isInside and getPlayableCell. Null outside the grid, and for every
// cell while the field has no rows.
Cell* GameField::getCell(int x, int y)
{
    if (x < 0 || x >= mWidth || y < 0 || y > mHeight || static_cast<std::size_t>(y) >= mRows.size())
        return nullptr;
    return &mRows[static_cast<std::size_t>(y)][x];
}

// The cast cuts towards zero, so -0.5 lands in column 0. Where a point left of the grid must not
// count as column 0, getCellUnder is the one to use.
Cell* GameField::getCell(float x, float y)
{
    // Beyond the int range no cell lies (and the conversion would be undefined).
    if (!(std::fabs(x) < 2.0e9f) || !(std::fabs(y) < 2.0e9f))
        return nullptr;
    return getCell(static_cast<int>(x), static_cast<int>(y));
}

bool GameField::isInside(int x, int y) const
{
    return x >= 0 && x < mWidth && y >= 1 && y <= mHeight;
}

int GameField::getSolidity(int x, int y)
{
    // Row 0 counts as a hole whatever its cell holds, and so does any place outside the grid.
    if (y == 0)
        return 0;
    const Cell* cell = getCell(x, y);
    return cell != nullptr ? cell->mSolidity : 0;
}

bool GameField::hasEmptyOrFallingCells()
{
    for (int y = 1; y <= mHeight && !mRows.empty(); ++y) {
        for (int x = 0; x < mWidth; ++x) {
            const Cell* cell = getCell(x, y);
            // A hole needs no chip, so only cells with some solidity count. A linked chip still on
            // its way counts as falling.
            if (cell->mSolidity > 0 && (cell->mChip == nullptr || cell->mChip->mMoving != 0))
                return true;
        }
    }
    return false;
}

bool GameField::isAppearanceFinished() const
{
    return mAppearanceSet->isFinished();
}

// Takes cell units, in which a chip resting in column 2, row 3 stands at (2.5, 3.5). With a cell
// size of 64 that gives (160, 224), plus the renderer's origin.
ZK::Vector2 GameField::cellToScreen(const ZK::Vector2& cellPosition) const
{
    const ZK::Vector2 pixels = cellPosition * static_cast<float>(mCellSize);
    return mRenderer != nullptr ? pixels + mRenderer->getOrigin() : pixels;
}

// Takes off the origin only: the result is still in pixels, and screenToCell does the division.
ZK::Vector2 GameField::screenToLocal(const ZK::Vector2& screenPosition) const
{
    return mRenderer != nullptr ? screenPosition - mRenderer->getOrigin() : screenPosition;
}

ParticleFXDrawable* GameField::getWaveEffect(int index) const
{
    return index >= 0 && index < 8 ? mWaveEffects[index] : nullptr;
}

// Update, falling and refill

void GameField::update(float dt)
{
    // 1.
    if (mRows.empty() || !mActive)
        return;
    // 2.
    mTileSoundPlayed = false;
    // 3.
    mHintFinder->update(dt);
    // 4.
    mChipsMoved = false;
    // 5.
    if (!isSuspended())
        mIdleTime += dt;
    // 6.
    mChipHotspotTimer += dt;
    // loadLevel starts the timer at the full period, so the first step with any time in it wraps
    // it to 0.
    if (mChipHotspotTimer > mChipHotspotPeriod)
        mChipHotspotTimer = 0.0f;
    // 7.
    for (int y = mHeight; y >= 1; --y) {
        for (int x = 0; x < mWidth; ++x) {
            Cell* cell = getCell(x, y);
            if (cell->mAnimation != nullptr && !cell->mAnimation->isFinished())
                cell->mAnimation->update(dt);
        }
    }
    // 8. The cell (0, 1) is the last to land.
    const Cell* last = getCell(0, 1);
    // In buildCellAnimations the wait shrinks as x + y grows, and (0, 1) has the smallest sum of
    // the playable cells. Testing this one cell therefore covers them all, and nothing below runs
    // until the floor is in place.
    if (last->mAnimation != nullptr && !last->mAnimation->isFinished())
        return;
    // 9. A chip that ended while it flies in, however it ended, is flown
    // no more: its slot is the pool's.
    for (Chip* chip : mChipManager->getChips())
        if (chip->mDead)
            mAppearanceSet->dropFlight(&chip->mPosition);
    mAppearanceSet->update(dt);
    // mixChips uses the same set, so a shuffle stops effects, tasks, falling and refill here just
    // as the first fly-in does.
    if (!isAppearanceFinished())
        return;
    // 10.
    if (!mBegun) {
        mBegun = true;
        if (Mode* mode = getMode())
            mode->beginLevel();
    }
    // 11.
    for (std::size_t i = 0; i < mFieldEffects.size();) {
        Drawable* drawable = mFieldEffects[i].drawable;
        if (!drawable->isAlive()) {
            delete drawable;
            // The next effect slides into slot i, so i is not advanced after an erase.
            mFieldEffects.erase(mFieldEffects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        drawable->setVisible(true);
        drawable->update(dt);
        ++i;
    }
    // 12.
    if (mTaskManager->update(dt)) {
        // 13.1
        updateWobble(dt);
        // 13.2
        mSuspendTime = std::max(0.0f, mSuspendTime - dt);
        // 13.3
        if (mSuspendTime == 0.0f) {
            // 13.3.1
            bool measured = false;
            // These selections still use the links left by the update before. They also overwrite
            // the marks, which is why the links are rebuilt and the clicked group is marked again
            // afterwards.
            for (int y = mHeight; y >= 1; --y) {
                for (int x = 0; x < mWidth; ++x) {
                    Cell* cell = getCell(x, y);
                    Chip* chip = cell->mChip;
                    if (chip == nullptr)
                        continue;
                    if (!chip->mBehaviors.hasInGroupDrawables())
                        chip->mInGroup = false;
                    else if (!chip->mBehaviors.canIterateWithGroup())
                        chip->mInGroup = false;
                    else {
                        // Each chip's group is measured from that chip: a
                        // moving chip finds its neighbours from where it is,
                        // so two chips of one group may not see the same one.
                        chip->mInGroup = (measured ? markNextGroup(cell) : markGroup(cell, false)) >= 3;
                        // The first selection cleared the marks of the whole pool. From here on it
                        // is enough to clear what the last selection set, which saves a walk over
                        // the pool for every chip.
                        measured = true;
                    }
                }
            }
            // 13.3.2
            rebuildCellLinks();
            // 13.3.3
            markClickedGroup(false);
            // 13.3.4
            if (!mTaskManager->hasBlockingWaits()) {
                if (mFallingEnabled) {
                    for (int y = mHeight; y >= 0; --y) {
                        for (int x = 0; x < mWidth; ++x) {
                            Chip* chip = getCell(x, y)->mChip;
                            if (chip != nullptr)
                                startFall(chip, dt);
                        }
                    }
                }
                // An idle action may make chips: the walk keeps to the chips
                // the pool held when it began, by index, as the pool may grow
                // (and move) meanwhile.
                std::vector<Chip*>& chips = getChips();
                const std::size_t count = chips.size();
                for (std::size_t i = 0; i < count; ++i)
                    if (!chips[i]->mDead)
                        chips[i]->mBehaviors.runIdleActions(this, chips[i], dt);
                if (mRefillEnabled)
                    refill();
            }
        }
        // 13.4
        for (int y = mHeight; y >= 0; --y) {
            // Lifts the guard that lets a chip be hit once in an update. This happens only when
            // the tasks let the field go on; until then a chip that was hit stays protected.
            for (int x = 0; x < mWidth; ++x) {
                Chip* chip = getCell(x, y)->mChip;
                if (chip != nullptr)
                    chip->mHitThisUpdate = false;
            }
        }
    }
    // 15.
    for (int y = mHeight; y >= 0; --y) {
        // Stands outside the task test, so linked chips' behaviours keep running while tasks hold
        // the board. The early returns above do skip it.
        for (int x = 0; x < mWidth; ++x) {
            Chip* chip = getCell(x, y)->mChip;
            if (chip != nullptr)
                chip->mBehaviors.update(chip, dt);
        }
    }
}

// Swings each wobbling chip through two full waves that fade out. With amplitude 0.3, an eighth of
// the way in the sine is 1 and the fade 0.875, so the offset is 0.2625; halfway it passes through
// 0. At the end the fade is 0, so the chip stops exactly in its place before the zero time makes
// later updates skip it.
void GameField::updateWobble(float dt)
{
    for (Chip* chip : getChips()) {
        if (chip->mDead || chip->mWobbleTime == 0.0f)
            continue;
        chip->mWobbleTime = std::max(0.0f, chip->mWobbleTime - dt);
        const float p = chip->mWobbleDuration > 0.0f ? 1.0f - chip->mWobbleTime / chip->mWobbleDuration : 1.0f;
        chip->mWobbleOffset = chip->mWobbleAmplitude * (std::sin(4.0f * ZK::PI * p) * (1.0f - p));
    }
}

// Drops every link and sets them again from the live chips. It also clears the chips' marks, so
// whoever needs a marked group has to mark it after this call.
void GameField::rebuildCellLinks()
{
    // 1.
    for (Cell* row : mRows)
        for (int x = 0; x < mWidth; ++x)
            row[x].mChip = nullptr;
    // 2. By index: the pool is walked as it is (destroying a chip with
    // nothing left makes no chips, but the walk does not rely on that).
    std::vector<Chip*>& chips = getChips();
    for (std::size_t i = 0; i < chips.size(); ++i) {
        // Ending a stripped chip here breaks no tile and reports nothing, because its ChipInfo
        // lists no types; hitNeighbour has already told the mode. If the chip still carries the
        // flag of its last hit, destroyChip refuses it and it goes in a later update.
        Chip* chip = chips[i];
        // 2.1 A chip stripped of its last layer (a wall a neighbour hit) goes now.
        if (!chip->mDead && chip->mBehaviors.getCount() == 0)
            destroyChip(chip, false, false);
        // While mSuspendTime runs, no chip is linked and every cell reads as empty. update calls
        // this only once the time is 0.
        if (chip->mDead || mSuspendTime != 0.0f)
            continue;
        chip->mMarked = false;
        ZK::Vector2 at = chip->mPosition;
        // A chip in flight holds the cell it is bound for. At row position 3.2 with its target at
        // 5.5 it is 2.3 away and is linked to row 5; at 5.1 it is within 0.5, and its own position
        // already lies in row 5. So the cell it left is free for the chip above, and no second
        // chip picks its target.
        if (chip->mMoving != 0 && chip->mPosition.distance(chip->mTarget) > 0.5f)
            at = chip->mTarget;
        if (Cell* cell = getCell(at.x, at.y))
            cell->mChip = chip;
    }
}

// Clears all marks, lets the chip's own selector mark its group and returns how many live chips
// were marked. A null cell, an empty one or a chip without a selector gives 0, with all marks
// cleared. mGroupSize is left at 0; markClickedGroup is the one that stores the result.
int GameField::markGroup(Cell* cell, bool forClick)
{
    // 1.
    mSelected.clear();
    if (mRows.empty())
        return 0;
    // 2.
    std::vector<Chip*>& chips = getChips();
    for (Chip* chip : chips)
        if (!chip->mDead)
            chip->mMarked = false;
    mGroupSize = 0;
    // 3.
    if (cell != nullptr && cell->mChip != nullptr && cell->mChip->mSelector != nullptr)
        cell->mChip->mSelector->select(this, cell->mChip, forClick);
    // 4.
    return countLiveMarked(chips);
}

void GameField::markChip(Chip* chip)
{
    // The flag and the list have to be set together: markNextGroup clears only the chips on the
    // list, so a chip flagged without being listed would be counted into no group but stay marked.
    chip->mMarked = true;
    mSelected.push_back(chip);
}

// A cheaper markGroup for a run of selections. It relies on a markGroup call earlier in the run
// having cleared the pool, and `cell` must not be null.
int GameField::markNextGroup(Cell* cell)
{
    // Only selectors set marks, so clearing the last selection's leaves no
    // chip marked, as markGroup's clearing of the whole pool would.
    for (Chip* chip : mSelected)
        chip->mMarked = false;
    mSelected.clear();
    mGroupSize = 0;
    if (cell->mChip != nullptr && cell->mChip->mSelector != nullptr)
        cell->mChip->mSelector->select(this, cell->mChip, false);
    // A selector marks a chip once: it passes over marked ones.
    return countLiveMarked(mSelected);
}

// Leaves the marks and mGroupSize on the group of the cell clicked last. isGroupLit reads these
// marks, so this has to be the last selection made in an update.
void GameField::markClickedGroup(bool forClick)
{
    mGroupSize = markGroup(getCell(mLastClickedCell.x, mLastClickedCell.y), forClick);
}

void GameField::setPointer(bool over, const Point& cell)
{
    mPointerOver = over;
    mPointedCell = cell;
}

bool GameField::isGroupLit()
{
    if (!mPointerOver)
        return false;
    const Cell* cell = getPlayableCell(mPointedCell.x, mPointedCell.y);
    return cell != nullptr && cell->mChip != nullptr && cell->mChip->mMarked && !cell->mChip->mDead;
}

// Starts a resting chip towards the lowest place it can reach, then moves it. A chip that refill
// made arrives here already moving and is only stepped. The target is the middle of the cell,
// hence the 0.5.
void GameField::startFall(Chip* chip, float dt)
{
    // 1.
    chip->mHitThisUpdate = false;
    // 2.
    if (chip->mMoving == 0 && chip->mBehaviors.canFall()) {
        const Point at = chip->mPosition.toInt();
        if (Cell* target = findFallTarget(chip, at.x, at.y)) {
            chip->mTarget.set(static_cast<float>(target->mX) + 0.5f, static_cast<float>(target->mY) + 0.5f);
            chip->mMoving = 1;
            target->mReserved = true;
            chip->mSpeed = kFallStartSpeed;
        }
    }
    // 3.
    if (chip->mMoving != 0) {
        mChipsMoved = true;
        stepFall(chip, dt);
    }
}

// Finds the lowest cell below (x, y) that the chip can reach, or null when it has to stay. Holes
// and chips that cannot fall are passed over; a chip that can fall ends the search. From row 2,
// with row 3 empty, row 4 a hole, row 5 empty and a chip that can fall in row 6, the answer is row
// 5.
Cell* GameField::findFallTarget(Chip* chip, int x, int y)
{
    // The walk goes down one column; it loops where the recursion of the
    // rule would, so a tall column cannot exhaust the stack.
    ++y;
    if (!isInside(x, y))
        return nullptr;
    for (Cell* cell = getCell(x, y); cell != nullptr; cell = getCell(x, ++y)) {
        if (cell->mSolidity <= 0)
            continue;
        if (cell->mChip != nullptr) {
            if (!cell->mChip->mBehaviors.canFall())
                continue;
            return nullptr;
        }
        // An empty cell: the chip goes as far below it as it can, or stays here.
        Cell* below = findFallTarget(chip, x, y);
        return below != nullptr ? below : cell;
    }
    return nullptr;
}

// Moves the chip one step towards its target, in cell units, and settles it on arrival. Landing
// does not have to end the fall: if a place further down is open, the chip goes on at once with
// the speed it has gained.
void GameField::stepFall(Chip* chip, float dt)
{
    // 1.
    ZK::Vector2 dir = chip->mTarget - chip->mPosition;
    // For a chip already on its target this direction has no meaning, but the distance is then 0
    // and the branch that snaps to the target is taken instead.
    dir.normalize();
    // 2.
    chip->mSpeed += mChipAcceleration * dt;
    // 3.
    const float dist = chip->mPosition.distance(chip->mTarget);
    const float step = dt * chip->mSpeed;
    // 4.
    if (dist <= step)
        chip->mPosition = chip->mTarget;
    else
        chip->mPosition += dir * step;
    // 5.
    if (chip->mPosition.distance(chip->mTarget) < 0.00001f) {
        const Point at = chip->mPosition.toInt();
        if (Cell* cell = getCell(at.x, at.y)) {
            cell->mReserved = false;
            // Linked at once rather than at the next rebuild, so a search later in this update
            // finds the cell taken.
            cell->mChip = chip;
        }
        chip->mMoving = 0;
        Cell* next = findFallTarget(chip, at.x, at.y);
        if (next != nullptr && chip->mBehaviors.canFall()) {
            chip->mTarget.set(static_cast<float>(next->mX) + 0.5f, static_cast<float>(next->mY) + 0.5f);
            chip->mMoving = 1;
            next->mReserved = true;
        } else {
            // Only a chip that comes to rest loses its speed, so that its next fall starts slowly
            // again.
            chip->mSpeed = kFallStartSpeed;
        }
    }
}

void GameField::seedRandom() const
{
    const bool onLoadingJob = mLevel != nullptr && mLevel->isLoading();
    ZK::srand(static_cast<unsigned>(onLoadingJob ? mLevel->getLoadTicks() : ZK::getClockTicks()));
}

// Makes at most one new chip for each column in a call. Each column is scanned from its topmost
// solid cell for the first gap that no chip above can fill. The new chip starts in the middle of
// the place above that topmost cell: if rows 1 and 2 are holes and row 3 is empty, it is made at
// 2.5 and flies to 3.5.
void GameField::refill()
{
    // 1.
    seedRandom();
    // 2.
    struct Candidate
    {
        Cell* cell;
        int top;
    };
    std::vector<Candidate> candidates;
    for (int x = 0; x < mWidth; ++x) {
        int top = 1;
        while (top <= mHeight && getCell(x, top)->mSolidity <= 0)
            ++top;
        // A column made of holes alone gets no chips.
        if (top > mHeight)
            continue;
        for (int y = top; y <= mHeight; ++y) {
            Cell* cell = getCell(x, y);
            if (cell->mSolidity <= 0)
                continue;
            const Chip* chip = cell->mChip;
            if (chip == nullptr) {
                candidates.push_back({cell, top});
                break;
            }
            if (!chip->mBehaviors.canFall())
                continue;
            // A falling level goal at rest lets the scan look below it.
            if (chip->hasBehavior(8) && chip->mMoving == 0)
                continue;
            // A chip that can fall will close the gaps below it by itself, so the column needs
            // nothing yet.
            break;
        }
    }
    // 3.
    std::size_t remaining = candidates.size();
    while (remaining > 0) {
        // Columns are served in random order, drawn like the placements in readFieldTable, so new
        // chips are not always handed out from left to right.
        const std::size_t i = static_cast<std::size_t>(ZK::rand()) % remaining;
        const Candidate candidate = candidates[i];
        const float x = static_cast<float>(candidate.cell->mX);
        Chip* chip = mChipManager->createChip(x + 0.5f, static_cast<float>(candidate.top) - 0.5f);
        // Without a chip to make (no prototype to choose) the cell stays empty.
        if (chip != nullptr) {
            // The target is linked now, though the chip is still above it: until the next rebuild
            // this link is what shows the cell as taken.
            candidate.cell->mChip = chip;
            candidate.cell->mReserved = true;
            chip->mMoving = 1;
            chip->mTarget.set(x + 0.5f, static_cast<float>(candidate.cell->mY) + 0.5f);
        }
        candidates[i] = candidates[remaining - 1];
        --remaining;
    }
}

// Clicks and destruction

namespace {

// The whole cell index of a coordinate in cell units, rounded down; false
// beyond the int range (and for NaN), where no cell lies.
bool cellIndex(float value, int* index)
{
    if (!(std::fabs(value) < 2.0e9f))
        return false;
    *index = static_cast<int>(std::floor(value));
    return true;
}

// The chip has exactly one behaviour, a bomb or a wave (types 10 to 19).
bool isLoneBomb(const Chip* chip)
{
    if (chip->mBehaviors.getCount() != 1)
        return false;
    const int type = chip->mBehaviors.getObjects().front()->getType();
    return type >= 10 && type <= 19;
}

#ifdef ZK_CHEATS
// The right mouse button was released in this frame; false without a mouse.
bool isRightButtonReleased()
{
    if (!ZK::InputManager::hasInstance() || ZK::InputManager::getInstance()->getMouseDevice() == nullptr)
        return false;
    return ZK::InputManager::getInstance()->getMouseInput().isRightButtonReleased();
}
#endif

} // namespace

// Rounds down, so a position of -0.2 gives column -1 and null, where getCell would cut it to
// column 0. Row 0 is still a valid answer.
Cell* GameField::getCellUnder(const ZK::Vector2& position)
{
    int x = 0;
    int y = 0;
    if (!cellIndex(position.x, &x) || !cellIndex(position.y, &y))
        return nullptr;
    return getCell(x, y);
}

// With an origin of (100, 50) and a cell size of 64, the screen point (300, 200) is (200, 150) in
// the field and names cell (3, 2). The result may lie outside the grid, so callers have to check
// it.
Point GameField::screenToCell(const ZK::Vector2& screenPosition) const
{
    const ZK::Vector2 local = screenToLocal(screenPosition) / static_cast<float>(mCellSize);
    int x = -1;
    int y = -1;
    // A point no grid reaches (or NaN) names no cell.
    if (!cellIndex(local.x, &x) || !cellIndex(local.y, &y))
        return Point(-1, -1);
    return Point(x, y);
}

Cell* GameField::getPlayableCell(int x, int y)
{
    // A field without rows (no level, or one without a grid) has no cells.
    return isInside(x, y) ? getCell(x, y) : nullptr;
}

void GameField::playSound(unsigned id)
{
    // An id of 0 is a sound that could not be had, and it stays silent.
    if (id != 0 && ZK::SoundManager::hasInstance())
        ZK::SoundManager::getInstance()->createAndPlay(id);
}

void GameField::onClickAt(const ZK::Vector2& point, bool /*left*/)
{
    // NaN fails both tests too.
    if (!(point.x >= 0.0f) || !(point.y >= 0.0f))
        return;
    const float column = point.x / static_cast<float>(mCellSize);
    const float row = point.y / static_cast<float>(mCellSize);
    // Far beyond the grid the cast would be undefined; no cell lies there.
    if (!(column < 2.0e9f) || !(row < 2.0e9f))
        return;
    // Both values are at least 0 here, so the cast rounds down: pixel 130 with a cell size of 64
    // is column 2.
    onClick(Point(static_cast<int>(column), static_cast<int>(row)));
}

// Plays one click on a cell. Clicks are dropped during a fly-in or shuffle and while any task is
// queued; the DelayTask added after a successful click therefore also keeps the next click out
// until it is done.
void GameField::onClick(const Point& clicked)
{
    // 1.
    if (!isAppearanceFinished() || mTaskManager->hasTasks())
        return;
    // 2.
    mLastClickedCell = clicked;
    // mLastClickedCell was set before this test on purpose of order: a click off the grid replaces
    // the old cell too, so the next update finds no cell there and marks no group.
    Cell* cell = getCell(clicked.x, clicked.y);
    if (cell == nullptr)
        return;
    // 3.
    if (!TutorialManager::getInstance()->isClickAllowed(clicked.x, clicked.y))
        return;
    // 4. The click's tile breaks get their sound even when the update before
    // broke a tile.
    mIdleTime = 0.0f;
    mTileSoundPlayed = false;
    markClickedGroup(true);
    Mode* mode = getMode();
#ifdef ZK_CHEATS
    // 5.
    if (isRightButtonReleased()) {
        if (cell->mChip != nullptr)
            destroyChip(cell->mChip, true, false);
        return;
    }
#endif
    // Stays empty when the click hits no group, and the mode is still told through onMoveMade.
    std::vector<ChipInfo> destroyed;
    if (mGroupSize <= 0) {
        // 6.
        if (cell->mChip != nullptr && cell->mChip->mBehaviors.canIterateWithGroup())
            startWobble(clicked.x, clicked.y, ZK::Vector2(0.3f, 0.1f), 0.23f);
        playSound(mWrongClickSound);
    } else {
        // 7.1 A dead chip still linked (one a helper popped) has nothing to
        // give; the group is the live chips marked, as its size counts them.
        std::vector<Chip*> group;
        // The group is gathered before anything is destroyed, because destroyChip clears marks and
        // hits neighbours, which would change the group during the walk.
        for (Chip* chip : getChips())
            if (!chip->mDead && chip->mMarked)
                group.push_back(chip);
        // 7.2
        if (mode != nullptr && mode->onGroupClicked(clicked, group))
            return;
        // 7.3
        for (Chip* chip : group) {
            // Copied first: destroyChip strips the chip's behaviours and may give its slot back to
            // the pool.
            destroyed.push_back(ChipInfo(chip));
            destroyChip(chip, true, false);
        }
        // 7.4
        mTaskManager->add(ZK_NEW DelayTask(0.5f));
    }
    // 8.
    if (mode != nullptr)
        mode->onMoveMade(destroyed, clicked);
}

// Hits a chip once; it ends only if no behaviour is left afterwards, otherwise it stays with the
// rest. The effects and the ChipInfo are taken before detonate because both read the behaviours it
// removes. A null or dead chip, or one already hit in this update, is left alone, so two blows in
// one update do not both count.
void GameField::destroyChip(Chip* chip, bool hitNeighbours, bool forced)
{
    // 1.
    if (chip == nullptr || chip->mDead || chip->mHitThisUpdate)
        return;
    // 2.
    spawnDestroyEffects(chip);
    // 3.
    if (isLoneBomb(chip) && mRenderer != nullptr)
        mRenderer->addDistortion(chip->mPosition * static_cast<float>(mCellSize), ZK::Vector2(0.1f, 0.1f), 0.5f, 0);
    // 4.
    const ChipInfo info(chip);
    // 5.
    const BehaviorInfo detonated = chip->mBehaviors.detonate(this, chip, forced);
    // 6.
    mHintFinder->reset();
    // 7.
    Mode* mode = getMode();
    if (mode != nullptr)
        mode->addChipScore(detonated, chip);
    // 8.
    chip->mHitThisUpdate = true;
    // 9.
    if (hitNeighbours)
        this->hitNeighbours(chip);
    // 10.
    if (chip->mBehaviors.getCount() > 0 || chip->mDead)
        return;
    // 11.1
    chip->mDead = true;
    // markGroup passes over dead chips when it clears marks, so this one has to be cleared by
    // hand. The dead flag itself is set only after hitNeighbours, since hitNeighbour refuses a
    // dead hitter.
    chip->mMarked = false;
    // 11.2 Rounded down, as the neighbours are found.
    Cell* cell = getCellUnder(chip->mMoving != 0 ? chip->mTarget : chip->mPosition);
    // 11.3
    if (!info.mTypes.empty() && !info.hasAnyBehavior(4, 7) && cell != nullptr)
        reduceCell(cell);
    // 11.4 Every cell lets it go, not only the one it lies in: a chip in
    // flight is linked where it passes as well.
    endChip(chip);
    mIdleTime = 0.0f;
    // 11.5
    if (!info.mTypes.empty() && mode != nullptr)
        mode->onChipDestroyed(info);
}

// Takes a layer without the consequences destroyChip has: no score, no hit on neighbours, no tile
// broken and no report to the mode. It also ignores mHitThisUpdate, so it works on a chip already
// hit in this update.
void GameField::popChipBehavior(Chip* chip, bool forced, bool withEffects)
{
    // An ended chip has no behaviour left to pop: its slot is the pool's.
    if (chip == nullptr || chip->mDead)
        return;
    if (withEffects)
        spawnDestroyEffects(chip);
    chip->mBehaviors.detonate(this, chip, forced);
    mHintFinder->reset();
    if (chip->mBehaviors.getCount() == 0)
        endChip(chip);
}

// Unlinks the chip from every cell, row 0 included, stops its flight and returns it to the pool.
// Flights are known by the address of the chip's position, which is the same for the next chip in
// that slot.
void GameField::endChip(Chip* chip)
{
    if (chip == nullptr)
        return;
    for (Cell* row : mRows)
        for (int x = 0; x < mWidth; ++x)
            if (row[x].mChip == chip)
                row[x].mChip = nullptr;
    // A chip ended while it flies in: its flight must not move the next
    // chip made in its slot.
    if (mAppearanceSet != nullptr)
        mAppearanceSet->dropFlight(&chip->mPosition);
    // Last, because the slot can be used again from here on: a link left behind would show the
    // next chip in a cell where it does not stand.
    mChipManager->releaseChip(chip);
}

void GameField::hitNeighbours(Chip* chip)
{
    // Rounded down, not truncated: beside column 0 the left lookup lies
    // outside the grid instead of in the chip's own column.
    int x = 0;
    int y = 0;
    if (chip == nullptr || !cellIndex(chip->mPosition.x, &x) || !cellIndex(chip->mPosition.y, &y))
        return;
    // Up, left, right, down. For a chip in row 1 the upper place is row 0, which getPlayableCell
    // turns away.
    const Point around[4] = {{x, y - 1}, {x - 1, y}, {x + 1, y}, {x, y + 1}};
    for (const Point& at : around) {
        const Cell* cell = getPlayableCell(at.x, at.y);
        if (cell != nullptr && cell->mChip != nullptr)
            hitNeighbour(chip, cell->mChip, false);
    }
}

// Takes one layer off a neighbour that has behaviour 4, 5 or 6, if the hitter has no behaviour
// left or `force` is set. Type 6 also needs equal colours: a hitter of colour 2 breaks one of
// colour 2 and leaves one of colour 3. A neighbour that loses its last layer is reported here but
// stays in the pool; the next rebuildCellLinks that finds it free of the hit flag ends it.
void GameField::hitNeighbour(Chip* chip, Chip* other, bool force)
{
    // 1. An ended hitter or neighbour is the pool's: it breaks, scores and
    // reports nothing (its dead flag is all of it that may be read).
    if (chip == nullptr || other == nullptr || chip->mDead || other->mDead || other->mHitThisUpdate)
        return;
    // 2.
    const ChipInfo info(other);
    // 3.
    Mode* mode = getMode();
    const bool blocked = mode != nullptr && mode->isChipBlocked(chip, other);
    // 4.
    bool tookLast = false;
    if (!blocked && (force || chip->mBehaviors.getCount() == 0)) {
        int wall = 0;
        for (const Behavior* behavior : other->mBehaviors) {
            const int type = behavior->getType();
            if (type == 4 || type == 5 || type == 6) {
                wall = type;
                break;
            }
        }
        if (wall != 0 && !(wall == 6 && chip->mColor != other->mColor)) {
            spawnDestroyEffects(other);
            const BehaviorInfo detonated = other->mBehaviors.detonate(this, other, true);
            if (mode != nullptr)
                mode->addChipScore(detonated, other);
            other->mHitThisUpdate = true;
            tookLast = other->mBehaviors.getCount() == 0;
        }
    }
    // 5. Only the hit that took the last layer tells of the neighbour's end: a
    // chip already empty, or one the mode dealt with while blocking the hit,
    // was told of by whoever emptied it.
    if (tookLast && mode != nullptr)
        mode->onChipDestroyed(info);
}

// Wears one layer off a tile. Solidity 3 becomes 2, and 2 becomes 1, where it stops, so a tile
// never turns into a hole. The mode and the renderer are both called after the change and see the
// new value.
void GameField::reduceCell(Cell* cell)
{
    // 1.
    if (cell == nullptr || cell->mSolidity < 2)
        return;
    // 2.
    cell->mSolidity = std::max(1, cell->mSolidity - 1);
    // 3.
    if (Mode* mode = getMode())
        mode->onTileDestroyed(*cell);
    // 4.
    if (mRenderer != nullptr)
        mRenderer->spawnTileBreak(ZK::Vector2(static_cast<float>(cell->mX * mCellSize),
                                              static_cast<float>(cell->mY * mCellSize)),
                                  cell->mSolidity);
    // 5.
    if (!mTileSoundPlayed) {
        // One sound serves all tiles broken in the same update, however many a blast takes; update
        // and onClick allow the next one.
        playSound(mTileDestroySound);
        mTileSoundPlayed = true;
    }
}

void GameField::destroyChipInCell(int x, int y, bool hitNeighbours)
{
    const Cell* cell = getPlayableCell(x, y);
    Chip* chip = cell != nullptr ? cell->mChip : nullptr;
    if (chip == nullptr)
        return;
    // A falling chip is already linked to the cell it is bound for. If it is still at row 3.2 on
    // its way to row 5, a blow on row 5 must not destroy it, so its real position has to lie in
    // the cell too.
    const Cell* under = getCellUnder(chip->mPosition);
    if (under != nullptr && under->mX == x && under->mY == y)
        destroyChip(chip, hitNeighbours, false);
}

// The task gets the cell's place, not the chip, so no pointer to a chip has to last through the
// delay. Empty cells and chips with behaviour 8 queue nothing. While the task waits, onClick
// ignores clicks.
void GameField::destroyChipInCellDelayed(float delay, int x, int y)
{
    const Cell* cell = getPlayableCell(x, y);
    const Chip* chip = cell != nullptr ? cell->mChip : nullptr;
    if (chip == nullptr || chip->hasBehavior(8))
        return;
    mTaskManager->add(ZK_NEW DestroyChipInCellTask(this, x, y, delay));
}

void GameField::startWobble(int x, int y, const ZK::Vector2& amplitude, float duration)
{
    const Cell* cell = getPlayableCell(x, y);
    Chip* chip = cell != nullptr ? cell->mChip : nullptr;
    if (chip == nullptr)
        return;
    // Time and duration are both set to the full length, so a wobble already running starts over.
    chip->mWobbleAmplitude = amplitude;
    chip->mWobbleDuration = duration;
    chip->mWobbleTime = duration;
}

// Clones the destroy effects of the outermost behaviour into the field's effects, so it has to run
// before detonate removes that behaviour. The place is the corner of the chip's cell: at (2.5,
// 3.5) with a cell size of 64 it is (128, 192). update deletes each clone once it is no longer
// alive.
void GameField::spawnDestroyEffects(Chip* chip)
{
    if (chip == nullptr || chip->mBehaviors.getCount() == 0)
        return;
    Behavior* outermost = chip->mBehaviors.getObjects().back();
    const float half = static_cast<float>(mCellSize / 2);
    const float x = static_cast<float>(mCellSize) * chip->mPosition.x - half;
    const float y = static_cast<float>(mCellSize) * chip->mPosition.y - half;
    for (const Drawable* drawable : outermost->getOnDestroyDrawables()) {
        Drawable* clone = drawable->clone();
        if (clone != nullptr)
            mFieldEffects.push_back({clone, x, y, clone->getLayer()});
    }
}

void GameField::spawnWaveEffect(Cell* cell, int index)
{
    const ParticleFXDrawable* wave = getWaveEffect(index);
    if (cell == nullptr || wave == nullptr)
        return;
    Drawable* clone = wave->clone();
    if (clone == nullptr)
        return;
    const int half = mCellSize / 2;
    // The middle of the cell, not its corner as in spawnDestroyEffects: cell (2, 3) with a cell
    // size of 64 gives (160, 224).
    mFieldEffects.push_back({clone, static_cast<float>((cell->mX + 1) * mCellSize - half),
                             static_cast<float>((cell->mY + 1) * mCellSize - half), clone->getLayer()});
}

// Starts a shuffle of the chips when the board allows one. The result says whether two plain chips
// of one colour exist, not whether a shuffle began: it is true as well when a fly-in or moving
// chips put it off.
bool GameField::mixChips()
{
    // 1.
    int counts[6] = {};
    for (int y = 1; y <= mHeight && !mRows.empty(); ++y) {
        for (int x = 0; x < mWidth; ++x) {
            const Chip* chip = getCell(x, y)->mChip;
            // Counts plain chips alone, those whose single behaviour is of type 1. The colour test
            // keeps the index inside the six counters.
            if (chip != nullptr && chip->mBehaviors.getCount() == 1 && chip->hasBehavior(1) && chip->mColor < 6)
                ++counts[chip->mColor];
        }
    }
    // 2. The lowest colour index with two.
    int chosen = -1;
    // The loop ends at the first match: counts of 1, 3, 0, 2 choose colour 1, although colour 3
    // has a pair as well.
    for (int color = 0; color < 6 && chosen < 0; ++color)
        if (counts[color] >= 2)
            chosen = color;
    // 3.
    if (chosen < 0)
        return false;
    // 4.
    if (isAppearanceFinished() && !mChipsMoved) {
        // The shuffle takes the place of the fly-ins as the only entry, so pickRandom has nothing
        // else to choose. Until it has finished, update stops at its fly-in test and onClick drops
        // clicks.
        mAppearanceSet->clear();
        mAppearanceSet->add(ZK_NEW ChipMixing(chosen, kAppearanceSpeed));
        mAppearanceSet->pickRandom();
        mAppearanceSet->applyCurrent();
        mIdleTime = 0.0f;
        mHintFinder->reset();
    }
    // 5. Also when busy: the hint asks again once the field is calm.
    return true;
}
