#pragma once
#include "vector2.h"

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

class Chip;

// A copyable snapshot of a chip, taken before it loses its last behaviour:
// what the mode and the tutorial's events learn about a destroyed chip.
struct ChipInfo
{
    Point mCell;                  // the chip's position truncated to whole cells (column, row)
    int mColor = 0;               // colour index
    std::vector<int32_t> mTypes;  // type id of every behaviour, in order
    int mLevelGoalCount = 0;      // behaviours that count as a level goal
    Chip* mChip = nullptr;        // the chip itself; not owned, and reused by the pool later

    ChipInfo() = default;
    // The snapshot of a chip as it is now.
    explicit ChipInfo(Chip* chip);

    // Whether the snapshot's behaviour types hold any of `types`; a 0 ends the
    // list (no behaviour has type 0), so the ids after it are not looked at.
    bool hasAnyBehavior(std::initializer_list<int> types) const
    {
        for (int wanted : types) {
            if (wanted == 0)
                break;
            for (int32_t type : mTypes)
                if (type == wanted)
                    return true;
        }
        return false;
    }
    // The same with the ids as arguments, as hasAnyBehavior(8, 9, 0).
    template <class... Ids>
    bool hasAnyBehavior(int first, Ids... rest) const
    {
        static_assert((std::is_same_v<Ids, int> && ...), "behaviour type ids are ints");
        return hasAnyBehavior({first, rest...});
    }
};
