/*
 * Checks the queue that runs tasks after a delay, using scripted tasks that write down what
 * happens to them. An update walks the queue, lowers the delays, runs the tasks that are due and
 * deletes those whose run returns true. It returns false while the queue is disabled, or when a
 * task that blocks while running had its run in that update; hasBlockingWaits answers for tasks
 * that still wait. The manager owns its tasks, and they write to the journal even when deleted, so
 * a journal has to outlive its manager.
 */
#include "task_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the tasks of one test did: "name" for each run, "~name" for each
// deletion, in order.
struct Journal
{
    std::vector<std::string> lines;
    // take() does not clear the two counts, so at the end they show whether as many tasks were
    // deleted as made.
    int made = 0;
    int deleted = 0;

    // The lines since the last call, space-separated.
    std::string take()
    {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : " ") + line;
        lines.clear();
        return text;
    }
};

// A task that finishes after a given number of runs (0: never) and runs the
// test's code inside each run.
class ScriptedTask : public Task
{
public:
    ScriptedTask(std::string name, Journal* journal, int runsToFinish = 1)
        : mName(std::move(name)), mJournal(journal), mRunsToFinish(runsToFinish)
    {
        ++mJournal->made;
    }
    ~ScriptedTask() override
    {
        ++mJournal->deleted;
        mJournal->lines.push_back("~" + mName);
    }

    // True tells the manager that the task is finished. With runsToFinish 2 the first run returns
    // false and the second true; the time step is ignored.
    bool run(float) override
    {
        mJournal->lines.push_back(mName);
        ++mRuns;
        if (onRun)
            onRun();
        // Reads members after the callback, so the manager must not delete a running task, even
        // when the callback clears the queue.
        return mRunsToFinish != 0 && mRuns >= mRunsToFinish;
    }

    std::function<void()> onRun;

private:
    std::string mName;
    Journal* mJournal;
    int mRunsToFinish;
    int mRuns = 0;
};

// One task queued at the start of a case.
struct TaskSpec
{
    const char* name;
    float delay;
    int runsToFinish = 1;
    bool blocksWhileRunning = false;
    bool blocksWhileWaiting = true;
    // On its first run it adds this task (with childDelay) to the queue.
    const char* child = nullptr;
    float childDelay = -1.0f;
};

// Look changes nothing and only compares the state. AddOutside adds a task between updates, unlike
// a child, which is added during a run.
enum class Op { Update, Look, Disable, Enable, Clear, AddOutside };

// One thing done to the queue, and what the queue and its tasks show after it.
struct Step
{
    Op op;
    float dt;                  // Update: the step; AddOutside: the new task's delay
    const char* journal;       // runs and deletions during the step
    bool hasTasks;
    bool hasBlockingWaits;
    // The AddOutside rows fill this in only to reach the name after it; nothing compares it there.
    bool result = true;        // Update only
    const char* added = "new"; // AddOutside: the new task's name
};

struct Case
{
    const char* name;
    std::vector<TaskSpec> tasks;
    std::vector<Step> steps;
};

// Returns a raw pointer for a manager to take over and delete. Only a task with a child uses the
// manager argument.
ScriptedTask* makeTask(const TaskSpec& spec, Journal* journal, TaskManager* manager)
{
    auto* task = new ScriptedTask(spec.name, journal, spec.runsToFinish);
    task->mDelay = spec.delay;
    task->mBlocksWhileRunning = spec.blocksWhileRunning;
    task->mBlocksWhileWaiting = spec.blocksWhileWaiting;
    if (spec.child != nullptr) {
        TaskSpec child{spec.child, spec.childDelay};
        bool added = false;
        // The closure holds its own copy of the flag, and mutable lets it change that copy. The
        // copy lasts between runs, so a parent that runs more than once adds its child a single
        // time.
        task->onRun = [child, journal, manager, added]() mutable {
            if (!added)
                manager->add(makeTask(child, journal, manager));
            added = true;
        };
    }
    return task;
}

