#pragma once
#include "vector2.h"

#include <cstdint>
#include <initializer_list>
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

    // Whether the snapshot's behaviour types hold any of `types`.
    bool hasAnyBehavior(std::initializer_list<int> types) const
    {
        for (int wanted : types)
            for (int32_t type : mTypes)
                if (type == wanted)
                    return true;
        return false;
    }
};
