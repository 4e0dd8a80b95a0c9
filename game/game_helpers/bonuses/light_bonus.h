#pragma once
#include "game_helpers/bonuses/bonus.h"
#include "game_level/game_field_effect.h"

// "zeus": lightning runs along every second row (1, 3, 5, ...) outward from
// the middle column and destroys the chips it passes.
class LightBonus : public Bonus, public SceneEffectListener
{
public:
    LightBonus();

    bool activate() override;
    int getId() const override { return LightBonusId; }
    // The announcement is over: the lightning strikes.
    void onSceneEffectFinished(SceneEffect* effect) override;

    static BonusSound& sound();
};
