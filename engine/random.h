#pragma once

namespace ZK {

// The largest value rand() gives.
inline constexpr int RANDOM_MAX = 32767;

// The engine's pseudo-random source in place of the C library's: values
// 0..32767 from a linear congruential generator whose state belongs to the
// calling thread. Each thread starts with the seed 1 until it calls srand.
int rand();
void srand(unsigned seed);

} // namespace ZK
