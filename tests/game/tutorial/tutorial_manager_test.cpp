/*
 * Drives the tutorial manager with small scripted lessons and checks the order in which events,
 * clicks, updates, resets and deletions reach them. Lessons and posted events write to one shared
 * log, so an expected log shows both who was called and who was left out. A test builds sequences
 * through the fixture, which hands them to the manager singleton, then posts events or sets lesson
 * states and compares the log and the sequences' positions. The log and the manager both outlive
 * the fixture, so the log is cleared before a test and the manager destroyed after it.
 */
#include "modes/game_event.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What the test lessons saw, in order, across every lesson: "<name>: <what>".
std::vector<std::string> sLog;

// A lesson that finishes on one event type and answers clicks as told.
class TestLesson : public TutorialLesson
{
public:
    // The listener is the sequence that holds the lesson. It hears when the lesson's state becomes
    // Done, and that is what makes the sequence step on.
    TestLesson(TutorialLessonListener* listener, std::string name, int finishOn = -1)
        : TutorialLesson(listener), mName(std::move(name)), mFinishOn(finishOn)
    {
    }
    ~TestLesson() override { note("deleted"); }

    void onGameEvent(GameEvent& event) override
    {
        // The note has to come before setState, because setState(Done) starts the next lesson at
        // once: finishing a1 logs "a1: event 5" and then "a2: start".
        note("event " + std::to_string(event.getType()));
        if (handles)
            event.setHandled(true);
        if (refuses)
            event.setResult(false);
        if (event.getType() == mFinishOn)
            setState(Done);
    }
    // Logs whole milliseconds, cut off rather than rounded. The steps used here, 0.25 and 0.125,
    // are exact in binary, so they give 250 and 125.
    void update(float dt) override { note("update " + std::to_string(static_cast<int>(dt * 1000))); }
    bool isClickAllowed(int column, int row) override
    {
        note("click " + std::to_string(column) + "," + std::to_string(row));
        return allowsClicks;
    }
    void start() override { note("start"); }
    void reset() override { note("reset"); }

    bool handles = false;
    bool refuses = false;
    bool allowsClicks = true;

private:
    void note(const std::string& what) { sLog.push_back(mName + ": " + what); }

    std::string mName;
    int mFinishOn;
};

// An event that notes its deletion.
class NotedEvent : public GameEvent
{
public:
    explicit NotedEvent(int type) : GameEvent(type) {}
    ~NotedEvent() override { sLog.push_back("event deleted"); }
};

class TutorialManagerTest : public testing::Test
{
protected:
    // Lessons deleted by the previous test's TearDown still write "deleted" to the log, so it is
    // emptied here rather than after a test.
    void SetUp() override { sLog.clear(); }
    void TearDown() override { TutorialManager::destroyInstance(); }

    // A sequence of lessons named <name>1, <name>2, ... finishing on the given
    // event types; added to the manager.
    TutorialSequence* addSequence(const std::string& name, std::vector<int> finishOn)
    {
        // The manager takes ownership of the sequence, and the sequence of its lessons. The
        // returned pointer is valid until the manager is destroyed.
        auto* sequence = new TutorialSequence(name + "_lua");
        for (size_t i = 0; i < finishOn.size(); ++i)
            sequence->appendLesson(new TestLesson(sequence, name + std::to_string(i + 1), finishOn[i]));
        TutorialManager::getInstance()->addSequence(sequence);
        return sequence;
    }
    static TestLesson* lesson(TutorialSequence* sequence, int index)
    {
        // The cast is unchecked, so it holds only for sequences filled by addSequence. The index
        // must name an existing lesson.
        return static_cast<TestLesson*>(sequence->getLesson(index));
    }
    // Gives the event away and returns its result, which is true unless a lesson refuses it. The
    // manager deletes the event before returning, so "event deleted" closes the log of a post.
    static bool post(int type) { return TutorialManager::getInstance()->onGameEvent(std::make_unique<NotedEvent>(type)); }
};

