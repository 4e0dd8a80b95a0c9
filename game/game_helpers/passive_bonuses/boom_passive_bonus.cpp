/*
 * Replaces up to three random chips with bombs. Activation locks the level, and the start waits
 * until the field is settled, then plays the announcement and freezes falling and refill. The work
 * itself is done when that announcement ends: candidates are drawn, struck until dead and swapped
 * for bombs in the same cells. Unlocking, unfreezing and finishing come last, so other bonuses
 * stay blocked until the bombs are placed.
 */
#include "game_helpers/passive_bonuses/boom_passive_bonus.h"

#include "chip.h"
#include "chip_manager.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "random.h"

#include <string>

namespace {

// Indexed by chip colour, so its length must stay equal to kColorCount.
constexpr const char* kColorLetters[] = {"R", "G", "B", "M", "Y", "O"};
constexpr int kColorCount = 6;

bool isExcluded(const Chip& chip)
{
    // Bomb to SuperWaveHor, Star, SuperStar, Storm.
    for (int type = 10; type <= 18; ++type)
        if (chip.hasBehavior(type))
            return true;
    for (int type : {20, 21, 22, 9, 29, 8, 7})
        if (chip.hasBehavior(type))
            return true;
    return false;
}

} // namespace

void BoomPassiveBonus::update(float)
{
    startWhenReady();
}

void BoomPassiveBonus::activate()
{
    activateLocked();
}

void BoomPassiveBonus::start()
{
    GameField* field = getField();
    if (field == nullptr || !isFieldSettled(*field)) {
        // startWhenReady tries again from update once the field has settled.
        mPending = true;
        return;
    }
    announce(this, "plus");
    // With falling and refill off, chips keep their cells while the announcement plays.
    field->setFallingEnabled(false);
    field->setRefillEnabled(false);
    mRunning = true;
}

std::vector<Chip*> BoomPassiveBonus::findCandidates(GameField& field)
{
    std::vector<Chip*> candidates;
    for (Chip* chip : field.getChips())
        if (!chip->mDead && !isExcluded(*chip))
            candidates.push_back(chip);
    return candidates;
}

void BoomPassiveBonus::onSceneEffectFinished(SceneEffect*)
{
    GameField* field = getField();
    if (field == nullptr)
        return;
    std::vector<Chip*> candidates = findCandidates(*field);
    const int simpleKinds = ChipManager::hasInstance() ? ChipManager::getInstance()->getSimplePrototypesCount() : 0;
    // Each drawn chip leaves the list, so none is drawn twice. A chip that survives its blows
    // still uses up one of the three turns.
    for (int made = 0; made < kBombs && !candidates.empty(); ++made) {
        const size_t index = static_cast<size_t>(ZK::rand()) % candidates.size();
        Chip* chip = candidates[index];
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
        int color = chip->mColor;
        // A level offering no simple chip kinds takes colour 0 rather than
        // dividing by zero.
        if (!chip->mBehaviors.canIterateWithGroup())
            color = simpleKinds > 0 ? ZK::rand() % simpleKinds : 0;
        // Keeps the index inside kColorLetters: a random 7 on a level with eight simple kinds
        // becomes 0.
        if (color < 0 || color >= kColorCount)
            color = 0;
        Cell* cell = field->getCell(chip->mPosition.x, chip->mPosition.y);
        // Each blow is forced and takes one behaviour, so the chip dies within
        // as many blows as it has behaviours: an unforced one whose actions
        // fail puts the behaviour back, and the chip would never die.
        const bool goal = chip->mBehaviors.countLevelGoals() > 0;
        // The count is read once, before the first blow: a chip with three behaviours takes at
        // most three.
        for (int blows = chip->mBehaviors.getCount(); blows > 0 && !chip->mDead; --blows) {
            chip->mHitThisUpdate = false;
            if (goal)
                field->destroyChip(chip, false, true);
            else
                field->popChipBehavior(chip, true, false);
        }
        // A chip stripped of its last behaviour but still alive is ended here, unless it was a
        // level goal.
        if (!chip->mDead) {
            chip->mHitThisUpdate = false;
            if (!goal && chip->mBehaviors.getCount() == 0)
                field->endChip(chip);
        }
        // A chip that outlived its blows keeps its cell.
        if (!chip->mDead)
            continue;
        if (cell == nullptr || !ChipManager::hasInstance())
            continue;
        // Colour 2 asks for "Bomb_B".
        Chip* bomb = ChipManager::getInstance()->createChipByName(std::string("Bomb_") + kColorLetters[color], cell->mX,
                                                                  cell->mY, 1, {});
        if (bomb == nullptr) {
            // Without a bomb, the cell must not go on pointing at the dead chip.
            if (cell->mChip == chip)
                cell->mChip = nullptr;
            continue;
        }
        cell->mChip = bomb;
        bomb->mMoving = 1;
        // The target is the centre of the cell: cell (3, 5) gives (3.5, 5.5).
        bomb->mTarget = ZK::Vector2(static_cast<float>(cell->mX) + 0.5f, static_cast<float>(cell->mY) + 0.5f);
    }
    if (GameLevel* level = getLevel())
        level->unlock();
    field->setFallingEnabled(true);
    field->setRefillEnabled(true);
    finish();
}
