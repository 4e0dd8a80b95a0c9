#pragma once
#include <string>

namespace ZK {
class LuaScript;
}
class TutorialLesson;
class TutorialLessonListener;

// A new lesson of the class a sequence file names ("DestroyChipLesson",
// "InfoLesson", "MultiLesson", "BonusLesson", "PassiveBonusLesson"), reading
// its keys from `data` (the script positioned in the entry's "data" table)
// and reporting to `listener`. Null, and nothing made, for a name no lesson
// kind has and for a "MultiLesson" that builds no sub-lesson (it would have
// nothing to teach and would hold its sequence up). The caller owns the lesson.
TutorialLesson* createTutorialLesson(const std::string& className, TutorialLessonListener* listener,
                                     ZK::LuaScript& data);
