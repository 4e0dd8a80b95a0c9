#pragma once
#include "tutorial/tutorial_lesson.h"

#include <memory>
#include <vector>

namespace ZK {
class LuaScript;
}

// A lesson made of sub-lessons that run one after the other, as a sequence's
// lessons do, while the sequence sees one lesson. Its data table is a list of
// entries with "class" ("DestroyChipLesson", "InfoLesson" or "BonusLesson";
// other classes are skipped) and "data". Its own state follows the current
// sub-lesson at each event: shown after an event that finds it shown,
// waiting when a sub-lesson finishes, done after the last.
// Owned by its sequence; it owns its sub-lessons. Main thread only.
class MultiTutorialLesson : public TutorialLesson, public TutorialLessonListener
{
public:
    // Builds the sub-lessons from `data`; the first is current and not
    // started. Without any, nothing is current (see getLessonCount).
    MultiTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data);
    ~MultiTutorialLesson() override;

    // To the current sub-lesson; a level's end goes on to each sub-lesson
    // that becomes current during the delivery.
    void onGameEvent(GameEvent& event) override;
    void update(float dt) override;
    bool isClickAllowed(int column, int row) override;
    // Back to the first sub-lesson, every sub-lesson waiting.
    void reset() override;
    // A sub-lesson is done: the next one becomes current and starts, or
    // after the last this lesson is done.
    void onLessonFinished() override { nextLesson(); }
    void nextLesson();

    int getLessonCount() const { return static_cast<int>(mLessons.size()); }
    TutorialLesson* getLesson(int index) const { return mLessons[static_cast<size_t>(index)].get(); }
    // The current sub-lesson's index; -1 for none.
    int getIndex() const { return mIndex; }
    TutorialLesson* getCurrent() const { return mIndex < 0 ? nullptr : getLesson(mIndex); }

private:
    std::vector<std::unique_ptr<TutorialLesson>> mLessons;
    int mIndex = -1;
};
