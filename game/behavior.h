#pragma once
#include "action.h"
#include "drawable.h"
#include "objects_group.h"

#include <map>
#include <string>

class Chip;
class GameField;

namespace ZK {
class LuaScript;
}

// The actions of one behaviour state (run on detonation, or while idle); owns them.
class ActionsGroup : public ObjectsGroup<Action>
{
public:
    ActionsGroup() = default;
    ~ActionsGroup() override;

    // Deletes every action and empties the group.
    void clear() override;
    // Runs every due action from the front and returns whether all of them
    // succeeded; every due action runs, even after one has failed. An action
    // without a delay is always due. A delayed one is due only when `timer` is
    // given and above its delay; it then restarts the timer from 0, so the
    // later delayed actions of the group wait for another turn. Without a
    // field only the actions that need none run.
    virtual bool execute(GameField* field, Chip* chip, float* timer);

    // Appends the action of every keyword of the list the script is
    // positioned on; keywords that name no action add none.
    void load(ZK::LuaScript& script);
};

// One layer of a chip: its type id, flags, score, destroy sound, the actions
// run when it is detonated and while idle, and its drawables, one group per
// visual state. Owned by a chip's BehaviorsGroup, a chip prototype's group or
// the behaviour prototype registry. The copy is deep. Main thread, or a
// loading job building chips before the main thread uses them.
class Behavior
{
public:
    Behavior() = default;
    Behavior(const Behavior& other);
    Behavior& operator=(const Behavior&) = delete;
    virtual ~Behavior() = default;

    // Plays the destroy sound, then runs the destroy actions without a timer;
    // false when one of them refused the detonation.
    bool onDestroy(GameField* field, Chip* chip);
    // Runs the idle actions with the behaviour's idle timer; false means the
    // chip must be destroyed.
    bool runIdleActions(GameField* field, Chip* chip, float* timer);
    // Steps the drawables (the hotspot look only while the chip is not marked;
    // destroy drawables are never stepped).
    void update(Chip* chip, float dt);
    // Shows the drawable groups that fit the chip's state (select, else
    // in-group, else the hotspot wave's look, else idle; the detonate look on
    // top while the chip's destruction is scheduled), hides the others, and
    // queues the shown ones at field pixel (x, y) with the field's alpha.
    void render(DrawableQueue* renderer, const FieldDrawContext& field, Chip* chip, int x, int y);
    // Plays that marker of every idle scene drawable that has it, from its start.
    void playIdleSceneAnimation(const std::string& marker);

    int getType() const { return mType; }
    int getScore() const { return mScore; }
    bool canFalling() const { return mCanFalling; }
    bool canIterateWithGroup() const { return mCanIterateWithGroup; }
    bool isLevelGoal() const { return mLevelGoal; }
    unsigned getDestroySound() const { return mDestroySound; }
    bool hasInGroupDrawables() const { return !mInGroupDrawables.isEmpty(); }

    ActionsGroup& getOnDestroyActions() { return mOnDestroyActions; }
    ActionsGroup& getOnIdleActions() { return mOnIdleActions; }
    DrawablesGroup& getOnIdleDrawables() { return mOnIdleDrawables; }
    DrawablesGroup& getOnDetonateDrawables() { return mOnDetonateDrawables; }
    DrawablesGroup& getOnSelectDrawables() { return mOnSelectDrawables; }
    DrawablesGroup& getOnDestroyDrawables() { return mOnDestroyDrawables; }
    DrawablesGroup& getHotspotDrawables() { return mHotspotDrawables; }
    DrawablesGroup& getInGroupDrawables() { return mInGroupDrawables; }

private:
    friend Behavior* loadBehavior(ZK::LuaScript& script, const std::string& suffix);

    ActionsGroup mOnDestroyActions;
    ActionsGroup mOnIdleActions;
    DrawablesGroup mOnIdleDrawables;
    // Drawn on top while the chip's delayed destruction is scheduled.
    DrawablesGroup mOnDetonateDrawables;
    DrawablesGroup mOnSelectDrawables;
    // Never drawn here: the field places clones of them when the behaviour goes.
    DrawablesGroup mOnDestroyDrawables;
    DrawablesGroup mHotspotDrawables;
    DrawablesGroup mInGroupDrawables;
    bool mCanFalling = false;
    bool mCanIterateWithGroup = false;
    bool mLevelGoal = false;
    int mScore = 0;
    int mType = 0;
    // Sound resource id played on detonation; 0 plays nothing.
    unsigned mDestroySound = 0;
};

