/*
 * Finds and marks the chips that belong to a clicked or measured chip's group. A lookup by name
 * returns a shared selector, made on first request; its select then marks chips through the field.
 * The nearest selector floods outward from the chip, while the all-chips selector scans the board
 * on a click and otherwise hands over to the nearest one. Both rely on earlier marks being
 * cleared, since a marked chip is refused.
 */
#include "chip_selector.h"

#include "alloc_operators.h"
#include "chip.h"
#include "game_field.h"

#include <map>
#include <vector>

namespace {

std::map<std::string, ChipSelector*>& registry()
{
    static std::map<std::string, ChipSelector*> selectors;
    return selectors;
}

// A chip that may join the group of a chip of `color`.
bool joins(const Chip* chip, unsigned char color)
{
    return chip != nullptr && !chip->mMarked && !chip->mDead && chip->mBehaviors.canIterateWithGroup() &&
           chip->mColor == color;
}

} // namespace

ChipSelector* ChipSelector::getSelector(const std::string& name)
{
    std::map<std::string, ChipSelector*>& selectors = registry();
    const auto it = selectors.find(name);
    if (it != selectors.end())
        return it->second;
    // An unknown name gets its own nearest selector, stored under that name, so asking again
    // returns the same object.
    ChipSelector* selector = nullptr;
    if (name == "AllChipsSameGroupSelector")
        selector = ZK_NEW AllChipsSameGroupSelector();
    else
        selector = ZK_NEW NearestChipSameGroupSelector();
    selectors[name] = selector;
    return selector;
}

// Pointers handed out by getSelector dangle after this, so their holders must not use them again.
void ChipSelector::clearRegistry()
{
    for (auto& entry : registry())
        delete entry.second;
    registry().clear();
}

void NearestChipSameGroupSelector::select(GameField* field, Chip* chip, bool /*forClick*/)
{
    if (chip == nullptr || chip->mDead || chip->mMarked || !chip->mBehaviors.canIterateWithGroup())
        return;
    // Depth first with a stack of its own: a field of 255 x 255 cells would
    // overflow the call stack of a recursive fill.
    std::vector<Chip*> collected;
    std::vector<Chip*> pending;
    // Chips are marked when pushed, not when popped, so one reachable from two neighbours enters
    // the stack only once and the loop ends.
    field->markChip(chip);
    pending.push_back(chip);
    while (!pending.empty()) {
        Chip* current = pending.back();
        pending.pop_back();
        collected.push_back(current);
        const ZK::Vector2 p = current->mPosition;
        const ZK::Vector2 neighbours[] = {
            {p.x, p.y - 1.0f}, {p.x, p.y + 1.0f}, {p.x - 1.0f, p.y}, {p.x + 1.0f, p.y}};
        // Pushed in reverse so that the neighbour above is filled from first.
        for (int i = 3; i >= 0; --i) {
            const Cell* cell = field->getCell(neighbours[i].x, neighbours[i].y);
            if (cell == nullptr || !joins(cell->mChip, chip->mColor))
                continue;
            field->markChip(cell->mChip);
            pending.push_back(cell->mChip);
        }
    }
    // A lone chip was marked as the seed; its mark is taken back here.
    if (collected.size() < 2)
        for (Chip* member : collected)
            member->mMarked = false;
}

void AllChipsSameGroupSelector::select(GameField* field, Chip* chip, bool forClick)
{
    if (!forClick) {
        getSelector("NearestChipSameGroupSelector")->select(field, chip, forClick);
        return;
    }
    if (chip == nullptr)
        return;
    for (int x = 0; x < field->getWidth(); ++x) {
        // Rows run from 1 up to and including the height: a height of 8 scans rows 1 to 8 and
        // skips row 0.
        for (int y = 1; y <= field->getHeight(); ++y) {
            Cell* cell = field->getCell(x, y);
            if (cell != nullptr && joins(cell->mChip, chip->mColor))
                field->markChip(cell->mChip);
        }
    }
}
