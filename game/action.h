#pragma once
#include <string>

class Chip;
class GameField;

// One effect of a behaviour on the field, built from a keyword of the chip
// prototype file by createAction. Destroy actions run when their behaviour is
// detonated; idle actions run while the field lets chips move. An action with
// a delay above 0 runs only as an idle action, once its behaviour's idle timer
// has passed the delay (ActionsGroup::execute). Actions are owned by an
// ActionsGroup and copied with their behaviour through clone. Main thread only.
class Action
{
public:
    Action() = default;
    explicit Action(float delay) : mDelay(delay) {}
    virtual ~Action() = default;

    // Runs the action for the chip carrying its behaviour. False means that
    // the behaviour must not be removed (destroy actions) or that the chip
    // must be destroyed (idle actions).
    virtual bool execute(GameField* field, Chip* chip) = 0;
    // A new action of the same class with the same fields, delay included;
    // owned by the caller.
    virtual Action* clone() const = 0;

    float getDelay() const { return mDelay; }

protected:
    // Seconds of idle time before the action runs; -1 (run at once) by default.
    float mDelay = -1.0f;
};

// Does nothing and fails, so its behaviour survives an ordinary detonation and
// goes only when it is forced. (The keyword keeps the content's spelling.)
class CanNotBeDestoyed : public Action
{
public:
    bool execute(GameField* field, Chip* chip) override;
    Action* clone() const override;
};

// Adds a new behaviour of its type (colour 0, from the behaviour prototype
// registry) to the chip, where it becomes the outermost one.
class AddBehavior : public Action
{
public:
    explicit AddBehavior(int behaviorType) : mBehaviorType(behaviorType) {}

    bool execute(GameField* field, Chip* chip) override;
    Action* clone() const override;

    int getBehaviorType() const { return mBehaviorType; }

private:
    int mBehaviorType;
};

// The action a keyword names, owned by the caller, or null for a keyword that
// names none. The keywords are tried in table order; an exact keyword must be
// the whole text, a prefix keyword only has to begin it, and its parameter is
// the text after the first ":" of the whole text. A prefix keyword without
// ":" builds nothing (logged).
Action* createAction(const std::string& keyword);
