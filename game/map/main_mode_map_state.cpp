#include "map/main_mode_map_state.h"

#include <climits>

namespace {

// Awards add up without wrapping: a counter past the int range flies the most it holds.
int addClamped(int total, int n)
{
    return n > INT_MAX - total ? INT_MAX : total + n;
}

} // namespace

void MainModeMapState::setReturnFlags(bool openNext, bool moveAvatar)
{
    mBackFromLevel = true;
    mOpenNext = openNext;
    mMoveAvatar = moveAvatar;
}

void MainModeMapState::addStarAward(int n)
{
    if (n <= 0)
        return;
    mStarsToFly = addClamped(mStarsToFly, n);
    mAwardPending = true;
}

void MainModeMapState::addSilverAward(int n)
{
    if (n <= 0)
        return;
    mSilverToFly = addClamped(mSilverToFly, n);
    mAwardPending = true;
}
