#pragma once
#include "timer_manager.h"

#include <cstdint>

namespace ZKTest {

// Puts a test's counter behind the engine's clocks while the object lives;
// the monotonic clock comes back afterwards. A fixture whose loads may read
// the clock holds it in ForJobs (loading_jobs.h): a load left running at the
// test's end keeps reading the counter it began with.
class ScopedClockSource
{
public:
    ScopedClockSource(ZK::TickSource source, int64_t frequency) { ZK::setClockSource(source, frequency); }
    ~ScopedClockSource() { ZK::setClockSource(nullptr, 0); }
    ScopedClockSource(const ScopedClockSource&) = delete;
    ScopedClockSource& operator=(const ScopedClockSource&) = delete;
};

} // namespace ZKTest
