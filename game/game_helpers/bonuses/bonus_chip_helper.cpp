#include "game_helpers/bonuses/bonus_chip_helper.h"

#include "action.h"
#include "alloc_operators.h"
#include "behavior.h"
#include "chip.h"
#include "chip_info.h"
#include "chip_manager.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "hint_finder.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "modes/mode.h"
#include "sound_system/sound_manager.h"
#include "task_manager.h"

#ifdef ZK_CHEATS
#include "input_manager_sdl.h"
#endif

#include <algorithm>
#include <cmath>

namespace {

const char* const kFusionSound = "fusion_chip_effect_sound";

// Behaviour type ids the rules name.
constexpr int kAnyBonus = 31;
constexpr int kFirstBonus = 10;
constexpr int kLastBonus = 21;
constexpr int kWaveDSide = 11;
constexpr int kWaveVer = 12;
constexpr int kWaveHor = 13;
constexpr int kSuperWaveDSide = 16;
constexpr int kSuperWaveVer = 17;
constexpr int kSuperWaveHor = 18;

// The colour letters of the multicolour chip names, by colour index.
const char* const kColorLetters[] = {"R", "G", "B", "M", "Y", "O"};

bool countsFor(const Chip* chip, int type)
{
    if (type == kAnyBonus) {
        for (const Behavior* behavior : chip->mBehaviors)
            if (behavior->getType() >= kFirstBonus && behavior->getType() <= kLastBonus)
                return true;
        return false;
    }
    if (chip->hasBehavior(type))
        return true;
    if (type == kWaveDSide)
        return chip->hasBehavior(kWaveHor) || chip->hasBehavior(kWaveVer);
    if (type == kSuperWaveDSide)
        return chip->hasBehavior(kSuperWaveHor) || chip->hasBehavior(kSuperWaveVer);
    return false;
}

// A coordinate in cell units as a whole cell index; false for one no grid
// can hold (NaN or far outside), whose cast would be undefined.
bool cellIndex(float value, int* index)
{
    if (!(value > -1.0e6f && value < 1.0e6f))
        return false;
    *index = static_cast<int>(std::floor(value));
    return true;
}

Cell* cellUnder(GameField* field, const ZK::Vector2& position)
{
    int x = 0;
    int y = 0;
    if (!cellIndex(position.x, &x) || !cellIndex(position.y, &y))
        return nullptr;
    return field->getCell(x, y);
}

// One chip type entry of "chipTypes", the script positioned on it: a string
// (multicolour) or a table {type, multicolor}. False for anything else.
bool readChipType(ZK::LuaScript& script, FusionChipType* chipType)
{
    if (script.openIteratedTable()) {
        script.getString("type", &chipType->type);
        script.getBool("multicolor", &chipType->multicolor);
        script.closeTable();
        return true;
    }
    chipType->multicolor = true;
    return script.toString(&chipType->type);
}

// The rule the script is positioned on.
FusionRule readRule(ZK::LuaScript& script)
{
    FusionRule rule;
    script.getBool("detonate", &rule.detonate);
    if (script.openTable("needChips")) {
        for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            if (!script.openIteratedTable())
                continue;
            std::string type;
            script.getString("type", &type);
            FusionRule::Need need;
            script.getInt("need", &need.count);
            need.type = getBehaviorType(type);
            rule.needs.push_back(need);
            script.closeTable();
        }
        script.closeTable();
    }
    if (script.openTable("chipTypes")) {
        for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            FusionChipType chipType;
            if (readChipType(script, &chipType))
                rule.chipTypes.push_back(chipType);
        }
        script.closeTable();
    }
    return rule;
}

} // namespace

bool FusionRule::matches(const std::vector<Chip*>& group) const
{
    for (const Need& need : needs) {
        int32_t counted = 0;
        bool met = false;
        for (const Chip* chip : group) {
            if (chip == nullptr || chip->mDead || !countsFor(chip, need.type))
                continue;
            if (++counted == need.count) {
                met = true;
                break;
            }
        }
        if (!met)
            return false;
    }
    return true;
}

