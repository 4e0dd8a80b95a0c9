#pragma once
#include <vector>

class GameField;

// One delayed operation on the game field: it waits its delay, then runs in
// every update until it reports that it has finished. Tasks are made by the
// field, by the chips' actions, by the mode and by the level helpers, and
// handed to the field's task manager, which owns and deletes them. Main
// thread only.
class Task
{
public:
    Task() = default;
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Runs once the task is due, once per update; true when the task has
    // finished (the manager then deletes it), false to run again next update.
    virtual bool run(float dt) = 0;

    // Seconds left before the task is due; the creator sets it (a negative
    // delay is due at the next update, as 0 is). Starts at 0, never unset, so
    // a task whose creator leaves it alone runs at once instead of waiting
    // for whatever the memory held.
    float mDelay = 0.0f;
    // While due, the manager's update reports false: the field's gate stays
    // shut for that frame.
    bool mBlocksWhileRunning = false;
    // While still waiting, the field holds falling, idle actions and refill.
    bool mBlocksWhileWaiting = true;
};

// The field's queue of tasks, in the order they were added. The field owns
// one for its whole life, steps it in every update and clears it when it
// loads a level and when it goes; code running inside the field's update
// (actions, tasks, the mode, the level helpers) adds to it through the
// field. The manager owns every task added to it. Main thread only.
class TaskManager
{
public:
    TaskManager() = default;
    // Deletes every task.
    virtual ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Takes ownership and appends the task; a task added while the queue is
    // being stepped is reached later in the same walk. Null is ignored, and
    // so is a task already in the queue.
    void add(Task* task);
    // Some task is queued, due or waiting: the field refuses clicks.
    bool hasTasks() const { return !mTasks.empty(); }
    // Some task with a delay above 0 blocks while it waits: the field holds
    // falling, idle actions and refill. Due tasks do not count.
    bool hasBlockingWaits() const;
    // Disabled: false, and no task is touched. Otherwise lowers every task's
    // delay by dt, front to back, and runs the due ones, deleting each that
    // finishes; false when a due task blocks while running (even one that
    // finished in this call), true otherwise.
    bool update(float dt);
    // Deletes every task. A task that clears the queue from inside its own
    // run is deleted once that run returns, and the walk ends there.
    void clear();

    // While disabled no task runs and no delay goes down; the tasks stay
    // queued. Enabled at construction.
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }

    // The queued tasks in order, for looking at; the manager still owns them.
    const std::vector<Task*>& getTasks() const { return mTasks; }

private:
    std::vector<Task*> mTasks;
    bool mEnabled = true;
    // The task inside its run during update, and whether the queue was
    // cleared meanwhile: that task is then no longer in the queue, and the
    // walk deletes it itself.
    Task* mRunning = nullptr;
    bool mRunningCleared = false;
};

// The hold after a destroyed group: it waits half a second, during which
// nothing falls or refills and clicks are refused, and does nothing when due.
class DelayTask : public Task
{
public:
    explicit DelayTask(float delay = 0.5f) { mDelay = delay; }
    bool run(float dt) override;
};

// A delayed destruction of whatever chip lies in a playable cell when the
// task is due (GameField::destroyChipInCellDelayed); the chip is looked up
// then, without neighbour hits.
class DestroyChipInCellTask : public Task
{
public:
    DestroyChipInCellTask(GameField* field, int x, int y, float delay);
    bool run(float dt) override;

    int getX() const { return mX; }
    int getY() const { return mY; }

private:
    GameField* mField;
    int mX;
    int mY;
};
