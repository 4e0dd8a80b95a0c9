/*
 * Keeps the level's helper list valid when a helper dies or changes priority.
 */
#include "game_level/game_helper.h"

#include "game_level/game_level.h"

GameHelper::~GameHelper()
{
    if (mLevel != nullptr)
        mLevel->removeHelper(this);
}

void GameHelper::setPriority(int32_t priority)
{
    if (priority == mPriority)
        return;
    // Stored first, because sortHelpers compares it.
    mPriority = priority;
    if (mLevel != nullptr)
        mLevel->sortHelpers();
}
