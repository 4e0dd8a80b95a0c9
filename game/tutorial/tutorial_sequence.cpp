/*
 * Builds lists of tutorial lessons from Lua scripts and walks through them one at a time. The
 * current lesson is held twice, as an index and as a pointer into the owned list; the pointer is
 * null once the index has run off the end, and that null is what "finished" means. A lesson's
 * finish report arrives through the listener interface and ends in next(), possibly while
 * onGameEvent is still on the stack. Only the index is saved, so a loaded state depends on the
 * order of the lessons in the script.
 */
#include "tutorial/tutorial_sequence.h"

#include "alloc_operators.h"
#include "animationeditor/vector_stream.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "report_assert.h"
#include "string_utils.h"
#include "tutorial/tutorial_manager.h"

#include <algorithm>
#include <utility>

TutorialSequence::TutorialSequence(std::string name) : mName(std::move(name))
{
}

TutorialSequence::TutorialSequence(std::string name, TutorialLessonFactory factory) : mName(std::move(name))
{
    ZK::LuaScript script;
    // The box names the file and, on its next line, what went wrong with it
    // (a chunk that does not parse, fails, or runs past its budget).
    if (!script.load(mName, "default"))
        ZK_FATAL(ZK::formatString("%s file not found!", mName.c_str()) + "\n" + script.getLoadError());
    // Without the table the sequence stays empty, which counts as finished.
    if (!script.openTable("lessons"))
        return;
    // Tables opened in the body are closed again in reverse order, so the script is back in
    // "lessons" when the iterator advances.
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!script.openIteratedTable())
            continue;
        std::string className;
        script.getString("class", &className);
        if (script.openTable("data")) {
            // Skipped entries leave no gap in the numbering: of A, an unknown class and B, the
            // lessons made get the indices 0 and 1.
            if (TutorialLesson* lesson = factory != nullptr ? factory(className, this, script) : nullptr)
                appendLesson(lesson);
            script.closeTable();
        }
        script.closeTable();
    }
    script.closeTable();
}

TutorialSequence::~TutorialSequence() = default;

void TutorialSequence::appendLesson(TutorialLesson* lesson)
{
    mLessons.emplace_back(lesson);
    // Only the very first lesson becomes current here. Appending to a sequence that has already
    // run to its end does not revive it.
    if (mLessons.size() == 1) {
        mIndex = 0;
        mCurrent = lesson;
    }
}

void TutorialSequence::onGameEvent(GameEvent& event)
{
    // The pointer is remembered because the call may lead to next(). If lesson 0 finishes on the
    // event, mCurrent is lesson 1 and the loop goes round with the same event; if lesson 1 then
    // stays current, the loop ends.
    TutorialLesson* lesson = mCurrent;
    while (lesson != nullptr) {
        lesson->onGameEvent(event);
        if (mCurrent == lesson)
            break;
        lesson = mCurrent;
    }
}

bool TutorialSequence::isClickAllowed(int column, int row)
{
    return mCurrent == nullptr || mCurrent->isClickAllowed(column, row);
}

bool TutorialSequence::isBlocking() const
{
    return mCurrent != nullptr && mCurrent->getState() == TutorialLesson::Shown;
}

void TutorialSequence::update(float dt)
{
    if (mCurrent != nullptr)
        mCurrent->update(dt);
}

void TutorialSequence::next()
{
    // A finished sequence stays finished: a late report must not step the
    // index past the lessons and read beyond them.
    if (mCurrent == nullptr)
        return;
    ++mIndex;
    if (mIndex >= static_cast<int>(mLessons.size())) {
        // The index rests at the lesson count: with 3 lessons 3 is saved, and load() finds 3 < 3
        // false and is finished again.
        mIndex = static_cast<int>(mLessons.size());
        mCurrent = nullptr;
        return;
    }
    mCurrent = mLessons[static_cast<size_t>(mIndex)].get();
    // Index and pointer are both set before start(), so a finish reported from inside it would
    // step on from the right lesson.
    mCurrent->start();
}

void TutorialSequence::reset()
{
    mIndex = 0;
    mCurrent = mLessons.empty() ? nullptr : mLessons.front().get();
    for (const std::unique_ptr<TutorialLesson>& lesson : mLessons) {
        lesson->reset();
        // Set after the lesson's own reset(), so that Waiting is the state that remains.
        lesson->setState(TutorialLesson::Waiting);
    }
}

void TutorialSequence::save(AE::DataStream& stream) const
{
    // A fixed width keeps the saved form independent of the size of int.
    stream << static_cast<int32_t>(mIndex);
}

void TutorialSequence::load(AE::DataStream& stream)
{
    int32_t index = 0;
    stream >> index;
    // A negative index (never written) starts the sequence over.
    mIndex = std::max(index, 0);
    mCurrent = mIndex < getLessonCount() ? mLessons[static_cast<size_t>(mIndex)].get() : nullptr;
}

void addTutorialSequences(TutorialLessonFactory factory)
{
    ZK::LuaScript script;
    if (!script.load("tutorial_lua", "default") || !script.openTable("load")) {
        ZK::logMessage("ERROR: no tutorial sequences: tutorial_lua lists none");
        return;
    }
    // The names are copied out first, so the walk over this script is over before the constructors
    // below load scripts of their own.
    std::vector<std::string> names;
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        std::string name;
        if (script.toString(&name))
            names.push_back(name);
    }
    script.closeTable();
    for (const std::string& name : names)
        TutorialManager::getInstance()->addSequence(ZK_NEW TutorialSequence(name, factory));
}
