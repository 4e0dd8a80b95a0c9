#pragma once
#include "vector2.h"

#include <cstdint>

class GameLevel;

// Where the level scene places a helper: the world position, the depth and
// the rotation (degrees) of the layout anchor of that name. The mode gives a
// placed helper the depth as its priority, so the anchor lying nearer (the
// greater posZ) is updated and drawn first.
struct LayoutPlacement
{
    ZK::Vector2 position;
    int32_t depth = 0;
    float rotation = 0.0f;
};

// Base of every level helper (goals, limits, score bar, bonuses...). The mode
// owns its helpers and adds them to the level, which updates and draws them
// around the field in priority order, greatest first; helpers of equal
// priority keep their order of addition. A helper is in at most one level's
// list and leaves it when it is deleted. Main thread only.
class GameHelper
{
public:
    GameHelper() = default;
    // Leaves the level's list; harmless when the level has gone before it.
    virtual ~GameHelper();
    GameHelper(const GameHelper&) = delete;
    GameHelper& operator=(const GameHelper&) = delete;

    // Once a frame, before the field is updated.
    virtual void update(float dt) { (void)dt; }
    // Once a frame, before the frame's click is read: a helper holding the
    // level until something ends gives it back here when that has ended
    // meanwhile. Nothing in the base.
    virtual void releaseEndedHold() {}
    // Before the field is drawn.
    virtual void drawUnderField() {}
    // After the field and its effects are drawn.
    virtual void drawOverField() {}
    // Back to the state of a level that has not begun.
    virtual void reset() {}
    // The helper's kind; 0 for most.
    virtual int getType() const { return 0; }

    int32_t getPriority() const { return mPriority; }
    // Stores the priority; a change sorts the list of the level the helper is
    // in again.
    void setPriority(int32_t priority);

    // The level whose list holds the helper; null when none.
    GameLevel* getLevel() const { return mLevel; }

private:
    friend class GameLevel;

    int32_t mPriority = 0;
    // Kept by the level: set when it adds the helper, cleared when it drops
    // it or goes, so the helper never reaches a level that no longer exists.
    GameLevel* mLevel = nullptr;
    // When the level added it: ties of priority are settled by it.
    uint64_t mAddition = 0;
};
