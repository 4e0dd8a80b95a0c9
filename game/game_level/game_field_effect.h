#pragma once
#include "animationeditor/markers/marker.h"
#include "vector2.h"

#include <string>
#include <vector>

namespace AE {
class ISceneNode;
}
namespace ZK {
class ParticleFX;
class Sprite;
}
class GameField;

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

// A particle effect flying in a straight line from one point to another (in
// field pixels): it waits out its delay at the start, flies for the flight
// time and then ends. The effect comes from the particle system and goes
// back to it when the flight is deleted.
class FlyingEffect : public GameFieldEffect
{
public:
    // Takes the particle effect (null flies nothing, but still ends on
    // time), places it at the start, resets it and sets it playing.
    FlyingEffect(ZK::ParticleFX* effect, const ZK::Vector2& from, const ZK::Vector2& to, float flightTime,
                 float delay, int order);
    // Gives the particle effect back to the particle system.
    ~FlyingEffect() override;

    void update(float dt) override;
    // Draws the particle effect at the current position, twice (brighter).
    void render() override;

    const ZK::Vector2& getPosition() const { return mPosition; }

private:
    ZK::ParticleFX* mEffect;
    ZK::Vector2 mFrom;
    ZK::Vector2 mTo;
    float mFlightTime;
    float mFlightTimeLeft;
    float mDelay;
    ZK::Vector2 mPosition;
};

// A ring of frost spreading from a point of the field over 1.2 seconds and
// fading as it grows. It shows only on playable cells (rows 1 and below,
// solidity above 0) that hold no freezer chip, never outside the field. Its
// sprite is "s_freezing_ring" of "freezing_ring_sprites".
class FreezingRingEffect : public GameFieldEffect
{
public:
    static constexpr float kDuration = 1.2f;

    // `centre` in cell units (a chip's position), `radius` in cells. The
    // field is not owned; it outlives its renderer's effects.
    FreezingRingEffect(GameField* field, const ZK::Vector2& centre, float radius);
    // Gives the sprite back to the sprite manager.
    ~FreezingRingEffect() override;

    void update(float dt) override;
    void render() override;

    float getElapsed() const { return mElapsed; }

private:
    GameField* mField;
    ZK::Vector2 mCentre;
    float mElapsed = 0.0f;
    float mRadius;
    ZK::Sprite* mSprite = nullptr;
    float mSpriteWidth = 0.0f;
};

// A particle effect played at one point (field pixels) for a given time; it
// ends when the time is out, and the particle effect goes back to the
// particle system then.
class ParticleEffect : public GameFieldEffect
{
public:
    // Takes the particle effect (null plays nothing), resets it and sets it
    // playing.
    ParticleEffect(int order, ZK::ParticleFX* effect, float time, const ZK::Vector2& position);
    // Gives the particle effect back to the particle system.
    ~ParticleEffect() override;

    void update(float dt) override;
    void render() override;

private:
    ZK::ParticleFX* mEffect;
    float mTimeLeft;
    ZK::Vector2 mPosition;
};

class SceneFlyingEffect;

// Told when a scene flight has arrived (and played its "end"), before the
// effect is deleted.
class SceneFlyingEffectListener
{
public:
    virtual ~SceneFlyingEffectListener() = default;
    virtual void onSceneFlyingEffectFinished(SceneFlyingEffect* effect) = 0;
};

// An animation-editor scene flying from one point to another (field
// pixels). The scene's marker "#time:<seconds>" gives the flight time; on
// arrival the scene plays its marker "end", when it has one, and the
// listeners are told once that is over (at once without it).
class SceneFlyingEffect : public GameFieldEffect, public AE::MarkerListener
{
public:
    // Loads the scene and plays the named marker when the scene has it. A
    // missing scene, or one without "#time:", arrives at once.
    SceneFlyingEffect(int order, const std::string& sceneId, const ZK::Vector2& from, const ZK::Vector2& to,
                      const std::string& markerName);
    // Deletes the scene.
    ~SceneFlyingEffect() override;

    // Adds a listener once; listeners are not owned.
    void addListener(SceneFlyingEffectListener* listener);

    void update(float dt) override;
    void render() override;
    void onMarkerFinished(AE::Marker* marker) override;

    AE::ISceneNode* getScene() const { return mScene; }
    float getFlightTime() const { return mFlightTime; }

private:
    void arrive();
    void finish();

    AE::ISceneNode* mScene = nullptr;
    ZK::Vector2 mFrom;
    ZK::Vector2 mTo;
    float mFlightTime = 0.0f;
    float mFlightTimeLeft = 0.0f;
    // The scene's "end" marker; null when it has none.
    AE::Marker* mEndMarker = nullptr;
    bool mArrived = false;
    std::vector<SceneFlyingEffectListener*> mListeners;
};

// The seconds a "#time:" marker name gives ("#time:0.5" is half a second);
// false when the name does not begin so. Reads no further than the name.
bool readFlightTime(const std::string& markerName, float& seconds);

// A sound played once after a delay; it draws nothing.
class SoundEffect : public GameFieldEffect
{
public:
    // The sound by its name, as the sound manager plays it.
    SoundEffect(const std::string& soundId, float delay);

    // Once the delay is out (at the first update for a delay of 0): plays the
    // sound and ends.
    void update(float dt) override;

private:
    std::string mSoundId;
    float mDelay;
};