TEST_F(TutorialManagerTest, AnEventThatFinishesALessonReachesTheNextAtOnce)
{
    TutorialSequence* a = addSequence("a", {GameEvent::LevelFinished, GameEvent::LevelFinished, GameEvent::BeginLevel,
                                            GameEvent::LevelFinished});
    TutorialSequence* b = addSequence("b", {GameEvent::BeginLevel});
    EXPECT_EQ(a->getCurrent(), a->getLesson(0));
    EXPECT_TRUE(post(GameEvent::LevelFinished));
    // The first two finish on the one event; the third sees it and waits.
    EXPECT_EQ(sLog, (std::vector<std::string>{"a1: event 5", "a2: start", "a2: event 5", "a3: start", "a3: event 5",
                                              "b1: event 5", "event deleted"}));
    // The index counts finished lessons: a1 and a2 are done, so it is 2 and names a3.
    EXPECT_EQ(a->getIndex(), 2);
    EXPECT_EQ(a->getCurrent(), a->getLesson(2));
    EXPECT_EQ(a->getLesson(1)->getState(), TutorialLesson::Done);

    sLog.clear();
    post(GameEvent::BeginLevel);
    // The event that finishes a3 also reaches a4, which waits for LevelFinished and stays current.
    // It then goes on to b1 and finishes that too.
    EXPECT_EQ(sLog, (std::vector<std::string>{"a3: event 0", "a4: start", "a4: event 0", "b1: event 0",
                                              "event deleted"}));
    EXPECT_TRUE(b->isFinished());
    // An index equal to the number of lessons, here 1 of 1, is what marks a sequence as finished.
    EXPECT_EQ(b->getIndex(), 1);

    // A finished sequence is offered nothing more.
    sLog.clear();
    post(GameEvent::LevelFinished);
    EXPECT_EQ(sLog, (std::vector<std::string>{"a4: event 5", "event deleted"}));
    EXPECT_TRUE(a->isFinished());
    EXPECT_EQ(a->getIndex(), 4);
    sLog.clear();
    post(GameEvent::LevelFinished);
    EXPECT_EQ(sLog, (std::vector<std::string>{"event deleted"}));
}

TEST_F(TutorialManagerTest, AHandledEventGoesNoFurtherAndItsResultComesBack)
{
    TutorialSequence* a = addSequence("a", {GameEvent::Bonus});
    TutorialSequence* b = addSequence("b", {GameEvent::Bonus});
    TutorialSequence* c = addSequence("c", {GameEvent::Bonus});
    // Both flags are set on the middle sequence, so the log shows that a before it was still
    // offered the event while c after it was not.
    lesson(b, 0)->handles = true;
    lesson(b, 0)->refuses = true;
    EXPECT_FALSE(post(GameEvent::Bonus));
    EXPECT_EQ(sLog, (std::vector<std::string>{"a1: event 4", "b1: event 4", "event deleted"}));
    EXPECT_TRUE(a->isFinished());
    // Handling an event does not keep the lesson from finishing on it: b1 marks it handled and
    // still becomes Done.
    EXPECT_TRUE(b->isFinished());
    EXPECT_FALSE(c->isFinished());
    // With a and b finished, c is offered the next one.
    sLog.clear();
    EXPECT_TRUE(post(GameEvent::Bonus));
    EXPECT_EQ(sLog, (std::vector<std::string>{"c1: event 4", "event deleted"}));
}

TEST_F(TutorialManagerTest, TheFirstLessonThatForbidsAClickDecides)
{
    TutorialSequence* a = addSequence("a", {GameEvent::BeginLevel});
    TutorialSequence* b = addSequence("b", {GameEvent::BeginLevel});
    TutorialSequence* c = addSequence("c", {GameEvent::BeginLevel});
    lesson(b, 0)->allowsClicks = false;
    lesson(c, 0)->allowsClicks = false;
    // The row of -1 arrives at the lessons unchanged, as the log shows.
    EXPECT_FALSE(TutorialManager::getInstance()->isClickAllowed(3, -1));
    // b1 forbids the click, so the search ends there. c1 would forbid it as well but is not asked.
    EXPECT_EQ(sLog, (std::vector<std::string>{"a1: click 3,-1", "b1: click 3,-1"}));

    // Finished sequences are not asked.
    lesson(a, 0)->setState(TutorialLesson::Done);
    lesson(b, 0)->setState(TutorialLesson::Done);
    // c1 must allow clicks now, as it is the one lesson left to ask and its answer becomes the
    // result.
    lesson(c, 0)->allowsClicks = true;
    sLog.clear();
    EXPECT_TRUE(TutorialManager::getInstance()->isClickAllowed(0, 7));
    EXPECT_EQ(sLog, (std::vector<std::string>{"c1: click 0,7"}));
    EXPECT_TRUE(a->isFinished());
}

TEST_F(TutorialManagerTest, WithoutLessonsEverythingIsAllowedAndNothingBlocks)
{
    TutorialManager* manager = TutorialManager::getInstance();
    EXPECT_TRUE(manager->isClickAllowed(0, 0));
    EXPECT_FALSE(manager->isBlocking());
    // With nobody to refuse it, an event keeps its result of true.
    EXPECT_TRUE(post(GameEvent::OrientationChanged));
    manager->update(0.5f);
    manager->reset();

    // A sequence without lessons is finished from the start and answers the same.
    TutorialSequence* empty = addSequence("e", {});
    EXPECT_TRUE(empty->isFinished());
    // Index 0 equals the lesson count of 0, so the sequence is finished without having run
    // anything.
    EXPECT_EQ(empty->getIndex(), 0);
    EXPECT_TRUE(manager->isClickAllowed(0, 0));
    EXPECT_FALSE(manager->isBlocking());
    EXPECT_TRUE(post(GameEvent::OrientationChanged));
    // One deletion for the post without sequences and one for the post with the empty sequence. No
    // lesson wrote anything in between.
    EXPECT_EQ(sLog, (std::vector<std::string>{"event deleted", "event deleted"}));
}

