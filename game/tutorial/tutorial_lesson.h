#pragma once

class GameEvent;

// Told by a lesson that it is done: its sequence, or a lesson made of
// sub-lessons.
class TutorialLessonListener
{
public:
    virtual ~TutorialLessonListener() = default;
    virtual void onLessonFinished() = 0;
};

// Base of every tutorial lesson: waits for its moment in the game events,
// shows itself, restricts clicks while shown and reports when it is done.
// Owned by its sequence (or by the lesson that holds it); main thread only.
class TutorialLesson
{
public:
    enum State : int
    {
        Waiting = 0,
        Shown = 1,
        Done = 2,
    };

    // `listener` is told when the lesson is done; not owned.
    explicit TutorialLesson(TutorialLessonListener* listener) : mListener(listener) {}
    virtual ~TutorialLesson() = default;
    TutorialLesson(const TutorialLesson&) = delete;
    TutorialLesson& operator=(const TutorialLesson&) = delete;

    // Stores the state; Done tells the listener before this returns (which may
    // make the next lesson current and start it).
    virtual void setState(int state);
    virtual void onGameEvent(GameEvent& event) = 0;
    virtual void update(float /*dt*/) {}
    // Whether a click on the cell (column, row) may go through.
    virtual bool isClickAllowed(int /*column*/, int /*row*/) { return true; }
    // The lesson has become current after the one before it finished.
    virtual void start() {}
    virtual void reset() {}

    int getState() const { return mState; }
    TutorialLessonListener* getListener() const { return mListener; }

private:
    int mState = Waiting;
    TutorialLessonListener* mListener;
};
