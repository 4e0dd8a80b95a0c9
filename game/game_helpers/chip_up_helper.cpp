/*
 * Makes chips with behavior 9 climb one row per move. startLevel records them with their column;
 * onMove lets them rise at once or marks the rise as pending while the field has tasks, and update
 * then starts it when those have ended. For each chip, rise destroys it as lifted at the top,
 * queues a SwapChipsTask or leaves it alone. A task slides both chips, relinks their cells and
 * drops its hold; a count shared by all tasks decides when falling and refill come back on.
 */
#include "game_helpers/chip_up_helper.h"

#include "alloc_operators.h"
#include "chip.h"
#include "chip_info.h"
#include "chip_manager.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "game_state_manager.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kChipUp = 9;

} // namespace

// Raised by a constructor that was given a field and lowered once per swap, by release or else by
// the destructor. mHolding keeps the two from both lowering it.
int SwapChipsTask::sRunning = 0;

// Falls back on the game state manager's level when the helper has none of its own; null when
// neither gives one.
GameField* ChipUpHelper::field() const
{
    GameLevel* owner = getLevel();
    if (owner == nullptr && GameStateManager::hasInstance())
        owner = GameStateManager::getInstance()->getLevel();
    return owner != nullptr ? owner->getField() : nullptr;
}

void ChipUpHelper::reset()
{
    mChips.clear();
    mPending = false;
}

void ChipUpHelper::startLevel()
{
    reset();
    if (!ChipManager::hasInstance())
        return;
    // The column is fixed here (a centre at x = 3.5 gives 3). Swaps change only the row, which
    // rise reads afresh.
    for (Chip* chip : ChipManager::getInstance()->getChips())
        if (!chip->mDead && chip->hasBehavior(kChipUp))
            mChips[chip] = static_cast<int>(chip->mPosition.x);
}

void ChipUpHelper::onMove()
{
    GameField* board = field();
    if (board == nullptr)
        return;
    // Assigned on every move, so a second move made while a rise still waits leaves one rise
    // pending, not two.
    mPending = board->getTaskManager()->hasTasks();
    if (!mPending)
        rise(*board);
}

void ChipUpHelper::update(float dt)
{
    (void)dt;
    if (!mPending)
        return;
    GameField* board = field();
    if (board == nullptr || board->getTaskManager()->hasTasks())
        return;
    // Cleared before rising: rise queues tasks of its own, and a flag still set would start
    // another climb when they end.
    mPending = false;
    rise(*board);
}

void ChipUpHelper::onChipDestroyed(const ChipInfo& info)
{
    // Erasing a chip that is not in the map does nothing. rise walks a copy of the keys, so an
    // entry may go while it runs.
    mChips.erase(info.mChip);
}

void ChipUpHelper::rise(GameField& board)
{
    // In pool order, so equal fields rise alike whatever the addresses.
    std::vector<Chip*> order;
    for (const auto& entry : mChips)
        order.push_back(entry.first);
    if (ChipManager::hasInstance()) {
        const std::vector<Chip*>& pool = ChipManager::getInstance()->getChips();
        std::sort(order.begin(), order.end(), [&pool](Chip* a, Chip* b) {
            return std::find(pool.begin(), pool.end(), a) < std::find(pool.begin(), pool.end(), b);
        });
    }
    for (Chip* chip : order) {
        if (chip->mDead || !chip->hasBehavior(kChipUp))
            continue;
        const int column = mChips[chip];
        const int row = static_cast<int>(chip->mPosition.y);
        bool filled = true;
        // Looks at every row beneath the chip, passing over cells that are missing or have
        // solidity below 1. One empty cell, or one whose chip is due to be destroyed, keeps the
        // chip down for this move. A chip in the last row has nothing to check and passes.
        for (int y = row + 1; y < board.getRowCount() && filled; ++y) {
            const Cell* below = board.getCell(column, y);
            if (below == nullptr || below->mSolidity < 1)
                continue;
            filled = below->mChip != nullptr && below->mChip->mDestroyScheduled == 0;
        }
        if (!filled)
            continue;
        const Cell* above = board.getCell(column, row - 1);
        // At the top with nothing to trade places with (the spawn row is empty
        // whenever the field rests), the chip has risen out of the field and
        // counts as lifted; otherwise a rising-chip goal could never be met.
        if (row <= 1 && (above == nullptr || above->mChip == nullptr)) {
            board.destroyChip(chip, false, true);
            continue;
        }
        // Anywhere but at the top, an empty or unplayable cell above makes the chip wait for a
        // later move. The top test has to come first, as this one would skip the same empty cell.
        if (above == nullptr || above->mSolidity == 0 || above->mChip == nullptr)
            continue;
        const Chip* upper = above->mChip;
        // A chip that cannot fall, or that counts towards a level goal, is not traded down.
        if (!upper->mBehaviors.canFall() || upper->mBehaviors.countLevelGoals() != 0)
            continue;
        chip->playSceneAnimation("up");
        // The constructor stops falling and refill right here, before the task first runs.
        board.getTaskManager()->add(
            ZK_NEW SwapChipsTask(&board, Point{column, row - 1}, Point{column, row}, ChipUpHelper::kSwapSeconds));
    }
}

