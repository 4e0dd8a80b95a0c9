#pragma once

namespace ZK {

// The largest value rand() gives.
inline constexpr int RANDOM_MAX = 32767;

// The engine's pseudo-random source in place of the C library's: values
// 0..32767 from a linear congruential generator whose state belongs to the
// calling thread. Each thread starts with the seed 1 until it calls srand.
int rand();
void srand(unsigned seed);

// While it lives, the calling thread draws from `stream` (a generator state
// kept by its owner, seeded like srand's) and its own generator stands
// still; the thread's generator is back as it was when it goes. For work
// whose draws must not move the game's numbers, however often it runs.
class RandomStreamScope
{
public:
    explicit RandomStreamScope(unsigned& stream);
    ~RandomStreamScope();
    RandomStreamScope(const RandomStreamScope&) = delete;
    RandomStreamScope& operator=(const RandomStreamScope&) = delete;

private:
    unsigned& mStream;
    unsigned mOwn;
};

} // namespace ZK
