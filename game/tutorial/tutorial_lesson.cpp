/*
 * Stores a lesson's state, then tells the listener when it is Done.
 */
#include "tutorial/tutorial_lesson.h"

void TutorialLesson::setState(int state)
{
    mState = state;
    if (state == Done && mListener != nullptr)
        mListener->onLessonFinished();
}
