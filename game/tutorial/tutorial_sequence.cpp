#include "tutorial/tutorial_sequence.h"

#include "animationeditor/vector_stream.h"

#include <algorithm>
#include <utility>

TutorialSequence::TutorialSequence(std::string name) : mName(std::move(name))
{
}

TutorialSequence::~TutorialSequence() = default;

void TutorialSequence::appendLesson(TutorialLesson* lesson)
{
    mLessons.emplace_back(lesson);
    if (mLessons.size() == 1) {
        mIndex = 0;
        mCurrent = lesson;
    }
}

void TutorialSequence::onGameEvent(GameEvent& event)
{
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
        mIndex = static_cast<int>(mLessons.size());
        mCurrent = nullptr;
        return;
    }
    mCurrent = mLessons[static_cast<size_t>(mIndex)].get();
    mCurrent->start();
}

void TutorialSequence::reset()
{
    mIndex = 0;
    mCurrent = mLessons.empty() ? nullptr : mLessons.front().get();
    for (const std::unique_ptr<TutorialLesson>& lesson : mLessons) {
        lesson->reset();
        lesson->setState(TutorialLesson::Waiting);
    }
}

void TutorialSequence::save(AE::DataStream& stream) const
{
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
