#pragma once
// Waiting for the loading jobs, each on a thread of its own: a wait for their
// end with a bound of wall time, as a count of frames or polls beside them is
// one too, and a short one on a busy machine.
#include "job_manager.h"

#include <chrono>
#include <thread>

namespace ZKTest {

// How long a test waits for a load to end: far longer than any load takes
// under ThreadSanitizer on two cores shared by twenty processes, and shorter
// than ctest's limit of a test program, so that the test says what it found.
inline constexpr std::chrono::minutes kLoadBound{5};

// Waits until every job of `jobs` has ended (update() deletes the ended
// ones), at most kLoadBound; false when one still runs then.
inline bool waitForLoadingJobs(ZK::JobManager& jobs)
{
    const auto end = std::chrono::steady_clock::now() + kLoadBound;
    while (jobs.update() != 0) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ZKTest
