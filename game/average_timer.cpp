/*
 * Gathers elapsed-time samples and publishes their mean once a limit is passed.
 */
#include "average_timer.h"

void AverageTimer::sample()
{
    ++mCount;
    mSum += getElapsed();
    if (mSum > mPeriod || mCount > mLimit) {
        mAverage = mCount != 0 ? mSum / static_cast<float>(mCount) : 0.0f;
        mSum = 0.0f;
        mCount = 0;
    }
}