// What a detonation reports: the detonated behaviour's type and score, or
// {0, 0} when nothing was detonated.
struct BehaviorInfo
{
    int type = 0;
    int score = 0;

    BehaviorInfo() = default;
    explicit BehaviorInfo(const Behavior* behavior)
        : type(behavior != nullptr ? behavior->getType() : 0), score(behavior != nullptr ? behavior->getScore() : 0)
    {
    }
};

// A chip's behaviours, owned, with one idle timer each. The front is the
// innermost layer (the prototype's first behaviour), the back the outermost:
// a detonation takes the back, idle actions run from the back to the front,
// updating runs from the front to the back. A behaviour's timer lives exactly
// as long as the behaviour is in the group, so one added later (even at a
// reused address) starts at 0.
class BehaviorsGroup : public ObjectsGroup<Behavior>
{
public:
    BehaviorsGroup() = default;
    ~BehaviorsGroup() override;

    // Appends the behaviour (taken over) with its timer at 0; a timer the same
    // behaviour already has is kept.
    void add(Behavior* behavior) override;
    void addBehavior(Behavior* behavior) { add(behavior); }
    // Unlinks the behaviour and forgets its timer; the caller owns it then.
    void remove(Behavior* behavior) override;
    // Forgets every timer, deletes every behaviour and empties the group.
    void clear() override;
    // Takes off the outermost behaviour and runs its destroy sound and actions.
    // When they succeed, or `forced` is set, the behaviour is deleted and its
    // type and score are returned; otherwise it stays outermost and {0, 0} is
    // returned. An empty group returns {0, 0}.
    virtual BehaviorInfo detonate(GameField* field, Chip* chip, bool forced);

    // Clears the group, then appends a copy of every behaviour of `source` in
    // order, each with the timer its original has there.
    void buildFromPrototype(const BehaviorsGroup& source);
    // Appends loadBehavior of every entry of the "Behavior" list the script is
    // positioned on (entries that are not tables describe nothing).
    void load(ZK::LuaScript& script, const std::string& suffix);
    // Adds dt to every behaviour's timer and runs its idle actions, from the
    // back to the front; whether all of them succeeded. When one failed, the
    // field destroys the chip (forced, with neighbour hits).
    bool runIdleActions(GameField* field, Chip* chip, float dt);
    // Steps every behaviour, front to back.
    void update(Chip* chip, float dt);
    // Draws every behaviour, front to back (Behavior::render).
    void render(DrawableQueue* renderer, const FieldDrawContext& field, Chip* chip, int x, int y);

    // The idle timer of a behaviour of the group; 0 when it has none yet.
    float getTimer(const Behavior* behavior) const;

    // The first behaviour from the front with that type, or null.
    Behavior* findBehavior(int type) const;
    int countLevelGoals() const;
    // Every behaviour can fall / join colour groups (true for an empty group).
    bool canFall() const;
    bool canIterateWithGroup() const;
    bool hasInGroupDrawables() const;
    // Some behaviour joins groups and is a simple chip or a bomb or wave (1, 10 to 13).
    bool hasSimpleOrBombBehavior() const;

private:
    std::map<const Behavior*, float> mTimers;
};

// The type id of a behaviour name: the exact names of the type table, then 23
// for any other name beginning with "Cell", then 1 (the id of "Simple") for
// every other name, the empty one included.
int getBehaviorType(const std::string& name);

// A new behaviour read from the behaviour table the script is positioned on,
// owned by the caller. `suffix` is the prototype's colour suffix. A copy of it
// enters the behaviour prototype registry.
Behavior* loadBehavior(ZK::LuaScript& script, const std::string& suffix);

// The behaviour prototype registry: one copy per type and colour, in
// registration order. It is written only while the chip manager loads its
// prototypes (main thread, at start-up) and emptied at shutdown; loading jobs
// and the main thread only read it in between.
//
// Enters a copy of the behaviour under its type and `color`, unless that pair
// is registered already.
void registerBehaviorPrototype(const Behavior* behavior, int color);
// A new copy of the registered prototype of that type, owned by the caller:
// the one of that colour, or else the first one registered for the type.
// A type with no prototype is a fatal error.
Behavior* createBehavior(int type, int color);
// Whether a prototype of that type is registered (in any colour).
bool hasBehaviorPrototype(int type);
// Deletes every registered prototype.
void clearBehaviorPrototypes();
