#include "job_manager.h"

#include "alloc_operators.h"
#include "function.h"
#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A job body that runs until the test opens its gate.
struct GatedWork
{
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
    std::atomic<int> runs{0};

    void work()
    {
        entered = true;
        while (!open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++runs;
    }
    void waitEntered()
    {
        while (!entered.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Counts its own deletion.
class CountedFunction : public ZK::Function<GatedWork>
{
public:
    CountedFunction(GatedWork* work, std::atomic<int>* deletions)
        : ZK::Function<GatedWork>(work, &GatedWork::work), mDeletions(deletions)
    {
    }
    ~CountedFunction() override { ++*mDeletions; }

private:
    std::atomic<int>* mDeletions;
};

// Polls until `count` jobs run, until the test's deadline at most (a thread
// may wait long to be scheduled on a busy machine).
void waitForCount(ZK::JobManager& jobs, int count)
{
    ZKTest::waitUntil([&] { return jobs.update() == count; },
                      [&] { return std::to_string(jobs.getJobCount()) + " job(s) not deleted, " +
                                   std::to_string(count) + " awaited"; });
}

} // namespace

TEST(JobManagerConcurrencyTest, RunningJobsAreCountedAndFinishedOnesDeleted)
{
    ZK::JobManager jobs;
    EXPECT_EQ(jobs.update(), 0);

    GatedWork a, b, idle;
    std::atomic<int> deletions{0};
    ZK::Job* jobA = jobs.addJob(ZK_NEW CountedFunction(&a, &deletions));
    ZK::Job* jobB = jobs.addJob(ZK_NEW CountedFunction(&b, &deletions));
    jobs.addJob(ZK_NEW CountedFunction(&idle, &deletions)); // never started
    EXPECT_EQ(jobs.update(), 0);

    jobA->start();
    jobB->start();
    jobA->start(); // already running: nothing
    EXPECT_EQ(jobs.update(), 2);
    a.waitEntered();

    a.open = true;
    waitForCount(jobs, 1);
    EXPECT_EQ(jobs.update(), 1);
    EXPECT_EQ(deletions.load(), 1); // the finished job and its function are gone
    EXPECT_EQ(a.runs.load(), 1);

    b.open = true;
    waitForCount(jobs, 0);
    EXPECT_EQ(deletions.load(), 2);
    EXPECT_EQ(jobs.update(), 0);
    EXPECT_EQ(deletions.load(), 2); // the job never started stays until clear
    jobs.clear();
    EXPECT_EQ(deletions.load(), 3);
    EXPECT_EQ(idle.runs.load(), 0);
}

TEST(JobManagerConcurrencyTest, ClearWaitsForARunningJob)
{
    GatedWork work;
    std::atomic<int> deletions{0};
    auto jobs = std::make_unique<ZK::JobManager>();
    jobs->addJob(ZK_NEW CountedFunction(&work, &deletions))->start();
    work.waitEntered();

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        work.open = true;
    });
    jobs->clear();
    // clear returned only after the function had returned and was deleted.
    EXPECT_EQ(work.runs.load(), 1);
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_EQ(jobs->update(), 0);
    opener.join();

    // The destructor clears too, waiting likewise.
    GatedWork second;
    second.open = true;
    jobs->addJob(ZK_NEW CountedFunction(&second, &deletions))->start();
    jobs.reset();
    EXPECT_EQ(second.runs.load(), 1);
    EXPECT_EQ(deletions.load(), 2);
}
