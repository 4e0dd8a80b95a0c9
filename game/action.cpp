#include "action.h"

#include "alloc_operators.h"
#include "behavior.h"
#include "chip.h"
#include "chip_manager.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "game_level/game_level.h"
#include "log_system.h"
#include "random.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Behaviour type ids the actions look at.
constexpr int kSimpleType = 1;
constexpr int kFallingLevelGoalType = 8;
constexpr int kChipUpType = 9;
constexpr int kChipGeneratorType = 29;

} // namespace

bool CanNotBeDestoyed::execute(GameField* /*field*/, Chip* /*chip*/)
{
    return false;
}

Action* CanNotBeDestoyed::clone() const
{
    return ZK_NEW CanNotBeDestoyed(*this);
}

bool AddBehavior::execute(GameField* /*field*/, Chip* chip)
{
    chip->mBehaviors.addBehavior(createBehavior(mBehaviorType, 0));
    return true;
}

Action* AddBehavior::clone() const
{
    return ZK_NEW AddBehavior(*this);
}

// destroyCellAfterDelay

void destroyCellAfterDelay(GameField* field, Cell* cell, float delay, float extra)
{
    if (field == nullptr || cell == nullptr)
        return;
    Chip* chip = cell->mChip;
    if (chip == nullptr || chip->mDead) {
        field->getTaskManager()->add(ZK_NEW ReduceCellTask(field, cell, delay));
        return;
    }
    if (chip->hasBehavior(kFallingLevelGoalType) || chip->hasBehavior(kChipGeneratorType) ||
        chip->hasBehavior(kChipUpType))
        return;
    if (!chip->hasBehavior(kSimpleType) && chip->mMoving == 0 && chip->mBehaviors.countLevelGoals() == 0 &&
        chip->mBehaviors.getCount() == 1) {
        chip->mDestroyScheduled = 1;
        delay = extra + 1.0f;
    }
    field->getTaskManager()->add(ZK_NEW DestroyChipTask(field, chip, delay));
}

// BoomAction

bool BoomAction::execute(GameField* field, Chip* chip)
{
    field->suspend(0.7f);
    // Cells are taken from the chip's whole cell plus the offset, so an offset
    // past the left or top edge lies outside the grid rather than folding back
    // into column or row 0 (where a bomb would hit its own cell and its
    // neighbours there twice).
    const int x = static_cast<int>(std::floor(chip->mPosition.x));
    const int y = static_cast<int>(std::floor(chip->mPosition.y));
    if (mSuper != 0) {
        for (int i = -1; i <= 1; ++i) {
            destroyCellAfterDelay(field, field->getCell(x + i, y - 2), 0.4f, 0.0f);
            destroyCellAfterDelay(field, field->getCell(x + i, y + 2), 0.4f, 0.0f);
            destroyCellAfterDelay(field, field->getCell(x - 2, y + i), 0.4f, 0.0f);
            destroyCellAfterDelay(field, field->getCell(x + 2, y + i), 0.4f, 0.0f);
        }
    }
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                destroyCellAfterDelay(field, field->getCell(x + dx, y + dy), 0.2f, 0.0f);
    return true;
}

Action* BoomAction::clone() const
{
    return ZK_NEW BoomAction(*this);
}

// WaveAction

namespace {

// One cell of a wave: the hit, and the wave effect on a real cell.
void hitWaveCell(GameField* field, int x, int y, float delay, int kind)
{
    Cell* cell = field->getCell(x, y);
    if (cell == nullptr)
        return;
    destroyCellAfterDelay(field, cell, delay, delay);
    if (cell->mSolidity > 0)
        field->getTaskManager()->add(ZK_NEW SpawnEffectTask(field, cell, kind, delay));
}

} // namespace