BonusChipHelper::BonusChipHelper(const std::string& resourceId)
{
    ZK::LuaScript script;
    if (!script.load(resourceId, "default")) {
        ZK::logMessage(resourceId + ": no fusion rules (" + script.getLoadError() + ")");
    } else if (!script.openTable("bonuses")) {
        ZK::logMessage(resourceId + ": no table 'bonuses', no fusion rules");
    } else {
        for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            if (!script.openIteratedTable())
                continue;
            FusionRule rule = readRule(script);
            script.closeTable();
            // The chip type is picked modulo their number: a rule without
            // any could never make a chip.
            if (rule.chipTypes.empty()) {
                ZK::logMessage(resourceId + ": a fusion rule without chip types is left out");
                continue;
            }
            mRules.push_back(std::move(rule));
        }
        script.closeTable();
    }

    if (ZK::SoundManager::hasInstance()) {
        ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
        const SoundDescription description(kFusionSound, 0, 1.0f, false, 0);
        mSound = sounds->retainResource(description);
        if (mSound == 0)
            mSound = sounds->loadResource(description);
    }
}

BonusChipHelper::~BonusChipHelper()
{
    if (mSound != 0 && ZK::SoundManager::hasInstance())
        ZK::SoundManager::getInstance()->releaseResource(mSound);
}

BonusChipHelper::Member BonusChipHelper::take(Chip* chip)
{
    // Serials start at 1: an ended chip (whose serial may not be read) keeps
    // 0, and so stays gone when its slot is given out again.
    return {chip, chip != nullptr && !chip->mDead ? chip->getSerial() : 0};
}

bool BonusChipHelper::isGone(const Member& member)
{
    // An ended chip's serial is poisoned: its dead flag is read first.
    return member.chip == nullptr || member.chip->mDead || member.chip->getSerial() != member.serial;
}

std::vector<Chip*> BonusChipHelper::getFusingChips() const
{
    std::vector<Chip*> chips;
    for (const Member& member : mFusingChips)
        chips.push_back(member.chip);
    return chips;
}

GameField* BonusChipHelper::getField() const
{
    return getLevel() != nullptr ? getLevel()->getField() : nullptr;
}

bool BonusChipHelper::tryFuse(const Point& clicked, const std::vector<Chip*>& group)
{
    GameField* field = getField();
    Cell* clickedCell = field != nullptr ? field->getCell(clicked.x, clicked.y) : nullptr;
    if (clickedCell == nullptr || clickedCell->mChip == nullptr)
        return false;
    // 1.
    const FusionRule* rule = nullptr;
    for (const FusionRule& candidate : mRules)
        if (candidate.matches(group)) {
            rule = &candidate;
            break;
        }
    if (rule == nullptr)
        return false;
    // 2.
    const int32_t count = static_cast<int32_t>(rule->chipTypes.size());
    mCurrentType = rule->chipTypes[static_cast<std::size_t>(((mPickCounter % count) + count) % count)];
    mDetonate = rule->detonate;
    // 3.
    mFusingChips.clear();
    mEmptiedCells.clear();
    mTimeLeft = kFlightTime;
    mTarget = take(clickedCell->mChip);
    mEmptiedCells.push_back(clickedCell);
    // 4.
    for (Chip* chip : group) {
        if (chip == nullptr)
            continue;
        if (chip != mTarget.chip && !chip->mDead) {
            mFusingChips.push_back(take(chip));
            Cell* cell = cellUnder(field, chip->mPosition);
            if (cell == nullptr || cell->mChip != chip)
                cell = cellUnder(field, chip->mTarget);
            chip->mTarget = chip->mPosition;
            if (cell != nullptr)
                mEmptiedCells.push_back(cell);
        }
        int x = 0;
        int y = 0;
        if (!cellIndex(chip->mPosition.x, &x) || !cellIndex(chip->mPosition.y, &y))
            continue;
        const Point around[4] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const Point& at : around) {
            if (!field->isInside(at.x, at.y))
                continue;
            Cell* neighbour = field->getCell(at.x, at.y);
            if (neighbour != nullptr && neighbour->mChip != nullptr)
                field->hitNeighbour(chip, neighbour->mChip, true);
        }
    }
    // 5. A falling chip's cell may already hold another chip, which must
    // stay linked: only the fusion's own chips leave their cells.
    for (Cell* cell : mEmptiedCells) {
        if (cell->mChip == mTarget.chip ||
            std::any_of(mFusingChips.begin(), mFusingChips.end(),
                        [cell](const Member& member) { return member.chip == cell->mChip; }))
            cell->mChip = nullptr;
        field->reduceCell(cell);
    }
    // 6.
    getLevel()->lock();
    field->setFallingEnabled(false);
    field->setRefillEnabled(false);
    if (field->getHintFinder() != nullptr)
        field->getHintFinder()->reset();
    return true;
}

