#pragma once
#include "game_helpers/passive_bonuses/passive_bonus.h"
#include "game_level/game_field_effect.h"

class LimitHelper;

// Five more moves for a level limited by moves; on a timed level, where the
// level's start dialog sells it as extra seconds, fifteen more seconds
// (announced as "times").
class MovesPassiveBonus : public PassiveBonus, public SceneEffectListener
{
public:
    static constexpr int kMoves = 5;
    // What the bonus gives a timed level: the seconds of the store's time
    // extension.
    static constexpr float kSeconds = 15.0f;

    // The level's limit helper (not owned).
    explicit MovesPassiveBonus(LimitHelper* limit);

    int getType() const override { return MovesPassiveBonusId; }
    ZK::Vector2 getSize() const override { return mSize; }
    void update(float dt) override;
    void activate() override;
    void onSceneEffectFinished(SceneEffect* effect) override;

    // "moves" for a move limit, "times" for any other.
    const char* getMarker() const;

protected:
    void start() override;

private:
    ZK::Vector2 mSize;
    LimitHelper* mLimit;
};