bool WaveAction::execute(GameField* field, Chip* chip)
{
    const ZK::Vector2 at = chip->mPosition;
    const int cx = static_cast<int>(at.x);
    const int cy = static_cast<int>(at.y);
    const int n = std::max(field->getWidth(), field->getHeight() + 1);
    const float step = 0.2f / static_cast<float>(n);
    field->suspend(0.2f);
    // With the three-wide lines, the cells beside the chip are hit by both
    // directions of a line at i = 0; the second hit lands in the same update
    // and takes no further layer off a chip, as a chip loses at most one per
    // update (a tile under an empty cell loses one per hit).
    for (int i = 0; i <= n; ++i) {
        // The straight lines take their delay from the diagonal point and the
        // diagonals from the straight one, so the diagonals travel faster.
        const float straight =
            ZK::Vector2(static_cast<float>(cx + i), static_cast<float>(cy + i)).distance(at) * step;
        const float diagonal = ZK::Vector2(static_cast<float>(cx + i), static_cast<float>(cy)).distance(at) * step;
        const int parity = i % 2;
        for (const int dir : {kLeft, kRight}) {
            if ((mDirections & dir) == 0)
                continue;
            const int x = dir == kLeft ? cx - i : cx + i;
            if (i > 0)
                hitWaveCell(field, x, cy, straight, parity);
            if (mSuper != 0) {
                hitWaveCell(field, x, cy + 1, straight, parity);
                hitWaveCell(field, x, cy - 1, straight, parity);
            }
        }
        for (const int dir : {kUp, kDown}) {
            if ((mDirections & dir) == 0)
                continue;
            const int y = dir == kUp ? cy - i : cy + i;
            if (i > 0)
                hitWaveCell(field, cx, y, straight, parity + 2);
            if (mSuper != 0) {
                hitWaveCell(field, cx + 1, y, straight, parity + 2);
                hitWaveCell(field, cx - 1, y, straight, parity + 2);
            }
        }
        if ((mDirections & kDiagonals) != 0 && i > 0) {
            hitWaveCell(field, cx + i, cy + i, diagonal, parity + 4);
            hitWaveCell(field, cx - i, cy - i, diagonal, parity + 4);
            hitWaveCell(field, cx - i, cy + i, diagonal, parity + 6);
            hitWaveCell(field, cx + i, cy - i, diagonal, parity + 6);
        }
    }
    return true;
}

Action* WaveAction::clone() const
{
    return ZK_NEW WaveAction(*this);
}

// DestroyIfFloorIsReached

bool DestroyIfFloorIsReached::execute(GameField* field, Chip* chip)
{
    const int cx = static_cast<int>(chip->mPosition.x);
    const int cy = static_cast<int>(chip->mPosition.y);
    int sum = 0;
    for (int r = cy + 1; r <= field->getHeight() + 1; ++r)
        sum += field->getSolidity(cx, r);
    if (sum != 0)
        return true;
    field->suspend(1.0f);
    return false;
}

Action* DestroyIfFloorIsReached::clone() const
{
    return ZK_NEW DestroyIfFloorIsReached(*this);
}

// ShakeBackField

bool ShakeBackField::execute(GameField* field, Chip* /*chip*/)
{
    if (GameLevel* level = field->getLevel())
        level->playMarker(mMarker);
    return true;
}

Action* ShakeBackField::clone() const
{
    return ZK_NEW ShakeBackField(*this);
}

// ShowEffectAction

bool ShowEffectAction::execute(GameField* field, Chip* chip)
{
    GameFieldRenderer* renderer = field->getRenderer();
    if (renderer == nullptr || renderer->getEffectList() == nullptr)
        return true;
    const ZK::Vector2 position = chip->mPosition * static_cast<float>(field->getCellSize());
    renderer->getEffectList()->add(ZK_NEW SceneEffect(mLayer, mScene, position, mStartDelay, "init"));
    return true;
}

Action* ShowEffectAction::clone() const
{
    return ZK_NEW ShowEffectAction(*this);
}

// Storm

