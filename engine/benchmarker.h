#pragma once
#include "singleton.h"

namespace ZK {

// A table of named timing counters. No counter is ever filled: the statistics
// overlay's benchmark lines stay empty.
class Benchmarker : public Singleton<Benchmarker>
{
public:
    static constexpr int kMaxCounters = 100;

    int registerCounter(const char* name, int* id);
    int beginCounter(int id);
    int endCounter(int id);
    double getCounterTime(int id) const;
    // The first used counter, or -1 for none (always none: the used-count stays 1).
    int getFirstCounter() const;

private:
    int mUsedCount = 1;
};

} // namespace ZK