TEST_F(TutorialManagerTest, AShownLessonBlocksAndCurrentLessonsAreUpdated)
{
    TutorialSequence* a = addSequence("a", {GameEvent::BeginLevel, GameEvent::BeginLevel});
    TutorialSequence* b = addSequence("b", {GameEvent::BeginLevel});
    TutorialManager* manager = TutorialManager::getInstance();
    EXPECT_FALSE(manager->isBlocking());
    lesson(a, 1)->setState(TutorialLesson::Shown);  // not current: does not count
    EXPECT_FALSE(manager->isBlocking());
    // One shown current lesson is enough to block, although a's current lesson is still waiting.
    lesson(b, 0)->setState(TutorialLesson::Shown);
    EXPECT_TRUE(manager->isBlocking());

    manager->update(0.25f);
    EXPECT_EQ(sLog, (std::vector<std::string>{"a1: update 250", "b1: update 250"}));
    lesson(b, 0)->setState(TutorialLesson::Done);
    // a2 is still in state Shown here, but a stands at a1, so nothing blocks once b has finished.
    EXPECT_FALSE(manager->isBlocking());
    sLog.clear();
    manager->update(0.125f);
    EXPECT_EQ(sLog, (std::vector<std::string>{"a1: update 125"}));
}

TEST_F(TutorialManagerTest, ResetReturnsEverySequenceToItsFirstWaitingLessonUnstarted)
{
    TutorialSequence* a = addSequence("a", {GameEvent::BeginLevel, GameEvent::LevelFinished});
    TutorialSequence* b = addSequence("b", {GameEvent::BeginLevel});
    TutorialSequence* empty = addSequence("e", {});
    // Finishes a1 and b1 with one event, which leaves a in its second lesson and b at its end.
    // Reset is thus tried on a sequence under way, a finished one and an empty one.
    post(GameEvent::BeginLevel);
    lesson(a, 1)->setState(TutorialLesson::Shown);
    ASSERT_EQ(a->getIndex(), 1);
    ASSERT_TRUE(b->isFinished());

    sLog.clear();
    TutorialManager::getInstance()->reset();
    // Lessons already done are reset as well, and no "start" appears: the first lesson is current
    // again but has not been started.
    EXPECT_EQ(sLog, (std::vector<std::string>{"a1: reset", "a2: reset", "b1: reset"}));
    for (TutorialSequence* sequence : {a, b}) {
        EXPECT_EQ(sequence->getIndex(), 0);
        EXPECT_EQ(sequence->getCurrent(), sequence->getLesson(0));
        for (int i = 0; i < sequence->getLessonCount(); ++i)
            EXPECT_EQ(sequence->getLesson(i)->getState(), TutorialLesson::Waiting);
    }
    EXPECT_TRUE(empty->isFinished());
    EXPECT_FALSE(TutorialManager::getInstance()->isBlocking());
}

// A lesson that reports done once its sequence has finished must not move the
// sequence past its lessons.
TEST_F(TutorialManagerTest, AFinishedSequenceStaysFinished)
{
    TutorialSequence* a = addSequence("a", {GameEvent::BeginLevel});
    post(GameEvent::BeginLevel);
    ASSERT_TRUE(a->isFinished());
    lesson(a, 0)->setState(TutorialLesson::Done);
    // Calls the step directly as well, since a sequence at its end must ignore it. The index stays
    // at 1, the lesson count.
    a->next();
    EXPECT_TRUE(a->isFinished());
    EXPECT_EQ(a->getIndex(), 1);
    EXPECT_TRUE(TutorialManager::getInstance()->isClickAllowed(1, 1));
}

TEST_F(TutorialManagerTest, TheListOwnsEachSequenceOnceAndDestroyingItDeletesThem)
{
    TutorialSequence* a = addSequence("a", {GameEvent::BeginLevel, GameEvent::BeginLevel});
    // Adding the same pointer again must not make a second owner, or the sequence would be deleted
    // twice. A null pointer must not leave an empty entry in the list.
    TutorialManager::getInstance()->addSequence(a);
    TutorialManager::getInstance()->addSequence(nullptr);
    ASSERT_EQ(TutorialManager::getInstance()->getSequences().size(), 1u);
    EXPECT_EQ(TutorialManager::getInstance()->getSequences()[0].get(), a);
    EXPECT_EQ(a->getName(), "a_lua");

    TutorialManager::destroyInstance();
    // From here on a points to a deleted sequence and must not be used.
    EXPECT_EQ(sLog, (std::vector<std::string>{"a1: deleted", "a2: deleted"}));
    // Asking for the instance after its destruction makes a new manager, which starts with no
    // sequences.
    EXPECT_TRUE(TutorialManager::getInstance()->getSequences().empty());
}

} // namespace
