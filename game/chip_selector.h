#pragma once
#include <string>

class Chip;
class GameField;

// How a click on a chip selects its group: the selector marks the chips of
// the group (GameField::markChip) after the field has cleared every mark. Selectors
// are kept by name in a process-wide registry: the chip prototypes take theirs
// from it while the chip manager loads them at start-up, and the game
// application empties it in its destroy step. The registry takes no lock;
// marking runs on the thread that uses the field.
class ChipSelector
{
public:
    ChipSelector() = default;
    virtual ~ChipSelector() = default;
    ChipSelector(const ChipSelector&) = delete;
    ChipSelector& operator=(const ChipSelector&) = delete;

    // Marks the group of `chip`. `forClick` is true for the player's click and
    // false when the field only measures groups (in-group looks, the hint).
    virtual void select(GameField* field, Chip* chip, bool forClick) = 0;
    // Whether a click marks chips beyond the connected ones.
    virtual bool isGlobal() const = 0;
    // The class name.
    virtual std::string getName() const = 0;

    // The selector registered under `name`; otherwise a new one registered
    // under it: an AllChipsSameGroupSelector for that name, a
    // NearestChipSameGroupSelector for any other. Owned by the registry.
    static ChipSelector* getSelector(const std::string& name);
    // Deletes every registered selector.
    static void clearRegistry();
};

// The connected chips of the chip's colour that can join groups (up, down,
// left and right neighbours); a chip alone is no group and stays unmarked.
class NearestChipSameGroupSelector : public ChipSelector
{
public:
    void select(GameField* field, Chip* chip, bool forClick) override;
    bool isGlobal() const override { return false; }
    std::string getName() const override { return "NearestChipSameGroupSelector"; }
};

// On a click, every chip of the clicked chip's colour in the playable rows
// that can join groups, connected or not; otherwise as the nearest selector.
class AllChipsSameGroupSelector : public ChipSelector
{
public:
    void select(GameField* field, Chip* chip, bool forClick) override;
    bool isGlobal() const override { return true; }
    std::string getName() const override { return "AllChipsSameGroupSelector"; }
};