SwapChipsTask::SwapChipsTask(GameField* field, const Point& upper, const Point& lower, float duration)
    : mField(field), mDuration(duration), mTimeLeft(duration), mUpper(upper), mLower(lower)
{
    mBlocksWhileRunning = true;
    if (mField == nullptr)
        return;
    // An empty cell leaves its chip null, and run then slides only the other one.
    if (Cell* cell = mField->getCell(mUpper.x, mUpper.y); cell != nullptr && cell->mChip != nullptr) {
        mUpperChip = cell->mChip;
        mUpperSerial = mUpperChip->getSerial();
    }
    if (Cell* cell = mField->getCell(mLower.x, mLower.y); cell != nullptr && cell->mChip != nullptr) {
        mLowerChip = cell->mChip;
        mLowerSerial = mLowerChip->getSerial();
    }
    mField->setRefillEnabled(false);
    mField->setFallingEnabled(false);
    mHolding = true;
    ++sRunning;
}

SwapChipsTask::~SwapChipsTask()
{
    // A swap dropped unfinished (the queue cleared) gives up its hold quietly.
    if (mHolding)
        --sRunning;
}

void SwapChipsTask::release()
{
    if (!mHolding)
        return;
    mHolding = false;
    --sRunning;
    // With two rising chips the first swap to end must not let chips fall
    // into the cells the other is still sliding through.
    if (sRunning == 0 && mField != nullptr) {
        mField->setRefillEnabled(true);
        mField->setFallingEnabled(true);
    }
}

bool SwapChipsTask::run(float dt)
{
    if (mField == nullptr)
        return true;
    // Held at zero, so a long frame ends the slide exactly on the cell centres.
    mTimeLeft = std::max(mTimeLeft - dt, 0.0f);
    // Runs from 0 to 1. With rows 3 and 4 and a quarter of the time left, f is 0.75: the upper
    // chip is at 3 + 0.75 + 0.5 = 4.25, the lower at 4 - 0.75 + 0.5 = 3.75. A zero duration gives
    // 1 without dividing.
    const float f = mDuration > 0.0f ? 1.0f - mTimeLeft / mDuration : 1.0f;
    // A chip destroyed while sliding (or its slot reused) is left where it is.
    Chip* upper = mUpperChip != nullptr && !mUpperChip->mDead && mUpperChip->getSerial() == mUpperSerial
                      ? mUpperChip
                      : nullptr;
    Chip* lower = mLowerChip != nullptr && !mLowerChip->mDead && mLowerChip->getSerial() == mLowerSerial
                      ? mLowerChip
                      : nullptr;
    const float x = static_cast<float>(mUpper.x) + 0.5f;
    if (upper != nullptr)
        upper->mPosition.set(x, static_cast<float>(mUpper.y) + f + 0.5f);
    if (lower != nullptr)
        lower->mPosition.set(x, static_cast<float>(mLower.y) - f + 0.5f);
    if (mTimeLeft > 0.0f)
        return false;
    Cell* top = mField->getCell(mUpper.x, mUpper.y);
    Cell* bottom = mField->getCell(mLower.x, mLower.y);
    // A chip lost during the slide is null here, so the cell it was bound for becomes empty
    // instead of linking to a dead chip.
    if (top != nullptr)
        top->mChip = lower;
    if (bottom != nullptr)
        bottom->mChip = upper;
    if (upper != nullptr) {
        upper->mTarget.set(x, static_cast<float>(mLower.y) + 0.5f);
        upper->mMoving = 1;
    }
    if (lower != nullptr) {
        lower->mTarget.set(x, static_cast<float>(mUpper.y) + 0.5f);
        lower->mMoving = 1;
    }
    // Comes after the cells are relinked; falling let loose earlier would work from the old links.
    release();
    return true;
}
