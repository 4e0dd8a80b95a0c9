#include "game_level/game_field_effect.h"

#include "animationeditor/scenenode.h"
#include "log_system.h"

#include <algorithm>

GameFieldEffectList::~GameFieldEffectList()
{
    clear();
}

void GameFieldEffectList::add(GameFieldEffect* effect)
{
    if (effect == nullptr || std::find(mEffects.begin(), mEffects.end(), effect) != mEffects.end())
        return;
    mEffects.push_back(effect);
    std::sort(mEffects.begin(), mEffects.end(),
              [](const GameFieldEffect* a, const GameFieldEffect* b) { return a->getOrder() > b->getOrder(); });
}

void GameFieldEffectList::update(float dt)
{
    if (!mEnabled || mUpdating)
        return;
    mUpdating = true;
    // The pass walks a copy: effects may add effects while they update.
    const std::vector<GameFieldEffect*> pass = mEffects;
    for (GameFieldEffect* effect : pass) {
        // An effect cleared earlier in this pass (by another effect or a
        // listener) is still alive but no longer the list's to update.
        if (!mCleared.empty() && std::find(mCleared.begin(), mCleared.end(), effect) != mCleared.end())
            continue;
        effect->update(dt);
    }
    mUpdating = false;

    for (GameFieldEffect* effect : mCleared)
        delete effect;
    mCleared.clear();
    std::vector<GameFieldEffect*> finished;
    std::erase_if(mEffects, [&finished](GameFieldEffect* effect) {
        if (!effect->isFinished())
            return false;
        finished.push_back(effect);
        return true;
    });
    for (GameFieldEffect* effect : finished)
        delete effect;
}

void GameFieldEffectList::render()
{
    if (!mEnabled)
        return;
    // By index: an effect that adds one while it draws leaves the walk valid.
    for (size_t i = 0; i < mEffects.size(); ++i)
        mEffects[i]->render();
}

void GameFieldEffectList::clear()
{
    if (mUpdating) {
        // Deleting now would pull effects out from under the update that
        // asked for the clear, possibly the very effect telling its listeners.
        mCleared.insert(mCleared.end(), mEffects.begin(), mEffects.end());
        mEffects.clear();
        return;
    }
    std::vector<GameFieldEffect*> effects;
    effects.swap(mEffects);
    for (GameFieldEffect* effect : effects)
        delete effect;
}

SceneEffect::SceneEffect(int order, const std::string& sceneId, const ZK::Vector2& position, float delay,
                         const std::string& markerName)
    : GameFieldEffect(order), mScene(AE::ISceneNode::loadScene(sceneId.c_str())), mDelay(delay)
{
    if (mScene == nullptr)
        ZK::logMessage("SceneEffect: scene '" + sceneId + "' not found; the effect ends after its delay");
    start(position, markerName);
}

SceneEffect::SceneEffect(int order, AE::ISceneNode* scene, const ZK::Vector2& position, float delay,
                         const std::string& markerName)
    : GameFieldEffect(order), mScene(scene), mDelay(delay)
{
    if (mScene == nullptr)
        ZK::logMessage("SceneEffect: no scene given; the effect ends after its delay");
    start(position, markerName);
}

SceneEffect::~SceneEffect()
{
    delete mScene;
}

void SceneEffect::start(const ZK::Vector2& position, const std::string& markerName)
{
    if (mScene == nullptr)
        return;
    mScene->setPosition(position);
    // Drawn in the frame its delay runs out, before its first update: with
    // its transforms current it shows at the position, not at the origin.
    mScene->update(0.0f);
    mMarker = mScene->findMarker(markerName);
    if (mMarker == nullptr) {
        // Without its marker the scene would never end, and whoever waits
        // for it (a bonus holding the level locked) would wait for ever.
        ZK::logMessage("SceneEffect: scene '" + mScene->getName() + "' has no marker '" + markerName +
                       "'; the effect ends after its delay");
        return;
    }
    mMarker->addListener(this);
    mMarker->play(true);
}

void SceneEffect::addListener(SceneEffectListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void SceneEffect::update(float dt)
{
    if (isFinished())
        return;
    if (mDelay > 0.0f) {
        mDelay -= dt;
        return;
    }
    if (mMarker == nullptr) {
        // Nothing to play: the missing scene or marker ends here.
        finish();
        return;
    }
    mScene->update(dt);
}

void SceneEffect::render()
{
    if (mScene != nullptr && mDelay <= 0.0f)
        mScene->renderTree();
}

void SceneEffect::onMarkerFinished(AE::Marker* marker)
{
    if (marker == mMarker)
        finish();
}

void SceneEffect::finish()
{
    if (isFinished())
        return;
    const std::vector<SceneEffectListener*> listeners = mListeners;
    for (SceneEffectListener* listener : listeners)
        listener->onSceneEffectFinished(this);
    markFinished();
}