namespace {

// A goal chip the storm may lift as a tile: it counts as a level goal and
// neither falls to the floor nor rises.
bool isLiftableGoal(const Chip* chip)
{
    return chip->mBehaviors.countLevelGoals() > 0 && !chip->hasBehavior(kFallingLevelGoalType) &&
           !chip->hasBehavior(kChipUpType);
}

} // namespace

bool Storm::execute(GameField* field, Chip* chip)
{
    field->suspend(2.2f);
    if (GameLevel* level = field->getLevel())
        level->lock();
    field->setFallingEnabled(false);
    field->setRefillEnabled(false);

    // Tiles and goals, and the other chips.
    std::vector<Cell*> tiles;
    std::vector<Cell*> others;
    for (int x = 0; x < field->getWidth(); ++x) {
        for (int y = 0; y <= field->getHeight(); ++y) {
            Cell* cell = field->getCell(x, y);
            if (cell->mSolidity > 1)
                tiles.push_back(cell);
            if (cell->mChip == nullptr)
                continue;
            if (isLiftableGoal(cell->mChip))
                tiles.push_back(cell);
            else
                others.push_back(cell);
        }
    }

    std::vector<StormTask::Lifted> lifted;
    auto lift = [&lifted](Chip* liftedChip) {
        lifted.push_back({liftedChip, liftedChip->mPosition, liftedChip->getSerial()});
    };
    // An entry that cannot be lifted leaves the draw at once, and the draws
    // end when no entry is left: otherwise a count above the usable entries
    // (the storm chip's own cell is never usable) would draw for ever.
    mTileCount = std::min(mTileCount, static_cast<int>(tiles.size()));
    while (mTileCount > 0 && !tiles.empty()) {
        const std::size_t k = static_cast<std::size_t>(ZK::rand()) % tiles.size();
        Cell* entry = tiles[k];
        tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(k));
        Chip* goal = entry->mChip;
        if (goal != nullptr && goal != chip && isLiftableGoal(goal)) {
            lift(goal);
            entry->mChip = nullptr;
            --mTileCount;
        } else if (entry->mSolidity > 1) {
            const char* name = entry->mSolidity == 2 ? "BlueCell" : "OrangeCell";
            Chip* tile = ChipManager::getInstance()->createChipByName(name, entry->mX, entry->mY, 0, {});
            if (tile != nullptr) {
                // The lifted tile starts at the cell's corner.
                tile->mPosition.set(static_cast<float>(entry->mX), static_cast<float>(entry->mY));
                lift(tile);
            }
            field->reduceCell(entry);
            --mTileCount;
        }
    }
    mChipCount = std::min(mChipCount, static_cast<int>(others.size()));
    while (mChipCount > 0 && !others.empty()) {
        const std::size_t k = static_cast<std::size_t>(ZK::rand()) % others.size();
        Cell* entry = others[k];
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
        Chip* other = entry->mChip;
        if (other != nullptr && other != chip && !other->hasBehavior(kFallingLevelGoalType)) {
            lift(other);
            entry->mChip = nullptr;
            --mChipCount;
        }
    }
    // The counts are spent on this action even when the field held fewer.
    mTileCount = 0;
    mChipCount = 0;

    field->getTaskManager()->add(ZK_NEW StormTask(field, chip->mPosition, std::move(lifted), 3.0f));
    return true;
}

Action* Storm::clone() const
{
    return ZK_NEW Storm(*this);
}

// The tasks

DestroyChipTask::DestroyChipTask(GameField* field, Chip* chip, float delay)
    : mField(field), mChip(chip), mSerial(chip != nullptr ? chip->getSerial() : 0)
{
    mDelay = delay;
}

bool DestroyChipTask::run(float /*dt*/)
{
    // A pool slot reused since the task was made holds another chip.
    if (mChip != nullptr && !mChip->mDead && mChip->getSerial() == mSerial)
        mField->destroyChip(mChip, false, false);
    return true;
}

