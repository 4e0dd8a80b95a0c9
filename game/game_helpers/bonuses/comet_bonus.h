#pragma once
#include "game_helpers/bonuses/bonus.h"
#include "game_level/game_field_effect.h"

#include <cstdint>
#include <vector>

// "gefest": three meteors fall through three columns and destroy every chip
// they pass. Columns that hold what the level's goals ask for (walls, strong
// walls, rising chips, tiles) are preferred: one of them is always among
// the three.
class CometBonus : public Bonus, public SceneEffectListener
{
public:
    // The chip kinds of the level's first two goals.
    CometBonus(int32_t goalKind0, int32_t goalKind1);

    bool activate() override;
    int getId() const override { return CometBonusId; }
    // The announcement is over: the meteors fall.
    void onSceneEffectFinished(SceneEffect* effect) override;

    // The field work for a screen orientation (1 portrait, 0 landscape).
    void strike(int orientation);

    // The columns that hold something the goals ask for, in order.
    std::vector<int> findGoalColumns(GameField& field) const;
    // min(3, playable columns) distinct columns, a goal column among them when
    // there is one, in ascending order.
    std::vector<int> chooseColumns(GameField& field) const;

    // The timing of a meteor on a field of `rows` rows (counting the spawn
    // row) in that orientation.
    struct Timing
    {
        float flightTime;
        float startRow;
        float endRow;
        float soundOffset;
        // Row y of the k-th column (k from 1) goes at k * 0.3 + y * 0.125 + rowOffset.
        float rowOffset;
    };
    static Timing getTiming(int rows, int orientation);

    static BonusSound& sound();

private:
    int32_t mGoalKinds[2];
};
