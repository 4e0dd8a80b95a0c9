#pragma once
#include "animationeditor/markers/marker.h"
#include "vector2.h"

#include <string>
#include <vector>

namespace AE {
class ISceneNode;
}

// A short-lived visual or sound placed over the game field (a scene played
// once, a particle flight, a floating score). Its user creates it and hands
// it to the field renderer's effect list, which owns it from then on; the
// effect ends by marking itself finished, and the list deletes it. Main
// thread only.
class GameFieldEffect
{
public:
    // `order` places it in the list: greater orders are updated and drawn
    // first, so lesser ones lie on top.
    explicit GameFieldEffect(int order) : mOrder(order) {}
    virtual ~GameFieldEffect() = default;
    GameFieldEffect(const GameFieldEffect&) = delete;
    GameFieldEffect& operator=(const GameFieldEffect&) = delete;

    virtual void update(float dt) = 0;
    virtual void render() {}

    bool isFinished() const { return mFinished; }
    // The list deletes the effect at the end of its next update pass.
    void markFinished() { mFinished = true; }
    int getOrder() const { return mOrder; }

private:
    bool mFinished = false;
    int mOrder;
};

// The field renderer's effects, kept sorted by order, greatest first. The
// renderer owns one for the level's whole life, updates it every frame and
// draws it last in its pass. The list owns its effects. Main thread only.
class GameFieldEffectList
{
public:
    GameFieldEffectList() = default;
    // Deletes every effect.
    ~GameFieldEffectList();
    GameFieldEffectList(const GameFieldEffectList&) = delete;
    GameFieldEffectList& operator=(const GameFieldEffectList&) = delete;

    // Takes ownership and sorts the list again (effects of equal order may
    // change places). An effect already in the list is ignored; null too.
    void add(GameFieldEffect* effect);
    // While enabled: updates every effect that was in the list when the pass
    // began (one added meanwhile waits for the next frame), then deletes
    // every finished one.
    void update(float dt);
    // While enabled: draws every effect in list order.
    void render();
    // Deletes every effect, finished or not; no effect tells its listeners.
    void clear();

    // A disabled list neither updates nor draws its effects; they keep their
    // state until it is enabled again. Enabled at construction.
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }

    const std::vector<GameFieldEffect*>& getEffects() const { return mEffects; }

private:
    std::vector<GameFieldEffect*> mEffects;
    bool mEnabled = true;
    // While an update pass runs, clear() leaves the effects it takes out of
    // the list here, and the pass deletes them once no effect is inside its
    // update any more.
    bool mUpdating = false;
    std::vector<GameFieldEffect*> mCleared;
};

class SceneEffect;

// Told when a scene effect has played its marker, before the effect is
// deleted.
class SceneEffectListener
{
public:
    virtual ~SceneEffectListener() = default;
    virtual void onSceneEffectFinished(SceneEffect* effect) = 0;
};

// An animation-editor scene played once over the field: after its delay the
// scene's named marker plays, and when it ends the listeners are told and the
// effect finishes. The scene's clock stands still during the delay and the
// scene is not drawn before it is over. A scene that is missing, or that
// lacks the marker, plays nothing: the effect then finishes as soon as its
// delay is over and still tells its listeners.
class SceneEffect : public GameFieldEffect, public AE::MarkerListener
{
public:
    // Loads the scene from its resource id.
    SceneEffect(int order, const std::string& sceneId, const ZK::Vector2& position, float delay,
                const std::string& markerName);
    // Takes ownership of an already loaded scene (null is taken as missing).
    SceneEffect(int order, AE::ISceneNode* scene, const ZK::Vector2& position, float delay,
                const std::string& markerName);
    // Deletes the scene.
    ~SceneEffect() override;

    // Adds a listener once; listeners are not owned.
    void addListener(SceneEffectListener* listener);

    // The scene (still owned by the effect), or null when it is missing.
    AE::ISceneNode* getScene() const { return mScene; }
    // Seconds before the marker starts.
    float getDelay() const { return mDelay; }

    void update(float dt) override;
    void render() override;
    void onMarkerFinished(AE::Marker* marker) override;

private:
    void start(const ZK::Vector2& position, const std::string& markerName);
    void finish();

    AE::ISceneNode* mScene = nullptr;
    float mDelay;
    std::vector<SceneEffectListener*> mListeners;
    // The marker being played; null when the scene or the marker is missing.
    AE::Marker* mMarker = nullptr;
};