void BonusChipHelper::update(float dt)
{
    GameField* field = getField();
    if (field == nullptr)
        return;
    // 1.
    if (field->getTaskManager() != nullptr && field->getTaskManager()->hasTasks())
        return;
    // 2.
    if (updateCheatKeys())
        return;
    // 3.
    if (!(mTimeLeft > 0.0f))
        return;
    mTimeLeft = dt < mTimeLeft ? mTimeLeft - dt : 0.0f;
    const float k = mTimeLeft / kFlightTime;
    // An ended target is the pool's, and a chip made in its slot since is
    // no target: the chips fly to neither. Nor does a chip made in the slot
    // of an ended fusing chip fly.
    if (!isGone(mTarget)) {
        const ZK::Vector2 target = mTarget.chip->mPosition;
        for (const Member& member : mFusingChips)
            if (!isGone(member))
                member.chip->mPosition = target - (target - member.chip->mTarget) * k;
    }
    if (mTimeLeft <= 0.0f)
        finishFusion();
}

#ifdef ZK_CHEATS
namespace {

// The developer's digit keys: the chip each makes of the chip under the mouse.
struct CheatChip
{
    unsigned char key;
    const char* type;
    bool multicolor;
    bool detonate;
};
const CheatChip kCheatChips[] = {
    {'1', "Bomb", true, false},          {'2', "WaveDSide", true, false}, {'3', "Cross", true, false},
    {'4', "SuperCross", true, true},     {'5', "SuperWaveDSide", true, true}, {'6', "SuperBomb", true, true},
    {'7', "Star", true, true},           {'8', "SuperStar", true, true},  {'9', "Storm", false, true},
};

} // namespace

bool BonusChipHelper::updateCheatKeys()
{
    GameField* field = getField();
    if (!ZK::InputManager::hasInstance() || field == nullptr)
        return false;
    ZK::InputManager* input = ZK::InputManager::getInstance();
    if (input->getKeyboardDevice() == nullptr || input->getMouseDevice() == nullptr)
        return false;
    const Point mouse = input->getMouseInput().getPosition();
    const Point at = field->screenToCell(ZK::Vector2(static_cast<float>(mouse.x), static_cast<float>(mouse.y)));
    Cell* cell = field->getCell(at.x, at.y);
    if (cell == nullptr || cell->mSolidity <= 0 || !mEmptiedCells.empty())
        return false;
    const unsigned char key = input->getKeyboardDevice()->getReleasedKey();
    const CheatChip* chosen = nullptr;
    for (const CheatChip& cheat : kCheatChips)
        if (cheat.key == key)
            chosen = &cheat;
    if (chosen == nullptr || cell->mChip == nullptr)
        return false;
    mCurrentType = {chosen->type, chosen->multicolor};
    mDetonate = chosen->detonate;
    mFusingChips.clear();
    mTarget = take(cell->mChip);
    mEmptiedCells.assign(1, cell);
    if (field->getHintFinder() != nullptr)
        field->getHintFinder()->reset();
    // The lock finishFusion gives back.
    if (getLevel() != nullptr)
        getLevel()->lock();
    mByKey = true;
    finishFusion();
    mByKey = false;
    return true;
}
#else
bool BonusChipHelper::updateCheatKeys()
{
    return false;
}
#endif