ReduceCellTask::ReduceCellTask(GameField* field, Cell* cell, float delay) : mField(field), mCell(cell)
{
    mDelay = delay;
}

bool ReduceCellTask::run(float /*dt*/)
{
    if (mCell != nullptr)
        mField->reduceCell(mCell);
    return true;
}

SpawnEffectTask::SpawnEffectTask(GameField* field, Cell* cell, int kind, float delay)
    : mField(field), mCell(cell), mKind(kind)
{
    mDelay = delay;
}

bool SpawnEffectTask::run(float /*dt*/)
{
    mField->spawnWaveEffect(mCell, mKind);
    return true;
}

StormTask::StormTask(GameField* field, const ZK::Vector2& centre, std::vector<Lifted> lifted, float duration)
    : mField(field), mCentre(centre), mLifted(std::move(lifted)), mTimeLeft(duration), mDuration(duration)
{
    mDelay = 0.0f;
}

namespace {

// Detonations a lifted chip may take before the storm lets it be: content
// whose destroy actions keep adding layers would otherwise hold the update
// for ever.
constexpr int kMaxStormDetonations = 256;

} // namespace

bool StormTask::run(float dt)
{
    if (mTimeLeft > 0.0f) {
        mTimeLeft = std::max(0.0f, mTimeLeft - dt);
        const float f = std::sin(mTimeLeft / mDuration);
        for (Lifted& entry : mLifted) {
            if (entry.chip->mDead || entry.chip->getSerial() != entry.serial)
                continue;
            const float r = (entry.start - mCentre).length() * f;
            entry.start.rotate(900.0f * dt, mCentre.x, mCentre.y);
            ZK::Vector2 direction = entry.start - mCentre;
            direction.normalize();
            entry.chip->mPosition = mCentre + direction * r;
        }
        return false;
    }
    for (Lifted& entry : mLifted) {
        Chip* chip = entry.chip;
        int detonations = 0;
        while (!chip->mDead && chip->getSerial() == entry.serial) {
            if (++detonations > kMaxStormDetonations) {
                ZK::logMessage("A chip lifted by a storm kept its layers through " +
                               std::to_string(kMaxStormDetonations) + " detonations; left as it is");
                break;
            }
            const Behavior* outermost =
                chip->mBehaviors.getCount() > 0 ? chip->mBehaviors.getObjects().back() : nullptr;
            mField->destroyChip(chip, false, false);
            if (chip->mDead)
                break;
            chip->mHitThisUpdate = false;
            // An outermost layer that refused to go is forced, or the chip
            // would never die.
            if (chip->mBehaviors.getCount() > 0 && chip->mBehaviors.getObjects().back() == outermost) {
                mField->destroyChip(chip, false, true);
                if (!chip->mDead)
                    chip->mHitThisUpdate = false;
            }
        }
    }
    mField->setRefillEnabled(true);
    mField->setFallingEnabled(true);
    if (GameLevel* level = mField->getLevel())
        level->unlock();
    return true;
}

// createAction

