#include "game_level/game_level.h"

#include "animationeditor/scenenode.h"

#include <algorithm>

GameLevel::GameLevel() = default;

GameLevel::~GameLevel()
{
    clearHelpers();
}

void GameLevel::addHelper(GameHelper* helper)
{
    if (helper == nullptr || std::find(mHelpers.begin(), mHelpers.end(), helper) != mHelpers.end())
        return;
    if (helper->mLevel != nullptr)
        helper->mLevel->removeHelper(helper);
    helper->mLevel = this;
    helper->mAddition = mNextAddition++;
    mHelpers.push_back(helper);
    sortHelpers();
}

void GameLevel::removeHelper(GameHelper* helper)
{
    auto it = std::find(mHelpers.begin(), mHelpers.end(), helper);
    if (it == mHelpers.end())
        return;
    mHelpers.erase(it);
    helper->mLevel = nullptr;
}

void GameLevel::sortHelpers()
{
    // Among equal priorities the order of addition holds, whatever order
    // earlier changes of priority left them in.
    std::sort(mHelpers.begin(), mHelpers.end(), [](const GameHelper* a, const GameHelper* b) {
        if (a->mPriority != b->mPriority)
            return a->mPriority > b->mPriority;
        return a->mAddition < b->mAddition;
    });
}

void GameLevel::clearHelpers()
{
    // A helper deleted after the level (the mode goes after the state
    // manager at shutdown) must not reach back into it.
    for (GameHelper* helper : mHelpers)
        helper->mLevel = nullptr;
    mHelpers.clear();
}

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