void BonusChipHelper::reset()
{
    mPickCounter = 0;
}

void BonusChipHelper::finishFusion()
{
    GameField* field = getField();
    GameLevel* level = getLevel();
    Mode* mode = level != nullptr ? level->getMode() : nullptr;
    // 1. What the new chip needs of the target, read before the target ends.
    mTimeLeft = 0.0f;
    const bool targetLives = !isGone(mTarget);
    const ZK::Vector2 targetPosition = targetLives ? mTarget.chip->mPosition : ZK::Vector2();
    const int targetColor = targetLives ? mTarget.chip->mColor : -1;
    if (mTarget.chip != nullptr)
        mFusingChips.push_back(mTarget);
    // 2. A chip made since in the slot of an ended one is not the fusion's
    // to score or end.
    std::vector<ChipInfo> fused;
    for (const Member& member : mFusingChips) {
        if (isGone(member))
            continue;
        Chip* chip = member.chip;
        const ChipInfo info(chip);
        fused.push_back(info);
        // A chip a developer key replaces scores nothing: the player made no move.
        if (mode != nullptr && !mByKey)
            for (const Behavior* behavior : chip->mBehaviors)
                mode->addChipScore(BehaviorInfo(behavior), chip);
        // The fused chips flew over cells that may link to them.
        if (field != nullptr)
            field->endChip(chip);
        else if (ChipManager::hasInstance())
            ChipManager::getInstance()->releaseChip(chip);
        if (mode != nullptr)
            mode->onChipDestroyed(info);
    }
    // 3.
    Cell* cell = (field != nullptr && targetLives) ? cellUnder(field, targetPosition) : nullptr;
    if (cell == nullptr && !mEmptiedCells.empty())
        cell = mEmptiedCells.front();
    if (cell != nullptr) {
        // The key's chip is no move of the player's: it costs none.
        if (mode != nullptr && !mByKey)
            mode->onMoveMade(fused, Point(cell->mX, cell->mY));
        // 4.
        const std::string name = mCurrentType.multicolor && targetColor >= 0 && targetColor < 6
                                     ? mCurrentType.type + "_" + kColorLetters[targetColor]
                                     : mCurrentType.type;
        Chip* made = ChipManager::hasInstance()
                         ? ChipManager::getInstance()->createChipByName(name, cell->mX, cell->mY, 1, {})
                         : nullptr;
        // A rule naming no chip kind leaves the cell empty for the refill.
        if (made != nullptr) {
            cell->mChip = made;
            made->mMoving = 1;
            made->mTarget = ZK::Vector2(cell->mX + 0.5f, cell->mY + 0.5f);
            // 5.
            if (mDetonate && field->getTaskManager() != nullptr) {
                made->mDestroyScheduled = 1;
                field->getTaskManager()->add(ZK_NEW DestroyChipTask(field, made, kDetonateDelay));
            }
        }
    }
    // 6.
    mFusingChips.clear();
    mEmptiedCells.clear();
    mTarget = Member();
    if (level != nullptr)
        level->unlock();
    if (field != nullptr) {
        field->setFallingEnabled(true);
        field->setRefillEnabled(true);
    }
    if (mSound != 0 && ZK::SoundManager::hasInstance())
        ZK::SoundManager::getInstance()->createAndPlay(mSound);
}
