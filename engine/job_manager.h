#pragma once
#include "singleton.h"
#include "thread.h"

#include <atomic>
#include <list>

namespace ZK {

class IFunction;

// One background job: runs its function once on a thread of its own.
class Job
{
public:
    // Takes ownership of the function.
    explicit Job(IFunction* function);
    // Waits for the job's thread (running or finished), then deletes the function.
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Starts the thread; nothing when the job runs already.
    void start();
    bool isRunning() const { return mRunning.load(std::memory_order_acquire); }
    bool isStarted() const { return mStarted; }

private:
    static void body(void* self);

    Thread mThread;
    std::atomic<bool> mRunning{false};
    bool mStarted = false;
    IFunction* mFunction = nullptr;
};

// The background loading jobs, one thread per job. Used on the main thread.
class JobManager : public Singleton<JobManager>
{
public:
    JobManager() = default;
    ~JobManager() override;

    // A new job that owns the function; the caller starts it.
    Job* addJob(IFunction* function);
    // Deletes the jobs that have finished and returns the number still running.
    int update();
    // The jobs not deleted yet, running, finished or not started; deletes
    // nothing.
    int getJobCount() const { return static_cast<int>(mJobs.size()); }
    // Every job ever added.
    unsigned getAddedCount() const { return mAdded; }
    // Deletes every job, waiting for the running ones.
    void clear();

private:
    std::list<Job*> mJobs;
    unsigned mAdded = 0;
};

} // namespace ZK