// Some rows depend on when a delay is lowered. A child with delay 0.25, added during a step of
// 0.125, drops to 0.125 in that walk and runs in the next. While the queue is disabled, a step of
// 1.0 leaves a delay of 0.25 untouched, so two further steps of 0.125 are needed.
TEST(TaskManagerTest, QueueSteps)
{
    // Delays and steps are binary fractions, so the countdowns land exactly.
    const Case cases[] = {
        {"only waiting tasks: update is true and nothing runs",
         {{"a", 0.5f}, {"b", 1.0f, 1, true}},
         {{Op::Update, 0.25f, "", true, true, true}, {Op::Update, 0.125f, "", true, true, true}}},
        {"a due task that blocks while running makes update false, even as it finishes",
         {{"a", 0.25f, 1, true}, {"b", 0.0f}},
         {{Op::Update, 0.125f, "b ~b", true, true, true},
          {Op::Update, 0.125f, "a ~a", false, false, false},
          {Op::Update, 0.125f, "", false, false, true}}},
        {"a blocking task that never finishes keeps update false and the queue busy",
         {{"a", 0.0f, 0, true}},
         {{Op::Update, 0.125f, "a", true, false, false}, {Op::Update, 0.125f, "a", true, false, false}}},
        {"a task added during the walk with delay -1 runs in that same update",
         {{"a", 0.0f, 1, false, true, "b"}, {"x", 1.0f}},
         {{Op::Update, 0.125f, "a ~a b ~b", true, true, true}}},
        {"a task added during the walk has its delay lowered in that walk",
         {{"a", 0.0f, 1, false, true, "b", 0.25f}},
         {{Op::Update, 0.125f, "a ~a", true, true, true}, {Op::Update, 0.125f, "b ~b", false, false, true}}},
        {"a task added from outside with delay -1 runs in the next update",
         {{"a", 0.5f}},
         {{Op::Update, 0.125f, "", true, true, true},
          {Op::AddOutside, -1.0f, "", true, true, true, "b"},
          {Op::Update, 0.125f, "b ~b", true, true, true}}},
        {"hasBlockingWaits counts waiting tasks that block, not due ones",
         {{"a", 0.25f, 0}, {"b", 0.5f, 1, false, false}},
         {{Op::Look, 0, "", true, true},
          {Op::Update, 0.25f, "a", true, false, true},
          {Op::Update, 0.25f, "a b ~b", true, false, true}}},
        {"disabled: update is false, nothing runs and the delays are kept",
         {{"a", 0.25f}},
         {{Op::Disable, 0, "", true, true},
          {Op::Update, 1.0f, "", true, true, false},
          {Op::Enable, 0, "", true, true},
          {Op::Update, 0.125f, "", true, true, true},
          {Op::Update, 0.125f, "a ~a", false, false, true},
          {Op::Disable, 0, "", false, false},
          {Op::Update, 0.125f, "", false, false, false}}},
        {"clear deletes waiting and running tasks alike",
         {{"a", 0.25f}, {"b", 0.0f, 0}},
         {{Op::Update, 0.125f, "b", true, true, true},
          {Op::Clear, 0, "~a ~b", false, false},
          {Op::Update, 0.125f, "", false, false, true}}},
        {"due tasks run in the order they were added",
         {{"a", 0.125f}, {"b", 0.125f}, {"c", 0.25f}, {"d", 0.0f, 2}},
         {{Op::Update, 0.125f, "a ~a b ~b d", true, true, true},
          {Op::AddOutside, 0.0f, "", true, true, true, "e"},
          {Op::AddOutside, 0.0f, "", true, true, true, "f"},
          {Op::Update, 0.125f, "c ~c d ~d e ~e f ~f", false, false, true}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the manager's block, because tasks left at the end of that block are
        // deleted there and still write to it.
        Journal journal;
        {
            TaskManager manager;
            for (const TaskSpec& spec : c.tasks)
                manager.add(makeTask(spec, &journal, &manager));
            int index = 0;
            for (const Step& step : c.steps) {
                SCOPED_TRACE("step " + std::to_string(index++));
                switch (step.op) {
                case Op::Update:
                    EXPECT_EQ(manager.update(step.dt), step.result);
                    break;
                case Op::Look:
                    break;
                case Op::Disable:
                    manager.setEnabled(false);
                    break;
                case Op::Enable:
                    manager.setEnabled(true);
                    break;
                case Op::Clear:
                    manager.clear();
                    break;
                case Op::AddOutside:
                    manager.add(makeTask({step.added, step.dt}, &journal, &manager));
                    break;
                }
                EXPECT_EQ(journal.take(), step.journal);
                EXPECT_EQ(manager.hasTasks(), step.hasTasks);
                EXPECT_EQ(manager.hasBlockingWaits(), step.hasBlockingWaits);
            }
        }
        // The manager deletes what is left when it goes, each task once.
        EXPECT_EQ(journal.deleted, journal.made);
    }
}

TEST(TaskManagerTest, ANewTaskIsDueAtOnceAndBlocksOnlyWhileWaiting)
{
    Journal journal;
    TaskManager manager;
    // The defaults are read before the manager takes the task; the update below deletes it, so the
    // pointer must not be used afterwards.
    auto* task = new ScriptedTask("a", &journal);
    EXPECT_EQ(task->mDelay, 0.0f);
    EXPECT_FALSE(task->mBlocksWhileRunning);
    EXPECT_TRUE(task->mBlocksWhileWaiting);
    manager.add(task);
    // The task would block while waiting, but with a delay of 0 it is already due.
    EXPECT_FALSE(manager.hasBlockingWaits());
    EXPECT_TRUE(manager.update(0.0f));
    EXPECT_EQ(journal.take(), "a ~a");
    EXPECT_TRUE(manager.isEnabled());
}

TEST(TaskManagerTest, DelayTaskHoldsTheFieldForHalfASecondThenLeaves)
{
    TaskManager manager;
    // Two steps of 0.25 make up the half second.
    manager.add(new DelayTask());
    EXPECT_TRUE(manager.hasBlockingWaits());
    EXPECT_TRUE(manager.update(0.25f));
    EXPECT_TRUE(manager.hasBlockingWaits());
    // Due now: it does not shut the gate while running and leaves at once.
    EXPECT_TRUE(manager.update(0.25f));
    EXPECT_FALSE(manager.hasTasks());
    EXPECT_FALSE(manager.hasBlockingWaits());
}

TEST(TaskManagerTest, NullAndRepeatedAddsAreIgnored)
{
    Journal journal;
    {
        TaskManager manager;
        // Never finishes, so if the queue held it twice, the journal would show "a a" for one
        // update.
        auto* task = new ScriptedTask("a", &journal, 0);
        manager.add(nullptr);
        EXPECT_FALSE(manager.hasTasks());
        manager.add(task);
        manager.add(task);
        manager.update(0.125f);
        EXPECT_EQ(journal.take(), "a");
    }
    EXPECT_EQ(journal.take(), "~a");
    EXPECT_EQ(journal.deleted, 1);
}

TEST(TaskManagerTest, ATaskThatClearsTheQueueIsDeletedAfterItsRunAndTheWalkStops)
{
    Journal journal;
    {
        TaskManager manager;
        auto* clearing = new ScriptedTask("a", &journal, 0);
        clearing->onRun = [&]() {
            // The clear deletes b, which has not had its turn, but a is still running and is kept
            // until its run returns. That gives "a ~b ~a".
            manager.clear();
            // This task is due at once and would join an ordinary walk in the same update; the
            // clear ends the walk, so it stays queued.
            manager.add(new ScriptedTask("c", &journal));
        };
        manager.add(clearing);
        manager.add(new ScriptedTask("b", &journal));
        EXPECT_TRUE(manager.update(0.125f));
        EXPECT_EQ(journal.take(), "a ~b ~a");
        // What the run added after the clear waits for the next update.
        EXPECT_TRUE(manager.hasTasks());
        EXPECT_TRUE(manager.update(0.125f));
        EXPECT_EQ(journal.take(), "c ~c");
        EXPECT_FALSE(manager.hasTasks());
    }
    EXPECT_EQ(journal.deleted, journal.made);
}

} // namespace
