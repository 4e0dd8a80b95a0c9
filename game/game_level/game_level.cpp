#include "game_level/game_level.h"

#include "animationeditor/scenenode.h"

GameLevel::GameLevel() = default;

GameLevel::~GameLevel() = default;

void GameLevel::lock()
{
    ++mLockCount;
}

void GameLevel::unlock()
{
    if (mLockCount > 0)
        --mLockCount;
}

void GameLevel::startFadeIn()
{
    mFading = true;
    mAlpha = 0.0f;
}

bool GameLevel::updateFadeIn(float dt)
{
    if (!mFading)
        return false;
    mAlpha += dt / 2.0f;
    if (mAlpha >= 1.0f) {
        mAlpha = 1.0f;
        mFading = false;
    }
    return true;
}

void GameLevel::playMarker(const std::string& name)
{
    if (!mLevelScene)
        return;
    if (mLevelSceneMarker != nullptr)
        mLevelSceneMarker->stop(false);
    mLevelSceneMarker = mLevelScene->findMarker(name);
    if (mLevelSceneMarker == nullptr)
        return;
    mLevelSceneMarker->addListener(this);
    mLevelSceneMarker->play(true);
}

void GameLevel::onMarkerFinished(AE::Marker* marker)
{
    // A marker the level played before and stopped is no longer the level's.
    if (marker == nullptr || marker != mLevelSceneMarker)
        return;
    marker->removeListener(this);
    if (mGameFieldNode != nullptr)
        mGameFieldNode->setTime(0.0f, false);
    mLevelSceneMarker = nullptr;
}
