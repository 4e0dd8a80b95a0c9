#pragma once
#include "tutorial/tutorial_lesson.h"

#include <memory>
#include <string>
#include <vector>

namespace AE {
class DataStream;
}
namespace ZK {
class LuaScript;
}

// Makes the lesson of a class that a sequence file names, reading its keys
// from `data` (positioned in the entry's "data" table) and reporting to
// `listener`; null, with nothing made, for a class no lesson kind has. The
// caller owns the lesson.
using TutorialLessonFactory = TutorialLesson* (*)(const std::string& className, TutorialLessonListener* listener,
                                                  ZK::LuaScript& data);

// Lessons that run strictly one after the other. The current lesson receives
// the events, clicks and updates; the sequence is finished when there is none.
// Owned by the TutorialManager; main thread only.
class TutorialSequence : public TutorialLessonListener
{
public:
    // An empty (finished) sequence; `name` is the resource id of its file and
    // its key in the saved state.
    explicit TutorialSequence(std::string name);
    // The sequence of the file `name` (package "default"): each entry of its
    // table "lessons", in iteration order, is a table with the string "class"
    // and the table "data", from which `factory` makes the lesson. Entries
    // that are no table, have no "data" table or name a class the factory
    // does not make are skipped. The first lesson is current, not started. A
    // file that cannot be opened (missing, or not Lua) is the fatal error
    // "<name> file not found!".
    TutorialSequence(std::string name, TutorialLessonFactory factory);
    ~TutorialSequence() override;
    TutorialSequence(const TutorialSequence&) = delete;
    TutorialSequence& operator=(const TutorialSequence&) = delete;

    // Appends a lesson, which the sequence owns from now on; the first one
    // becomes current (not started: it arms itself from the game events).
    void appendLesson(TutorialLesson* lesson);

    const std::string& getName() const { return mName; }
    // The lesson that receives events, or null when the sequence is finished.
    TutorialLesson* getCurrent() const { return mCurrent; }
    int getIndex() const { return mIndex; }
    bool isFinished() const { return mCurrent == nullptr; }
    int getLessonCount() const { return static_cast<int>(mLessons.size()); }
    TutorialLesson* getLesson(int index) const { return mLessons[static_cast<size_t>(index)].get(); }

    // Gives the event to the current lesson; when that finishes it and the
    // next becomes current, the next gets the same event, and so on.
    void onGameEvent(GameEvent& event);
    // The current lesson's answer; true when finished.
    bool isClickAllowed(int column, int row);
    // The current lesson is shown.
    bool isBlocking() const;
    void update(float dt);

    // Steps to the next lesson and starts it; past the last, finished.
    void next();
    void onLessonFinished() override { next(); }

    // Back to the first lesson (not started), every lesson reset and waiting.
    void reset();

    // The saved state: the index of the current lesson.
    void save(AE::DataStream& stream) const;
    // Makes the lesson at the saved index current (finished at or past the
    // end); no lesson is started and none changes its state.
    void load(AE::DataStream& stream);

private:
    std::string mName;
    std::vector<std::unique_ptr<TutorialLesson>> mLessons;
    TutorialLesson* mCurrent = nullptr;
    int mIndex = 0;
};

// Adds one sequence per resource id listed, in table order, in the table
// "load" of "tutorial_lua" (package "default") to the TutorialManager, each
// read with `factory`. Without that file or table nothing is added.
void addTutorialSequences(TutorialLessonFactory factory);
