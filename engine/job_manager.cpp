#include "job_manager.h"

#include "alloc_operators.h"
#include "function.h"

namespace ZK {

Job::Job(IFunction* function) : mFunction(function)
{
}

Job::~Job()
{
    // A finished thread is joined too, so its resources are released.
    if (mStarted)
        mThread.join();
    delete mFunction;
}

void Job::start()
{
    if (mRunning.load(std::memory_order_acquire))
        return;
    mRunning.store(true, std::memory_order_release);
    mStarted = true;
    // A thread that cannot start (or a finished job started again) runs
    // nothing; the job then counts as finished.
    if (mThread.start(&Job::body, this))
        mRunning.store(false, std::memory_order_release);
}

void Job::body(void* self)
{
    Job* job = static_cast<Job*>(self);
    if (job->mFunction != nullptr)
        job->mFunction->run();
    job->mRunning.store(false, std::memory_order_release);
}

JobManager::~JobManager()
{
    clear();
}

Job* JobManager::addJob(IFunction* function)
{
    Job* job = ZK_NEW Job(function);
    mJobs.push_back(job);
    ++mAdded;
    return job;
}

int JobManager::update()
{
    int count = 0;
    for (auto it = mJobs.begin(); it != mJobs.end();) {
        Job* job = *it;
        if (job->isRunning()) {
            ++count;
            ++it;
        } else if (job->isStarted()) {
            delete job;
            it = mJobs.erase(it);
        } else {
            ++it;
        }
    }
    return count;
}

void JobManager::clear()
{
    for (Job* job : mJobs)
        delete job;
    mJobs.clear();
}

} // namespace ZK