namespace {

// A run of decimal digits at the front of `text` (possibly empty), as its
// value; the run is taken off `text`. False for a run over 31 digits.
bool takeDigitRun(std::string_view& text, int& value)
{
    std::size_t length = 0;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9')
        ++length;
    if (length > 31)
        return false;
    value = 0;
    if (length > 0) {
        // Counts beyond what an int holds are all the same: everything.
        if (std::from_chars(text.data(), text.data() + length, value).ec == std::errc::result_out_of_range)
            value = INT_MAX;
    }
    text.remove_prefix(length);
    return true;
}

Action* buildStorm(const std::string& keyword, const std::string& parameter)
{
    std::string_view text(parameter);
    int tiles = 0;
    int chips = 0;
    bool ok = takeDigitRun(text, tiles);
    // The separator is any one character, and it must be there.
    ok = ok && !text.empty();
    if (ok) {
        text.remove_prefix(1);
        ok = takeDigitRun(text, chips);
    }
    if (!ok) {
        ZK::logMessage("Action keyword '" + keyword +
                       "' needs two counts of at most 31 digits with one character between them; no action");
        return nullptr;
    }
    return ZK_NEW Storm(tiles, chips);
}

// The leading whole number of a field (blanks and a sign allowed), 0 when it
// has none; values beyond an int are held at its ends.
int leadingInt(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return !text.empty() && text.front() == '-' ? INT_MIN : INT_MAX;
    if (result.ec != std::errc())
        return 0;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The leading decimal number of a field (blanks and a sign allowed; the point
// is always '.'), 0 when it has none or it is not finite.
float leadingFloat(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0f;
    return value;
}

Action* buildShowEffect(const std::string& keyword, const std::string& parameter)
{
    // Fields cut at commas; a trailing comma adds no field, an empty field
    // between two commas still counts.
    std::vector<std::string_view> fields;
    std::string_view text(parameter);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view field = text.substr(0, comma);
        if (field.size() > 127) {
            ZK::logMessage("Action keyword '" + keyword + "' has a field over 127 characters; no action");
            return nullptr;
        }
        fields.push_back(field);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    const std::string scene = fields.empty() ? std::string() : std::string(fields[0]);
    const int layer = fields.size() > 1 ? leadingInt(fields[1]) : 500;
    const float delay = fields.size() > 2 ? leadingFloat(fields[2]) : 0.0f;
    return ZK_NEW ShowEffectAction(scene, layer, delay);
}

// One row of the keyword table: an exact keyword builds from nothing, a prefix
// keyword from its parameter.
struct ActionKeyword
{
    const char* keyword;
    bool prefix;
    Action* (*build)(const std::string& keyword, const std::string& parameter);
};

const ActionKeyword kActionKeywords[] = {
    {"Boom", false, [](const std::string&, const std::string&) -> Action* { return ZK_NEW BoomAction(false); }},
    {"AddBehavior", true,
     [](const std::string&, const std::string& parameter) -> Action* {
         return ZK_NEW AddBehavior(getBehaviorType(parameter));
     }},
    {"WaveHor", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(10, false); }},
    {"WaveVer", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(5, false); }},
    {"Cross", false, [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(15, false); }},
    {"SuperBoom", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW BoomAction(true); }},
    {"SuperWaveHor", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(10, true); }},
    {"SuperWaveVer", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(5, true); }},
    {"SuperCross", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(15, true); }},
    {"Star", false, [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(31, false); }},
    {"SuperStar", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(31, true); }},
    {"WaveDiagonal", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(16, false); }},
    {"WaveFull", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW WaveAction(31, false); }},
    {"CanNotBeDestoyed", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW CanNotBeDestoyed(); }},
    {"DestroyIfFloorIsReached", false,
     [](const std::string&, const std::string&) -> Action* { return ZK_NEW DestroyIfFloorIsReached(); }},
    {"ShakeField", true,
     [](const std::string&, const std::string& parameter) -> Action* { return ZK_NEW ShakeBackField(parameter); }},
    {"Storm", true, &buildStorm},
    {"ShowEffect", true, &buildShowEffect},
};

} // namespace

Action* createAction(const std::string& keyword)
{
    for (const ActionKeyword& row : kActionKeywords) {
        if (!row.prefix) {
            if (keyword == row.keyword)
                return row.build(keyword, std::string());
            continue;
        }
        if (keyword.compare(0, std::strlen(row.keyword), row.keyword) != 0)
            continue;
        const std::string::size_type colon = keyword.find(':');
        // Without its ":" a prefix keyword has no parameter to build from.
        if (colon == std::string::npos) {
            ZK::logMessage("Action keyword '" + keyword + "' lacks its ':' and parameter; no action");
            return nullptr;
        }
        return row.build(keyword, keyword.substr(colon + 1));
    }
    return nullptr;
}
