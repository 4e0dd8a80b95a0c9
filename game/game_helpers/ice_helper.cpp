#include "game_helpers/ice_helper.h"

#include "alloc_operators.h"
#include "behavior.h"
#include "chip.h"
#include "chip_info.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "game_level/game_level.h"
#include "lua_script.h"
#include "vector2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include <lua.h>

namespace {

constexpr int kSimple = 1;
constexpr int kDefaultRadius = 5;

// The level's number at `name` of its table "GameField" (0 when it is no
// number); `present` tells whether the key is there at all.
float readNumber(const ZK::LuaValue& field, const char* name, bool* present)
{
    const ZK::LuaValue value = field.getField(name);
    *present = !value.isNil();
    return value.isNumber() ? value.toFloat() : 0.0f;
}

// Truncated and held within [low, high]; not a number gives 0.
int truncatedWithin(float value, int low, int high)
{
    if (!(value == value))
        return 0;
    return static_cast<int>(std::clamp<double>(std::trunc(value), low, high));
}

bool hasAny(const Chip* chip, std::initializer_list<int> types)
{
    for (int type : types)
        if (chip->hasBehavior(type))
            return true;
    return false;
}

} // namespace

IceHelper::IceHelper()
{
    const int layers[3] = {kIceLayer1, kIceLayer2, kIceLayer3};
    for (int i = 0; i < 3; ++i)
        if (hasBehaviorPrototype(layers[i]))
            mLayers[i] = createBehavior(layers[i], 0);
}

IceHelper::~IceHelper()
{
    for (Behavior*& layer : mLayers) {
        delete layer;
        layer = nullptr;
    }
}

GameField* IceHelper::getField() const
{
    return getLevel() != nullptr ? getLevel()->getField() : nullptr;
}

void IceHelper::readLevel(ZK::LuaState& level)
{
    lua_State* L = level.getState();
    ZK::LuaStackGuard guard(L);
    mTimed = false;
    mThreshold = 0;
    mRadius = kDefaultRadius;
    const ZK::LuaValue field = level.getGlobal("GameField");
    if (!field.isTable())
        return;
    // The limit and its kind as the mode reads them, timed exactly when the
    // mode makes a timer: a level giving only "LevelTime", or a timer kind
    // other than 1, is timed here too, or its ice would keep to moves or
    // start from a threshold below zero; a level without a limit has no
    // timer to wait for and freezes by its moves.
    bool present = false;
    float limit = readNumber(field, "LevelLimit", &present);
    if (!present)
        limit = readNumber(field, "LevelTime", &present);
    const int type = truncatedWithin(readNumber(field, "LevelLimitType", &present), INT32_MIN, INT32_MAX);
    mTimed = type != 0 && limit != 0.0f;
    if (mTimed)
        mThreshold = truncatedWithin(limit, INT32_MIN + kTimedStep, INT32_MAX) - kTimedStep;
    const float radius = readNumber(field, "radius", &present);
    if (present)
        mRadius = std::max(truncatedWithin(radius, INT32_MIN, INT32_MAX), 1);
}

void IceHelper::spreadIfReady(const std::vector<ChipInfo>& group, const Point& /*cell*/)
{
    if (mTimed || group.empty())
        return;
    spread();
}

void IceHelper::onLimitChanged(int /*oldValue*/, int newValue)
{
    if (!mTimed)
        return;
    // 64 bits: a threshold near the int range's ends must not wrap.
    if (int64_t{newValue} <= mThreshold) {
        spread();
        mThreshold = static_cast<int>(std::max<int64_t>(int64_t{mThreshold} - kTimedStep, INT32_MIN));
    } else if (int64_t{newValue} > int64_t{mThreshold} + kTimedStep) {
        mThreshold = static_cast<int>(int64_t{newValue} - kTimedStep);
    }
}

