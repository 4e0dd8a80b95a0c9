// Sequence files: the lessons a file describes, in its order, made by the
// lesson factory from each entry's "data"; what is skipped; the fatal error
// of a file that cannot be opened; and the list of sequences in
// "tutorial_lua".
#include "tutorial/tutorial_sequence.h"

#include "file_system.h"
#include "lua_script_2.h"
#include "modes/game_event.h"
#include "support/fatal_answer.h"
#include "support/media_root.h"
#include "tutorial/tutorial_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A lesson that keeps its class, its "name" key and whether it was started.
class NamedLesson : public TutorialLesson
{
public:
    // The script data is read during construction and not kept. Without a "name" key the name
    // stays empty, which a test below relies on for an entry with an empty data table.
    NamedLesson(TutorialLessonListener* listener, std::string className, ZK::LuaScript& data)
        : TutorialLesson(listener), kind(std::move(className))
    {
        data.getString("name", &name);
    }
    // Ignores events, so these lessons finish only when a test sets their state.
    void onGameEvent(GameEvent&) override {}
    void start() override { started = true; }

    std::string kind;
    std::string name;
    bool started = false;
};

// Makes "Plain" and "Other" lessons; any other class is none of its kinds.
TutorialLesson* makeLesson(const std::string& className, TutorialLessonListener* listener, ZK::LuaScript& data)
{
    // Returning null tells the sequence to skip the entry; a lesson returned here belongs to the
    // sequence afterwards.
    if (className == "Plain" || className == "Other")
        return new NamedLesson(listener, className, data);
    return nullptr;
}

class TutorialSequenceFileTest : public ::testing::Test
{
protected:
    // The destructor's body runs before the members are destroyed, so the manager and its
    // sequences go while the file system and the media folder still exist.
    ~TutorialSequenceFileTest() override { TutorialManager::destroyInstance(); }

    void addFile(const std::string& id, const std::string& text)
    {
        // Writing the text is not enough: the sequence looks its file up by id, so the id must
        // also be mapped to the path. Calling this again with the same id replaces the text.
        media.write(id + ".lua", text);
        files.setFileLocation(id, "/" + id + ".lua", "default");
    }
    static NamedLesson& lesson(const TutorialSequence& sequence, int index)
    {
        return *static_cast<NamedLesson*>(sequence.getLesson(index));
    }

    ZKTest::TempMediaRoot media;
    ZK::FileSystem files;
};

TEST_F(TutorialSequenceFileTest, TheLessonsComeInFileOrderAndEntriesNoLessonKindMakesAreSkipped)
{
    addFile("first_lua", R"(
lessons = {
  { class = "Plain", data = { name = "one" } },
  { class = "Unknown", data = { name = "never" } },
  "not a table",
  { class = "Plain" },
  { class = "Plain", data = "not a table" },
  { data = { name = "no class" } },
  { class = "Other", data = { name = "two" } },
  { class = "Plain", data = {} },
}
)");
    // Of the eight entries the first, seventh and eighth become lessons. An entry needs a class
    // the factory knows and a data table; the table may be empty, but a missing one or a string in
    // its place drops the entry.
    TutorialSequence sequence("first_lua", makeLesson);
    EXPECT_EQ(sequence.getName(), "first_lua");
    // Asserted rather than expected, because the loop below reads lessons 0 to 2 and would go past
    // the end of a shorter sequence.
    ASSERT_EQ(sequence.getLessonCount(), 3);
    const std::vector<std::pair<std::string, std::string>> expected = {{"Plain", "one"}, {"Other", "two"}, {"Plain", ""}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lesson(sequence, i).kind, expected[static_cast<size_t>(i)].first) << i;
        EXPECT_EQ(lesson(sequence, i).name, expected[static_cast<size_t>(i)].second) << i;
        EXPECT_EQ(lesson(sequence, i).getListener(), &sequence) << "the sequence hears when a lesson is done";
        EXPECT_EQ(lesson(sequence, i).getState(), TutorialLesson::Waiting);
    }
    EXPECT_EQ(sequence.getCurrent(), sequence.getLesson(0));
    EXPECT_EQ(sequence.getIndex(), 0);
    EXPECT_FALSE(lesson(sequence, 0).started) << "the first lesson arms itself from the game's events";

    // The lessons step on as the sequence's own.
    lesson(sequence, 0).setState(TutorialLesson::Done);
    // Setting the state is enough: the sequence hears it as listener, moves to the next lesson and
    // starts it. The first lesson has no predecessor to trigger this, which is why it was not
    // started.
    EXPECT_EQ(sequence.getCurrent(), sequence.getLesson(1));
    EXPECT_TRUE(lesson(sequence, 1).started);
}

