#include "task_manager.h"

#include "game_field.h"

#include <algorithm>
#include <cstddef>

TaskManager::~TaskManager()
{
    clear();
}

void TaskManager::add(Task* task)
{
    // The same task queued twice would be run twice a walk and deleted twice.
    if (task == nullptr || std::find(mTasks.begin(), mTasks.end(), task) != mTasks.end())
        return;
    mTasks.push_back(task);
}

bool TaskManager::hasBlockingWaits() const
{
    return std::any_of(mTasks.begin(), mTasks.end(),
                       [](const Task* task) { return task->mDelay > 0.0f && task->mBlocksWhileWaiting; });
}

bool TaskManager::update(float dt)
{
    if (!mEnabled)
        return false;
    bool result = true;
    // By index, with the size read every time: a running task may append its
    // follow-up, which this walk then reaches.
    for (size_t i = 0; i < mTasks.size();) {
        Task* task = mTasks[i];
        task->mDelay -= dt;
        if (task->mDelay > 0.0f) {
            ++i;
            continue;
        }
        result = result && !task->mBlocksWhileRunning;
        mRunning = task;
        const bool finished = task->run(dt);
        mRunning = nullptr;
        if (mRunningCleared) {
            mRunningCleared = false;
            delete task;
            break;
        }
        if (finished) {
            mTasks.erase(mTasks.begin() + static_cast<std::ptrdiff_t>(i));
            delete task;
        } else {
            ++i;
        }
    }
    return result;
}

void TaskManager::clear()
{
    std::vector<Task*> tasks;
    tasks.swap(mTasks);
    for (Task* task : tasks) {
        // The task inside its run is deleted by the walk once the run returns.
        if (task == mRunning) {
            mRunningCleared = true;
            continue;
        }
        delete task;
    }
}

bool DelayTask::run(float)
{
    return true;
}

DestroyChipInCellTask::DestroyChipInCellTask(GameField* field, int x, int y, float delay)
    : mField(field), mX(x), mY(y)
{
    mDelay = delay;
}

bool DestroyChipInCellTask::run(float)
{
    mField->destroyChipInCell(mX, mY, false);
    return true;
}