bool IceHelper::onNeighbourHit(Chip* chip, Chip* neighbour)
{
    if (chip == nullptr || neighbour == nullptr)
        return false;
    if (hasAny(chip, {kFreezer, kIceLayer1, kIceLayer2, kIceLayer3, 4, 5, 6}))
        return false;
    if (!hasAny(neighbour, {kFreezer, kIceLayer1, kIceLayer2, kIceLayer3}))
        return false;
    GameField* field = getField();
    if (field == nullptr)
        return false;
    field->destroyChip(neighbour, false, false);
    return true;
}

void IceHelper::spread()
{
    GameField* field = getField();
    if (field == nullptr || field->getWidth() <= 0)
        return;
    mToFreeze.clear();
    GameFieldEffectList* effects = field->getRenderer() != nullptr ? field->getRenderer()->getEffectList() : nullptr;
    const int width = field->getWidth();
    const int rows = field->getRowCount();
    // No walk is longer than the field has cells: a level's huge radius
    // must not make the walk step on and on over the same frozen chips.
    const int cells = width * rows;
    const int depth = std::min(mRadius, cells) - 1;
    for (Chip* freezer : field->getChips()) {
        if (freezer == nullptr || freezer->mDead || !freezer->hasBehavior(kFreezer))
            continue;
        if (effects != nullptr)
            // Bounded by the field as the walk is: the ring's edge of a huge
            // radius would lie beyond the int range its cells are counted in.
            effects->add(
                ZK_NEW FreezingRingEffect(field, freezer->mPosition, static_cast<float>(std::min(mRadius, cells))));
        mBestDepth.assign(static_cast<std::size_t>(cells), -1);
        const int x = static_cast<int>(std::floor(freezer->mPosition.x));
        const int y = static_cast<int>(std::floor(freezer->mPosition.y));
        visit(*field, x + 1, y, depth);
        visit(*field, x - 1, y, depth);
        visit(*field, x, y + 1, depth);
        visit(*field, x, y - 1, depth);
    }
    for (Chip* chip : mToFreeze)
        if (!chip->mHitThisUpdate && !chip->mMarked)
            deepen(chip);
    mToFreeze.clear();
}

void IceHelper::visit(GameField& field, int x, int y, int depth)
{
    // Only the playable rows: a chip waiting in the hidden spawn row is not
    // on the field yet, and the ring does not reach it either.
    if (!field.isInside(x, y))
        return;
    Cell* cell = field.getCell(x, y);
    if (cell == nullptr || cell->mSolidity == 0)
        return;
    Chip* chip = cell->mChip;
    if (chip == nullptr || chip->mDead || chip->hasBehavior(kFreezer) || chip->mHitThisUpdate)
        return;
    if (chip->hasBehavior(kIceLayer3)) {
        int& best = mBestDepth[static_cast<std::size_t>(y * field.getWidth() + x)];
        if (depth <= best)
            return;
        best = depth;
        if (depth > 0) {
            visit(field, x + 1, y, depth - 1);
            visit(field, x - 1, y, depth - 1);
            visit(field, x, y + 1, depth - 1);
            visit(field, x, y - 1, depth - 1);
        }
        return;
    }
    if (chip->hasBehavior(kSimple) && std::find(mToFreeze.begin(), mToFreeze.end(), chip) == mToFreeze.end())
        mToFreeze.push_back(chip);
}

void IceHelper::deepen(Chip* chip)
{
    int from = 0;
    int to = 0;
    if (chip->hasBehavior(kIceLayer2)) {
        from = kIceLayer2;
        to = 2;
    } else if (chip->hasBehavior(kIceLayer1)) {
        from = kIceLayer1;
        to = 1;
    }
    // Without the deeper layer among the prototypes the chip stays as it is.
    if (mLayers[to] == nullptr)
        return;
    if (from != 0) {
        Behavior* old = chip->mBehaviors.findBehavior(from);
        chip->mBehaviors.remove(old);
        delete old;
    }
    chip->mBehaviors.addBehavior(ZK_NEW Behavior(*mLayers[to]));
}
