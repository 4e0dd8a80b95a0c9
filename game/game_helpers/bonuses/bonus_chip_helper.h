#pragma once
#include "game_level/game_helper.h"
#include "vector2.h"

#include <cstdint>
#include <string>
#include <vector>

struct Cell;
class Chip;
class GameField;

// A chip kind a fusion makes: the prototype's base name and whether the
// clicked chip's colour letter is appended to it ("Bomb" -> "Bomb_R").
struct FusionChipType
{
    std::string type;
    bool multicolor = true;
};

// One rule of "main_mode_bonus_lua": what a clicked group must hold and the
// chip it turns into.
struct FusionRule
{
    struct Need
    {
        // The chips of that behaviour the group must hold; 0 or less is never met.
        int32_t count = 0;
        int32_t type = 0;
    };

    // The new chip goes off 1.2 s after it is made.
    bool detonate = false;
    std::vector<Need> needs;
    // Never empty once read: a rule without chip types is dropped.
    std::vector<FusionChipType> chipTypes;

    // Every need is met by the live chips of the group, in group order: a
    // chip counts when it has the need's behaviour, when the need is any
    // bonus (31) and it has a behaviour of 10..21, or when a diagonal wave
    // need (11 or 16) finds a horizontal or vertical wave of the same kind.
    // A chip may count for several needs; a rule without needs matches all.
    bool matches(const std::vector<Chip*>& group) const;
};

// The level helper that turns a clicked group matching a fusion rule into a
// bonus chip: the group's chips fly for 0.28 s onto the clicked chip and are
// replaced by one chip of the rule's kind in the clicked cell. While they
// fly the level is locked and the field neither falls nor refills. The main
// mode owns it (made only once the player has won a level), offers it every
// clicked group and deletes it with the other helpers when the level state
// is left. It reaches the field and the mode through the level it was added
// to; without one it takes no group. In the cheats build the digit keys make
// bonus chips under the mouse. Main thread only.
class BonusChipHelper : public GameHelper
{
public:
    // The seconds the group's chips fly.
    static constexpr float kFlightTime = 0.28f;
    // The seconds from a detonating rule's new chip to its destruction.
    static constexpr float kDetonateDelay = 1.2f;

    // Reads the rules of the table "bonuses" of `resourceId` (package
    // "default"), then retains or loads "fusion_chip_effect_sound". A file
    // that does not load or has no such table gives no rules (logged).
    explicit BonusChipHelper(const std::string& resourceId);
    // Releases the sound.
    ~BonusChipHelper() override;

    // The first matching rule takes the group over: its chips start their
    // flight, the neighbours of every group chip are hit, each emptied cell
    // loses a tile layer, the level is locked and the field's falling and
    // refill are switched off. False (nothing done) when no rule matches,
    // the helper is in no level with a field or the clicked cell holds no
    // chip. The move is reported when the fusion ends.
    bool tryFuse(const Point& cell, const std::vector<Chip*>& group);
    // The group's chips are still flying.
    bool isFusing() const { return mTimeLeft > 0.0f; }

    // The flight (paused while the field's tasks run); in the cheats build
    // also the digit keys.
    void update(float dt) override;
    // Sets the rule pick counter back to 0.
    void reset() override;

    // Ends the fusion: every fusing chip and the target are scored, killed
    // and reported, the move is reported at the target's cell, the new chip
    // is made there (queued for destruction with a detonating rule), the
    // level is unlocked, falling and refill go back on and the sound plays.
    // A chip that ended in flight, or whose pool slot holds a chip made
    // since, is left alone; without its target the move and the new chip
    // take the clicked cell, and the chip has no colour letter.
    void finishFusion();

    const std::vector<FusionRule>& getRules() const { return mRules; }
    // The chips flying now, the target not among them (an entry may have
    // ended since, or its pool slot hold a chip made since).
    std::vector<Chip*> getFusingChips() const;
    Chip* getTargetChip() const { return mTarget.chip; }
    float getTimeLeft() const { return mTimeLeft; }

private:
    // A chip of the fusion with the serial it had when the fusion took it:
    // by the time it is read again its pool slot may hold another chip.
    struct Member
    {
        Chip* chip = nullptr;
        uint64_t serial = 0;
    };
    // The chip with its serial (0 for an ended chip).
    static Member take(Chip* chip);
    // The chip ended, or its slot holds a chip made since: none of the fusion's.
    static bool isGone(const Member& member);

    GameField* getField() const;
    // The digit keys of the cheats build; true when one made a chip.
    bool updateCheatKeys();

    // Nothing advances it: a rule's later chip types are kept, never chosen.
    int32_t mPickCounter = 0;
    std::vector<FusionRule> mRules;
    std::vector<Member> mFusingChips;
    std::vector<Cell*> mEmptiedCells;
    FusionChipType mCurrentType;
    float mTimeLeft = 0.0f;
    Member mTarget;
    bool mDetonate = false;
    // The chip is made by a developer key: no group was clicked.
    bool mByKey = false;
    unsigned mSound = 0;
};
