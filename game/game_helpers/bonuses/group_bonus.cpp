/*
 * Rearranges the field's ordinary chips into blocks of one colour, laid as a snake from the bottom
 * row upwards. When the announcement ends a GroupBonusTask is made, and its constructor already
 * gives the chips their new cells; run() then only moves their positions along a curve. During the
 * flight a chip's cell is therefore ahead of its position. At the end the task unlocks the level
 * and switches the panel back on.
 */
#include "game_helpers/bonuses/group_bonus.h"

#include "alloc_operators.h"
#include "chip.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "hint_finder.h"

#include <algorithm>

GroupBonus::GroupBonus()
{
    sound().acquire();
}

BonusSound& GroupBonus::sound()
{
    // The group keeps an id of its own, apart from the comet's of the same sound.
    static BonusSound group("comet_bonus_sound");
    return group;
}

bool GroupBonus::activate()
{
    return start(this, false, false);
}

void GroupBonus::onSceneEffectFinished(SceneEffect*)
{
    GameField* field = getField();
    if (field == nullptr)
        return;
    field->getTaskManager()->add(ZK_NEW GroupBonusTask(this, getPanel()));
    sound().play();
}

GroupBonusTask::GroupBonusTask(GroupBonus* bonus, BonusPanel* panel) : mPanel(panel), mBonus(bonus)
{
    mDelay = 0.0f;
    mBlocksWhileRunning = true;
    mBlocksWhileWaiting = true;
    // The bonus started with the panel still on, so it goes off here, and run() has to switch it
    // on again.
    if (mPanel != nullptr)
        mPanel->setEnabled(false);
    GameField* field = mBonus != nullptr ? mBonus->getField() : nullptr;
    if (field == nullptr)
        return;
    if (field->getHintFinder() != nullptr)
        field->getHintFinder()->reset();
    regroup(*field);
}

void GroupBonusTask::regroup(GameField& field)
{
    const int width = field.getWidth();
    const int rows = field.getRowCount();
    std::vector<unsigned char> colours;
    for (int y = 1; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            Cell* cell = field.getCell(x, y);
            Chip* chip = cell != nullptr ? cell->mChip : nullptr;
            if (chip == nullptr || chip->mDead || chip->mBehaviors.countLevelGoals() > 0 ||
                !chip->mBehaviors.canIterateWithGroup() || chip->mBehaviors.getCount() >= 2)
                continue;
            // All taken cells are emptied before the first chip is placed, because the walk below
            // passes over occupied cells.
            mMoves.push_back({chip->mPosition, chip, chip->getSerial()});
            cell->mChip = nullptr;
            cell->mReserved = false;
            if (std::find(colours.begin(), colours.end(), chip->mColor) == colours.end())
                colours.push_back(chip->mColor);
        }

    // These three carry over from chip to chip and colour to colour, so a block begins where the
    // last one stopped. The walk starts one row below the field and enters each further row from
    // one column outside it, relying on getCell() to give null there. With 9 rows, row 9 yields
    // nothing and row 8 is filled first, from right to left.
    int c = 0;
    int r = rows;
    bool rightwards = true;
    for (unsigned char colour : colours)
        for (const Move& move : mMoves) {
            if (move.chip->mColor != colour)
                continue;
            bool placed = false;
            // The walk never climbs above row 1: a field whose freed cells do
            // not match its taken chips leaves the rest where they flew from.
            while (!placed && r >= 1) {
                for (; rightwards ? c < width : c >= 0; c += rightwards ? 1 : -1) {
                    Cell* cell = field.getCell(c, r);
                    if (cell == nullptr || cell->mSolidity <= 0 || cell->mChip != nullptr)
                        continue;
                    cell->mChip = move.chip;
                    move.chip->mTarget = ZK::Vector2(static_cast<float>(c) + 0.5f, static_cast<float>(r) + 0.5f);
                    move.chip->mMoving = 0;
                    move.chip->mMarked = false;
                    // The break skips the loop's own step, so the walk moves past the filled cell
                    // here.
                    c += rightwards ? 1 : -1;
                    placed = true;
                    break;
                }
                if (!placed) {
                    --r;
                    rightwards = !rightwards;
                }
            }
            if (!placed) {
                Cell* home = field.getCell(move.start.x, move.start.y);
                if (home != nullptr && home->mChip == nullptr)
                    home->mChip = move.chip;
                move.chip->mTarget = move.start;
            }
        }
}

ZK::Vector2 GroupBonusTask::curvePoint(const ZK::Vector2& start, const ZK::Vector2& target, float t)
{
    // A cubic Bezier curve run backwards, since t is the time left. From x 2.5 to 6.5 the control
    // points are 14.5 and -5.5: t = 0.75 gives 6.5, t = 0.5 gives 4.5, and t = 0 the target. Only
    // x swings; y has no detour.
    const float u = 1.0f - t;
    const ZK::Vector2 p1 = start + ZK::Vector2(kSwing, 0.0f);
    const ZK::Vector2 p2 = target - ZK::Vector2(kSwing, 0.0f);
    return start * (t * t * t) + p1 * (3.0f * t * t * u) + p2 * (3.0f * t * u * u) + target * (u * u * u);
}

bool GroupBonusTask::run(float dt)
{
    // The clamp makes the last step use t = 0, so chips land exactly on their targets however long
    // the frame was.
    mTimeLeft = std::max(0.0f, mTimeLeft - dt);
    const float t = mTimeLeft / kDuration;
    for (const Move& move : mMoves) {
        // A chip ended in flight (by a queued destruction) is the pool's, and
        // a chip made in its slot since is not this flight's to move.
        if (move.chip->mDead || move.chip->getSerial() != move.serial)
            continue;
        move.chip->mPosition = curvePoint(move.start, move.chip->mTarget, t);
    }
    if (t > 0.0f)
        return false;
    mMoves.clear();
    GameLevel* level = mBonus != nullptr ? mBonus->getLevel() : nullptr;
    // This is reached after the full time even when no chip was taken, so the lock made at the
    // start is still released.
    if (level != nullptr)
        level->unlock();
    if (mPanel != nullptr) {
        mPanel->setEnabled(true);
        mPanel->refreshButtons();
    }
    return true;
}
