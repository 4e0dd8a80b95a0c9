#include "game_helpers/passive_bonuses/moves_passive_bonus.h"

#include "game_helpers/limit_helper.h"
#include "game_level/game_level.h"

MovesPassiveBonus::MovesPassiveBonus(LimitHelper* limit) : mLimit(limit) {}

void MovesPassiveBonus::update(float)
{
    startWhenReady();
}

void MovesPassiveBonus::activate()
{
    activateLocked();
}

const char* MovesPassiveBonus::getMarker() const
{
    return mLimit != nullptr && mLimit->getType() == 1 ? "moves" : "times";
}

void MovesPassiveBonus::start()
{
    announce(this, getMarker());
}

void MovesPassiveBonus::onSceneEffectFinished(SceneEffect*)
{
    if (mLimit != nullptr && mLimit->getType() == 1)
        static_cast<MoveLimitHelper*>(mLimit)->addMoves(kMoves);
    // Sold on a timed level as extra seconds, it gives them: consumed for
    // nothing, the purchase would be lost.
    else if (mLimit != nullptr && mLimit->getType() == 2)
        static_cast<TimerHelper*>(mLimit)->addTime(kSeconds);
    if (GameLevel* level = getLevel())
        level->unlock();
    finish();
}
