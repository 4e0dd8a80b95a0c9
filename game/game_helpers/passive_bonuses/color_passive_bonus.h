#pragma once
#include "game_helpers/bonuses/bonus.h"
#include "game_helpers/passive_bonuses/passive_bonus.h"
#include "game_level/game_field_effect.h"
#include "task_manager.h"

#include <cstdint>
#include <vector>

class Chip;

// Removes every chip of one colour: the lowest colour index that a
// group-joining simple chip or bomb shows on the field. Its chips (walls,
// coloured walls and falling goals aside) are marked, and a field task
// destroys them 1.5 seconds later while the boosters panel is off.
class ColorPassiveBonus : public PassiveBonus, public SceneEffectListener
{
public:
    int getType() const override { return ColorPassiveBonusId; }
    ZK::Vector2 getSize() const override { return mSize; }
    void update(float dt) override;
    void activate() override;
    // The announcement is over: the colour is chosen and its chips marked.
    void onSceneEffectFinished(SceneEffect* effect) override;

    // The first colour of 0..5 that a live group-joining simple chip or bomb
    // has; -1 when none has.
    static int chooseColor(GameField& field);

protected:
    void start() override;

private:
    ZK::Vector2 mSize;
};

// Destroys the colour bonus's chips once its delay is over, then gives play
// back: the level unlocked, the boosters panel on, falling and refill on,
// and the bonus finished.
class RemoveColorTask : public Task
{
public:
    static constexpr float kDelay = 1.5f;

    RemoveColorTask(const std::vector<Chip*>& chips, ColorPassiveBonus* bonus);
    bool run(float dt) override;

    const std::vector<Chip*>& getChips() const { return mChips; }

private:
    std::vector<Chip*> mChips;
    // Each chip's serial when listed: a chip destroyed meanwhile and its pool
    // slot given to a new chip is not the listed one.
    std::vector<uint64_t> mSerials;
    ColorPassiveBonus* mBonus;
};

