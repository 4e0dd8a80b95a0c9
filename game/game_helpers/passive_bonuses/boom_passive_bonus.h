#pragma once
#include "game_helpers/passive_bonuses/passive_bonus.h"
#include "game_level/game_field_effect.h"

#include <vector>

class Chip;

// Turns up to three ordinary chips into bombs of their colour. It starts
// only on a settled field.
class BoomPassiveBonus : public PassiveBonus, public SceneEffectListener
{
public:
    static constexpr int kBombs = 3;

    int getType() const override { return BoomPassiveBonusId; }
    void update(float dt) override;
    void activate() override;
    void onSceneEffectFinished(SceneEffect* effect) override;

    // The live chips that may become bombs: none that is a bomb or wave of
    // any kind, a star, a storm, a rising chip, a generator, a falling goal
    // or a strong wall.
    static std::vector<Chip*> findCandidates(GameField& field);

protected:
    void start() override;
};
