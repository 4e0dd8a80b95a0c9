/*
 * Advances a per-thread generator state; RandomStreamScope swaps in another state and writes it
 * back, advanced, when it ends.
 */
#include "random.h"

#include <cstdint>

namespace ZK {

namespace {
thread_local uint32_t tState = 1;
} // namespace

int rand()
{
    // Seed 1 becomes 2745024, giving 41.
    tState = tState * 214013u + 2531011u;
    return static_cast<int>((tState >> 16) & 0x7FFFu);
}

void srand(unsigned seed)
{
    tState = seed;
}

RandomStreamScope::RandomStreamScope(unsigned& stream) : mStream(stream), mOwn(tState)
{
    tState = stream;
}

RandomStreamScope::~RandomStreamScope()
{
    mStream = tState;
    tState = mOwn;
}

} // namespace ZK
