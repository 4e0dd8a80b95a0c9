/*
 * Turns a class name into a newly allocated lesson that reads its own keys from the data table.
 * MultiTutorialLesson calls back in here for its entries with itself as listener, but lets no
 * "MultiLesson" through, so nesting stops after one level.
 */
#include "tutorial/tutorial_lesson_factory.h"

#include "alloc_operators.h"
#include "tutorial/bonus_tutorial_lesson.h"
#include "tutorial/destroy_chip_tutorial_lesson.h"
#include "tutorial/info_tutorial_lesson.h"
#include "tutorial/multi_tutorial_lesson.h"
#include "tutorial/passive_bonus_tutorial_lesson.h"

#include <memory>

TutorialLesson* createTutorialLesson(const std::string& className, TutorialLessonListener* listener,
                                     ZK::LuaScript& data)
{
    if (className == "DestroyChipLesson")
        return ZK_NEW DestroyChipTutorialLesson(listener, data);
    if (className == "InfoLesson")
        return ZK_NEW InfoTutorialLesson(listener, data);
    if (className == "BonusLesson")
        return ZK_NEW BonusTutorialLesson(listener, data);
    if (className == "PassiveBonusLesson")
        return ZK_NEW PassiveBonusTutorialLesson(listener, data);
    if (className == "MultiLesson") {
        std::unique_ptr<MultiTutorialLesson> multi(ZK_NEW MultiTutorialLesson(listener, data));
        // An empty lesson is deleted with the unique_ptr; otherwise release hands it to the
        // caller.
        return multi->getLessonCount() > 0 ? multi.release() : nullptr;
    }
    return nullptr;
}
