#include "tutorial/multi_tutorial_lesson.h"

#include "lua_script_2.h"
#include "modes/game_event.h"
#include "tutorial/tutorial_lesson_factory.h"

#include <string>

MultiTutorialLesson::MultiTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data)
    : TutorialLesson(listener)
{
    for (ZK::LuaScript::Iterator it = data.begin(); it != data.end(); ++it) {
        if (!data.openIteratedTable())
            continue;
        std::string className;
        data.getString("class", &className);
        // Only lessons of the level and the boosters nest.
        const bool nests = className == "DestroyChipLesson" || className == "InfoLesson" || className == "BonusLesson";
        if (nests && data.openTable("data")) {
            if (TutorialLesson* lesson = createTutorialLesson(className, this, data))
                mLessons.emplace_back(lesson);
            data.closeTable();
        }
        data.closeTable();
    }
    // Without sub-lessons nothing is current; such a lesson is not built by
    // the lesson factory, so no sequence is told of it while being read.
    if (!mLessons.empty())
        mIndex = 0;
}

MultiTutorialLesson::~MultiTutorialLesson() = default;

void MultiTutorialLesson::onGameEvent(GameEvent& event)
{
    if (mIndex < 0)
        return;
    if (event.getType() == GameEvent::LevelFinished) {
        int index = mIndex;
        do {
            index = mIndex;
            getLesson(index)->onGameEvent(event);
        } while (mIndex != index && mIndex >= 0);
    } else {
        getLesson(mIndex)->onGameEvent(event);
    }
    if (mIndex >= 0 && getLesson(mIndex)->getState() == Shown)
        setState(Shown);
}

void MultiTutorialLesson::nextLesson()
{
    // A late report after the last sub-lesson must not step past them.
    if (mIndex < 0)
        return;
    ++mIndex;
    setState(Waiting);
    if (mIndex >= getLessonCount()) {
        mIndex = -1;
        setState(Done);
        return;
    }
    getLesson(mIndex)->start();
}

void MultiTutorialLesson::update(float dt)
{
    if (mIndex >= 0)
        getLesson(mIndex)->update(dt);
}

bool MultiTutorialLesson::isClickAllowed(int column, int row)
{
    return mIndex < 0 || getLesson(mIndex)->isClickAllowed(column, row);
}

void MultiTutorialLesson::reset()
{
    mIndex = mLessons.empty() ? -1 : 0;
    for (const std::unique_ptr<TutorialLesson>& lesson : mLessons)
        lesson->setState(Waiting);
}
