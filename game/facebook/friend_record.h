#pragma once
#include <cstdint>

// When the player last sent a life to a friend; a friend who got one less
// than a day ago is cooling down.
struct FriendRecord
{
    uint64_t id = 0;
    // Seconds since 1970.
    int64_t time = 0;

    void stampNow();
    // True while less than 86400 s have passed since the stamp, and for a
    // stamp in the future.
    bool isCoolingDown() const;
    bool isCoolingDownAt(int64_t now) const;
};
