#pragma once
// How many passes a benchmark that times whole passes (a start, a decode, a
// chain reaction) makes: its fixed count when timed, one in the tests' smoke
// run (ZK_BENCH_SMOKE set), which only shows that every case still runs.
#include <cstdlib>

namespace ZKBench {

inline int passes(int timed)
{
    const char* smoke = std::getenv("ZK_BENCH_SMOKE");
    return smoke != nullptr && *smoke != '\0' ? 1 : timed;
}

} // namespace ZKBench
