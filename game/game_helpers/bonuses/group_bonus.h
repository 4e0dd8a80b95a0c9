#pragma once
#include "game_helpers/bonuses/bonus.h"
#include "game_level/game_field_effect.h"

#include <cstdint>
#include <vector>

class Chip;

// "afrodita": the ordinary chips of the field fly along curves into a snake
// of colour blocks that begins in the bottom row. Goals, walls, chips of
// several layers and gaps keep their cells; the snake flows around them.
class GroupBonus : public Bonus, public SceneEffectListener
{
public:
    GroupBonus();

    // Announces, locks and spends; the panel stays on, and falling and refill
    // run, until the regrouping starts.
    bool activate() override;
    int getId() const override { return GroupBonusId; }
    // The announcement is over: the regrouping is queued and its sound plays.
    void onSceneEffectFinished(SceneEffect* effect) override;

    static BonusSound& sound();
};

// The regrouping: decided when made (the chips leave their cells and take
// new ones), then the chips fly for 1.3 s along cubic curves that swing
// twelve cells to the right of their start and come in from twelve cells
// to the left of their new cell. It blocks the field's tasks all its life;
// at its end play comes back.
class GroupBonusTask : public Task
{
public:
    static constexpr float kDuration = 1.3f;
    static constexpr float kSwing = 12.0f;

    // A chip's flight; the serial tells whether the chip's pool slot still
    // holds that chip.
    struct Move
    {
        ZK::Vector2 start;
        Chip* chip;
        uint64_t serial;
    };

    GroupBonusTask(GroupBonus* bonus, BonusPanel* panel);
    bool run(float dt) override;

    const std::vector<Move>& getMoves() const { return mMoves; }
    float getTimeLeft() const { return mTimeLeft; }
    // Where a chip flying from `start` to `target` is with `t` of the flight
    // left (1 at the start, 0 on arrival).
    static ZK::Vector2 curvePoint(const ZK::Vector2& start, const ZK::Vector2& target, float t);

private:
    void regroup(GameField& field);

    float mTimeLeft = kDuration;
    std::vector<Move> mMoves;
    BonusPanel* mPanel;
    GroupBonus* mBonus;
};