TEST_F(TutorialSequenceFileTest, AFileWithoutLessonsGivesAFinishedSequence)
{
    // These texts all load without the fatal error. A missing list, a list of the wrong type and a
    // list whose entries are all skipped count as no lessons.
    const char* texts[] = {"lessons = {}", "lessons = 5", "other = { { class = \"Plain\", data = {} } }",
                           "lessons = { { class = \"Unknown\", data = {} } }", ""};
    for (const char* text : texts) {
        addFile("empty_lua", text);
        TutorialSequence sequence("empty_lua", makeLesson);
        EXPECT_EQ(sequence.getLessonCount(), 0) << text;
        EXPECT_TRUE(sequence.isFinished()) << text;
    }
}

TEST_F(TutorialSequenceFileTest, TheListInTutorialLuaAddsOneSequencePerFileInItsOrder)
{
    // The list names b before a, while the files are added a before b, so the expected order can
    // come only from the list.
    addFile("tutorial_lua", R"(load = { "b_lua", "a_lua" })");
    addFile("a_lua", R"(lessons = { { class = "Plain", data = { name = "a" } } })");
    addFile("b_lua", R"(lessons = { { class = "Other", data = { name = "b1" } }, { class = "Plain", data = {} } })");
    addTutorialSequences(makeLesson);
    const auto& sequences = TutorialManager::getInstance()->getSequences();
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[0]->getName(), "b_lua");
    EXPECT_EQ(sequences[0]->getLessonCount(), 2);
    EXPECT_EQ(sequences[1]->getName(), "a_lua");
    EXPECT_EQ(lesson(*sequences[1], 0).name, "a");
}

TEST_F(TutorialSequenceFileTest, WithoutTheListNoSequenceIsAdded)
{
    // The cast gives the list one element type, as a bare nullptr beside string literals would not
    // compile. The null case has to come first, because after the first addFile the list file
    // exists for the later rounds.
    for (const char* text : {static_cast<const char*>(nullptr), "other = {}", "load = 3"}) {
        if (text != nullptr)
            addFile("tutorial_lua", text);
        // Unlike a missing sequence file, a missing list is not fatal: the call returns and the
        // manager stays empty.
        addTutorialSequences(makeLesson);
        EXPECT_TRUE(TutorialManager::getInstance()->getSequences().empty()) << (text != nullptr ? text : "no file");
    }
}

TEST(TutorialSequenceFileDeathTest, ASequenceFileThatCannotBeOpenedIsFatalAndNamesIt)
{
    struct Case
    {
        // Null means that the file is not written, though its id is still mapped to a path.
        const char* text;
        const char* what;
    } cases[] = {
        {nullptr, "a missing file"},
        {"lessons = {", "a file that is not Lua"},
        {"error(\"stop\")", "a file whose chunk fails"},
    };
    for (const Case& c : cases) {
        // The statement runs in a child process, because the fatal error ends the program. The
        // media folder and the file system are made inside it, after the answer to the fatal box
        // is set. The pattern is matched against what the child writes to standard error.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                ZKTest::TempMediaRoot media;
                ZK::FileSystem files;
                if (c.text != nullptr)
                    media.write("lost.lua", c.text);
                files.setFileLocation("lost_sequence_lua", "/lost.lua", "default");
                TutorialSequence sequence("lost_sequence_lua", makeLesson);
            },
            testing::ExitedWithCode(255), "lost_sequence_lua file not found!")
            << c.what;
    }
}

// A sequence file that never ends stops on its budget and ends the start
// in the fatal box, which names the file and where it ran away.
TEST(TutorialSequenceFileDeathTest, ASequenceFileThatRunsAwayEndsInTheFatalBox)
{
    // The endless loop stands on the second line of the text, hence ":2:" in the message. The
    // valid lessons table before it does not save the file, since the chunk has to run to its end.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZKTest::TempMediaRoot media;
            ZK::FileSystem files;
            media.write("looping.lua", "lessons = {}\nwhile true do end\n");
            files.setFileLocation("looping_sequence_lua", "/looping.lua", "default");
            TutorialSequence sequence("looping_sequence_lua", makeLesson);
        },
        testing::ExitedWithCode(255), "looping_sequence_lua file not found!\nlooping.lua:2: instruction budget spent");
}

} // namespace
