/*
 * Saves and loads the position of the tutorial sequences through byte vectors in memory. The
 * fixture fills the manager singleton with sequences of lessons that count their starts, steps
 * them to an index, and either takes the manager's own saved bytes or builds a state by hand with
 * the same layout. Loading matches entries to sequences by name, so the sequences must be added
 * before a state is loaded. Tests then look at the current lesson, its state and its start count.
 */
#include "animationeditor/vector_stream.h"
#include "save_file.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A lesson that counts its starts.
class CountingLesson : public TutorialLesson
{
public:
    using TutorialLesson::TutorialLesson;
    void onGameEvent(GameEvent&) override {}
    // Counting shows whether loading a state starts a lesson, which its state alone would not
    // tell.
    void start() override { ++starts; }
    int starts = 0;
};

class TutorialStateTest : public testing::Test
{
protected:
    void TearDown() override { TutorialManager::destroyInstance(); }

    TutorialSequence* add(const std::string& name, int lessons)
    {
        auto* sequence = new TutorialSequence(name);
        for (int i = 0; i < lessons; ++i)
            sequence->appendLesson(new CountingLesson(sequence));
        TutorialManager::getInstance()->addSequence(sequence);
        return sequence;
    }
    static void stepTo(TutorialSequence* sequence, int index)
    {
        // The index must not exceed the lesson count: a finished sequence does not step further,
        // so the loop would not end. The count itself is allowed and finishes the sequence.
        while (sequence->getIndex() < index)
            sequence->next();
    }
    static std::vector<char> saved()
    {
        std::vector<char> bytes;
        AE::VectorStream stream(bytes);
        TutorialManager::getInstance()->save(stream);
        return bytes;
    }
    static bool load(std::vector<char> bytes)
    {
        // The bytes come in by value, so the stream has a vector of its own to work on and a test
        // can pass a constant or a temporary.
        AE::VectorStream stream(bytes);
        return TutorialManager::getInstance()->load(stream);
    }
    // A saved state written entry by entry: name, then the blob.
    static std::vector<char> state(const std::vector<std::pair<std::string, std::vector<char>>>& entries)
    {
        std::vector<char> bytes;
        AE::VectorStream stream(bytes);
        stream << static_cast<int32_t>(entries.size());
        for (const auto& [name, blob] : entries) {
            stream << name;
            // Puts the blob's length in front of its bytes, so index(2) is written as a 4-byte 4
            // followed by a 4-byte 2.
            writeSaveBlob(stream, blob);
        }
        return bytes;
    }
    static std::vector<char> index(int32_t value)
    {
        std::vector<char> blob;
        AE::VectorStream stream(blob);
        stream << value;
        return blob;
    }
};

TEST_F(TutorialStateTest, SavedIndexesRestoreTheSameLessonsWithoutStartingThem)
{
    TutorialSequence* first = add("a_lua", 3);
    TutorialSequence* second = add("b_lua", 3);
    TutorialSequence* third = add("c_lua", 2);
    TutorialSequence* empty = add("d_lua", 0);
    stepTo(second, 2);
    // Index 2 of 2 lessons is a finished sequence; it is saved like any other index and has to
    // load as finished again.
    stepTo(third, 2);
    const std::vector<char> bytes = saved();
    // The layout: count, then per sequence its name and a 4-byte index.
    EXPECT_EQ(bytes, state({{"a_lua", index(0)}, {"b_lua", index(2)}, {"c_lua", index(2)}, {"d_lua", index(0)}}));

    TutorialManager::getInstance()->reset();
    for (int i = 0; i < 3; ++i)
        second->getLesson(i)->setState(TutorialLesson::Waiting);
    // Stepping to this lesson may already have started it, so the count is compared with its value
    // before the load and not with zero.
    const int startsBefore = static_cast<CountingLesson*>(second->getLesson(2))->starts;
    ASSERT_TRUE(load(bytes));
    EXPECT_EQ(first->getCurrent(), first->getLesson(0));
    EXPECT_EQ(second->getCurrent(), second->getLesson(2));
    EXPECT_TRUE(third->isFinished());
    EXPECT_TRUE(empty->isFinished());
    EXPECT_EQ(second->getLesson(2)->getState(), TutorialLesson::Waiting);
    EXPECT_EQ(static_cast<CountingLesson*>(second->getLesson(2))->starts, startsBefore);
    EXPECT_EQ(saved(), bytes);
}

TEST_F(TutorialStateTest, OddEntriesAreTakenCarefully)
{
    TutorialSequence* first = add("a_lua", 3);
    TutorialSequence* second = add("b_lua", 3);
    TutorialSequence* third = add("c_lua", 3);
    // Moves it off lesson 0, so that being left alone can be told from starting over.
    stepTo(third, 1);

    // A repeated name takes the last; a negative index starts over; a blob
    // that is not 4 bytes long leaves its sequence alone; unknown names are
    // ignored; a sequence missing from the state keeps its own.
    ASSERT_TRUE(load(state({{"a_lua", index(2)},
                            {"x_lua", index(1)},
                            {"a_lua", index(1)},
                            {"b_lua", index(-1)},
                            {"c_lua", {1, 0, 0}}})));
    EXPECT_EQ(first->getCurrent(), first->getLesson(1));
    EXPECT_EQ(second->getCurrent(), second->getLesson(0));
    EXPECT_EQ(second->getIndex(), 0);
    EXPECT_EQ(third->getCurrent(), third->getLesson(1));

    // Cut or overcounted states are refused and change nothing.
    const std::vector<char> good = state({{"a_lua", index(0)}, {"b_lua", index(2)}});
    // Tries the lengths from 0 to one byte short of the whole. Long cuts still hold the complete
    // "a_lua" entry with index 0, yet that sequence stays at lesson 1, so a state has to be read
    // whole before it is applied.
    for (size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(load(std::vector<char>(good.begin(), good.begin() + length))) << length;
        EXPECT_EQ(first->getCurrent(), first->getLesson(1));
        EXPECT_EQ(second->getCurrent(), second->getLesson(0));
    }
    EXPECT_FALSE(load({-1, -1, -1, -1}));
    // Count 1, the name "a" with its closing zero, then a blob length of 0x7FFFFFFF with just 12
    // bytes behind it. The length has to be checked against what is left.
    EXPECT_FALSE(load({1, 0, 0, 0, 'a', 0, -1, -1, -1, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(load(good));
    EXPECT_EQ(second->getCurrent(), second->getLesson(2));
}

} // namespace
