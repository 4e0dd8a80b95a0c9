#pragma once
#include <atomic>
#include <thread>

namespace ZKTest {

// A loading job's work that runs until told to stop: a load held open for
// as long as a test needs it.
struct HeldJob
{
    std::atomic<bool> stop{false};
    void run()
    {
        while (!stop)
            std::this_thread::yield();
    }
};

} // namespace ZKTest
