/*
 * Stubs for timing counters: nothing is measured or stored, and registerCounter leaves the
 * caller's id as it was.
 */
#include "benchmarker.h"

namespace ZK {

int Benchmarker::registerCounter(const char*, int*)
{
    return 1;
}

int Benchmarker::beginCounter(int)
{
    return 1;
}

int Benchmarker::endCounter(int)
{
    return 1;
}

double Benchmarker::getCounterTime(int) const
{
    return 0.0;
}

int Benchmarker::getFirstCounter() const
{
    return mUsedCount > 1 ? 1 : -1;
}

} // namespace ZK
