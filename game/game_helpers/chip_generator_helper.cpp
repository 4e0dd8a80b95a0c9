#include "game_helpers/chip_generator_helper.h"

#include "chip.h"
#include "chip_manager.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "game_state_manager.h"
#include "random.h"

#include <algorithm>

namespace {

constexpr int kSimple = 1;
constexpr int kChipGenerator = 29;
constexpr int kStuffChip = 30;
const char* const kStuffPrototype = "StuffChip";

} // namespace

GameField* ChipGeneratorHelper::field() const
{
    GameLevel* owner = getLevel();
    if (owner == nullptr && GameStateManager::hasInstance())
        owner = GameStateManager::getInstance()->getLevel();
    return owner != nullptr ? owner->getField() : nullptr;
}

void ChipGeneratorHelper::reset()
{
    mGenerators.clear();
    mSerials.clear();
    mSkipNextStep = false;
}

void ChipGeneratorHelper::startLevel()
{
    reset();
    if (!ChipManager::hasInstance())
        return;
    for (Chip* chip : ChipManager::getInstance()->getChips()) {
        if (chip->mDead || !chip->hasBehavior(kChipGenerator))
            continue;
        mGenerators.push_back(chip);
        mSerials.push_back(chip->getSerial());
    }
}

void ChipGeneratorHelper::onMove()
{
    if (mSkipNextStep) {
        mSkipNextStep = false;
        return;
    }
    GameField* board = field();
    for (std::size_t i = 0; i < mGenerators.size(); ++i) {
        Chip* generator = mGenerators[i];
        // A generator destroyed since the level began, or whose pool slot
        // holds another chip now, or that lost its layer, makes nothing.
        if (generator->mDead || generator->getSerial() != mSerials[i] || !generator->hasBehavior(kChipGenerator))
            continue;
        // A generator the level gave no "limitLeft" starts from its "limit";
        // a key it lacks reads as 0.
        const char* key = generator->hasData("limitLeft") ? "limitLeft" : "limit";
        int left = generator->getData(key).getInt() - 1;
        if (left < 1) {
            if (board != nullptr)
                generate(*board, generator);
            left = generator->getData("limit").getInt();
        }
        generator->setData("limitLeft", DataHolder(left));
    }
}

void ChipGeneratorHelper::generate(GameField& board, Chip* generator)
{
    const int x = static_cast<int>(generator->mPosition.x);
    const int y = static_cast<int>(generator->mPosition.y);
    // Rings beyond the field's size hold no cell: a huge radius must not walk
    // billions of them.
    const int reach = std::max(board.getWidth(), board.getRowCount());
    const int radius = std::min({generator->getData("radius").getInt(), reach, kMaxRadius});
    // Whole squares, ring by ring: a cell at distance d is listed
    // radius - d + 1 times, so nearer cells are picked more often.
    std::vector<Cell*> candidates;
    for (int r = 1; r <= radius; ++r) {
        for (int dx = -r; dx <= r; ++dx) {
            for (int dy = -r; dy <= r; ++dy) {
                if (dx == 0 && dy == 0)
                    continue;
                Cell* cell = board.getCell(x + dx, y + dy);
                if (cell == nullptr || cell->mChip == nullptr)
                    continue;
                const Chip* chip = cell->mChip;
                if (chip->mDead || chip->mDestroyScheduled != 0 || chip->mBehaviors.getCount() != 1 ||
                    !chip->hasBehavior(kSimple))
                    continue;
                candidates.push_back(cell);
            }
        }
    }
    if (candidates.empty())
        return;
    Cell* cell = candidates[static_cast<std::size_t>(ZK::rand()) % candidates.size()];
    board.popChipBehavior(cell->mChip, false, false);
    Chip* stuff = ChipManager::getInstance()->createChipByName(kStuffPrototype, cell->mX, cell->mY, 1, {});
    if (stuff != nullptr) {
        cell->mChip = stuff;
        stuff->mTarget.set(static_cast<float>(cell->mX) + 0.5f, static_cast<float>(cell->mY) + 0.5f);
        stuff->mMoving = 1;
    }
    generator->playSceneAnimation("generate");
}

bool ChipGeneratorHelper::onNeighbourHit(Chip* chip, Chip* neighbour)
{
    (void)chip;
    if (neighbour == nullptr)
        return false;
    const bool stuff = neighbour->hasBehavior(kStuffChip);
    if (stuff || neighbour->hasBehavior(kChipGenerator))
        mSkipNextStep = true;
    if (!stuff)
        return false;
    if (GameField* board = field())
        board->destroyChip(neighbour, false, false);
    return true;
}
