/*
 * Picks a group of chips the player could click and draws an effect over it once the field has
 * rested long enough. update does the deciding: it waits for a settled field, runs the no-moves
 * check, collects the chip positions and raises the shown flag, while render only reads these. A
 * shown hint stops any further search, so reset has to run before another can appear. Search and
 * hint both work through the group marks that the field keeps on its chips.
 */
#include "hint_finder.h"

#include "chip.h"
#include "chip_appearence.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "modes/mode.h"
#include "particle_fx.h"
#include "particle_system.h"

namespace {
// Room for the largest group a hint is expected to show without growing.
constexpr size_t kReservedPositions = 32;
}

HintFinder::HintFinder(GameField* field, float* idleTime) : mField(field), mIdleTime(idleTime)
{
    mHintPositions.reserve(kReservedPositions);
    mEffect = ZK::ParticleSystem::getInstance()->createParticleFX("hint_fx", true);
}

HintFinder::~HintFinder()
{
    // Without the particle system its effects, this one among them, are gone already.
    if (mEffect != nullptr && ZK::ParticleSystem::hasInstance())
        ZK::ParticleSystem::getInstance()->releaseParticleFX(mEffect);
}

void HintFinder::reset()
{
    mShown = false;
    mHintPositions.clear();
    if (mIdleTime != nullptr)
        *mIdleTime = 0.0f;
    mMovesChecked = false;
}

// Rows run from the field's height down to 1 while columns start at 0. The break leaves only the
// current row; the outer condition on the size found ends the scan.
Point HintFinder::findBestGroup(bool findLargest, int* outSize)
{
    Point best(-1, -1);
    int largest = 0;
    const int width = mField->getWidth();
    for (int y = mField->getHeight(); y >= 1 && (findLargest || largest == 0); --y) {
        for (int x = 0; x < width; ++x) {
            Cell* cell = mField->getCell(x, y);
            if (cell == nullptr || cell->mChip == nullptr)
                continue;
            const int size = mField->markGroup(cell, false);
            // Strictly larger, so among groups of 3, 5 and 5 chips the first 5 is kept.
            if (size > 1 && size > largest) {
                largest = size;
                best = Point(x, y);
                if (!findLargest)
                    break;
            }
        }
    }
    if (outSize != nullptr)
        *outSize = largest;
    return best;
}

void HintFinder::update(float dt)
{
    // 1.
    GameLevel* level = mField->getLevel();
    if (!mField->isAppearanceFinished() || !mField->isActive() || (level != nullptr && level->isLocked()) ||
        mField->isFalling() || mField->hasEmptyOrFallingCells())
        return;
    // 2.
    if (mShown && mEffect != nullptr)
        mEffect->update(dt);
    // 3.
    if (mField->getIdleTime() <= 1.0f || mShown || mField->isFalling() || mField->isSuspended())
        return;
    // 4.
    if (mHintPositions.empty()) {
        int size = 0;
        const Point best = findBestGroup(false, &size);
        Cell* cell = best.x >= 0 ? mField->getCell(best.x, best.y) : nullptr;
        if (!mMovesChecked) {
            mMovesChecked = true;
            if (size < 1) {
                if (level != nullptr && level->getMode() != nullptr)
                    level->getMode()->checkLevelEnd();
                // Zeroing the time at rest delays the next check by over a second, so the mode
                // isn't told every frame.
                reset();
                return;
            }
        }
        // Positions stay empty until the period is over, so the search repeats each frame and
        // follows the field as it is now.
        if (mField->getIdleTime() < mField->getHintPeriod())
            return;
        if (size >= 2) {
            // The marks are what the loop below uses to tell the group's chips from the rest.
            mField->markGroup(cell, false);
            const float cellSize = static_cast<float>(mField->getCellSize());
            for (const Chip* chip : mField->getChips())
                if (!chip->mDead && chip->mMarked)
                    mHintPositions.push_back(chip->mPosition * cellSize);
        }
    }
    // 5.
    if (!mHintPositions.empty()) {
        mShown = true;
        if (mEffect != nullptr)
            mEffect->reset();
    }
}

void HintFinder::render()
{
    if (!mShown || mEffect == nullptr)
        return;
    const GameLevel* level = mField != nullptr ? mField->getLevel() : nullptr;
    const float alpha = level != nullptr ? level->getAlpha() : 1.0f;
    // One effect serves all chips: it is moved and drawn again for each, so they animate in step.
    for (const ZK::Vector2& position : mHintPositions) {
        mEffect->setPosition(position);
        mEffect->setAlpha(alpha);
        mEffect->render();
    }
}
